// The "HeaderFooterSettings" document: what is written, what reads back (slot texts with their
// macros as "Page" and "Date" pieces, markup characters, margins in their order), what the
// readers of number and date formats accept, and that xmllint accepts the output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../TestFiles.h"
#include "decoration/PdfHeaderFooterMacros.h"
#include "decoration/PdfHeaderFooterSettings.h"

using folvane::HeaderFooterMacroPiece;
using folvane::PdfHeaderFooterMacros;
using folvane::PdfHeaderFooterSettings;

namespace {

// Shared by the expected output and the hand-written inputs, so a change to the declaration or the
// version the writer puts out has to be made here as well.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><HeaderFooterSettings version=\"8\">";

// Settings in which mix-ups show: the four margins all differ, since the fields and the XML
// attributes list them in different orders. The size 10.5 and the colour 0.25 are exact in binary,
// so they print without rounding digits. Slot 2 holds markup characters, and slot 4 holds a real
// macro next to a bracket group that is none.
PdfHeaderFooterSettings Sample()
{
    PdfHeaderFooterSettings settings;
    settings.data.font.name = "Arial";
    settings.data.font.size = 10.5f;
    settings.data.font.bold = true;
    settings.data.color[0] = 0.25f;
    settings.data.marginLeft = 1;
    settings.data.marginBottom = 2;
    settings.data.marginRight = 3;
    settings.data.marginTop = 4;
    settings.data.pageNumberOffset = 2;
    settings.data.pageRange.start = 1;
    settings.data.pageRange.odd = false;
    settings.data.pageNumberFormat = 4;
    settings.data.dateFormat = 9;
    settings.data.slotTexts[0] = "Printed <<dd.mm.yyyy>> by the office";
    settings.data.slotTexts[2] = "a & b < c > d";
    settings.data.slotTexts[4] = "Page <<page_index>> of <<page_total>>";
    return settings;
}

// A document with the given root children.
std::string Document(const std::string& children)
{
    return kHead + children + "</HeaderFooterSettings>";
}

// The slot text that a "Header"/"Left" element holding `content` reads as.
std::string ReadLeftSlot(const std::string& content)
{
    // The slot starts with a text of its own, so a reader that skips the element returns "before"
    // and not an empty string that could pass for a result. The check is an EXPECT because ASSERT
    // macros cannot be used in a function that returns a value.
    PdfHeaderFooterSettings settings;
    settings.data.slotTexts[0] = "before";
    EXPECT_TRUE(settings.ReadXml(Document("<Header><Left>" + content + "</Left></Header>"))) << content;
    return settings.data.slotTexts[0];
}

} // namespace

TEST(PdfHeaderFooterSettingsTest, GoldenDocument)
{
    // Slots 0 to 2 are the header's left, center and right, and 3 to 5 the footer's. The root's
    // Page and Date describe the chosen formats, while those inside a slot stand for its macros. A
    // date part is written with its number of letters: format 9, mm/yy, has no day and still
    // writes one with count 0. The bracket group that is no macro is written as escaped text.
    EXPECT_EQ(Document("<Font name=\"Arial\" size=\"10.5\" bold=\"true\"/>"
                       "<Color r=\"0.25\" g=\"0\" b=\"0\"/>"
                       "<Margin left=\"1\" right=\"3\" top=\"4\" bottom=\"2\"/>"
                       "<Appearance shrink=\"0\" fixedprint=\"0\"/>"
                       "<PageRange start=\"1\" end=\"-1\" even=\"1\" odd=\"0\"/>"
                       "<Page offset=\"2\">Page<PageIndex format=\"1\"/>of<PageTotalNum format=\"n\"/></Page>"
                       "<Date><Month format=\"2\"/>/<Year format=\"2\"/><Day format=\"0\"/></Date>"
                       "<Header><Left>Printed <Date><Day format=\"2\"/>.<Month format=\"2\"/>.<Year format=\"4\"/>"
                       "</Date> by the office</Left><Center/><Right>a &amp; b &lt; c &gt; d</Right></Header>"
                       "<Footer><Left/><Center>Page <Page offset=\"2\"><PageIndex format=\"1\"/></Page>"
                       " of &lt;&lt;page_total&gt;&gt;</Center><Right/></Footer>"),
              Sample().WriteXml());
}

TEST(PdfHeaderFooterSettingsTest, RoundTripKeepsSlotTextsPiecesAndMargins)
{
    const PdfHeaderFooterSettings written = Sample();
    // The sample was never expanded and holds no pieces, so those found after reading come from
    // the XML alone.
    const std::string xml = written.WriteXml();
    PdfHeaderFooterSettings read;
    ASSERT_TRUE(read.ReadXml(xml));
    for (size_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(written.data.slotTexts[slot], read.data.slotTexts[slot]) << slot;
    // "Printed " takes 8 bytes and "<<dd.mm.yyyy>>" 14, so the piece runs from byte 8 to byte 21
    // with date format 18. The offsets refer to the rebuilt slot text, not to the XML.
    const HeaderFooterMacroPiece printed{2, 0, 18, 8, 21};
    EXPECT_EQ(std::vector<HeaderFooterMacroPiece>{printed}, read.data.slotMacros[0]);
    EXPECT_TRUE(read.data.slotMacros[2].empty());
    const HeaderFooterMacroPiece page{1, 0, 0, 5, 18};
    EXPECT_EQ(std::vector<HeaderFooterMacroPiece>{page}, read.data.slotMacros[4]);
    EXPECT_EQ("Arial", read.data.font.name);
    EXPECT_FLOAT_EQ(10.5f, read.data.font.size);
    EXPECT_TRUE(read.data.font.bold);
    EXPECT_FALSE(read.data.font.italic);
    EXPECT_FLOAT_EQ(0.25f, read.data.color[0]);
    EXPECT_FLOAT_EQ(1, read.data.marginLeft);
    EXPECT_FLOAT_EQ(2, read.data.marginBottom);
    EXPECT_FLOAT_EQ(3, read.data.marginRight);
    EXPECT_FLOAT_EQ(4, read.data.marginTop);
    EXPECT_EQ(2, read.data.pageNumberOffset);
    EXPECT_EQ(1, read.data.pageRange.start);
    EXPECT_FALSE(read.data.pageRange.odd);
    EXPECT_EQ(4, read.data.pageNumberFormat);
    EXPECT_EQ(9, read.data.dateFormat);
    // The document of the read-back settings is the same document.
    EXPECT_EQ(xml, read.WriteXml());

    // An outside parser checks that the text is well-formed, which a reader sharing the writer's
    // mistakes could miss. The test needs xmllint to be installed; --noout leaves only its
    // messages in the output.
    fzdoctest::TempDir dir;
    const std::string path = dir.File("settings.xml");
    ASSERT_TRUE(fzdoctest::WriteFile(path, xml));
    const fzdoctest::RunResult lint = fzdoctest::Run({"xmllint", "--noout", path});
    EXPECT_EQ(0, lint.status) << lint.output;
}

TEST(PdfHeaderFooterSettingsTest, EveryFormatRoundTripsAtTheRootAndInASlot)
{
    for (int32_t format = 0; format < PdfHeaderFooterMacros::kPageNumberFormatCount; ++format) {
        PdfHeaderFooterSettings written;
        written.data.pageNumberFormat = format;
        written.data.slotTexts[3] = "[" + PdfHeaderFooterMacros::PageNumberMacroText(format) + "]";
        PdfHeaderFooterSettings read;
        // A value outside the table shows that the reader really stored the format. Without it, a
        // format equal to the default would pass even if nothing was read.
        read.data.pageNumberFormat = -1;
        ASSERT_TRUE(read.ReadXml(written.WriteXml()));
        EXPECT_EQ(format, read.data.pageNumberFormat);
        EXPECT_EQ(written.data.slotTexts[3], read.data.slotTexts[3]);
    }
    for (int32_t format = 0; format < PdfHeaderFooterMacros::kDateFormatCount; ++format) {
        PdfHeaderFooterSettings written;
        written.data.dateFormat = format;
        // The text after the macro must come back too, so the closing Date tag has to end the
        // macro and nothing more.
        written.data.slotTexts[5] = PdfHeaderFooterMacros::DateMacroText(format) + "!";
        PdfHeaderFooterSettings read;
        read.data.dateFormat = -1;
        ASSERT_TRUE(read.ReadXml(written.WriteXml()));
        EXPECT_EQ(format, read.data.dateFormat);
        EXPECT_EQ(written.data.slotTexts[5], read.data.slotTexts[5]);
        // The size is asserted first because the next line indexes the first piece.
        ASSERT_EQ(1u, read.data.slotMacros[5].size());
        EXPECT_EQ(format, read.data.slotMacros[5][0].dateFormat);
    }
    // A format outside its table writes no pieces, and they read as nothing.
    PdfHeaderFooterSettings written;
    // The tables end at 4 for page numbers and at 20 for dates, so 7 and 30 are both outside.
    written.data.pageNumberFormat = 7;
    written.data.dateFormat = 30;
    const std::string xml = written.WriteXml();
    EXPECT_NE(std::string::npos, xml.find("<Page offset=\"0\"/><Date/>")) << xml;
    PdfHeaderFooterSettings read;
    // Both values are valid and differ from what was written, so they survive only if the empty
    // elements are treated as no format at all, not as format 0.
    read.data.pageNumberFormat = 3;
    read.data.dateFormat = 12;
    ASSERT_TRUE(read.ReadXml(xml));
    EXPECT_EQ(3, read.data.pageNumberFormat);
    EXPECT_EQ(12, read.data.dateFormat);
}

TEST(PdfHeaderFooterSettingsTest, NumberFormatReader)
{
    // The same children are read in two places with different results when no format fits. The
    // root keeps the format it had, while a slot has to show something, so a lead, an index and a
    // total with unknown words become the plain "index/total" macro. Without a lead, an unknown
    // separator gives nothing, and neither does a total without an index. A foreign lead before an
    // index alone is dropped.
    struct Case {
        const char* children;
        int32_t rootFormat; // -1: left as it was
        const char* slot;   // what a slot makes of it
    } cases[] = {
        {"<PageIndex/>", 0, "<<page_index>>"},
        {"Page<PageIndex/>", 3, "<<page_page_index>>"},
        {"<PageIndex/>of<PageTotalNum/>", 1, "<<page_index_of_page_total_num>>"},
        {"<PageIndex/>/<PageTotalNum/>", 2, "<<page_index_/_page_total_num>>"},
        {"Page<PageIndex/>of<PageTotalNum/>", 4, "<<page_page_index_of_page_total_num>>"},
        // A lead of its own with a total: accepted, no format; a slot shows index and total.
        {"Seite<PageIndex/>von<PageTotalNum/>", -1, "<<page_index_/_page_total_num>>"},
        {"Page<PageIndex/>/<PageTotalNum/>", -1, "<<page_index_/_page_total_num>>"},
        {"Seite<PageIndex/>", 0, "<<page_index>>"},
        {"<PageIndex/>von<PageTotalNum/>", -1, ""},
        {"<PageTotalNum/>", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        PdfHeaderFooterSettings settings;
        // -1 marks a root format that the reader left alone, which tells it apart from format 0,
        // the result for a bare index.
        settings.data.pageNumberFormat = -1;
        ASSERT_TRUE(settings.ReadXml(Document(std::string("<Page offset=\"3\">") + c.children + "</Page>")));
        EXPECT_EQ(c.rootFormat, settings.data.pageNumberFormat) << c.children;
        // The offset is read even when the children name no format, so the two must not depend on
        // each other.
        EXPECT_EQ(3, settings.data.pageNumberOffset);
        // The "x" and "y" show that a Page element that reads as nothing vanishes without taking
        // the text around it along: the slot is then "xy".
        EXPECT_EQ(std::string("x") + c.slot + "y", ReadLeftSlot(std::string("x<Page>") + c.children + "</Page>y"))
            << c.children;
    }
}

TEST(PdfHeaderFooterSettingsTest, DateFormatReader)
{
    // The parts are turned back into a macro text letter by letter: Day 2, ".", Month 2, ".", Year
    // 4 give dd.mm.yyyy, which is format 18. A count of 0 adds no letters, so Month 1, "/", Day 1,
    // Year 0 is m/d, format 0. Comments and unknown elements such as Hour are skipped. A result
    // that matches no macro leaves the format alone, and so does a count that is missing,
    // negative, not a number or absurdly large.
    struct Case {
        const char* children;
        int32_t format; // -1: not read
    } cases[] = {
        {"<Day format=\"2\"/>.<Month format=\"2\"/>.<Year format=\"4\"/>", 18},
        {"<Month format=\"2\"/>/<Year format=\"2\"/><Day format=\"0\"/>", 9},
        {"<Month format=\"1\"/>/<Day format=\"1\"/><Year format=\"0\"/>", 0},
        {"<Year format=\"4\"/>-<!-- note --><Month format=\"2\"/>-<Day format=\"2\"/>", 20},
        {"<Year format=\"4\"/>-<Hour format=\"3\"/><Month format=\"2\"/>-<Day format=\"2\"/>", 20},
        // A text before any letter, a part without a count, a count that no macro has.
        {"on <Day format=\"2\"/>.<Month format=\"2\"/>.<Year format=\"4\"/>", -1},
        {"<Day/>.<Month format=\"2\"/>.<Year format=\"4\"/>", -1},
        {"<Day format=\"x\"/>.<Month format=\"2\"/>.<Year format=\"4\"/>", -1},
        {"<Day format=\"-2\"/>.<Month format=\"2\"/>.<Year format=\"4\"/>", -1},
        {"<Day format=\"2000000000\"/>", -1},
        {"<Day format=\"1\"/>.<Month format=\"1\"/>.<Year format=\"2\"/>", -1}, // no d.m.yy
        {"", -1},
    };
    for (const Case& c : cases) {
        PdfHeaderFooterSettings settings;
        settings.data.dateFormat = -1;
        ASSERT_TRUE(settings.ReadXml(Document(std::string("<Date>") + c.children + "</Date>")));
        EXPECT_EQ(c.format, settings.data.dateFormat) << c.children;
        // The empty string for unread rows also keeps -1 from being passed on as a format.
        const std::string macro = c.format >= 0 ? PdfHeaderFooterMacros::DateMacroText(c.format) : "";
        // Escaped angle brackets right beside the element check that literal "<" and ">" are kept
        // next to the macro's own. For format 18 the slot reads "<<<dd.mm.yyyy>>>", and for an
        // unread date just "<>".
        EXPECT_EQ("<" + macro + ">", ReadLeftSlot(std::string("&lt;<Date>") + c.children + "</Date>&gt;"))
            << c.children;
    }
}

TEST(PdfHeaderFooterSettingsTest, ReadingKeepsWhatTheDocumentLacks)
{
    // Starts from filled settings so that any field a read resets becomes visible. The XObject ids
    // and expanded texts have no place in the document, so a read has to leave them as they are.
    PdfHeaderFooterSettings settings = Sample();
    settings.data.slotXObjectIds[4] = 42;
    settings.data.expandedTexts[4] = "Page 1 of <<page_total>>";
    for (const char* refused : {"", "<HeaderFooterSetting version=\"8\"/>", "<headerfootersettings/>",
                                "<BackgroundSettings/>", "<HeaderFooterSettings>", "not xml"}) {
        // A refused document must change nothing, not even the font size that an accepted one
        // without a Font element resets to 12. The root name has to match in full and in case, and
        // an unclosed root is refused as well.
        EXPECT_FALSE(settings.ReadXml(refused)) << refused;
        EXPECT_EQ("Arial", settings.data.font.name);
        EXPECT_FLOAT_EQ(10.5f, settings.data.font.size);
    }
    // The bare root: the font size becomes 12, everything else stays.
    ASSERT_TRUE(settings.ReadXml("<HeaderFooterSettings version=\"9\"/>"));
    // The root is accepted although its version is 9 and the writer puts out 8, so the version
    // does not decide whether a document is read.
    EXPECT_FLOAT_EQ(12, settings.data.font.size);
    EXPECT_EQ("Arial", settings.data.font.name);
    EXPECT_FLOAT_EQ(4, settings.data.marginTop);
    EXPECT_EQ("Page <<page_index>> of <<page_total>>", settings.data.slotTexts[4]);
    EXPECT_EQ(42u, settings.data.slotXObjectIds[4]);
    EXPECT_EQ("Page 1 of <<page_total>>", settings.data.expandedTexts[4]);
    // Unreadable margins stay; a present slot element replaces its slot, empty or not.
    ASSERT_TRUE(settings.ReadXml(Document("<Margin left=\"x\" top=\"7\"/><Footer><Center/></Footer>")));
    // Each margin is taken on its own: the unreadable left keeps 1 while top changes from 4 to 7.
    EXPECT_FLOAT_EQ(1, settings.data.marginLeft);
    EXPECT_FLOAT_EQ(7, settings.data.marginTop);
    EXPECT_EQ("", settings.data.slotTexts[4]);
    EXPECT_TRUE(settings.data.slotMacros[4].empty());
    // The document has no Header element, so the header slots keep their texts while the footer's
    // center is emptied.
    EXPECT_EQ("Printed <<dd.mm.yyyy>> by the office", settings.data.slotTexts[0]);
}

TEST(PdfHeaderFooterSettingsTest, WriterFindsPiecesInTheTextItself)
{
    // Pieces left from another text (set after the last expansion) are not used.
    PdfHeaderFooterSettings settings;
    settings.data.slotTexts[1] = "<<m/d>>";
    // This piece claims a page number at bytes 10 to 60 of a text that is only 7 bytes long. A
    // writer that relied on it would reach past the end of the text and write a Page element in
    // place of the date.
    settings.data.slotMacros[1] = {{1, 4, 0, 10, 60}};
    PdfHeaderFooterSettings read;
    ASSERT_TRUE(read.ReadXml(settings.WriteXml()));
    EXPECT_EQ("<<m/d>>", read.data.slotTexts[1]);
    // Exactly one piece, of the date kind, shows that the stale page number piece did not reach
    // the document.
    ASSERT_EQ(1u, read.data.slotMacros[1].size());
    EXPECT_EQ(HeaderFooterMacroPiece::kDate, read.data.slotMacros[1][0].kind);
}
