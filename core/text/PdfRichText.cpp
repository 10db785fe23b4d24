/*
 * Turns a PdfRichText into plain text, a default CSS string or XHTML, and builds one back from
 * XHTML, from a default style or from a font. Reading runs in three steps: PrepareXhtml rewrites
 * the raw markup, tinyxml2 parses the result, and XhtmlReader walks the tree and appends
 * paragraphs to the caller's text. Writing walks paragraphs, lines and runs straight into a
 * string. The builders append and never clear, so a caller that wants only the new content passes
 * an empty PdfRichText.
 */
#include "text/PdfRichText.h"

#include <tinyxml2.h>

#include <algorithm>
#include <string>

namespace folvane {

namespace {

// Escapes text for element content or for an attribute value. As content, "a<b" becomes "a&lt;b"
// and a lone space becomes "&#32;".
void AppendEscaped(std::string& out, const std::string& text, bool attribute)
{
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
        // Attribute values are written between double quotes, so a bare quote would end them
        // early; in element content it may stand as it is.
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            out += c;
            break;
        default: out += c; break;
        }
    }
}

} // namespace

std::string RichTextDefaultStyle(const PdfRichText& text)
{
    // Each level is tested before front() is called on it, since front() of an empty vector is
    // undefined.
    if (text.paragraphs.empty() || text.paragraphs.front().empty() || text.paragraphs.front().front().empty())
        return std::string();
    return text.paragraphs.front().front().front().style.ToCss();
}

// Runs with an empty text count too, so this can exceed the number of runs JoinedRuns would give.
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
            // Lines and paragraphs end alike here: paragraphs "ab" and "c" give "ab\rc", and the
            // paragraph boundary can't be told from a line end afterwards.
            plain += '\r';
        }
    }
    // Only the return added after the last line goes. If that line is empty, the return of the
    // line before it stays: "ab" and an empty line give "ab\r".
    if (!plain.empty() && plain.back() == '\r')
        plain.pop_back();
    return plain;
}

namespace {

// A paragraph's runs over all its lines, neighbours of one style joined.
PdfRichTextLine JoinedRuns(const PdfRichTextParagraph& paragraph)
{
    PdfRichTextLine joined;
    for (const PdfRichTextLine& line : paragraph) {
        for (const PdfRichTextRun& run : line) {
            // Skipped before the styles are compared, so an empty run of another style doesn't
            // keep its two neighbours apart.
            if (run.text.empty())
                continue;
            // The comparison is with the last joined run, whichever line it came from. Bold "ab"
            // ending one line and bold "c" starting the next become one bold "abc".
            if (!joined.empty() && joined.back().style == run.style)
                joined.back().text += run.text;
            else
                joined.push_back(run);
        }
    }
    return joined;
}

} // namespace

bool SameRichText(const PdfRichText& a, const PdfRichText& b)
{
    // Equal counts also keep the index p within b in the loop below.
    if (a.paragraphs.size() != b.paragraphs.size())
        return false;
    for (size_t p = 0; p < a.paragraphs.size(); ++p) {
        if (JoinedRuns(a.paragraphs[p]) != JoinedRuns(b.paragraphs[p]))
            return false;
    }
    return true;
}

std::string WriteRichTextXhtml(const PdfRichText& text)
{
    // Runs are counted, not paragraphs. ParseRichTextXhtml takes the empty result as read whole
    // and appends nothing.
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
        // Only the last paragraph gets the short form; an earlier one without runs still needs its
        // separator span, written below.
        if (!hasRun && last) {
            out += "<p/>";
            continue;
        }
        out += "<p>";
        // Line ends leave no mark in the markup: the spans of all lines follow one another, and
        // reading gives the paragraph back as a single line.
        for (const PdfRichTextLine& line : paragraph) {
            for (const PdfRichTextRun& run : line) {
                out += "<span style=\"";
                AppendEscaped(out, run.style.ToCss(), true);
                out += "\">";
                AppendEscaped(out, run.text, false);
                out += "</span>";
            }
        }
        // The line feed sits in a span of its own, so AddText doesn't take it for layout and reads
        // it back as a run holding "\n".
        if (!last)
            out += "<span>&#10;</span>";
        out += "</p>";
    }
    out += "</body>";
    return out;
}

namespace {

// The code is a Unicode code point, written out in decimal as a character reference.
struct NamedEntity {
    const char* name;
    unsigned code;
};

// HTML names that rich text from some writers carries; XML knows only five of its own.
const NamedEntity kHtmlEntities[] = {
    {"nbsp", 160}, {"copy", 169}, {"reg", 174}, {"deg", 176}, {"middot", 183}, {"ndash", 8211},
    {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"ldquo", 8220}, {"rdquo", 8221},
    {"bull", 8226}, {"hellip", 8230}, {"euro", 8364}, {"trade", 8482},
};

// Tests single bytes, so a no-break space, which takes two bytes in UTF-8, is not blank and is
// kept as text.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One pass before the XML reader: blank text between tags inside the root becomes character
// references (the reader drops blank-only text, and "<span>a</span> <span>b</span>" needs its
// space), and the HTML entity names become character references.
std::string PrepareXhtml(const std::string& in)
{
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    const size_t n = in.size();
    // The number of elements open at i; blanks are turned into references only above 0, because
    // character data outside the root is malformed XML.
    int depth = 0;
    bool afterTag = false;
    size_t i = 0;
    // Copies from i through the terminator and moves i past it; without a terminator, the rest of
    // the input is copied and the outer loop ends.
    auto copyThrough = [&](const char* terminator) {
        const size_t end = in.find(terminator, i);
        const size_t stop = end == std::string::npos ? n : end + std::char_traits<char>::length(terminator);
        out.append(in, i, stop - i);
        i = stop;
    };
    while (i < n) {
        if (in[i] == '<') {
            // Comments and CDATA must be tested before the plain "<!" below, which matches both
            // and would stop at the first '>' inside them.
            if (in.compare(i, 4, "<!--") == 0) {
                copyThrough("-->");
                afterTag = false;
                continue;
            }
            if (in.compare(i, 9, "<![CDATA[") == 0) {
                copyThrough("]]>");
                afterTag = false;
                continue;
            }
            if (in.compare(i, 2, "<?") == 0 || in.compare(i, 2, "<!") == 0) {
                // Declarations keep their own brackets; a document type's subset is not ours to read.
                copyThrough(">");
                afterTag = false;
                continue;
            }
            // A tag: quotes may hold '>'.
            const size_t begin = i;
            // Holds the quote character that opened the current attribute value, or 0 outside one;
            // only the same character closes it, so title="it's > 1" stays one value.
            char quote = 0;
            for (++i; i < n; ++i) {
                if (quote) {
                    if (in[i] == quote)
                        quote = 0;
                } else if (in[i] == '"' || in[i] == '\'') {
                    quote = in[i];
                } else if (in[i] == '>') {
                    ++i;
                    break;
                }
            }
            out.append(in, begin, i - begin);
            // After the loop, i is one past the '>', so in[i - 2] is the character before it. For
            // "<br/>" at 0, i is 5 and in[3] is '/', so the depth stays as it was.
            if (begin + 1 < n && in[begin + 1] == '/')
                --depth;
            else if (!(i >= 2 && in[i - 2] == '/'))
                ++depth;
            afterTag = true;
            continue;
        }
        // Without a further tag, find gives npos and min turns that into the end of the input.
        const size_t end = std::min(in.find('<', i), n);
        bool blank = true;
        for (size_t k = i; k < end && blank; ++k)
            blank = IsBlank(in[k]);
        // In "<p> </p>" the space becomes "&#32;". Blanks that only indent the markup are
        // converted too; AddText drops them later, when it knows the enclosing element.
        if (blank && afterTag && depth > 0 && end < n) {
            for (size_t k = i; k < end; ++k)
                out += "&#" + std::to_string(static_cast<unsigned char>(in[k])) + ";";
            i = end;
            continue;
        }
        for (; i < end; ++i) {
            if (in[i] == '&') {
                bool replaced = false;
                for (const NamedEntity& entity : kHtmlEntities) {
                    const size_t length = std::char_traits<char>::length(entity.name);
                    // The semicolon is required, so "&copyx;" doesn't match "copy". With '&' as
                    // the last character, i + 1 equals the size, a position compare still accepts.
                    if (in.compare(i + 1, length, entity.name) == 0 && i + 1 + length < n && in[i + 1 + length] == ';') {
                        out += "&#" + std::to_string(entity.code) + ";";
                        // Leaves i on the semicolon, and the loop's own step moves past it:
                        // "&nbsp;" at 0 has length 4, so i becomes 5 and then 6.
                        i += length + 1;
                        replaced = true;
                        break;
                    }
                }
                if (replaced)
                    continue;
            }
            out += in[i];
        }
        afterTag = false;
    }
    return out;
}

// The element's name without a namespace prefix, in lower case.
std::string LocalName(const char* name)
{
    std::string local = name ? name : "";
    const size_t colon = local.rfind(':');
    if (colon != std::string::npos)
        local.erase(0, colon + 1);
    for (char& c : local) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return local;
}

// Expects the lower-case name LocalName gives. "tr" is listed but "td" is not, so the cells of one
// table row run together in one paragraph.
bool IsBlockElement(const std::string& name)
{
    static const char* const kBlocks[] = {"html", "body", "p", "div", "li", "ul", "ol", "blockquote", "center", "pre", "table",
                                          "tr", "h1", "h2", "h3", "h4", "h5", "h6"};
    for (const char* block : kBlocks) {
        if (name == block)
            return true;
    }
    return false;
}

// The style an element gives its text: what its tag means, then its own CSS.
PdfRichTextStyle ElementStyle(const tinyxml2::XMLElement& element, const std::string& name, PdfRichTextStyle style)
{
    // The style arrives as a copy of the parent's, so changes reach this element and its
    // descendants but not its siblings. CSS is applied last and can override what the tag set.
    if (name == "b" || name == "strong")
        style.bold = true;
    else if (name == "i" || name == "em")
        style.italic = true;
    else if (name == "u")
        style.underline = true;
    else if (name == "s" || name == "strike" || name == "del")
        style.lineThrough = true;
    else if (name == "sup")
        style.superscript = true;
    else if (name == "sub")
        style.subscript = true;
    style.ApplyCss(element.Attribute("style"));
    return style;
}

// Paragraphs of runs gathered in document order, within the bounds of PdfRichText.
class XhtmlReader {
public:
    explicit XhtmlReader(PdfRichText& text) : m_text(text) {}

    // False when the text did not fit the bounds.
    bool Read(const tinyxml2::XMLElement& root, const std::string& defaultStyle)
    {
        // One open element of the walk: the child to visit next, the style its text inherits, and
        // whether its end closes a paragraph.
        struct Frame {
            const tinyxml2::XMLNode* next;
            PdfRichTextStyle style;
            bool block;
        };
        PdfRichTextStyle base;
        if (!defaultStyle.empty())
            base.ApplyCss(defaultStyle.c_str());
        base.ApplyCss(root.Attribute("style"));
        // The XML reader bounds the nesting; this walk keeps its own stack all the same.
        std::vector<Frame> stack{{root.FirstChild(), base, true}};
        while (!stack.empty() && m_complete) {
            Frame& frame = stack.back();
            const tinyxml2::XMLNode* node = frame.next;
            if (!node) {
                // Leaving an inline element keeps the line open, so "a<b>b</b>c" stays one
                // paragraph of three runs.
                if (frame.block)
                    EndParagraph();
                stack.pop_back();
                continue;
            }
            // Advanced before any push: push_back may reallocate the stack and leave this
            // reference dangling, and the walk must resume after the child once its frame is
            // popped.
            frame.next = node->NextSibling();
            if (const tinyxml2::XMLText* text = node->ToText()) {
                // A stack of one means the text stands directly in the root.
                AddText(text->Value(), frame.style, frame.block, stack.size() == 1);
                continue;
            }
            const tinyxml2::XMLElement* element = node->ToElement();
            if (!element)
                continue;
            const std::string name = LocalName(element->Name());
            const PdfRichTextStyle style = ElementStyle(*element, name, frame.style);
            if (name == "br") {
                AddRun("\n", style);
                continue;
            }
            if (name == "head" || name == "style" || name == "script" || name == "title")
                continue;
            const bool block = IsBlockElement(name);
            // Text gathered before a nested block becomes its own paragraph: "a<p>b</p>" in the
            // root gives two.
            if (block)
                EndParagraph();
            stack.push_back(Frame{element->FirstChild(), style, block});
        }
        // Keeps the line gathered so far when a bound stopped the walk; after a full walk the
        // root's frame has already closed it and this does nothing.
        EndParagraph();
        return m_complete;
    }

private:
    void AddText(const char* value, const PdfRichTextStyle& style, bool inBlock, bool atRoot)
    {
        if (!value || !*value)
            return;
        bool blank = true, breaks = false;
        for (const char* c = value; *c; ++c) {
            blank = blank && IsBlank(*c);
            breaks = breaks || *c == '\r' || *c == '\n';
        }
        // Blanks that only lay out the markup: between paragraphs, or a line break between
        // the elements of one.
        if (blank && (atRoot || (inBlock && breaks)))
            return;
        AddRun(value, style);
    }

    void AddRun(std::string value, const PdfRichTextStyle& style)
    {
        // Also guarantees that the subtraction below can't wrap around, since m_bytes is under the
        // limit past this point.
        if (m_runs >= PdfRichText::kMaxRuns || m_bytes >= PdfRichText::kMaxTextBytes) {
            m_complete = false;
            return;
        }
        if (value.size() > PdfRichText::kMaxTextBytes - m_bytes) {
            // Cut at a character boundary.
            size_t keep = PdfRichText::kMaxTextBytes - m_bytes;
            // UTF-8 continuation bytes have the form 10xxxxxx. With room for 4 bytes, "abc" and a
            // three-byte character are cut at keep 4, a continuation byte, then at 3, the lead
            // byte, leaving "abc".
            while (keep > 0 && (static_cast<unsigned char>(value[keep]) & 0xC0) == 0x80)
                --keep;
            value.resize(keep);
            m_complete = false;
        }
        // The cut leaves nothing when the room is smaller than the first character.
        if (value.empty())
            return;
        m_bytes += value.size();
        ++m_runs;
        m_line.push_back(PdfRichTextRun{std::move(value), style});
    }

    void EndParagraph()
    {
        // A paragraph read from XHTML always has exactly one line, and an element without text
        // adds none.
        if (!m_line.empty())
            m_text.paragraphs.push_back(PdfRichTextParagraph{std::move(m_line)});
        // A moved-from vector has an unspecified content, so it is cleared before the next
        // paragraph is gathered.
        m_line.clear();
    }

    PdfRichText& m_text;
    PdfRichTextLine m_line;
    // Both totals cover this reader only; paragraphs already in m_text are not counted.
    size_t m_runs = 0;
    size_t m_bytes = 0;
    // Once false it stays so: the walk stops at its next turn and Read reports the cut.
    bool m_complete = true;
};

} // namespace

bool ParseRichTextXhtml(const std::string& xhtml, PdfRichText& text, const std::string& defaultStyle)
{
    if (xhtml.empty())
        return true;
    // Checked on the raw input, before PrepareXhtml makes a larger copy of it.
    if (xhtml.size() > PdfRichText::kMaxXhtmlBytes)
        return false;
    // tinyxml2 refuses nesting deeper than its element depth limit, and knows no DTD: entities
    // are the five predefined ones and character references, so nothing expands.
    const std::string prepared = PrepareXhtml(xhtml);
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(prepared.c_str(), prepared.size()) != tinyxml2::XML_SUCCESS)
        return false;
    // The root's name is not checked; whatever element comes first is read as the body.
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (!root)
        return false;
    // On false from here, the paragraphs read up to the bound stay in the text, unlike the
    // failures above, which append nothing.
    return XhtmlReader(text).Read(*root, defaultStyle);
}

void RichTextFromDefaultStyle(PdfRichText& text, const std::string& defaultStyle, const std::string& contents)
{
    if (defaultStyle.empty())
        return;
    PdfRichTextRun run;
    run.style.ApplyCss(defaultStyle.c_str());
    run.text = contents;
    // The contents go in as one run of one line, even when they hold line breaks.
    text.paragraphs.push_back(PdfRichTextParagraph{PdfRichTextLine{std::move(run)}});
}

void RichTextFromFont(PdfRichText& text, const std::string& contents, const std::string& fontName,
                      std::vector<float>& color, float fontSize)
{
    // Three components must exist before they are indexed below; a one-component {0.5} becomes {0,
    // 0, 0}, not a grey.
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
