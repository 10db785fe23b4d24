#include "annot/PdfWidgetAppearance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "annot/PdfAnnot.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "annot/PdfAnnotPage.h"
#include "resources/PdfFont.h"
#include "types/PdfColor.h"
#include "types/PdfMatrix.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

// Ff bits.
constexpr int kMultiline = 1 << 12;
constexpr int kPassword = 1 << 13;
constexpr int kRadio = 1 << 15;
constexpr int kPushButton = 1 << 16;
constexpr int kFileSelect = 1 << 20;
constexpr int kComb = 1 << 24;
constexpr int kCombo = 1 << 17;

// A DA longer than this is no default appearance anyone wrote by hand or tool.
constexpr size_t kMaxDaBytes = 4096;
// Bytes of V decoded at most: UTF-16 needs two a character, a surrogate pair four.
constexpr size_t kMaxValueBytes = static_cast<size_t>(PdfWidgetAppearance::kMaxValueChars) * 4;
// Larger sizes only push the layout's numbers towards the float range.
constexpr float kMaxFontSize = 10000.0f;
constexpr float kKappa = 0.551915f;
// Share of the height inside the border that an auto-sized single line takes: between what
// mutool and poppler give.
constexpr float kAutoSizeShare = 0.9f;
// Line height of multi-line text, and the share of the size above the baseline, as the other
// readers lay out the standard fonts.
constexpr float kLineHeight = 1.15f;
constexpr float kAscent = 0.8f;

struct DefaultAppearance {
    std::string fontName;
    float fontSize = 0.0f;
    PdfColor color{std::vector<float>{0.0f}};
};

bool IsNumberToken(const std::string& t)
{
    if (t.empty())
        return false;
    char* end = nullptr;
    std::strtof(t.c_str(), &end);
    return end && *end == '\0';
}

float NumberOf(const std::string& t)
{
    const float v = std::strtof(t.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0f;
}

// The last Tf and the last colour operator of DA; the DA tokens are separated by white space.
DefaultAppearance ParseDa(const FzObject& da)
{
    DefaultAppearance result;
    if (!da.IsString())
        return result;
    std::vector<char> bytes = da.ToStringBytes();
    if (bytes.size() > kMaxDaBytes)
        bytes.resize(kMaxDaBytes);
    std::vector<std::string> tokens;
    std::string token;
    for (char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else if (c == '/') {
            if (!token.empty())
                tokens.push_back(token);
            token = "/";
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(token);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& op = tokens[i];
        if (op == "Tf" && i >= 2 && tokens[i - 2].size() > 1 && tokens[i - 2][0] == '/' &&
            IsNumberToken(tokens[i - 1])) {
            result.fontName = tokens[i - 2].substr(1);
            result.fontSize = std::min(kMaxFontSize, std::max(0.0f, NumberOf(tokens[i - 1])));
            continue;
        }
        const size_t n = op == "g" ? 1 : op == "rg" ? 3 : op == "k" ? 4 : 0;
        if (n == 0 || i < n)
            continue;
        std::vector<float> components;
        for (size_t k = i - n; k < i; ++k) {
            if (!IsNumberToken(tokens[k]))
                break;
            components.push_back(std::min(1.0f, std::max(0.0f, NumberOf(tokens[k]))));
        }
        if (components.size() == n)
            result.color = PdfColor(components);
    }
    return result;
}

const char* ColorSpaceOf(const PdfColor& color)
{
    switch (color.size()) {
    case 1:
        return "DeviceGray";
    case 3:
        return "DeviceRGB";
    case 4:
        return "DeviceCMYK";
    default:
        return nullptr;
    }
}

// An MK colour: empty (transparent) unless it has 1, 3 or 4 components.
PdfColor MkColor(const FzObject& mk, const char* key)
{
    if (!mk.IsDict())
        return PdfColor();
    PdfColor c = mk.DictGet(key).ToColor();
    if (!ColorSpaceOf(c))
        return PdfColor();
    for (float& v : c)
        v = std::isfinite(v) ? std::min(1.0f, std::max(0.0f, v)) : 0.0f;
    return c;
}

struct Border {
    float width = 0.0f;
    std::string style;
    std::vector<float> dash;
};

// BS, else Border; without either a widget with a border colour has the default 1-pt line.
Border BorderOf(const PdfAnnot& widget)
{
    Border b;
    const FzObject& dict = widget.GetDictionary();
    const FzObject bs = dict.DictGet("BS");
    if (bs.IsDict() || dict.DictGet("Border").IsArray())
        b.width = widget.GetBorderStyle().width;
    else
        b.width = 1.0f;
    if (!std::isfinite(b.width) || b.width < 0)
        b.width = 0.0f;
    if (bs.IsDict()) {
        const FzObject s = bs.DictGet("S");
        b.style = s.IsName() ? s.ToName() : std::string();
        if (b.style == "D") {
            const FzObject d = bs.DictGet("D");
            for (int i = 0, n = d.IsArray() ? std::min(d.ArrayLength(), 16) : 0; i < n; ++i) {
                const float v = d.ArrayGet(i).ToReal();
                if (std::isfinite(v) && v >= 0)
                    b.dash.push_back(v);
            }
            if (b.dash.empty())
                b.dash.push_back(3.0f);
        }
    }
    return b;
}

PdfPathObject* NewPath(PdfForm& form)
{
    return new PdfPathObject(&form);
}

void SetFill(PdfPathObject& path, const PdfColor& color)
{
    path.GetColorState().SetColor(ColorSpaceOf(color), color.data(), static_cast<int>(color.size()), false);
    path.SetFill(true);
}

void SetStroke(PdfPathObject& path, const PdfColor& color, float width, const std::vector<float>& dash)
{
    path.GetColorState().SetColor(ColorSpaceOf(color), color.data(), static_cast<int>(color.size()), true);
    path.GetStrokeState().SetLineWidth(width);
    if (!dash.empty())
        path.GetStrokeState().SetDash(std::vector<float>(dash), 0);
    path.SetStroke(true);
}

void AddEllipse(PdfPathObject& path, float cx, float cy, float rx, float ry)
{
    const float kx = kKappa * rx, ky = kKappa * ry;
    path.MoveTo(cx, cy + ry);
    path.CurveTo(cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy);
    path.CurveTo(cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry);
    path.CurveTo(cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy);
    path.CurveTo(cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry);
    path.ClosePath();
}

// Background and border over the box [0 0 w h]; round for radio buttons.
void DrawFrame(PdfForm& form, float w, float h, const PdfColor& background, const PdfColor& borderColor,
               const Border& border, bool round)
{
    if (!background.empty()) {
        std::unique_ptr<PdfPathObject> path(NewPath(form));
        if (round)
            AddEllipse(*path, w / 2, h / 2, w / 2, h / 2);
        else
            path->SetRectangle(0, 0, w, h);
        SetFill(*path, background);
        path->UpdateBounds();
        form.AppendObject(path.release());
    }
    const float bw = border.width;
    if (borderColor.empty() || !(bw > 0) || bw * 2 >= std::min(w, h))
        return;
    std::unique_ptr<PdfPathObject> path(NewPath(form));
    if (round) {
        AddEllipse(*path, w / 2, h / 2, (w - bw) / 2, (h - bw) / 2);
    } else if (border.style == "U") {
        path->MoveTo(0, bw / 2);
        path->LineTo(w, bw / 2);
    } else {
        path->SetRectangle(bw / 2, bw / 2, w - bw, h - bw);
    }
    SetStroke(*path, borderColor, bw, border.dash);
    path->UpdateBounds();
    form.AppendObject(path.release());
}

FzObject NewStandardFont(const FzLibDoc& doc, const char* baseFont, bool winAnsi)
{
    FzObject font = FzObject::NewDict(doc, 4);
    font.DictPut("Type", FzObject::NewName(doc, "Font"));
    font.DictPut("Subtype", FzObject::NewName(doc, "Type1"));
    font.DictPut("BaseFont", FzObject::NewName(doc, baseFont));
    if (winAnsi)
        font.DictPut("Encoding", FzObject::NewName(doc, "WinAnsiEncoding"));
    return font;
}

struct LoadedFont {
    PdfFont font;
    std::string name;
};

// Loads a font for the form's objects. The font stays out of the form's resources: the
// document's own font dictionary must not be put into a dictionary of ours.
LoadedFont LoadFont(const FzObject& fontDict, const FzObject& resources, const std::string& name)
{
    LoadedFont loaded;
    if (!fontDict.IsDict())
        return loaded;
    loaded.font = PdfFont(FzFont(fontDict, resources, name));
    loaded.name = name;
    return loaded;
}

// The DA font from DR, else Helvetica as the other readers substitute it.
LoadedFont TextFont(PdfForm& form, const PdfAnnot& widget, const std::string& daName)
{
    if (!daName.empty()) {
        const FzObject dr = widget.GetDictionary().GetInheritableField("DR");
        const FzObject fonts = dr.IsDict() ? dr.DictGet("Font") : FzObject();
        const FzObject dict = fonts.IsDict() ? fonts.DictGet(daName.c_str()) : FzObject();
        if (dict.IsDict()) {
            LoadedFont loaded = LoadFont(dict, dr, daName);
            if (loaded.font.IsLoaded())
                return loaded;
        }
    }
    return LoadFont(NewStandardFont(form.GetLibDoc(), "Helvetica", true), FzObject(), "Helv");
}

// The font's codes for the code points; a code point the font cannot show becomes '?', or
// nothing when '?' cannot be shown either.
std::vector<std::string> EncodeChars(const PdfFont& font, const std::vector<int>& points)
{
    std::vector<std::string> codes;
    codes.reserve(points.size());
    for (int u : points) {
        uint32_t code = 0;
        int bytes = font.UnicodeToCharCode(u, &code);
        if (bytes <= 0)
            bytes = font.UnicodeToCharCode('?', &code);
        if (bytes <= 0 || bytes > 4) {
            codes.emplace_back();
            continue;
        }
        std::string s;
        for (int i = bytes - 1; i >= 0; --i)
            s += static_cast<char>((code >> (8 * i)) & 0xff);
        codes.push_back(s);
    }
    return codes;
}

// Width in text space units of one em of the codes.
float CodesWidth(const PdfFont& font, const std::vector<std::string>& codes, size_t from, size_t to)
{
    float width = 0.0f;
    for (size_t i = from; i < to; ++i) {
        const std::string& s = codes[i];
        uint32_t code = 0;
        for (unsigned char c : s)
            code = (code << 8) | c;
        if (!s.empty())
            width += static_cast<float>(font.GetCharMetrics(code).width) / 1000.0f;
    }
    return width;
}

void AddText(PdfForm& form, const LoadedFont& font, float size, const PdfColor& color, const std::string& codes,
             float x, float y)
{
    if (codes.empty())
        return;
    auto* text = new PdfTextObject(&form);
    if (ColorSpaceOf(color))
        text->GetColorState().SetColor(ColorSpaceOf(color), color.data(), static_cast<int>(color.size()), false);
    text->GetTextState().SetFont(font.font);
    text->GetTextState().SetFontSize(size);
    text->SetCharacters({codes}, {0.0f});
    text->SetOrigin(PdfPoint{x, y}, false);
    text->UpdateLayout(1.0f);
    form.AppendObject(text);
}

std::string Join(const std::vector<std::string>& codes, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to; ++i)
        s += codes[i];
    return s;
}

// The value's code points, at most kMaxValueChars of them.
std::vector<int> ValuePoints(const FzObject& v)
{
    if (!v.IsString())
        return {};
    std::vector<char> bytes = v.ToStringBytes();
    if (bytes.size() > kMaxValueBytes)
        bytes.resize(kMaxValueBytes);
    PdfString s(std::move(bytes));
    std::vector<int> points = s.GetCodePoints();
    if (points.size() > static_cast<size_t>(PdfWidgetAppearance::kMaxValueChars))
        points.resize(static_cast<size_t>(PdfWidgetAppearance::kMaxValueChars));
    return points;
}

int IntField(const PdfAnnot& widget, const char* key)
{
    const FzObject value = widget.GetDictionary().GetInheritableField(key);
    return value.IsNumber() ? value.ToInt() : 0;
}

struct Lines {
    std::vector<std::pair<size_t, size_t>> ranges;
};

// Breaks at line ends, then at the last blank that keeps a line within `width` (a word longer
// than the line is cut between characters).
Lines WrapLines(const PdfFont& font, const std::vector<int>& points, const std::vector<std::string>& codes,
                float size, float width)
{
    Lines lines;
    const size_t n = points.size();
    size_t start = 0;
    while (start <= n && lines.ranges.size() < static_cast<size_t>(PdfWidgetAppearance::kMaxLines)) {
        size_t end = start;
        while (end < n && points[end] != '\n' && points[end] != '\r')
            ++end;
        // One paragraph [start, end).
        size_t from = start;
        do {
            size_t to = from;
            size_t lastBlank = std::string::npos;
            float w = 0.0f;
            while (to < end) {
                const float cw = CodesWidth(font, codes, to, to + 1) * size;
                if (w + cw > width && to > from)
                    break;
                if (points[to] == ' ')
                    lastBlank = to;
                w += cw;
                ++to;
            }
            if (to < end && lastBlank != std::string::npos && lastBlank > from)
                to = lastBlank + 1;
            lines.ranges.emplace_back(from, to);
            from = to;
        } while (from < end && lines.ranges.size() < static_cast<size_t>(PdfWidgetAppearance::kMaxLines));
        if (end >= n)
            break;
        // CR LF is one line end.
        start = end + (points[end] == '\r' && end + 1 < n && points[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

void DrawText(PdfForm& form, const PdfAnnot& widget, std::vector<int> points, int flags, float w, float h,
              float bw, const PdfColor& borderColor)
{
    const FzObject& dict = widget.GetDictionary();
    if (points.empty())
        return;
    const DefaultAppearance da = ParseDa(dict.GetInheritableField("DA"));
    const LoadedFont font = TextFont(form, widget, da.fontName);
    if (!font.font.IsLoaded())
        return;
    // A password is never shown.
    if (flags & kPassword)
        std::fill(points.begin(), points.end(), '*');
    const bool multiline = (flags & kMultiline) != 0;
    if (!multiline) {
        for (int& u : points) {
            if (u == '\r' || u == '\n')
                u = ' ';
        }
    }
    const std::vector<std::string> codes = EncodeChars(font.font, points);
    const int quadding = std::min(2, std::max(0, IntField(widget, "Q")));
    const float pad = bw + 2.0f;
    const float innerW = w - 2 * pad;
    const float textW = CodesWidth(font.font, codes, 0, codes.size());

    const int maxLen = IntField(widget, "MaxLen");
    if ((flags & kComb) && !multiline && !(flags & (kPassword | kFileSelect)) && maxLen > 0) {
        const int cells = std::min(maxLen, PdfWidgetAppearance::kMaxCombCells);
        const float cell = w / static_cast<float>(cells);
        // The cells are divided by lines of the border's colour and width, as other readers
        // draw a comb field.
        if (!borderColor.empty() && bw > 0 && cells > 1) {
            std::unique_ptr<PdfPathObject> lines(NewPath(form));
            for (int i = 1; i < cells; ++i) {
                lines->MoveTo(cell * static_cast<float>(i), 0);
                lines->LineTo(cell * static_cast<float>(i), h);
            }
            SetStroke(*lines, borderColor, bw, std::vector<float>());
            lines->UpdateBounds();
            form.AppendObject(lines.release());
        }
        float size = da.fontSize;
        if (!(size > 0))
            size = std::min((h - 2 * bw) * kAutoSizeShare, cell);
        const float y = 0.5f * h - 0.4f * size;
        for (size_t i = 0; i < codes.size() && i < static_cast<size_t>(cells); ++i) {
            const float cw = CodesWidth(font.font, codes, i, i + 1) * size;
            AddText(form, font, size, da.color, codes[i], cell * static_cast<float>(i) + (cell - cw) / 2, y);
        }
        return;
    }

    float size = da.fontSize;
    if (!multiline) {
        if (!(size > 0)) {
            size = std::max(0.0f, h - 2 * bw) * kAutoSizeShare;
            if (textW > 0 && innerW > 0)
                size = std::min(size, innerW / textW);
            size = std::max(size, 1.0f);
        }
        const float tw = textW * size;
        const float x = quadding == 0 ? pad : quadding == 1 ? (w - tw) / 2 : w - pad - tw;
        AddText(form, font, size, da.color, Join(codes, 0, codes.size()), x, 0.5f * h - 0.4f * size);
        return;
    }
    if (!(size > 0))
        size = 12.0f;
    const Lines lines = WrapLines(font.font, points, codes, size, std::max(innerW, size));
    // The first baseline a line's height below the padding, as the other readers place it.
    float y = h - pad - 1.0f - size;
    for (const auto& range : lines.ranges) {
        // Lines wholly below the box show nothing.
        if (y + kAscent * size < 0)
            break;
        size_t to = range.second;
        // A trailing blank does not move a centred or right-aligned line.
        while (to > range.first && points[to - 1] == ' ')
            --to;
        const float tw = CodesWidth(font.font, codes, range.first, to) * size;
        const float x = quadding == 0 ? pad : quadding == 1 ? (w - tw) / 2 : w - pad - tw;
        AddText(form, font, size, da.color, Join(codes, range.first, to), x, y);
        y -= kLineHeight * size;
    }
}

void DrawTextValue(PdfForm& form, const PdfAnnot& widget, float w, float h, float bw, const PdfColor& borderColor)
{
    const FzObject& dict = widget.GetDictionary();
    DrawText(form, widget, ValuePoints(dict.GetInheritableField("V")), IntField(widget, "Ff"), w, h, bw, borderColor);
}

// Options of a choice field: an entry is a text, or a pair [export text] shown by its text.
std::vector<int> OptionText(const FzObject& option)
{
    return ValuePoints(option.IsArray() ? option.ArrayGet(1) : option);
}

// A combo box shows its value on one line; a list box its options from the top index down,
// one a line, as other readers draw a field without appearance.
void DrawChoice(PdfForm& form, const PdfAnnot& widget, bool combo, float w, float h, float bw,
                const PdfColor& borderColor)
{
    const FzObject& dict = widget.GetDictionary();
    if (combo) {
        FzObject v = dict.GetInheritableField("V");
        if (v.IsArray())
            v = v.ArrayGet(0);
        DrawText(form, widget, ValuePoints(v), 0, w, h, bw, borderColor);
        return;
    }
    const FzObject options = dict.GetInheritableField("Opt");
    const int n = options.IsArray() ? std::min(options.ArrayLength(), PdfWidgetAppearance::kMaxLines) : 0;
    const FzObject ti = dict.DictGet("TI");
    std::vector<int> points;
    for (int i = ti.IsNumber() ? std::max(0, ti.ToInt()) : 0; i < n; ++i) {
        const std::vector<int> line = OptionText(options.ArrayGet(i));
        if (points.size() + line.size() + 1 > static_cast<size_t>(PdfWidgetAppearance::kMaxValueChars))
            break;
        points.insert(points.end(), line.begin(), line.end());
        points.push_back('\n');
    }
    DrawText(form, widget, points, kMultiline, w, h, bw, borderColor);
}

// A push button shows its caption (MK CA) in the middle.
void DrawPushButton(PdfForm& form, const PdfAnnot& widget, float w, float h, float bw)
{
    const FzObject& dict = widget.GetDictionary();
    const FzObject mk = dict.GetInheritableField("MK");
    const std::vector<int> points = ValuePoints(mk.IsDict() ? mk.DictGet("CA") : FzObject());
    if (points.empty())
        return;
    const DefaultAppearance da = ParseDa(dict.GetInheritableField("DA"));
    const LoadedFont font = TextFont(form, widget, da.fontName);
    if (!font.font.IsLoaded())
        return;
    const std::vector<std::string> codes = EncodeChars(font.font, points);
    const float textW = CodesWidth(font.font, codes, 0, codes.size());
    float size = da.fontSize;
    if (!(size > 0)) {
        size = std::max(0.0f, h - 2 * bw) * kAutoSizeShare;
        const float innerW = w - 2 * (bw + 2.0f);
        if (textW > 0 && innerW > 0)
            size = std::min(size, innerW / textW);
        size = std::max(size, 1.0f);
    }
    AddText(form, font, size, da.color, Join(codes, 0, codes.size()), (w - textW * size) / 2, 0.5f * h - 0.4f * size);
}

// The name of the widget's on state: the first name other than Off among its appearances.
std::string OnStateName(const FzObject& dict)
{
    const FzObject ap = dict.DictGet("AP");
    if (!ap.IsDict())
        return std::string();
    for (const char* mode : {"N", "D"}) {
        const FzObject states = ap.DictGet(mode);
        if (!states.IsDict())
            continue;
        for (int i = 0, n = std::min(states.DictLength(), 64); i < n; ++i) {
            const char* key = states.GetDictKeyName(i);
            if (key && *key && std::string(key) != "Off")
                return key;
        }
    }
    return std::string();
}

bool IsOn(const PdfAnnot& widget, bool radio)
{
    const FzObject& dict = widget.GetDictionary();
    const FzObject as = dict.DictGet("AS");
    if (as.IsName())
        return as.ToName() != "Off";
    const FzObject v = dict.GetInheritableField("V");
    if (!v.IsName() || v.ToName() == "Off")
        return false;
    const std::string onName = OnStateName(dict);
    // Without AS and on-state name, a radio button cannot tell its kid from the others'.
    return onName.empty() ? !radio : v.ToName() == onName;
}

void DrawCheck(PdfForm& form, const PdfAnnot& widget, float w, float h, float bw, bool radio)
{
    const FzObject& dict = widget.GetDictionary();
    const DefaultAppearance da = ParseDa(dict.GetInheritableField("DA"));
    const FzObject mk = dict.GetInheritableField("MK");
    unsigned char glyph = radio ? 'l' : '4';
    const FzObject ca = mk.IsDict() ? mk.DictGet("CA") : FzObject();
    if (ca.IsString()) {
        const std::vector<char> bytes = ca.ToStringBytes();
        if (!bytes.empty())
            glyph = static_cast<unsigned char>(bytes[0]);
    }
    const LoadedFont font = LoadFont(NewStandardFont(form.GetLibDoc(), "ZapfDingbats", false), FzObject(), "ZaDb");
    if (!font.font.IsLoaded())
        return;
    bool empty = false;
    PdfRect box = font.font.GetCharBBox(glyph, true, &empty);
    box.Normalize();
    const float gw = box.x1 - box.x0, gh = box.y1 - box.y0;
    if (!(gw > 0) || !(gh > 0))
        return;
    float size = da.fontSize;
    if (!(size > 0)) {
        // The box's height inside the border, narrower where the character's advance would not
        // fit its width, as poppler sizes it; a radio button's dot is half that.
        size = h - 2 * bw;
        const float advance = static_cast<float>(font.font.GetCharMetrics(glyph).width) / 1000.0f;
        if (advance > 0 && advance * size > w - 4 * bw)
            size = (w - 4 * bw) / advance;
        if (radio)
            size *= 0.5f;
    }
    if (!(size > 0) || !std::isfinite(size))
        return;
    // The glyph's box centred in the widget.
    const float x = (w - gw * size) / 2 - box.x0 * size;
    const float y = (h - gh * size) / 2 - box.y0 * size;
    AddText(form, font, size, da.color, std::string(1, static_cast<char>(glyph)), x, y);
}

} // namespace

namespace {

enum class WidgetKind { kNone, kText, kCheck, kRadio, kPush, kList, kCombo, kSignature };

WidgetKind KindOfWidget(const PdfAnnot& widget)
{
    const FzObject ft = widget.GetDictionary().GetInheritableField("FT");
    const std::string type = ft.IsName() ? ft.ToName() : std::string();
    const int flags = IntField(widget, "Ff");
    if (type == "Tx")
        return WidgetKind::kText;
    if (type == "Ch")
        return (flags & kCombo) ? WidgetKind::kCombo : WidgetKind::kList;
    if (type == "Btn")
        return (flags & kPushButton) ? WidgetKind::kPush : (flags & kRadio) ? WidgetKind::kRadio : WidgetKind::kCheck;
    if (type == "Sig")
        return WidgetKind::kSignature;
    return WidgetKind::kNone;
}

// The form's box and Matrix: MK R turns the content, the box is laid out in the turned frame
// and the Matrix brings it back onto Rect. False without a usable Rect.
bool FrameOf(const PdfAnnot& widget, float& rw, float& rh, PdfMatrix& matrix)
{
    const PdfRect rect = widget.GetRect();
    rw = rect.x1 - rect.x0;
    rh = rect.y1 - rect.y0;
    if (!rect.IsBounded() || !(rw > 0) || !(rh > 0))
        return false;
    const FzObject mk = widget.GetDictionary().GetInheritableField("MK");
    int rotation = mk.IsDict() && mk.DictGet("R").IsNumber() ? mk.DictGet("R").ToInt() % 360 : 0;
    if (rotation < 0)
        rotation += 360;
    switch (rotation) {
    case 90:
        matrix = PdfMatrix{0, 1, -1, 0, 0, 0};
        break;
    case 180:
        matrix = PdfMatrix{-1, 0, 0, -1, 0, 0};
        break;
    case 270:
        matrix = PdfMatrix{0, -1, 1, 0, 0, 0};
        break;
    default:
        matrix = PdfMatrix();
        rotation = 0;
        break;
    }
    if (rotation == 90 || rotation == 270)
        std::swap(rw, rh);
    return true;
}

// Draws the widget into the form over the box [0 0 w h]; a check box or radio button as on
// or off as asked.
void DrawWidget(PdfForm& form, const PdfAnnot& widget, WidgetKind kind, float w, float h, bool on)
{
    const FzObject mk = widget.GetDictionary().GetInheritableField("MK");
    const Border border = BorderOf(widget);
    const PdfColor borderColor = MkColor(mk, "BC");
    const float bw = borderColor.empty() ? 0.0f : border.width;
    const bool radio = kind == WidgetKind::kRadio;
    DrawFrame(form, w, h, MkColor(mk, "BG"), borderColor, border, radio);
    switch (kind) {
    case WidgetKind::kText:
        DrawTextValue(form, widget, w, h, bw, borderColor);
        break;
    case WidgetKind::kCheck:
    case WidgetKind::kRadio:
        if (on)
            DrawCheck(form, widget, w, h, bw, radio);
        break;
    case WidgetKind::kPush:
        DrawPushButton(form, widget, w, h, bw);
        break;
    case WidgetKind::kList:
    case WidgetKind::kCombo:
        DrawChoice(form, widget, kind == WidgetKind::kCombo, w, h, bw, borderColor);
        break;
    default:
        break;
    }
}

// The on-state name a button of ours writes, or the one its appearances already use.
std::string OnStateFor(const PdfAnnot& widget)
{
    const std::string name = OnStateName(widget.GetDictionary());
    return name.empty() ? std::string("Yes") : name;
}

} // namespace

PdfForm* PdfWidgetAppearance::Build(PdfAnnot& widget)
{
    PdfAnnotPage* page = widget.GetPage();
    if (!page || widget.GetType() != PdfAnnot::kWidget)
        return nullptr;
    const WidgetKind kind = KindOfWidget(widget);
    if (kind == WidgetKind::kNone)
        return nullptr;
    // A signed field's look comes from signing; an unsigned one shows its frame (MK), as
    // other readers draw it.
    if (kind == WidgetKind::kSignature) {
        const FzObject value = widget.GetDictionary().GetInheritableField("V");
        const FzObject mk = widget.GetDictionary().GetInheritableField("MK");
        if ((!value.IsEmpty() && !value.IsNull()) || (MkColor(mk, "BG").empty() && MkColor(mk, "BC").empty()))
            return nullptr;
    }
    float rw = 0, rh = 0;
    PdfMatrix matrix;
    if (!FrameOf(widget, rw, rh, matrix))
        return nullptr;
    const FzObject& dict = widget.GetDictionary();
    const FzLibDoc doc = dict.GetDocument();
    FzObject formDict = FzObject::NewDict(doc, 6);
    FzObject resources = FzObject::NewDict(doc, 1);
    if (formDict.IsEmpty() || resources.IsEmpty())
        return nullptr;
    formDict.DictPut("Type", FzObject::NewName(doc, "XObject"));
    formDict.DictPut("Subtype", FzObject::NewName(doc, "Form"));
    formDict.DictPut("BBox", FzObject::NewRect(doc, PdfRect{0, 0, rw, rh}));
    formDict.DictPut("Matrix", FzObject::NewMatrix(doc, matrix));
    formDict.DictPut("Resources", resources);
    std::unique_ptr<PdfForm> form(PdfForm::CreateFromObject(page->GetObjectHolder(), formDict));
    if (!form)
        return nullptr;
    const bool radio = kind == WidgetKind::kRadio;
    DrawWidget(*form, widget, kind, rw, rh, (kind == WidgetKind::kCheck || radio) && IsOn(widget, radio));
    return form.release();
}

bool PdfWidgetAppearance::NeedsAppearances(const PdfAnnot& widget)
{
    const FzObject form = widget.GetDictionary().GetInheritableField("NeedAppearances");
    return form.IsBool() && form.ToBool();
}

bool PdfWidgetAppearance::WriteAppearance(PdfAnnot& widget)
{
    PdfAnnotPage* page = widget.GetPage();
    if (!page || widget.GetType() != PdfAnnot::kWidget)
        return false;
    const WidgetKind kind = KindOfWidget(widget);
    float rw = 0, rh = 0;
    PdfMatrix matrix;
    // A signature's stored look is written by signing only.
    if (kind == WidgetKind::kNone || kind == WidgetKind::kSignature || !FrameOf(widget, rw, rh, matrix))
        return false;
    const FzObject& dict = widget.GetDictionary();
    const FzLibDoc doc = dict.GetDocument();
    const PdfRect box{0, 0, rw, rh};
    // One new stream a state: an earlier appearance object stays as it was (an undo may put
    // it back).
    auto draw = [&](bool on) -> FzObject {
        PdfForm* form = widget.CreateAppearanceForm(PdfAnnot::kNormal, box, matrix);
        if (!form)
            return FzObject();
        DrawWidget(*form, widget, kind, rw, rh, on);
        if (PdfContentWriter(form).Write(true) != 1)
            return FzObject();
        const FzObject stream = form->GetDictionary();
        return FzObject::NewIndirect(doc, stream.GetObjectNumber(), stream.GetGeneration());
    };
    if (kind != WidgetKind::kCheck && kind != WidgetKind::kRadio) {
        const bool ok = !draw(false).IsEmpty();
        widget.ClearAppearanceForms();
        return ok;
    }
    const std::string onName = OnStateFor(widget);
    const FzObject onRef = draw(true);
    const FzObject offRef = draw(false);
    widget.ClearAppearanceForms();
    const FzObject ap = dict.DictGet("AP");
    if (onRef.IsEmpty() || offRef.IsEmpty() || !ap.IsDict())
        return false;
    FzObject states = FzObject::NewDict(doc, 2);
    states.DictPut(onName.c_str(), onRef);
    states.DictPut("Off", offRef);
    ap.DictPut("N", states);
    // The state shown follows the value; a button without one is off.
    widget.SetAppearanceState(IsOn(widget, kind == WidgetKind::kRadio) ? onName : std::string("Off"));
    return true;
}

} // namespace folvane
