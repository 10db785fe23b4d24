/*
 * Translates the style of one rich-text run to CSS text and back, and builds such a style from a
 * PdfTextStyle. ToCss writes its properties in a fixed order, each ending with ";". ApplyCss cuts
 * its text at ";" and then at ":", and overwrites the members whose property it recognises, so it
 * can run over an inherited style and leave the rest alone. The helpers in the unnamed namespace
 * serve that reading side. Colours pass through RichTextComponent on their way from fractions to
 * bytes.
 */
#include "text/PdfRichTextStyle.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "text/PdfTextStyle.h"

namespace folvane {

namespace {

// A piece at every separator, even an empty one; text after the last one only when not empty.
std::vector<std::string> Split(const std::string& text, char separator)
{
    // "a;b;" gives "a" and "b", ";a" gives an empty piece and "a", and "color:" cut at ":" gives
    // one piece, which is why ApplyCss drops a declaration without a value.
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == separator) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::string TrimBlanks(const std::string& text)
{
    // Tabs and line breaks are not trimmed, so a property name with one beside it matches nothing
    // in ApplyCss.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Digits, A-F and "." up to the first blank, read as a decimal number ("0" when none).
float ReadSize(const std::string& value)
{
    // Other characters are dropped rather than ending the number: "1x2" reads as 12.
    std::string kept;
    for (char c : value) {
        if (c == ' ')
            break;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '.')
            kept += c;
    }
    if (kept.empty())
        kept = "0";
    std::istringstream in(kept);
    // The classic locale reads "." as the decimal point even where the global locale uses a comma.
    in.imbue(std::locale::classic());
    double size = 0;
    in >> size;
    return std::isfinite(size) ? static_cast<float>(size) : 0.0f;
}

} // namespace

int RichTextComponent(float component)
{
    // 0.5 gives 127.5 and so 127; 1.0 gives 255. The negated test also sends NaN to 0, and the
    // upper bound is checked before the cast because casting a float too large for an int is
    // undefined.
    const float scaled = component * 255.0f;
    if (!(scaled > 0))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

std::string PdfRichTextStyle::ToCss() const
{
    std::string css = alignment == 2 ? "text-align:center;" : alignment == 1 ? "text-align:right;" : "text-align:left;";
    float size = fontSize;
    // ApplyCss reads the script back from the sign alone, so the amount can be zero. With both
    // flags set, superscript wins.
    if (superscript || subscript) {
        css += superscript ? "vertical-align:+0.0pt;" : "vertical-align:-0.0pt;";
        size *= 2;
    }
    char number[64];
    // One decimal, rounded: 11.96 is written as "12.0". The largest float has 39 digits before the
    // point, which fits the buffer.
    std::snprintf(number, sizeof(number), "%.1f", std::isfinite(size) ? static_cast<double>(size) : 0.0);
    // The C locale's point whatever the process locale says.
    for (char* c = number; *c; ++c) {
        if (*c == ',')
            *c = '.';
    }
    css += "font-size:";
    css += number;
    css += "pt;";
    css += italic ? "font-style:italic;" : "font-style:normal;";
    css += bold ? "font-weight:bold;" : "font-weight:normal;";
    css += "font-family:" + fontFamily + ";";
    // Both lines go into one declaration because ApplyCss clears both flags at each
    // text-decoration it meets; of two declarations, the last alone would count.
    if (lineThrough && underline)
        css += "text-decoration:line-through underline;";
    else if (lineThrough)
        css += "text-decoration:line-through;";
    else if (underline)
        css += "text-decoration:underline;";
    else
        css += "text-decoration:none;";
    // The masks keep a component outside 0-255 from spilling into its neighbour. Red 255, green
    // 128, blue 0 gives "#FF8000".
    const unsigned rgb = (static_cast<unsigned>(red & 0xFF) << 16) | (static_cast<unsigned>(green & 0xFF) << 8) |
                         static_cast<unsigned>(blue & 0xFF);
    std::snprintf(number, sizeof(number), "color:#%06X;", rgb);
    css += number;
    return css;
}

void PdfRichTextStyle::ApplyCss(const char* css)
{
    if (!css)
        return;
    // Declarations apply in the order of the text, so a later one overrides an earlier one of the
    // same property.
    for (const std::string& declaration : Split(css, ';')) {
        const std::vector<std::string> parts = Split(declaration, ':');
        // A value that itself holds a ":" makes three parts and is skipped like one that is
        // missing.
        if (parts.size() != 2)
            continue;
        const std::string name = TrimBlanks(parts[0]);
        const std::string value = TrimBlanks(parts[1]);
        if (name == "text-align") {
            alignment = value == "center" ? 2 : value == "right" ? 1 : 0;
        } else if (name == "vertical-align") {
            // The flags are set here and not cleared: a value without a sign leaves an inherited
            // script in place.
            if (!value.empty() && value[0] == '+')
                superscript = true;
            else if (!value.empty() && value[0] == '-')
                subscript = true;
        } else if (name == "font-size") {
            // The last two characters are dropped as the unit without being compared: "12.0pt"
            // leaves "12.0". A value of two characters or fewer has no number and changes nothing.
            if (value.size() > 2)
                fontSize = ReadSize(value.substr(0, value.size() - 2));
        } else if (name == "font-style") {
            italic = value == "italic";
        } else if (name == "font-weight") {
            bold = value == "bold";
        } else if (name == "font-family") {
            const std::vector<std::string> families = Split(value, ',');
            if (!families.empty())
                fontFamily = families.front();
        } else if (name == "color") {
            // The first character is skipped as the "#", whatever it is.
            if (value.size() < 2)
                continue;
            std::string kept;
            for (size_t i = 1; i < value.size() && value[i] != ' '; ++i) {
                if (std::isxdigit(static_cast<unsigned char>(value[i])))
                    kept += value[i];
            }
            // A number past 32 bits names no colour.
            const size_t digits = kept.find_first_not_of('0');
            // Leading zeros do not count towards the eight digits. With the longer numbers gone,
            // strtoul gives the same result where unsigned long has 32 bits and where it has 64.
            if (digits != std::string::npos && kept.size() - digits > 8)
                continue;
            const unsigned long number = kept.empty() ? 0 : std::strtoul(kept.c_str(), nullptr, 16);
            // With eight digits the top byte is ignored below this limit: "#7F102030" gives 16,
            // 32, 48. From 80000000 on the colour stays as it was.
            if (number > 0x7FFFFFFFul)
                continue;
            red = static_cast<int32_t>((number >> 16) & 0xFF);
            green = static_cast<int32_t>((number >> 8) & 0xFF);
            blue = static_cast<int32_t>(number & 0xFF);
        } else if (name == "text-decoration") {
            const std::vector<std::string> pieces = Split(value, ' ');
            underline = false;
            lineThrough = false;
            for (const std::string& piece : pieces) {
                underline |= piece == "underline";
                lineThrough |= piece == "line-through";
            }
        } else if (name == "font") {
            // The shorthand sets what it names over an inherited style: "Helvetica,sans-serif 12.0pt".
            bool sizeSet = false;
            // The first piece ending in "pt" is the size and the first other unknown piece is the
            // family; later ones are ignored. "bold 12.0pt Helvetica,sans-serif" sets bold, 12 and
            // "Helvetica".
            bool familySet = false;
            for (const std::string& piece : Split(value, ' ')) {
                if (piece == "italic") {
                    italic = true;
                } else if (piece == "bold") {
                    bold = true;
                } else if (piece == "normal") {
                    // Resets nothing: an inherited bold or italic stays.
                    continue;
                } else if (!sizeSet && piece.size() > 2 && piece.compare(piece.size() - 2, 2, "pt") == 0) {
                    fontSize = ReadSize(piece.substr(0, piece.size() - 2));
                    sizeSet = true;
                } else if (!familySet) {
                    const std::vector<std::string> families = Split(piece, ',');
                    if (!families.empty())
                        fontFamily = families.front();
                    familySet = true;
                }
            }
        }
    }
    // Reached even when no size was named, so a fresh style, whose size is 0, comes out at 12. The
    // negated test catches NaN too.
    if (!(fontSize > 0))
        fontSize = 12.0f;
}

bool PdfRichTextStyle::operator==(const PdfRichTextStyle& o) const
{
    // PdfTextBlock::ToRichText joins neighbouring runs that compare equal here, so a member left
    // out would merge runs that look different. Sizes are compared exactly.
    return alignment == o.alignment && fontSize == o.fontSize && italic == o.italic && bold == o.bold &&
           fontFamily == o.fontFamily && red == o.red && green == o.green && blue == o.blue &&
           underline == o.underline && lineThrough == o.lineThrough && superscript == o.superscript &&
           subscript == o.subscript;
}

PdfRichTextStyle RichTextStyleFromTextStyle(const PdfTextStyle& style)
{
    // The alignment stays 0, since it belongs to the paragraph: ToRichText sets it afterwards.
    PdfRichTextStyle rich;
    rich.fontFamily = style.fontName;
    rich.fontSize = style.fontSize;
    rich.bold = style.bold;
    rich.italic = style.italic;
    rich.underline = style.underline;
    rich.lineThrough = style.strikethrough;
    rich.superscript = style.superscript;
    rich.subscript = style.subscript;
    rich.red = RichTextComponent(style.color[0]);
    rich.green = RichTextComponent(style.color[1]);
    rich.blue = RichTextComponent(style.color[2]);
    return rich;
}

PdfRichTextStyle ApplyCssToRichTextStyle(const char* css, PdfRichTextStyle& style)
{
    style.ApplyCss(css);
    return style;
}

} // namespace folvane
