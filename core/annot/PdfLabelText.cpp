/*
 * Lays code points out as a single-font text object, cuts it to a width with trailing dots when
 * asked, and decodes UTF-8 into the code points it works on. Make and MakeFitted both start in
 * MakeLaidOut, which picks the font and then has LayOutCodePoints turn code points into character
 * records. The caller's list is consumed from the front on the way, so what remains in it is the
 * part that was not laid out. The fill color is applied last, on the finished object.
 */
#include "annot/PdfLabelText.h"

#include <algorithm>
#include <memory>

#include "content/PdfPageObjectHolder.h"
#include "content/PdfTextObject.h"
#include "fz/FzColorSpace.h"
#include "resources/PdfFont.h"

namespace folvane {

std::vector<PdfTextChar> PdfLabelText::LayOutCodePoints(const PdfTextObject& text, std::vector<int32_t>& codePoints,
                                                        const std::vector<float>& adjustments)
{
    std::vector<PdfTextChar> records;
    // The font is read from the object's text state, so it must be set there before this is
    // called; an unloaded one gives no records and leaves the list alone.
    const PdfFont font = text.GetTextState().GetFont();
    if (!font.IsLoaded())
        return records;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        uint32_t code = 0;
        const int length = font.UnicodeToCharCode(codePoints[i], &code);
        if (length <= 0)
            break;
        // A glyph without advance would stack on its neighbour: the text ends there.
        if (font.GetCharMetrics(code).width <= 0)
            break;
        PdfTextChar ch;
        ch.code = code;
        ch.adjustment = i < adjustments.size() ? adjustments[i] : 0.0f;
        ch.codeLength = length;
        records.push_back(std::move(ch));
    }
    // With five code points of which the third cannot be shown, two records come back and the last
    // three code points stay in the list. The adjustments are not shortened along with it.
    codePoints.erase(codePoints.begin(), codePoints.begin() + static_cast<std::ptrdiff_t>(records.size()));
    return records;
}

PdfTextObject* PdfLabelText::MakeLaidOut(PdfPageObjectHolder& holder, std::vector<int32_t>& codePoints,
                                         const std::vector<float>& adjustments, const std::string& fontName,
                                         float fontSize)
{
    // The font is asked for by the largest code point alone: {0x41, 0x20AC} asks for 0x20AC, an
    // empty list for 0. A smaller one the font lacks still ends the text in LayOutCodePoints.
    int32_t largest = 0;
    for (int32_t u : codePoints)
        largest = std::max(largest, u);
    PdfFont font = holder.GetFont(fontName, static_cast<uint32_t>(largest));
    if (!font.IsLoaded())
        font = holder.GetDefaultFont(static_cast<uint32_t>(largest));
    if (!font.IsLoaded())
        return nullptr;
    std::unique_ptr<PdfTextObject> text(new PdfTextObject(&holder));
    text->GetTextState().SetFont(font);
    text->GetTextState().SetFontSize(fontSize);
    text->AppendChars(LayOutCodePoints(*text, codePoints, adjustments));
    return text.release();
}

void PdfLabelText::ApplyFillColor(PdfTextObject& text, const PdfColor& color)
{
    // An empty color, or one that does not convert to three components, leaves the object's color
    // state as it was.
    const PdfColor rgb = color.empty() ? PdfColor() : FzColorSpace::DeviceToRgb(text.GetHolder()->GetLibraryContext(), color);
    if (rgb.size() >= 3)
        text.GetColorState().SetColor("DeviceRGB", rgb.data(), 3, false);
}

PdfTextObject* PdfLabelText::Make(PdfPageObjectHolder& holder, std::vector<int32_t>& codePoints,
                                  const std::vector<float>& adjustments, const std::string& fontName, float fontSize,
                                  const PdfColor& color)
{
    PdfTextObject* text = MakeLaidOut(holder, codePoints, adjustments, fontName, fontSize);
    if (text)
        ApplyFillColor(*text, color);
    return text;
}

PdfTextObject* PdfLabelText::MakeFitted(PdfPageObjectHolder& holder, std::vector<int32_t>& codePoints,
                                        const std::vector<float>& adjustments, const std::string& fontName,
                                        float fontSize, float maxWidth, const PdfColor& color)
{
    std::unique_ptr<PdfTextObject> text(MakeLaidOut(holder, codePoints, adjustments, fontName, fontSize));
    if (!text)
        return nullptr;
    // Measured anew on each call, since every insertion or removal changes the box.
    auto width = [&] { return text->GetBBox().x1 - text->GetBBox().x0; };
    if (width() > maxWidth && text->GetCharCount() > 0) {
        // The range is inclusive, so this empties the object. The code points behind these
        // characters have already left the caller's list, including those cut off below.
        const std::vector<PdfTextChar> held = text->TakeChars(0, text->GetCharCount() - 1);
        std::vector<int32_t> dots = {0x2E, 0x2E, 0x2E};
        text->AppendChars(LayOutCodePoints(*text, dots, adjustments));
        // One pass over the laid-out characters: each is tried once before the dots.
        for (size_t k = 0; k < held.size(); ++k) {
            // The k characters put back so far stand before the dots, so index k is the place just
            // ahead of them. With room for two of "Hello", "H..." and "He..." fit, "Hel..." does
            // not, and the "l" is taken out again at index 2.
            const int at = static_cast<int>(k);
            if (!text->InsertChars(at, held[k]))
                break;
            if (width() > maxWidth) {
                text->TakeChars(at, at);
                break;
            }
        }
    }
    ApplyFillColor(*text, color);
    return text.release();
}

std::vector<int32_t> PdfLabelText::CodePointsFromUtf8(const std::string& text)
{
    std::vector<int32_t> out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int length;
        int32_t value;
        // The smallest value a sequence of this length may encode. The bytes C0 80 decode to 0,
        // below 0x80, and are refused as overlong.
        int32_t least;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2, value = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, value = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, value = b & 0x07, least = 0x10000;
        } else {
            // A stray continuation byte or a lead of F8 and above discards the whole text, also
            // what was decoded before it.
            return {};
        }
        // "A" followed by E2 82 gives just "A"; "A" followed by E2 41 gives nothing, because 41 is
        // no continuation byte.
        if (i + static_cast<size_t>(length) > n) {
            // Cut off at the very end: the whole sequence so far must still be well formed.
            for (size_t k = i + 1; k < n; ++k) {
                if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
                    return {};
            }
            break;
        }
        for (int k = 1; k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                return {};
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            value = (value << 6) | (c & 0x3F);
        }
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return {};
        out.push_back(value);
        i += static_cast<size_t>(length);
    }
    return out;
}

} // namespace folvane
