/*
 * Converts rich text, held as paragraphs, lines and runs, to and from XHTML, and to plain text.
 * The writer emits a p per paragraph and a span per run; the parser turns each p that has text
 * into a paragraph of one line. Two further functions build a single run from a default style or
 * from a font, for text that comes without XHTML. The parser and these two append to the
 * paragraphs already in the target and clear nothing.
 */
#include "annot/PdfRichText.h"

#include <tinyxml2.h>

namespace folvane {

namespace {

void AppendEscaped(std::string& out, const std::string& text, bool attribute)
{
    // The whole string has to be scanned first, because one visible character lets the blanks
    // stand as they are: "a b" is unchanged, while two spaces become "&#32;&#32;".
    bool blank = true;
    for (char c : text)
        blank = blank && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    for (char c : text) {
        // A text of white space only would be dropped by the reader: character references keep it.
        if (blank && !attribute) {
            out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            // A quote only ends an attribute value, so in element text it can stay.
            out += c;
            break;
        default: out += c; break;
        }
    }
}

} // namespace

// Takes the style of the very first run. The result is empty when the first line of the first
// paragraph has no run, even if later lines have some.
std::string RichTextDefaultStyle(const PdfRichText& text)
{
    if (text.paragraphs.empty() || text.paragraphs.front().empty() || text.paragraphs.front().front().empty())
        return std::string();
    return text.paragraphs.front().front().front().style.ToCss();
}

size_t CountRichTextRuns(const PdfRichText& text)
{
    size_t count = 0;
    for (const PdfRichTextParagraph& paragraph : text.paragraphs) {
        for (const PdfRichTextLine& line : paragraph)
            count += line.size();
    }
    return count;
}

std::string RichTextPlainText(const PdfRichText& text)
{
    std::string plain;
    for (const PdfRichTextParagraph& paragraph : text.paragraphs) {
        for (const PdfRichTextLine& line : paragraph) {
            for (const PdfRichTextRun& run : line)
                plain += run.text;
            // Lines and paragraphs end alike, in a carriage return. Only the final one is removed
            // below, so lines "a" and "b" give "a\rb", and "a" followed by an empty line gives
            // "a\r".
            plain += '\r';
        }
    }
    if (!plain.empty() && plain.back() == '\r')
        plain.pop_back();
    return plain;
}

std::string WriteRichTextXhtml(const PdfRichText& text)
{
    // Text of one run or none yields no XHTML; callers must expect an empty string here.
    if (CountRichTextRuns(text) < 2)
        return std::string();
    // Written by hand so that texts and attributes are escaped and the paragraph separator
    // stays a character reference.
    std::string out = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
                      "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:APIVersion=\"Acrobat:11.0.0\" "
                      "xfa:spec=\"2.0.2\">";
    for (size_t p = 0; p < text.paragraphs.size(); ++p) {
        const PdfRichTextParagraph& paragraph = text.paragraphs[p];
        const bool last = p + 1 == text.paragraphs.size();
        bool hasRun = false;
        for (const PdfRichTextLine& line : paragraph)
            hasRun = hasRun || !line.empty();
        // Only an empty last paragraph shrinks to this form. An empty one before it is still
        // written with its separator span, which keeps it apart from the next.
        if (!hasRun && last) {
            out += "<p/>";
            continue;
        }
        out += "<p>";
        // Runs of successive lines follow each other directly; line ends inside a paragraph are
        // not written.
        for (const PdfRichTextLine& line : paragraph) {
            for (const PdfRichTextRun& run : line) {
                out += "<span style=\"";
                AppendEscaped(out, run.style.ToCss(), true);
                out += "\">";
                AppendEscaped(out, run.text, false);
                out += "</span>";
            }
        }
        if (!last)
            out += "<span>&#10;</span>";
        out += "</p>";
    }
    out += "</body>";
    return out;
}

// Leaves the target untouched when the input is empty, too long or not well-formed. Run count and
// text bytes are limited over the whole document, not per paragraph.
void ParseRichTextXhtml(const std::string& xhtml, PdfRichText& text)
{
    if (xhtml.empty() || xhtml.size() > PdfRichText::kMaxXhtmlBytes)
        return;
    // tinyxml2 refuses nesting deeper than its element depth limit, and knows no DTD: entities
    // are the five predefined ones and character references, so nothing expands.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xhtml.c_str(), xhtml.size()) != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (!root)
        return;
    // Styles are inherited by copying: root to paragraph to span, each copy then overlaid with
    // that element's own style attribute. ApplyCss receives null where the attribute is absent.
    PdfRichTextStyle base;
    base.ApplyCss(root->Attribute("style"));
    size_t runs = 0;
    size_t bytes = 0;
    for (const tinyxml2::XMLElement* p = root->FirstChildElement("p"); p; p = p->NextSiblingElement("p")) {
        PdfRichTextStyle paragraphStyle = base;
        paragraphStyle.ApplyCss(p->Attribute("style"));
        PdfRichTextLine line;
        for (const tinyxml2::XMLElement* span = p->FirstChildElement("span"); span;
             span = span->NextSiblingElement("span")) {
            // This test also protects the subtraction further down: past it, bytes is below the
            // limit, so the unsigned difference cannot wrap.
            if (runs >= PdfRichText::kMaxRuns || bytes >= PdfRichText::kMaxTextBytes)
                break;
            PdfRichTextRun run;
            run.style = paragraphStyle;
            run.style.ApplyCss(span->Attribute("style"));
            // A sup takes precedence over a sub. GetText returns null for an element without
            // leading text, and a std::string must not be assigned null, hence the checks.
            const tinyxml2::XMLElement* sup = span->FirstChildElement("sup");
            const tinyxml2::XMLElement* sub = span->FirstChildElement("sub");
            if (sup) {
                if (const char* t = sup->GetText())
                    run.text = t;
                run.style.superscript = true;
            } else if (sub && sub->GetText()) {
                run.text = sub->GetText();
                run.style.subscript = true;
            }
            if (const char* own = span->GetText())
                run.text += own;
            // Empty spans are skipped before counting, so they do not use up the run limit.
            if (run.text.empty())
                continue;
            if (run.text.size() > PdfRichText::kMaxTextBytes - bytes) {
                // Cut at a character boundary.
                size_t keep = PdfRichText::kMaxTextBytes - bytes;
                // run.text[keep] is the first byte to be dropped; a continuation byte there means
                // the cut would split a character. With 4 bytes left and "abc" plus a two-byte
                // letter, keep goes from 4 to 3 and the letter is dropped whole.
                while (keep > 0 && (static_cast<unsigned char>(run.text[keep]) & 0xC0) == 0x80)
                    --keep;
                run.text.resize(keep);
            }
            bytes += run.text.size();
            ++runs;
            line.push_back(std::move(run));
        }
        // A paragraph that gave no run is not stored, so an empty p disappears on reading.
        if (!line.empty())
            text.paragraphs.push_back(PdfRichTextParagraph{std::move(line)});
        // The break in the span loop leaves only that loop; the same test is needed here to stop
        // the paragraphs.
        if (runs >= PdfRichText::kMaxRuns || bytes >= PdfRichText::kMaxTextBytes)
            break;
    }
}

// Without a default style nothing is added. Otherwise the contents become one run, with line
// breaks left inside its text.
void RichTextFromDefaultStyle(PdfRichText& text, const std::string& defaultStyle, const std::string& contents)
{
    if (defaultStyle.empty())
        return;
    PdfRichTextRun run;
    run.style.ApplyCss(defaultStyle.c_str());
    run.text = contents;
    text.paragraphs.push_back(PdfRichTextParagraph{PdfRichTextLine{std::move(run)}});
}

void RichTextFromFont(PdfRichText& text, const std::string& contents, const std::string& fontName,
                      std::vector<float>& color, float fontSize)
{
    // The caller's vector is changed: anything but three components is replaced by black, so a
    // single grey value of 0.5 becomes 0, 0, 0. The indexing below relies on this.
    if (color.size() != 3)
        color.assign(3, 0.0f);
    PdfRichTextRun run;
    run.text = contents;
    run.style.fontFamily = fontName;
    run.style.fontSize = fontSize;
    run.style.red = RichTextComponent(color[0]);
    run.style.green = RichTextComponent(color[1]);
    run.style.blue = RichTextComponent(color[2]);
    text.paragraphs.push_back(PdfRichTextParagraph{PdfRichTextLine{std::move(run)}});
}

} // namespace folvane
