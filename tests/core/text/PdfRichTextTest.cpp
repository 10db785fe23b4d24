// The rich text of free-text comments: CSS of a run, Contents / DS / RC written from paragraphs
// and read back, and RC from files that is malformed, huge or nested without end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/PdfRichText.h"
#include "text/PdfTextStyle.h"

using folvane::PdfRichText;
using folvane::PdfRichTextRun;
using folvane::PdfRichTextStyle;

namespace {

// Takes only the fields the tests vary. The family is fixed to SimSun, and green and blue keep the
// values a new style starts with, so two calls can differ only in size, weight or red.
PdfRichTextStyle Style(float size, bool bold = false, int red = 0)
{
    PdfRichTextStyle s;
    s.fontSize = size;
    s.bold = bold;
    s.fontFamily = "SimSun";
    s.red = red;
    return s;
}

// Wraps each inner vector as a paragraph of exactly one line, so the j-th run of paragraph i is
// reached as paragraphs[i][0][j].
PdfRichText Paragraphs(const std::vector<std::vector<PdfRichTextRun>>& runs)
{
    PdfRichText text;
    for (const auto& line : runs)
        text.paragraphs.push_back({line});
    return text;
}

// Drops the result of ParseRichTextXhtml, so a refused input and an empty one both come out as no
// paragraphs. Tests that must tell them apart call the parser directly.
PdfRichText Parse(const std::string& xhtml)
{
    PdfRichText text;
    folvane::ParseRichTextXhtml(xhtml, text);
    return text;
}

// Leaves the body open and without a style attribute, so each case has to add its own
// "</p></body>" ending.
const std::string kHead = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\">";

} // namespace

TEST(PdfRichTextTest, CssOfARun)
{
    // With both flags set the superscript wins: the CSS has a vertical-align with a plus sign. The
    // size is written doubled, so 6 comes out as 12.0pt.
    PdfRichTextStyle sup = Style(6);
    sup.superscript = true;
    sup.subscript = true;
    // Covers what the plain cases leave at their defaults. Alignment 2 is written as center, both
    // decorations share one declaration with line-through first, and red 255, green 0, blue 128
    // become #FF0080 in upper-case digits.
    PdfRichTextStyle decorated = Style(10.5f);
    decorated.alignment = 2;
    decorated.italic = true;
    decorated.underline = true;
    decorated.lineThrough = true;
    decorated.red = 255;
    decorated.blue = 128;
    // The strings are compared whole, so the order of the declarations and the final semicolon
    // count too. Sizes are rounded to one decimal: 11.96 is written as 12.0pt.
    const struct {
        PdfRichTextStyle style;
        const char* css;
    } cases[] = {
        {Style(12), "text-align:left;font-size:12.0pt;font-style:normal;font-weight:normal;font-family:SimSun;"
                    "text-decoration:none;color:#000000;"},
        {Style(11.96f, true, 255), "text-align:left;font-size:12.0pt;font-style:normal;font-weight:bold;"
                                   "font-family:SimSun;text-decoration:none;color:#FF0000;"},
        {sup, "text-align:left;vertical-align:+0.0pt;font-size:12.0pt;font-style:normal;font-weight:normal;"
              "font-family:SimSun;text-decoration:none;color:#000000;"},
        {decorated, "text-align:center;font-size:10.5pt;font-style:italic;font-weight:normal;font-family:SimSun;"
                    "text-decoration:line-through underline;color:#FF0080;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.css, c.style.ToCss());
}

TEST(PdfRichTextTest, CssDeclarationsRead)
{
    // Sizes lose their last two characters as the unit, so "120" is read as 1 and "10.5pt" as
    // 10.5. Colours lose their first character and the rest is read as hexadecimal: "red" leaves
    // "ed", which is 237 in blue. A later declaration overrides an earlier one, so the 700 ends
    // the bold, and malformed declarations do not stop the ones after them.
    const struct {
        const char* css;
        float size;
        int red, green, blue;
        bool bold, italic;
        const char* family;
    } cases[] = {
        {"font-size:12", 12, 0, 0, 0, false, false, ""},  // too short: no size, then the default
        {"font-size:120", 1, 0, 0, 0, false, false, ""},
        {"font-size:10.5pt", 10.5f, 0, 0, 0, false, false, ""},
        {"font-size:-4pt", 4, 0, 0, 0, false, false, ""},
        {"color:#ff0080", 12, 255, 0, 128, false, false, ""},
        {"color:#", 12, 0, 0, 0, false, false, ""},
        {"color:red", 12, 0, 0, 237, false, false, ""},
        {"color:#FFFFFFFFFF", 12, 0, 0, 0, false, false, ""},  // past 32 bits: ignored
        {"font-weight:bold;font-weight:700", 12, 0, 0, 0, false, false, ""},
        {"font-family:Arial, sans-serif", 12, 0, 0, 0, false, false, "Arial"},
        {"font:italic bold 9pt Courier", 9, 0, 0, 0, true, true, "Courier"},
        {"a:b:c;;nonsense;font-style:italic", 12, 0, 0, 0, false, true, ""},
    };
    for (const auto& c : cases) {
        // A new style for each case, so that nothing set by one case can show up in the next.
        PdfRichTextStyle s;
        // The function changes its argument and also returns the result. Comparing the two lets
        // the checks below look at s alone.
        const PdfRichTextStyle copy = folvane::ApplyCssToRichTextStyle(c.css, s);
        EXPECT_EQ(copy, s) << c.css;
        EXPECT_FLOAT_EQ(c.size, s.fontSize) << c.css;
        EXPECT_EQ(c.red, s.red) << c.css;
        EXPECT_EQ(c.green, s.green) << c.css;
        EXPECT_EQ(c.blue, s.blue) << c.css;
        EXPECT_EQ(c.bold, s.bold) << c.css;
        EXPECT_EQ(c.italic, s.italic) << c.css;
        EXPECT_EQ(c.family, s.fontFamily) << c.css;
    }
    // The value "justify" leaves the alignment at 0, one text-decoration may set two flags, and a
    // negative vertical-align means subscript without superscript.
    PdfRichTextStyle aligned;
    aligned.ApplyCss("text-align:justify;text-decoration:underline line-through;vertical-align:-1pt");
    EXPECT_EQ(0, aligned.alignment);
    EXPECT_TRUE(aligned.underline && aligned.lineThrough && aligned.subscript && !aligned.superscript);
    // Applied to the same object, since only a style that already has both decorations can show
    // that "none" clears them.
    aligned.ApplyCss("text-decoration:none");
    EXPECT_FALSE(aligned.underline || aligned.lineThrough);
    PdfRichTextStyle untouched = Style(7);
    // A null string is accepted by the member and by the free function; the next check shows that
    // the style passed in keeps its values.
    aligned.ApplyCss(nullptr);
    EXPECT_EQ(Style(7), folvane::ApplyCssToRichTextStyle(nullptr, untouched));
}

TEST(PdfRichTextTest, WrittenAndReadBack)
{
    // With no runs, all three outputs are empty strings. For RC that means no XML header and no
    // empty body either.
    const PdfRichText empty;
    EXPECT_EQ("", folvane::RichTextPlainText(empty));
    EXPECT_EQ("", folvane::RichTextDefaultStyle(empty));
    EXPECT_EQ("", folvane::WriteRichTextXhtml(empty));
    // One run lives in DS and Contents alone.
    EXPECT_EQ("", folvane::WriteRichTextXhtml(Paragraphs({{{"abc", Style(12)}}})));

    // The second paragraph differs in weight and colour, which shows which style becomes DS: the
    // first run's, not the last one's. Contents joins the paragraphs with a carriage return, not a
    // line feed.
    const PdfRichText two = Paragraphs({{{"ab", Style(12)}}, {{"c", Style(12, true, 255)}}});
    EXPECT_EQ("ab\rc", folvane::RichTextPlainText(two));
    EXPECT_EQ(Style(12).ToCss(), folvane::RichTextDefaultStyle(two));
    const std::string rc = folvane::WriteRichTextXhtml(two);
    // The paragraph break is written as an extra span without a style, inside the paragraph it
    // ends. The last paragraph gets none. The line feed is a character reference, not a raw blank
    // between tags.
    EXPECT_EQ("<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
              "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:APIVersion=\"Acrobat:11.0.0\" "
              "xfa:spec=\"2.0.2\"><p><span style=\"" + Style(12).ToCss() + "\">ab</span><span>&#10;</span></p>"
              "<p><span style=\"" + Style(12, true, 255).ToCss() + "\">c</span></p></body>",
              rc);
    // The separator comes back as a run holding one line feed, in the paragraph's style.
    const PdfRichText read = Parse(rc);
    ASSERT_EQ(2u, read.paragraphs.size());
    // Checked with ASSERT because the lines below index both runs. The paragraph was written from
    // one run; the second one is the separator.
    ASSERT_EQ(2u, read.paragraphs[0][0].size());
    EXPECT_EQ("ab", read.paragraphs[0][0][0].text);
    EXPECT_EQ(Style(12), read.paragraphs[0][0][0].style);
    EXPECT_EQ("\n", read.paragraphs[0][0][1].text);
    EXPECT_EQ("c", read.paragraphs[1][0][0].text);
    EXPECT_EQ(Style(12, true, 255), read.paragraphs[1][0][0].style);

    // Markup characters and blank-only runs survive the round trip.
    PdfRichTextStyle odd = Style(9);
    // The family name ends up inside the quoted style attribute, so its quote, angle brackets and
    // ampersand must be escaped there as well as in the text.
    odd.fontFamily = "A\"<&>";
    // More than one run is needed here, as a single run would make the writer return an empty
    // string and leave nothing to read back.
    const PdfRichText marked = Paragraphs({{{"x<y & \"z\">", odd}, {" ", Style(9)}, {"end", Style(9)}}});
    const PdfRichText back = Parse(folvane::WriteRichTextXhtml(marked));
    ASSERT_EQ(1u, back.paragraphs.size());
    // Still three runs: a lone paragraph is also the last one, so no separator is added.
    ASSERT_EQ(3u, back.paragraphs[0][0].size());
    EXPECT_EQ("x<y & \"z\">", back.paragraphs[0][0][0].text);
    EXPECT_EQ("A\"<&>", back.paragraphs[0][0][0].style.fontFamily);
    EXPECT_EQ(" ", back.paragraphs[0][0][1].text);
}

TEST(PdfRichTextTest, XhtmlFromOtherWriters)
{
    // Only the texts are compared, one inner list per paragraph. An empty outer list means that
    // nothing at all was kept: one unclosed span drops the whole document, not just its own text.
    // A div yields a paragraph of its own, and the reference 4E2D becomes the three UTF-8 bytes E4
    // B8 AD.
    const struct {
        std::string xhtml;
        std::vector<std::vector<std::string>> runs;  // per paragraph
    } cases[] = {
        // Entities and character references decode; a sup child follows the text before it.
        {kHead + "<p><span>a&amp;b&#x4E2D;&lt;</span><span>x<sup>2</sup></span></p></body>",
         {{"a&b\xE4\xB8\xAD<", "x", "2"}}},
        // Text directly in "p" and in other elements is text too; empty spans give nothing.
        {kHead + "<p>loose</p><p><span><b>bold</b></span><span></span></p></body>", {{"loose"}, {"bold"}}},
        {kHead + "<p><span>one</span></p><div><span>no</span></div><p><span>two</span></p></body>",
         {{"one"}, {"no"}, {"two"}}},
        {"<body><p><span>unclosed</p></body>", {}},
        {"not xml at all", {}},
        {"", {}},
        // Entities of a DTD are not expanded: the reference stays as it is written.
        {"<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
         "<body><p><span>&b;</span></p></body>", {{"&b;"}}},
    };
    for (const auto& c : cases) {
        const PdfRichText text = Parse(c.xhtml);
        std::vector<std::vector<std::string>> runs;
        for (const auto& paragraph : text.paragraphs) {
            // The parser puts a paragraph's runs into a single line. This must stop the test on
            // failure, because paragraph[0] is read right after it.
            ASSERT_EQ(1u, paragraph.size());
            // The row is added before its runs, so a paragraph without runs would show up as an
            // empty list and fail the comparison.
            runs.emplace_back();
            for (const PdfRichTextRun& run : paragraph[0])
                runs.back().push_back(run.text);
        }
        EXPECT_EQ(c.runs, runs) << c.xhtml;
    }
    // Size, colour and weight each come from a different level: body, p and span. The second
    // paragraph shows that the bold ends with the span that set it.
    const PdfRichText styled = Parse("<body style=\"font-size:20pt\"><p style=\"color:#00FF00\"><span "
                                     "style=\"font-weight:bold\">s</span></p><p><span>plain</span></p></body>");
    ASSERT_EQ(2u, styled.paragraphs.size());
    EXPECT_FLOAT_EQ(20, styled.paragraphs[0][0][0].style.fontSize);
    EXPECT_EQ(255, styled.paragraphs[0][0][0].style.green);
    EXPECT_TRUE(styled.paragraphs[0][0][0].style.bold);
    EXPECT_FALSE(styled.paragraphs[1][0][0].style.bold);
    // Without any style attribute the size stays 0.
    EXPECT_FLOAT_EQ(0, Parse("<body><p><span>z</span></p></body>").paragraphs[0][0][0].style.fontSize);
}

// What other writers put in RC: text outside spans, nested spans, line breaks, HTML entity
// names, blanks between spans, markup laid out on several lines.
TEST(PdfRichTextTest, EveryPieceOfTextIsRead)
{
    const std::string xfa = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
                            "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:APIVersion=\"Acrobat:21.1.0\" "
                            "xfa:spec=\"2.0.2\" style=\"font-size:12.0pt;text-align:left;color:#000000;"
                            "font-family:Helvetica,sans-serif\">";
    // References are decoded once, so "&amp;nbsp;" becomes the text "&nbsp;" and not a blank. Tag
    // names match in upper case and behind a namespace prefix, and style text in the head gives no
    // run. A lone space before a span is kept, while the line break and indentation around "c" are
    // dropped.
    const struct {
        std::string xhtml;
        std::vector<std::vector<std::string>> runs;  // per paragraph
    } cases[] = {
        {xfa + "<p dir=\"ltr\"><span style=\"font-weight:bold\">Bold</span> plain tail</p></body>",
         {{"Bold", " plain tail"}}},
        {xfa + "<p dir=\"ltr\"><span>First line</span></p><p dir=\"ltr\"><span>Second line</span></p></body>",
         {{"First line"}, {"Second line"}}},
        {"<body><p>Alpha<br/>Beta</p></body>", {{"Alpha", "\n", "Beta"}}},
        {"<body><p><span>out <span>in</span> out</span></p></body>", {{"out ", "in", " out"}}},
        {"<body>Loose<p>in p</p>tail</body>", {{"Loose"}, {"in p"}, {"tail"}}},
        // A blank between two spans is a word space; the blanks that lay out the markup are not.
        {"<body><p><span>a</span> <span>b</span></p>\n  <p>\n    <span>c</span>\n  </p>\n</body>\n",
         {{"a", " ", "b"}, {"c"}}},
        {"<body><p>x&nbsp;y&hellip;&amp;nbsp;</p></body>", {{"x\xC2\xA0y\xE2\x80\xA6&nbsp;"}}},
        {"<body><p><![CDATA[a<b]]> c</p><!-- note --></body>", {{"a<b", " c"}}},
        {"<html><head><style>p{}</style></head><BODY><P>upper</P></BODY></html>", {{"upper"}}},
        {"<x:body xmlns:x=\"http://www.w3.org/1999/xhtml\"><x:p>named</x:p></x:body>", {{"named"}}},
        {"<body><p title=\"a>b\"> <span>t</span></p></body>", {{" ", "t"}}},
    };
    for (const auto& c : cases) {
        PdfRichText text;
        // Unlike the table of the previous test, this one holds only input that must be read
        // whole, so the result is checked besides the runs.
        EXPECT_TRUE(folvane::ParseRichTextXhtml(c.xhtml, text)) << c.xhtml;
        std::vector<std::vector<std::string>> runs;
        for (const auto& paragraph : text.paragraphs) {
            ASSERT_EQ(1u, paragraph.size());
            runs.emplace_back();
            for (const PdfRichTextRun& run : paragraph[0])
                runs.back().push_back(run.text);
        }
        EXPECT_EQ(c.runs, runs) << c.xhtml;
    }

    // Styles are inherited down the nesting and come from tags as well as from CSS.
    const PdfRichText styled = Parse("<body style=\"font-size:10pt\"><p><span style=\"color:#FF0000\">r<span "
                                     "style=\"font-weight:bold\">rb</span></span><b>b</b><i>i</i><u>u</u><s>s</s>"
                                     "<sup>p</sup><sub>d</sub><strong>B</strong><em>I</em></p></body>");
    // The ten runs are r and rb from the nested spans, then one for each of the eight tags that
    // follow. Both counts are asserted because the checks index up to line[9].
    ASSERT_EQ(1u, styled.paragraphs.size());
    const folvane::PdfRichTextLine& line = styled.paragraphs[0][0];
    ASSERT_EQ(10u, line.size());
    EXPECT_EQ(255, line[0].style.red);
    // The bold belongs to the inner span alone: "r" stays regular while "rb" adds bold to the red
    // it inherits and to the size from the body.
    EXPECT_FALSE(line[0].style.bold);
    EXPECT_EQ(255, line[1].style.red);
    EXPECT_TRUE(line[1].style.bold);
    EXPECT_FLOAT_EQ(10, line[1].style.fontSize);
    // Red ends with its span, so the b element after it is black again.
    EXPECT_EQ(0, line[2].style.red);
    EXPECT_TRUE(line[2].style.bold);
    EXPECT_TRUE(line[3].style.italic);
    EXPECT_TRUE(line[4].style.underline);
    EXPECT_TRUE(line[5].style.lineThrough);
    EXPECT_TRUE(line[6].style.superscript);
    EXPECT_TRUE(line[7].style.subscript);
    EXPECT_TRUE(line[8].style.bold);
    EXPECT_TRUE(line[9].style.italic);
    // The strong element just before must not leave its bold on the em element.
    EXPECT_FALSE(line[9].style.bold);
}

// The caller learns when RC was not read whole: it must not write a cut text back.
TEST(PdfRichTextTest, ReadingSaysWhetherAllTextWasRead)
{
    // The loop includes kMaxRuns, which makes one run too many. Plain and bold pieces alternate so
    // that neighbours differ in style and stay separate runs.
    std::string many = "<body><p>";
    for (size_t i = 0; i <= PdfRichText::kMaxRuns; ++i)
        many += i % 2 ? "<b>b</b>" : "a";
    many += "</p></body>";
    const std::string longText(PdfRichText::kMaxTextBytes + 1, 'w');
    // False covers text that was cut at a bound as well as input that was refused. Empty input
    // counts as whole, since nothing was lost, although it yields no more paragraphs than "not
    // xml" does.
    const struct {
        std::string xhtml;
        bool whole;
    } cases[] = {
        {"", true},
        {"<body><p/></body>", true},
        {"<body><p>x</p></body>", true},
        {many, false},
        {"<body><p>" + longText + "</p></body>", false},
        {"<body><p><span>unclosed</p></body>", false},
        {"not xml", false},
        {std::string(PdfRichText::kMaxXhtmlBytes + 1, ' '), false},
    };
    for (const auto& c : cases) {
        PdfRichText text;
        // Some inputs are longer than a size bound, so a failure prints only their first 40
        // characters.
        EXPECT_EQ(c.whole, folvane::ParseRichTextXhtml(c.xhtml, text)) << c.xhtml.substr(0, 40);
    }
}

TEST(PdfRichTextTest, HostileXhtmlIsBounded)
{
    // Ten thousand nested spans: refused, not recursed through.
    std::string deep = "<body><p>";
    for (int i = 0; i < 10000; ++i)
        deep += "<span>";
    deep += "x";
    for (int i = 0; i < 10000; ++i)
        deep += "</span>";
    deep += "</p></body>";
    EXPECT_TRUE(Parse(deep).paragraphs.empty());

    // RC past the size bound is refused as a whole.
    std::string huge = "<body><p>";
    while (huge.size() <= PdfRichText::kMaxXhtmlBytes)
        huge += "<span>abcdefgh</span>";
    huge += "</p></body>";
    EXPECT_TRUE(Parse(huge).paragraphs.empty());

    // Under the size limit, runs and text stop at their bounds.
    std::string many = "<body>";
    for (size_t i = 0; i < PdfRichText::kMaxRuns + 100; ++i)
        many += "<p>r</p>";
    many += "</body>";
    EXPECT_EQ(PdfRichText::kMaxRuns, folvane::CountRichTextRuns(Parse(many)));
    // The letter takes one byte, so the cut falls exactly on kMaxTextBytes. The first span uses up
    // the whole allowance, and "more" must then add no run, not even an empty one.
    const std::string longText(PdfRichText::kMaxTextBytes + 100, 'w');
    const PdfRichText cut = Parse("<body><p><span>" + longText + "</span><span>more</span></p></body>");
    ASSERT_EQ(1u, cut.paragraphs.size());
    ASSERT_EQ(1u, cut.paragraphs[0][0].size());
    EXPECT_EQ(PdfRichText::kMaxTextBytes, cut.paragraphs[0][0][0].text.size());
}

// What the writer makes of a comment with many styled runs reads back whole: the size bound
// on files does not lock the comments the program saved itself.
TEST(PdfRichTextTest, WrittenManyRunsReadBackWhole)
{
    PdfRichText text;
    // One paragraph holding one empty line, which the loop fills. With a single paragraph no
    // separator run is added, so the text read can equal the text written.
    text.paragraphs.emplace_back(1);
    // Red changes from each run to the next, so no two neighbours share a style and each needs its
    // own span with full CSS. Run 15, for example, is "w5", bold, italic and underlined with red
    // 15. This gives long markup for little text.
    for (size_t i = 0; i < PdfRichText::kMaxRuns / 2; ++i) {
        PdfRichTextStyle s = Style(11.5f, i % 2 != 0, static_cast<int>(i % 256));
        s.italic = i % 3 == 0;
        s.underline = i % 5 == 0;
        text.paragraphs[0][0].push_back({"w" + std::to_string(i % 10), s});
    }
    const std::string rc = folvane::WriteRichTextXhtml(text);
    PdfRichText read;
    EXPECT_TRUE(folvane::ParseRichTextXhtml(rc, read)) << rc.size() << " bytes";
    EXPECT_TRUE(folvane::SameRichText(text, read));
}

// DS is the style RC's own styles add to, as in "font: Helvetica,sans-serif 12.0pt".
TEST(PdfRichTextTest, RunsInheritTheDefaultStyle)
{
    // The third argument is DS. Run "a" takes its family and red from there, but the body's 9pt
    // overrides the 12pt. Run "b" replaces family, size and weight through its own font shorthand
    // and still keeps the red.
    PdfRichText read;
    ASSERT_TRUE(folvane::ParseRichTextXhtml(
        "<body style=\"font-size:9pt\"><p>a<span style=\"font: bold Courier 14.0pt\">b</span></p></body>", read,
        "font: Helvetica,sans-serif 12.0pt; color:#FF0000"));
    ASSERT_EQ(1u, read.paragraphs.size());
    ASSERT_EQ(2u, read.paragraphs[0][0].size());
    const PdfRichTextStyle& a = read.paragraphs[0][0][0].style;
    EXPECT_EQ("Helvetica", a.fontFamily);
    EXPECT_FLOAT_EQ(9, a.fontSize);
    EXPECT_EQ(255, a.red);
    const PdfRichTextStyle& b = read.paragraphs[0][0][1].style;
    EXPECT_EQ("Courier", b.fontFamily);
    EXPECT_FLOAT_EQ(14, b.fontSize);
    EXPECT_TRUE(b.bold);
    EXPECT_EQ(255, b.red);
}

TEST(PdfRichTextTest, RunsFromDefaultStyleAndFont)
{
    PdfRichText text;
    // An empty default style adds no paragraph, even though there is text. The calls below append
    // to the same object, which is why three paragraphs are expected in the end.
    folvane::RichTextFromDefaultStyle(text, "", "nothing");
    EXPECT_TRUE(text.paragraphs.empty());
    folvane::RichTextFromDefaultStyle(text, "font-weight:bold;color:#0000FF", "a\rb");
    // A single component is not taken as a colour: the call replaces the caller's vector with
    // three zeros, as checked below.
    std::vector<float> grey = {0.5f};
    folvane::RichTextFromFont(text, "c", "Helv", grey, 9);
    std::vector<float> red = {1, 0, 0};
    folvane::RichTextFromFont(text, "d", "Cour", red, 14);
    ASSERT_EQ(3u, text.paragraphs.size());
    const PdfRichTextRun& fromDs = text.paragraphs[0][0][0];
    // The carriage return stays inside the run; text that comes with a DS is not split into
    // paragraphs.
    EXPECT_EQ("a\rb", fromDs.text);
    EXPECT_TRUE(fromDs.style.bold);
    EXPECT_EQ(255, fromDs.style.blue);
    // This DS names no size, so applying it gives the default of 12.
    EXPECT_FLOAT_EQ(12, fromDs.style.fontSize);
    EXPECT_EQ((std::vector<float>{0, 0, 0}), grey);
    EXPECT_EQ("Helv", text.paragraphs[1][0][0].style.fontFamily);
    EXPECT_EQ(255, text.paragraphs[2][0][0].style.red);
    EXPECT_FLOAT_EQ(14, text.paragraphs[2][0][0].style.fontSize);

    // Colour components are scaled to 255 and cut, not rounded: 0.999 gives 254.7 and so 254,
    // while 1.0 gives exactly 255.
    folvane::PdfTextStyle typed;
    typed.fontName = "SimSun";
    typed.fontSize = 12;
    typed.color[0] = 0.999f;
    typed.color[2] = 1.0f;
    typed.strikethrough = true;
    const PdfRichTextStyle rich = folvane::RichTextStyleFromTextStyle(typed);
    EXPECT_EQ(254, rich.red);
    EXPECT_EQ(255, rich.blue);
    EXPECT_TRUE(rich.lineThrough);
    EXPECT_EQ("SimSun", rich.fontFamily);
}
