// The "WatermarkSettings" document: the text after "Font", the scale sign, the fixed
// appearance, and what reading infers (text or image, where the text stands) or keeps.

#include <gtest/gtest.h>

#include <string>

#include "../../TestFiles.h"
#include "decoration/PdfWatermarkSettings.h"

using folvane::PdfWatermarkSettings;

namespace {

// Wraps the children in the declaration and root element exactly as WriteXml puts them, so the
// result serves both as input for ReadXml and as the expected output, compared byte for byte.
std::string Document(const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><WatermarkSettings version=\"8\">" + children +
           "</WatermarkSettings>";
}

} // namespace

// Sets some fields and leaves others at their defaults, so the expected string also fixes the
// default values, such as opacity 0.5 and a page range starting at -1.
TEST(PdfWatermarkSettingsTest, GoldenTextDocumentAndRoundTrip)
{
    PdfWatermarkSettings settings;
    settings.data.font.name = "Times";
    settings.data.font.size = 36;
    settings.data.font.italic = true;
    settings.data.text = "DRAFT & <copy>";
    settings.data.rotation = 45;
    settings.data.lines = 3;
    settings.data.onTop = false;
    settings.data.red = 1;
    settings.data.alignment.unit = 10;
    settings.data.alignment.horizValue = 0.5f;
    settings.data.pageRange.end = 4;
    const std::string xml = settings.WriteXml();
    // The text stands as bare character data right after Font, with & and the angle brackets
    // escaped. The sign of Scale tells its kind: the relative scale 0.5 is written as -0.5, while
    // an absolute scale is written as a positive number.
    EXPECT_EQ(Document("<Font name=\"Times\" size=\"36\" italic=\"true\"/>DRAFT &amp; &lt;copy&gt;"
                       "<Scale value=\"-0.5\"/><Rotation value=\"45\"/><Opacity value=\"0.5\"/>"
                       "<Location ontop=\"0\"/><Color r=\"1\" g=\"0\" b=\"0\"/>"
                       "<Alignment vertalign=\"1\" horizalign=\"1\" vertvalue=\"0\" horizvalue=\"0.5\" unit=\"10\"/>"
                       "<Appearance onscreen=\"1\" onprint=\"1\" fixedprint=\"0\" lines=\"3\"/>"
                       "<PageRange start=\"-1\" end=\"4\" even=\"1\" odd=\"1\"/>"),
              xml);
    PdfWatermarkSettings read;
    // Both scales start with values the document does not hold, so the checks below show that
    // reading -0.5 sets the relative scale and also resets the absolute one to 0.
    read.data.relativeScale = 0.9f;
    read.data.scale = 3;
    ASSERT_TRUE(read.ReadXml(xml));
    EXPECT_EQ(0, read.data.sourceType);
    EXPECT_EQ("DRAFT & <copy>", read.data.text);
    EXPECT_EQ("Times", read.data.font.name);
    EXPECT_FLOAT_EQ(36, read.data.font.size);
    EXPECT_TRUE(read.data.font.italic);
    EXPECT_FLOAT_EQ(0, read.data.scale);
    EXPECT_FLOAT_EQ(0.5f, read.data.relativeScale);
    EXPECT_EQ(45, read.data.rotation);
    EXPECT_EQ(3, read.data.lines);
    EXPECT_FALSE(read.data.onTop);
    EXPECT_EQ(10, read.data.alignment.unit);
    EXPECT_EQ(4, read.data.pageRange.end);
    // Writing what was read must give the same bytes, which covers the fields not checked one by
    // one above.
    EXPECT_EQ(xml, read.WriteXml());

    fzdoctest::TempDir dir;
    const std::string path = dir.File("watermark.xml");
    ASSERT_TRUE(fzdoctest::WriteFile(path, xml));
    // A separate parser confirms that the output is well-formed, so that does not rest on ReadXml
    // accepting what WriteXml made. With --noout it prints only its complaints, which go into the
    // failure message.
    const fzdoctest::RunResult lint = fzdoctest::Run({"xmllint", "--noout", path});
    EXPECT_EQ(0, lint.status) << lint.output;
}

TEST(PdfWatermarkSettingsTest, ImageDocumentNamesNoLocalPath)
{
    PdfWatermarkSettings settings;
    settings.data.sourceType = 1;
    settings.data.filePath = "/home/someone/private/logo.png";
    settings.data.text = "unused";
    settings.data.scale = 1.5f;
    const std::string xml = settings.WriteXml();
    // Neither the local path nor the leftover text may reach the document, since an image
    // watermark is written without Font and text. What reading gets back is the fixed name
    // CurrentImage.
    EXPECT_EQ(std::string::npos, xml.find("private")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("<Font")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("unused")) << xml;
    PdfWatermarkSettings read;
    ASSERT_TRUE(read.ReadXml(xml));
    EXPECT_EQ(1, read.data.sourceType);
    EXPECT_EQ("CurrentImage", read.data.filePath);
    EXPECT_FLOAT_EQ(24, read.data.font.size);
    // A positive Scale is an absolute one, so 1.5 comes back in scale and the relative scale
    // becomes 0.
    EXPECT_FLOAT_EQ(1.5f, read.data.scale);
    EXPECT_FLOAT_EQ(0, read.data.relativeScale);
    EXPECT_FALSE(read.data.imageChanged);
}

// Font or text makes the document a text watermark even when a SourceFile is present; a SourceFile
// alone makes it an image. Text directly under the root wins over text inside Font, and the first
// such piece is taken: "first", not "second".
TEST(PdfWatermarkSettingsTest, ReadingInfersSourceAndFindsTheText)
{
    struct Case {
        const char* children;
        int32_t sourceType;
        const char* text; // "kept" when not found
        float fontSize;
    } cases[] = {
        {"<SourceFile name=\"CurrentImage\"/><Font name=\"A\"/>", 0, "kept", 24},
        {"<SourceFile name=\"CurrentImage\"/>hello", 0, "hello", 24},
        {"<SourceFile/>", 1, "kept", 24},
        {"<Font name=\"A\" size=\"9\">inside</Font>", 0, "inside", 9},
        {"<Font name=\"A\">inside</Font>after", 0, "after", 24},
        {"first<Font name=\"A\"/>second", 0, "first", 24},
        {"<Scale value=\"-0.25\"/>", 0, "kept", 24},
    };
    for (const Case& c : cases) {
        PdfWatermarkSettings settings;
        // 5 is neither text nor image, so a source type that reading failed to set would show.
        settings.data.sourceType = 5;
        settings.data.text = "kept";
        settings.data.filePath = "kept";
        ASSERT_TRUE(settings.ReadXml(Document(c.children))) << c.children;
        EXPECT_EQ(c.sourceType, settings.data.sourceType) << c.children;
        EXPECT_EQ(c.text, settings.data.text) << c.children;
        EXPECT_FLOAT_EQ(c.fontSize, settings.data.font.size) << c.children;
    }
    // A SourceFile without a name names nothing.
    PdfWatermarkSettings settings;
    // The path attribute must not be taken up in place of the name, and the earlier path must not
    // survive either: the field ends up empty.
    settings.data.filePath = "/tmp/kept.png";
    ASSERT_TRUE(settings.ReadXml(Document("<SourceFile path=\"/etc/passwd\" page=\"2\"/>")));
    EXPECT_EQ("", settings.data.filePath);
}

TEST(PdfWatermarkSettingsTest, AppearanceKeepsOnlyLinesAndAWrongRootChangesNothing)
{
    PdfWatermarkSettings settings;
    settings.data.lines = 4;
    // An Appearance without a lines attribute sets lines to 0, while the three flags it carries
    // are dropped and written back with their fixed values.
    ASSERT_TRUE(settings.ReadXml(Document("<Appearance onscreen=\"0\" onprint=\"0\" fixedprint=\"1\"/>")));
    EXPECT_EQ(0, settings.data.lines);
    EXPECT_NE(std::string::npos,
              settings.WriteXml().find("<Appearance onscreen=\"1\" onprint=\"1\" fixedprint=\"0\" lines=\"0\"/>"));
    settings.data.lines = 4;
    // Without an Appearance element the line count stays as it was, unlike the case above.
    ASSERT_TRUE(settings.ReadXml(Document("<Rotation value=\"30\"/>")));
    EXPECT_EQ(4, settings.data.lines);

    settings.data.text = "same";
    settings.data.opacity = 0.2f;
    // The refused inputs are an empty string, another root, a root in the wrong letter case and a
    // root never closed. Two of them hold an opacity of 1, so a reader that applied values before
    // it had accepted the whole document would overwrite the 0.2.
    for (const char* refused : {"", "<BackgroundSettings version=\"8\"><Opacity value=\"1\"/></BackgroundSettings>",
                                "<watermarksettings/>", "<WatermarkSettings><Opacity value=\"1\"/>"}) {
        EXPECT_FALSE(settings.ReadXml(refused)) << refused;
        EXPECT_EQ("same", settings.data.text);
        EXPECT_FLOAT_EQ(0.2f, settings.data.opacity);
        EXPECT_EQ(4, settings.data.lines);
    }
}
