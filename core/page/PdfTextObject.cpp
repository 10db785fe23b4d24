/*
 * Decodes shown strings into character records, lays them out along the writing direction and
 * writes them back as content operators. SetCharacters only fills in codes and adjustments, so
 * SetOrigin or UpdateLayout has to run afterwards before positions and boxes mean anything.
 * Writing works from the codes, the adjustments and the origin, not from the laid-out positions.
 */
#include "page/PdfTextObject.h"

#include <algorithm>
#include <cmath>

#include "fz/FzGeometryMath.h"
#include "page/PdfContentFormat.h"

namespace folvane {

PdfTextObject::PdfTextObject(PdfPageObjectHolder* holder) : PdfPageObject(holder) {}

PdfTextObject::PdfTextObject(const PdfTextObject& source)
    : PdfPageObject(source), m_chars(source.m_chars), m_origin(source.m_origin)
{
}

PdfTextObject::~PdfTextObject() = default;

PdfTextObject* PdfTextObject::Clone(const PdfTextObject& source)
{
    return new PdfTextObject(source);
}

PdfTextChar PdfTextObject::GetChar(int index) const
{
    if (index < 0 || index >= GetCharCount())
        return PdfTextChar();
    return m_chars[static_cast<size_t>(index)];
}

// The old characters go before the font is checked, so a font that is not loaded leaves the object
// empty. With strings "AB" and "C" and adjustments 120 and 0, B carries the 120 that stands
// between the two strings.
void PdfTextObject::SetCharacters(const std::vector<std::string>& strings, const std::vector<float>& adjustments)
{
    m_chars.clear();
    const PdfFont& font = GetTextState().GetFontRef();
    if (!font.IsLoaded())
        return;
    for (size_t i = 0; i < strings.size(); ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(strings[i].data());
        const unsigned char* end = p + strings[i].size();
        while (p < end) {
            uint32_t code = 0;
            int used = font.DecodeCharCode(p, end, &code);
            // A code the font cannot decode still uses up one byte; otherwise the loop would never
            // end.
            if (used <= 0)
                used = 1;
            PdfTextChar c;
            c.code = code;
            c.codeLength = used;
            m_chars.push_back(std::move(c));
            // A code length beyond the rest of the string is cut here, so p stops at end and not
            // past it.
            p += std::min<ptrdiff_t>(used, end - p);
        }
        if (!m_chars.empty() && i < adjustments.size())
            m_chars.back().adjustment = adjustments[i];
    }
}

void PdfTextObject::SetOrigin(const PdfPoint& origin)
{
    m_origin = origin;
    UpdateLayout(1.0f);
}

// Walks the characters with a running pos, first in text space, then maps the boxes through the
// matrices. The scale changes only the returned horizontal advance, not the boxes. Without a
// loaded font or characters the object's box stays empty and the advance is zero.
PdfPoint PdfTextObject::UpdateLayout(float scale)
{
    SetBBox(PdfRect());
    const PdfTextState& state = GetTextState();
    const PdfFont& font = state.GetFontRef();
    if (!font.IsLoaded() || m_chars.empty())
        return PdfPoint{0, 0};

    const float fs = state.GetFontSize();
    const float tc = state.GetCharSpacing();
    const float tw = state.GetWordSpacing();
    const bool vertical = state.IsVertical();
    float pos = 0;
    // The limits start inverted so that the first glyph replaces them.
    float xmin = 10000, xmax = -10000, ymin = 10000, ymax = -10000;
    const size_t n = m_chars.size();
    for (size_t i = 0; i < n; ++i) {
        PdfTextChar& c = m_chars[i];
        c.box = PdfRect();
        c.position = pos;
        c.unicode = font.CharCodeToUnicode(c.code);
        bool blank = c.blankGlyph;
        c.glyphBox = font.GetCharBBox(c.code, true, &blank);
        c.blankGlyph = blank;
        const PdfCharMetrics m = font.GetCharMetrics(c.code);
        float advance = 0;
        // Glyph boxes are for font size 1 and metrics are in thousandths: a width of 500 at size
        // 12 advances 6. Here x is scaled at once because pos is added to it, while ymin and ymax
        // stay unscaled until after the loop.
        if (!vertical) {
            const PdfRect& g = c.glyphBox;
            ymin = std::min({ymin, g.y0, g.y1});
            ymax = std::max({ymax, g.y0, g.y1});
            const float a0 = fs * g.x0 + pos;
            const float a1 = fs * g.x1 + pos;
            xmin = std::min({a0, a1, i == 0 ? pos : xmin});
            xmax = std::max({a0, a1, xmax});
            advance = m.width * fs / 1000.0f;
            pos += advance;
            if (i + 1 == n && advance > std::fabs(g.x1 - g.x0))
                xmax = std::max(xmax, pos);
        } else {
            // Vertical text hangs each glyph from its vertical origin, so the box is shifted first
            // and stored shifted. Now y runs along pos and x is the axis scaled after the loop.
            PdfRect g = c.glyphBox;
            g.Translate(-m.verticalOriginX / 1000.0f, -m.verticalOriginY / 1000.0f);
            c.glyphBox = g;
            xmin = std::min({xmin, g.x0, g.x1});
            xmax = std::max({xmax, g.x0, g.x1});
            ymin = std::min({ymin, fs * g.y0 + pos, fs * g.y1 + pos});
            ymax = std::max({ymax, fs * g.y0 + pos, fs * g.y1 + pos});
            advance = m.verticalAdvance * fs / 1000.0f;
            pos += advance;
        }
        c.advance = advance;
        // Word spacing belongs to the single-byte code 32 only; a two-byte code of the same value
        // gets none.
        if (c.code == 32 && c.codeLength == 1)
            pos += tw;
        pos += tc;
        // A positive adjustment pulls the next character back: 120 at size 10 moves it by 1.2. The
        // last character's adjustment does not count towards the advance.
        if (i + 1 < n && c.adjustment != 0)
            pos -= c.adjustment * fs / 1000.0f;
    }

    PdfPoint result;
    if (!vertical) {
        ymin *= fs;
        ymax *= fs;
        result = PdfPoint{pos * scale, 0};
    } else {
        xmin *= fs;
        xmax *= fs;
        result = PdfPoint{0, pos};
    }
    const PdfRect r{std::min(xmin, xmax), std::min(ymin, ymax), std::max(xmin, xmax), std::max(ymin, ymax)};

    // Horizontal scaling applies first, then the text matrix, then the object matrix. Their
    // combined translation is replaced by the origin, which is already in the target space.
    PdfMatrix layout = FzGeometryMath::Concat(
        FzGeometryMath::Concat(PdfMatrix{state.GetHorizontalScale(), 0, 0, 1, 0, 0}, state.GetTextMatrix()), GetMatrix());
    layout.e = m_origin.x;
    layout.f = m_origin.y;

    PdfRect box = FzGeometryMath::TransformRect(r, layout);
    for (PdfTextChar& c : m_chars) {
        const float p = c.position;
        const float a = c.advance;
        // The box spans the advance and the whole y range of the run, not the character's own
        // glyph; min and max keep it ordered when the advance is negative.
        c.box = FzGeometryMath::TransformRect(PdfRect{std::min(p, p + a), r.y0, std::max(p, p + a), r.y1}, layout);
    }
    // Half of the line width lies outside the outline. Only the object's box grows, not those of
    // the characters.
    if (state.IsStroked()) {
        const float half = GetStrokeState().GetLineWidth() / 2;
        box.x0 -= half;
        box.y0 -= half;
        box.x1 += half;
        box.y1 += half;
    }
    SetBBox(box);
    return result;
}

// Render mode 7 paints nothing, so such text is left out entirely, marks included. The q and Q
// pair keeps the clip, colours and text state from reaching later objects.
void PdfTextObject::WriteContent(std::ostream& out) const
{
    if (m_chars.empty() || GetTextState().GetRenderMode() == 7)
        return;
    WriteBeginMarks(out);
    out << "q ";
    WriteClip(out);
    const PdfMatrix m = WriteExtGStates(out);
    WriteObjectTransform(out, m);
    out << " BT ";
    WriteColors(out);
    WriteStrokeState(out);
    WriteTextState(out);
    WriteTextShowing(out);
    out << " ET Q\n";
    WriteEndMarks(out);
}

// Undoes the layout's matrices in reverse order, object matrix first. With an identity text matrix
// and an object matrix that moves by (100, 0), the origin (110, 20) is written as (10, 20).
void PdfTextObject::WriteTextShowing(std::ostream& out) const
{
    const PdfMatrix back = FzGeometryMath::Concat(FzGeometryMath::Invert(GetMatrix()),
                                                  FzGeometryMath::Invert(GetTextState().GetTextMatrix()));
    const PdfPoint t = FzGeometryMath::TransformPoint(m_origin, back);
    out << " ";
    PdfContentFormat::WriteReal(out, t.x);
    out << " ";
    PdfContentFormat::WriteReal(out, t.y);
    out << " TD ";
    out << " [(";
    const size_t n = m_chars.size();
    for (size_t i = 0; i < n; ++i) {
        const PdfTextChar& c = m_chars[i];
        // Codes go out high byte first at their original length: 0x41 with length 2 becomes the
        // bytes 00 41.
        const int length = std::clamp<int>(c.codeLength, 1, 4);
        for (int k = length - 1; k >= 0; --k) {
            const char byte = static_cast<char>((c.code >> (8 * k)) & 0xFF);
            // Unescaped parentheses or backslashes could break the string, and a raw carriage
            // return would be read back as a line feed.
            switch (byte) {
            case '(': case ')': case '\\':
                out.put('\\');
                out.put(byte);
                break;
            case '\n':
                out.write("\\n", 2);
                break;
            case '\r':
                out.write("\\r", 2);
                break;
            default:
                out.put(byte);
                break;
            }
        }
        // An adjustment closes the string and opens another only if characters follow: A with 120,
        // then B, gives (A)120(B).
        const bool last = i + 1 == n;
        if (c.adjustment != 0) {
            out << ")";
            PdfContentFormat::WriteReal(out, c.adjustment);
            if (!last)
                out << "(";
        } else if (last) {
            out << ")";
        }
    }
    out << "] TJ ";
}

} // namespace folvane
