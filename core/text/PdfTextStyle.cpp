/*
 * Decides whether a page run shows a style, leaving at the first mismatch of font, size, colour or
 * flags.
 */
#include "text/PdfTextStyle.h"

#include "text/PdfPageText.h"
#include "types/Geometry.h"

namespace folvane {

bool PdfTextStyle::MatchesText(const PdfPageText* run) const
{
    if (!run)
        return false;
    // Either name is enough; the run fails here only when both differ.
    if (fontName != run->GetFontName() && fontName != run->GetPdfFontName())
        return false;
    float size = run->GetRenderedFontSize();
    // A superscript run rendered at 6 is compared as 12.
    if (run->IsSuperscript() || run->IsSubscript())
        size *= 2;
    float rgb[3] = {0, 0, 0};
    run->GetColorRGB(&rgb[0], &rgb[1], &rgb[2]);
    // Rounding absorbs small noise: a size of 11.998 counts as 12.
    if (!EqualsAtTwoDecimals(fontSize, size) || !EqualsAtTwoDecimals(color[0], rgb[0]) ||
        !EqualsAtTwoDecimals(color[1], rgb[1]) || !EqualsAtTwoDecimals(color[2], rgb[2]))
        return false;
    return bold == run->IsBold() && italic == run->IsItalic() && underline == run->IsUnderline() &&
           strikethrough == run->IsStrikeOut() && superscript == run->IsSuperscript() &&
           subscript == run->IsSubscript();
}

} // namespace folvane
