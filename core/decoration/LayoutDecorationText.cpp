#include "decoration/LayoutDecorationText.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "content/PdfPageObjectHolder.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "fz/FzGeometryMath.h"
#include "resources/PdfFont.h"
#include "types/PdfUtf8.h"

namespace folvane {

namespace {

constexpr float kLineStartX = 1.0f;
constexpr float kTopEdge = 1.0f;
constexpr float kItalicShear = 0.3249197f;

std::vector<std::vector<uint32_t>> SplitLines(const std::string& text)
{
    std::vector<uint32_t> codePoints = Utf8ToCodePoints(text);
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
    object->GetTextState().SetFont(font);
    object->GetTextState().SetFontSize(fontSize);
    std::vector<PdfTextChar> chars = ConvertTextRun(*object, codePoints);
    if (chars.empty())
        return nullptr;
    object->AppendChars(chars);
    return object;
}

} // namespace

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

std::vector<std::unique_ptr<PdfTextObject>> LayoutTextRuns(PdfCompoundTypeManager* /*manager*/,
                                                           PdfPageObjectHolder* holder,
                                                           const std::vector<uint32_t>& line,
                                                           const std::string& fontName, float x, float y,
                                                           float fontSize, const PdfColor& color, bool bold,
                                                           bool italic)
{
    std::vector<std::unique_ptr<PdfTextObject>> runs;
    if (!holder)
        return runs;
    std::vector<uint32_t> left = line;
    float rgb[3];
    const bool hasRgb = PdfCompoundTypeManager::ToRgb(color, rgb);
    const float boldWidth = fontSize * 0.03f > 0.0f ? fontSize * 0.03f : 1.0f;
    // A code point no font shows is asked about once per line.
    std::unordered_set<uint32_t> unshown;
    while (!left.empty()) {
        const uint32_t c = left.front();
        std::unique_ptr<PdfTextObject> run;
        if (!unshown.count(c)) {
            run = MakeRun(holder, holder->GetFont(fontName, c), fontSize, left);
            if (!run)
                run = MakeRun(holder, holder->GetDefaultFont(c), fontSize, left);
        }
        if (!run) {
            unshown.insert(c);
            left.erase(left.begin());
            continue;
        }
        if (hasRgb)
            run->GetColorState().SetColor("DeviceRGB", rgb, 3, false);
        if (bold) {
            run->GetTextState().SetRenderMode(2);
            run->GetStrokeState().SetLineWidth(boldWidth);
            if (hasRgb)
                run->GetColorState().SetColor("DeviceRGB", rgb, 3, true);
        }
        if (italic)
            run->GetTextState().SetTextMatrix(1.0f, 0.0f, kItalicShear, 1.0f, 0.0f, 0.0f);
        run->SetOrigin(PdfPoint{x, y});
        const PdfRect& bbox = run->GetBBox();
        x += std::fabs(bbox.x1 - bbox.x0);
        runs.push_back(std::move(run));
    }
    return runs;
}

bool LayoutDecorationText(PdfCompoundTypeManager* manager, PdfPageObjectHolder* holder, PdfRect& box,
                          const std::string& text, const std::string& fontName, const PdfColor& color, float fontSize,
                          bool underline, bool bold, bool italic)
{
    if (!holder)
        return false;
    const std::vector<std::vector<uint32_t>> lines = SplitLines(text);
    if (lines.empty())
        return false;
    const float thickness = underline ? fontSize * 0.125f * 0.165f : 0.0f;
    float y = kTopEdge;
    float right = kLineStartX;
    for (const std::vector<uint32_t>& line : lines) {
        y -= fontSize;
        if (line.empty())
            continue;
        std::vector<std::unique_ptr<PdfTextObject>> runs =
            LayoutTextRuns(manager, holder, line, fontName, kLineStartX, y, fontSize, color, bold, italic);
        PdfRect lineBox;
        for (std::unique_ptr<PdfTextObject>& run : runs) {
            lineBox = FzGeometryMath::UnionRect(lineBox, run->GetBBox());
            holder->AppendObject(run.release());
        }
        // A line that shows nothing has the empty box: the next starts from 0.
        if (IsEmptyBox(lineBox))
            lineBox = PdfRect();
        y = lineBox.y0;
        if (underline) {
            const float uy = y - 2.0f * thickness;
            if (PdfPathObject* rule = PdfCompoundTypeManager::CreateLineObject(
                    holder, color, thickness, PdfPoint{lineBox.x0, uy}, PdfPoint{lineBox.x1, uy}))
                holder->AppendObject(rule);
            y = uy - thickness;
        }
        right = std::max(right, lineBox.x1);
    }
    holder->SetModified(true);
    box = PdfRect{0.0f, y, right, kTopEdge};
    return true;
}

} // namespace folvane
