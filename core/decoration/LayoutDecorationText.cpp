/*
 * Turns a text into text and rule objects stacked downward from y = 1. LayoutDecorationText splits
 * the text into lines, gathers the characters beyond WinAnsi once for all of them, and has
 * LayoutRuns build each line. LayoutRuns repeatedly takes characters off the front of what is left
 * of the line, trying the named font first and the default font second. The finished objects reach
 * the holder only after the last line, so a text that shows nothing leaves it unchanged.
 */
#include "decoration/LayoutDecorationText.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "decoration/PdfSettingsFont.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "fz/FzGeometryMath.h"
#include "resources/PdfFont.h"
#include "resources/PdfFontCache.h"
#include "types/PdfUtf8.h"

namespace folvane {

namespace {

constexpr float kLineStartX = 1.0f;
constexpr float kTopEdge = 1.0f;
// Sideways shift per unit of height: a glyph point 10 units above the baseline moves about 3.25 to
// the right.
constexpr float kItalicShear = 0.3249197f;

// Each line feed closes a line, and a last line without one counts only when it has characters:
// "a\n" gives one line, "a\n\nb" gives three with the middle one empty. Carriage returns are
// dropped.
std::vector<std::vector<uint32_t>> SplitLines(const std::string& text)
{
    std::vector<uint32_t> codePoints = Utf8ToCodePoints(text);
    // The cut comes before the split, so line feeds and carriage returns count toward the limit
    // too.
    if (codePoints.size() > kMaxDecorationTextCodePoints)
        codePoints.resize(kMaxDecorationTextCodePoints);
    std::vector<std::vector<uint32_t>> lines;
    std::vector<uint32_t> current;
    for (uint32_t u : codePoints) {
        if (lines.size() >= kMaxDecorationTextLines)
            return lines;
        if (u == 0x0D)
            continue;
        if (u == 0x0A) {
            lines.push_back(std::move(current));
            current.clear();
            continue;
        }
        current.push_back(u);
    }
    if (!current.empty() && lines.size() < kMaxDecorationTextLines)
        lines.push_back(std::move(current));
    return lines;
}

bool IsEmptyBox(const PdfRect& r)
{
    return r.x0 == r.x1 || r.y0 == r.y1;
}

// A run in the font from the front of the code points; null when the font shows none of them.
std::unique_ptr<PdfTextObject> MakeRun(PdfPageObjectHolder* holder, const PdfFont& font, float fontSize,
                                       std::vector<uint32_t>& codePoints)
{
    if (!font.IsLoaded())
        return nullptr;
    std::unique_ptr<PdfTextObject> object(new PdfTextObject(holder));
    // The font must be set before ConvertTextRun, which reads it from the object.
    object->GetTextState().SetFont(font);
    object->GetTextState().SetFontSize(fontSize);
    std::vector<PdfTextChar> chars = ConvertTextRun(*object, codePoints);
    // With no character converted, codePoints is unchanged, so the caller can offer the same
    // characters to another font.
    if (chars.empty())
        return nullptr;
    object->AppendChars(chars);
    return object;
}

} // namespace

// Stops at the first code point without a code or a positive width, even if later ones could be
// shown, which keeps the runs in text order. For "abXc" and a font without X, it returns a and b
// and leaves X and c.
std::vector<PdfTextChar> ConvertTextRun(const PdfTextObject& object, std::vector<uint32_t>& codePoints)
{
    std::vector<PdfTextChar> chars;
    const PdfFont& font = object.GetTextState().GetFontRef();
    size_t taken = 0;
    for (; taken < codePoints.size(); ++taken) {
        uint32_t code = 0;
        const int length = font.UnicodeToCharCode(static_cast<int32_t>(codePoints[taken]), &code);
        if (length <= 0 || font.GetCharMetrics(code).width <= 0)
            break;
        PdfTextChar ch;
        ch.code = code;
        ch.codeLength = length;
        ch.unicode.push_back(static_cast<int32_t>(codePoints[taken]));
        chars.push_back(std::move(ch));
    }
    codePoints.erase(codePoints.begin(), codePoints.begin() + static_cast<std::ptrdiff_t>(taken));
    return chars;
}

namespace {

// The text's characters beyond WinAnsi, sorted: the fonts for any of them are asked for all,
// so that one font serves the whole text.
std::vector<uint32_t> WantedCodePoints(const std::vector<std::vector<uint32_t>>& lines)
{
    std::vector<uint32_t> wanted;
    for (const std::vector<uint32_t>& line : lines) {
        for (uint32_t c : line) {
            if (!PdfFontCache::IsWinAnsiCodePoint(c))
                wanted.push_back(c);
        }
    }
    std::sort(wanted.begin(), wanted.end());
    // unique drops only neighbouring duplicates, so it depends on the sort before it.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    return wanted;
}

// Each run starts where the widths of the earlier ones add up to: from x = 1, runs 30 and 20 wide
// start at 1 and 31, and a third would start at 51.
std::vector<std::unique_ptr<PdfTextObject>> LayoutRuns(PdfPageObjectHolder* holder, const std::vector<uint32_t>& line,
                                                       const std::vector<uint32_t>& wanted,
                                                       const std::string& fontName, float x, float y, float fontSize,
                                                       const PdfColor& color, bool bold, bool italic)
{
    std::vector<std::unique_ptr<PdfTextObject>> runs;
    if (!holder)
        return runs;
    std::vector<uint32_t> left = line;
    float rgb[3];
    const bool hasRgb = PdfCompoundTypeManager::ToRgb(color, rgb);
    // The stroke that thickens bold glyphs is 3 % of the size, 0.36 at size 12; a zero or negative
    // size falls back to 1.
    const float boldWidth = fontSize * 0.03f > 0.0f ? fontSize * 0.03f : 1.0f;
    // A code point no font shows is asked about once per line.
    std::unordered_set<uint32_t> unshown;
    while (!left.empty()) {
        const uint32_t c = left.front();
        std::unique_ptr<PdfTextObject> run;
        // The fonts are looked up for the first remaining code point only, but the run then takes
        // as many of the following ones as that font shows.
        if (!unshown.count(c)) {
            // Embedded faces, so that every reader shows the text alike.
            run = MakeRun(holder, holder->GetEmbeddedFont(fontName, c, wanted), fontSize, left);
            if (!run)
                run = MakeRun(holder, holder->GetEmbeddedDefaultFont(c, wanted), fontSize, left);
        }
        if (!run) {
            unshown.insert(c);
            // Removing the code point is what lets the loop end. Nothing is drawn and x stays put,
            // so the text closes up over it.
            left.erase(left.begin());
            continue;
        }
        if (hasRgb)
            run->GetColorState().SetColor("DeviceRGB", rgb, 3, false);
        if (bold) {
            // Mode 2 fills and strokes, so the stroke colour is set as well; otherwise the outline
            // would not follow the text colour.
            run->GetTextState().SetRenderMode(2);
            run->GetStrokeState().SetLineWidth(boldWidth);
            if (hasRgb)
                run->GetColorState().SetColor("DeviceRGB", rgb, 3, true);
        }
        if (italic)
            run->GetTextState().SetTextMatrix(1.0f, 0.0f, kItalicShear, 1.0f, 0.0f, 0.0f);
        // This call lays the run out, so the shear has to be in place before it and the box may be
        // read only after it.
        run->SetOrigin(PdfPoint{x, y});
        const PdfRect& bbox = run->GetBBox();
        x += std::fabs(bbox.x1 - bbox.x0);
        runs.push_back(std::move(run));
    }
    return runs;
}

} // namespace

std::vector<std::unique_ptr<PdfTextObject>> LayoutTextRuns(PdfCompoundTypeManager* /*manager*/,
                                                           PdfPageObjectHolder* holder,
                                                           const std::vector<uint32_t>& line,
                                                           const std::string& fontName, float x, float y,
                                                           float fontSize, const PdfColor& color, bool bold,
                                                           bool italic)
{
    // Only this line's characters are passed as wanted, so separate calls may end up with
    // different fonts where LayoutDecorationText asks on behalf of the whole text.
    return LayoutRuns(holder, line, WantedCodePoints({line}), fontName, x, y, fontSize, color, bold, italic);
}

namespace {
thread_local uint64_t t_layoutCalls = 0;
} // namespace

uint64_t LayoutDecorationTextCalls()
{
    return t_layoutCalls;
}

bool LayoutDecorationText(PdfCompoundTypeManager* /*manager*/, PdfPageObjectHolder* holder, PdfRect& box,
                          const std::string& text, const std::string& fontName, const PdfColor& color, float fontSize,
                          bool underline, bool bold, bool italic)
{
    // Counted ahead of the argument checks, so calls that return false count as well.
    ++t_layoutCalls;
    // A size no page can show overflows every box made from it.
    if (!holder || !std::isfinite(fontSize) || std::fabs(fontSize) > PdfSettingsFont::kMaxSize)
        return false;
    const std::vector<std::vector<uint32_t>> lines = SplitLines(text);
    if (lines.empty())
        return false;
    // Proportional to the size: 16 gives 0.33.
    const float thickness = underline ? fontSize * 0.125f * 0.165f : 0.0f;
    const std::vector<uint32_t> wanted = WantedCodePoints(lines);
    float y = kTopEdge;
    float right = kLineStartX;
    // Kept apart until the end: a text of which no font shows a character writes nothing.
    std::vector<std::unique_ptr<PdfPageObject>> made;
    bool shown = false;
    bool anyCharacter = false;
    for (const std::vector<uint32_t>& line : lines) {
        // y comes in as the bottom of the previous line and becomes this line's baseline: at size
        // 12 the first is at -11. An empty line just moves y down by one more size.
        y -= fontSize;
        if (line.empty())
            continue;
        anyCharacter = true;
        std::vector<std::unique_ptr<PdfTextObject>> runs =
            LayoutRuns(holder, line, wanted, fontName, kLineStartX, y, fontSize, color, bold, italic);
        PdfRect lineBox;
        for (std::unique_ptr<PdfTextObject>& run : runs) {
            lineBox = FzGeometryMath::UnionRect(lineBox, run->GetBBox());
            made.emplace_back(run.release());
            shown = true;
        }
        // A line that shows nothing has the empty box: the next starts from 0.
        if (IsEmptyBox(lineBox))
            lineBox = PdfRect();
        y = lineBox.y0;
        if (underline) {
            // The rule's centre lies two thicknesses below the line's box, and y ends one further
            // down, clear of the stroke. With thickness 0.33 and a bottom of -15, the centre is at
            // -15.66 and the next line counts from -15.99.
            const float uy = y - 2.0f * thickness;
            if (PdfPathObject* rule = PdfCompoundTypeManager::CreateLineObject(
                    holder, color, thickness, PdfPoint{lineBox.x0, uy}, PdfPoint{lineBox.x1, uy}))
                made.emplace_back(rule);
            y = uy - thickness;
        }
        right = std::max(right, lineBox.x1);
    }
    // A text of line feeds only passes this test: "\n\n" at size 10 appends nothing, yet returns
    // true with the box (0, -19, 1, 1).
    if (anyCharacter && !shown)
        return false;
    for (std::unique_ptr<PdfPageObject>& object : made)
        holder->AppendObject(object.release());
    holder->SetModified(true);
    box = PdfRect{0.0f, y, right, kTopEdge};
    return true;
}

} // namespace folvane
