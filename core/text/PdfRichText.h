#pragma once

#include <string>
#include <vector>

#include "text/PdfRichTextStyle.h"
#include "types/PdfColor.h"

namespace folvane {

struct PdfRichTextRun {
    std::string text;
    PdfRichTextStyle style;
};

inline bool operator==(const PdfRichTextRun& a, const PdfRichTextRun& b)
{
    return a.text == b.text && a.style == b.style;
}

using PdfRichTextLine = std::vector<PdfRichTextRun>;
using PdfRichTextParagraph = std::vector<PdfRichTextLine>;

// The styled text of a free-text comment: paragraphs of lines of runs. It travels between the
// comment's text block and its Contents (plain text), DS (default style) and RC (XHTML).
struct PdfRichText {
    std::vector<PdfRichTextParagraph> paragraphs;

    // RC is read from files: longer texts are refused, and reading stops at these many runs
    // or characters of run text. The size bound leaves room for what the writer makes of the
    // most runs, each span with its whole style, so that a saved comment reads back whole.
    static constexpr size_t kMaxXhtmlBytes = 32 * 1024 * 1024;
    static constexpr size_t kMaxRuns = 32768;
    static constexpr size_t kMaxTextBytes = 64 * 1024;
    // A comment's text block is built with at most these many paragraphs.
    static constexpr size_t kMaxParagraphs = 250;
};

// The CSS of the first run of the first line of the first paragraph; empty when there is none.
std::string RichTextDefaultStyle(const PdfRichText& text);
size_t CountRichTextRuns(const PdfRichText& text);
// Lines joined by carriage returns (none after the last).
std::string RichTextPlainText(const PdfRichText& text);
// The same paragraphs of the same styled text, wherever their lines wrap and however their
// runs of one style are split.
bool SameRichText(const PdfRichText& a, const PdfRichText& b);
// The RC XHTML; empty for fewer than two runs (DS and Contents say it all then).
std::string WriteRichTextXhtml(const PdfRichText& text);
// Appends the paragraphs of the XHTML in document order: text in paragraphs ("p", "div", ...)
// and directly in the root, spans and other inline elements nested in any depth with the
// style they inherit ("b", "i", "u", "s", "sup", "sub" and CSS), "br" as a run holding a line
// feed. Returns false when the text was not read whole: malformed, too long or too deeply
// nested text appends nothing; text past the bounds is cut. An empty text is read whole.
// The default style (the comment's DS) is what the root's own style adds to.
bool ParseRichTextXhtml(const std::string& xhtml, PdfRichText& text, const std::string& defaultStyle = std::string());
// One run of the contents in the style DS gives; an empty DS appends nothing.
void RichTextFromDefaultStyle(PdfRichText& text, const std::string& defaultStyle, const std::string& contents);
// One run of the contents in the font, size and colour (not three components: black, and the
// caller's colour says so afterwards).
void RichTextFromFont(PdfRichText& text, const std::string& contents, const std::string& fontName,
                      std::vector<float>& color, float fontSize);

} // namespace folvane
