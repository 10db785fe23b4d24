// The settings documents of decorations: the frame, the shared elements with their defaults
// and normalisations, locale-free numbers, and documents too deep or too large to read.

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "PdfPageTestSupport.h"
#include "decoration/PdfBackgroundSettings.h"
#include "decoration/PdfDocSettings.h"

using folvane::PdfBackgroundSettings;
using folvane::PdfDocSettings;

namespace {

// Wraps the children in the frame that WriteXml also writes, so each case only has to spell out
// the elements it is about.
std::string Background(const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><BackgroundSettings version=\"8\">" + children +
           "</BackgroundSettings>";
}

// Reads a font element from a one-element document.
folvane::PdfSettingsFont ReadFont(const std::string& attributes, folvane::PdfSettingsFont font)
{
    // Holds the nodes that root points into, so it must stay alive until the font element has been
    // read.
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* root = PdfDocSettings::ParseRoot("<R><Font " + attributes + "/></R>", "R", document);
    EXPECT_NE(nullptr, root);
    // font arrives by value with the caller's starting values, so whatever the element does not
    // set comes back unchanged and can be checked.
    EXPECT_TRUE(PdfDocSettings::ReadFontElement(PdfDocSettings::Child(root, "Font"), font));
    return font;
}

// A check by an independent parser. Where xmllint is not installed it returns true, so the tests
// still run there but this check has no effect.
bool XmllintAccepts(const std::string& text)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return true;
    // mkstemp replaces the six X's in place, so this has to be a writable array and not a pointer
    // to a literal.
    char path[] = "/tmp/docsettingsXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    // Only the unique file is wanted; it is opened again by name below.
    close(fd);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // xmllint starts.
    std::ofstream(path, std::ios::binary) << text;
    const int status = std::system(("xmllint --noout '" + std::string(path) + "' 2>/dev/null").c_str());
    std::remove(path);
    return status == 0;
}

} // namespace

// Compares the whole text, so a changed order of elements or attributes, or another number format,
// fails here. The fields not set below show their defaults, such as vertalign 1, unit 3 and end
// -1.
TEST(PdfDocSettingsTest, BackgroundDocumentIsTheGoldenText)
{
    PdfBackgroundSettings settings;
    settings.data.sourceType = 1;
    // The real path must not reach the document: the text holds the fixed name CurrentImage
    // instead, and that is also what is read back.
    settings.data.filePath = "/home/user/secret/photo.png";
    // A relative scale is written with a minus sign, so 0.5 becomes -0.5. Reading turns it back
    // into relativeScale 0.5 and leaves scale at 0.
    settings.data.relativeScale = 0.5f;
    settings.data.rotation = 45;
    settings.data.opacity = 0.25f;
    settings.data.red = 0.1f;
    settings.data.alignment.horizAlign = 2;
    settings.data.alignment.horizValue = 36.0f;
    settings.data.pageRange.start = 2;
    settings.data.pageRange.even = false;
    const std::string text = settings.WriteXml();
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><BackgroundSettings version=\"8\">"
              "<SourceFile name=\"CurrentImage\"/><Scale value=\"-0.5\"/><Rotation value=\"45\"/>"
              "<Opacity value=\"0.25\"/><Location ontop=\"0\"/><Color r=\"0.1\" g=\"0\" b=\"0\"/>"
              "<Alignment vertalign=\"1\" horizalign=\"2\" vertvalue=\"0\" horizvalue=\"36\" unit=\"3\"/>"
              "<Appearance onscreen=\"1\" onprint=\"1\"/><PageRange start=\"2\" end=\"-1\" even=\"0\" odd=\"1\"/>"
              "</BackgroundSettings>",
              text);
    EXPECT_TRUE(XmllintAccepts(text));

    PdfBackgroundSettings back;
    ASSERT_TRUE(back.ReadXml(text));
    EXPECT_EQ(1, back.data.sourceType);
    EXPECT_EQ("CurrentImage", back.data.filePath);
    EXPECT_FLOAT_EQ(0.5f, back.data.relativeScale);
    EXPECT_EQ(0.0f, back.data.scale);
    EXPECT_EQ(45, back.data.rotation);
    EXPECT_FLOAT_EQ(0.25f, back.data.opacity);
    EXPECT_FLOAT_EQ(0.1f, back.data.red);
    EXPECT_EQ(2, back.data.alignment.horizAlign);
    EXPECT_FLOAT_EQ(36.0f, back.data.alignment.horizValue);
    EXPECT_EQ(2, back.data.pageRange.start);
    EXPECT_FALSE(back.data.pageRange.even);
    EXPECT_TRUE(back.data.pageRange.odd);

    // Markup characters of a text attribute are escaped and read back.
    folvane::PdfSettingsFont font;
    // Holds an ampersand, both angle brackets and quotes, the characters that would break an
    // attribute if written as they are.
    font.name = "A&B <\"C\">";
    font.size = 12.5f;
    font.bold = true;
    std::unique_ptr<tinyxml2::XMLDocument> doc = PdfDocSettings::NewDocument("R");
    PdfDocSettings::WriteFontElement(doc->RootElement(), font);
    const std::string fontText = PdfDocSettings::PrintDocument(*doc);
    EXPECT_TRUE(XmllintAccepts(fontText)) << fontText;
    // A set flag is written as "true" and an unset one is left out altogether, which the reader
    // takes as false for a new font.
    EXPECT_NE(std::string::npos, fontText.find("bold=\"true\"")) << fontText;
    EXPECT_EQ(std::string::npos, fontText.find("italic")) << fontText;
    tinyxml2::XMLDocument parsed;
    folvane::PdfSettingsFont read;
    ASSERT_TRUE(PdfDocSettings::ReadFontElement(
        PdfDocSettings::Child(PdfDocSettings::ParseRoot(fontText, "R", parsed), "Font"), read));
    EXPECT_EQ(font.name, read.name);
    EXPECT_FLOAT_EQ(12.5f, read.size);
    EXPECT_TRUE(read.bold);
    EXPECT_FALSE(read.italic);
}

TEST(PdfDocSettingsTest, ElementsReadWithTheirDefaultsAndNormalisations)
{
    // Each case holds the children to read and a check of the result. The checks are plain
    // function pointers, so the lambdas must not capture anything.
    struct Case {
        const char* name;
        std::string children;
        void (*check)(const folvane::PdfBackgroundSettingsData&);
    };
    const Case cases[] = {
        {"absolute scale", "<Scale value=\"2\"/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             // A positive value is an absolute scale and a negative one a relative scale; the
             // field not meant is set to 0.
             EXPECT_EQ(2.0f, d.scale);
             EXPECT_EQ(0.0f, d.relativeScale);
         }},
        {"relative scale", "<Scale value=\"-0.8\"/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             EXPECT_FLOAT_EQ(0.8f, d.relativeScale);
             EXPECT_EQ(0.0f, d.scale);
         }},
        {"scale without value", "<Scale/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             // Without a value neither kind of scale applies.
             EXPECT_EQ(0.0f, d.scale);
             EXPECT_EQ(0.0f, d.relativeScale);
         }},
        {"codes out of range", "<Alignment vertalign=\"7\" horizalign=\"2\" unit=\"5\"/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             // 7 and 5 are no known codes, so they fall back to 1 and 3, while the valid
             // horizalign beside them is kept.
             EXPECT_EQ(1, d.alignment.vertAlign);
             EXPECT_EQ(2, d.alignment.horizAlign);
             EXPECT_EQ(3, d.alignment.unit);
         }},
        {"unit 10 stays", "<Alignment unit=\"10\" vertalign=\"0\"/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             EXPECT_EQ(10, d.alignment.unit);
             EXPECT_EQ(0, d.alignment.vertAlign);
             // Once the element is there, a missing code takes its default 1 and not the 0 the
             // record held before.
             EXPECT_EQ(1, d.alignment.horizAlign);
         }},
        {"missing values take defaults", "<Opacity/><Rotation/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             EXPECT_EQ(1.0f, d.opacity);
             EXPECT_EQ(0, d.rotation);
         }},
        {"unreadable values take defaults", "<Opacity value=\"half\"/><Rotation value=\"x\"/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             // Text that is no number is treated just like a missing value, not as 0 for the
             // opacity.
             EXPECT_EQ(1.0f, d.opacity);
             EXPECT_EQ(0, d.rotation);
         }},
        {"no alignment leaves the fields", "<Opacity value=\"0.5\"/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             // With no Alignment element the values set before the read all stay. The source type
             // is different: without a SourceFile element it goes from 1 back to 0.
             EXPECT_EQ(0, d.alignment.vertAlign);
             EXPECT_EQ(0, d.alignment.horizAlign);
             EXPECT_EQ(7.0f, d.alignment.vertValue);
             EXPECT_EQ(9.0f, d.alignment.horizValue);
             EXPECT_EQ(4, d.alignment.unit);
             EXPECT_EQ(0, d.sourceType);
         }},
        {"children in any order, colour partly given", "<Color g=\"0.5\" r=\"oops\"/><Rotation value=\"-90\"/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             // A colour component that is missing or unreadable keeps its earlier value, here 0.3,
             // unlike opacity and rotation, which go to their defaults.
             EXPECT_EQ(0.3f, d.red);
             EXPECT_EQ(0.5f, d.green);
             EXPECT_EQ(0.3f, d.blue);
             EXPECT_EQ(-90, d.rotation);
         }},
        {"non-finite numbers are unreadable", "<Color r=\"nan\" g=\"inf\"/>",
         [](const folvane::PdfBackgroundSettingsData& d) {
             EXPECT_EQ(0.3f, d.red);
             EXPECT_EQ(0.3f, d.green);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBackgroundSettings settings;
        settings.data.sourceType = 1;
        // Chosen to differ from the defaults, so that a field which was left alone can be told
        // from one that was reset. The order is vertical code, horizontal code, the two offsets
        // and the unit.
        settings.data.alignment = {0, 0, 7.0f, 9.0f, 4};
        settings.data.red = settings.data.green = settings.data.blue = 0.3f;
        ASSERT_TRUE(settings.ReadXml(Background(c.children)));
        c.check(settings.data);
    }
}

TEST(PdfDocSettingsTest, FontFlagsAreOneZeroTrueFalseOnly)
{
    // before is the flag's value ahead of the read. The accepted words start from the opposite
    // value, so the change is visible; an empty value leaves a set flag as it was.
    struct Case {
        const char* value;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {"1", false, true},   {"true", false, true}, {"0", true, false},   {"false", true, false},
        {"yes", false, false}, {"TRUE", false, false}, {"2", false, false}, {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        folvane::PdfSettingsFont font;
        font.name = "kept?";
        font.size = 9.0f;
        font.underline = c.before;
        const folvane::PdfSettingsFont read = ReadFont(std::string("underline=\"") + c.value + "\"", font);
        EXPECT_EQ(c.after, read.underline);
        // The name is always written, empty when missing; the size only when readable.
        EXPECT_EQ("", read.name);
        EXPECT_EQ(9.0f, read.size);
    }
}

TEST(PdfDocSettingsTest, RefusedDocumentsLeaveTheRecord)
{
    // The elements are not closed either, so the case asks for a refusal that survives the depth
    // and not for one particular reason.
    std::string deep = "<?xml version=\"1.0\"?><BackgroundSettings>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::string wide = Background("");
    // Puts 20,000 blanks just before the closing tag. This long document still has to be read, in
    // contrast to the next two, which are refused for their number of elements or attributes.
    wide.insert(wide.size() - std::string("</BackgroundSettings>").size(), std::string(20000, ' '));
    std::string many = "<BackgroundSettings>";
    for (int i = 0; i < 5000; ++i)
        many += "<Opacity value=\"0\"/>";
    many += "</BackgroundSettings>";
    std::string attributes = "<BackgroundSettings><Opacity";
    // Each attribute gets its own name, a0, a1 and so on, so the document is not refused for
    // duplicates.
    for (int i = 0; i < 20000; ++i)
        attributes += " a" + std::to_string(i) + "=\"0\"";
    attributes += "/></BackgroundSettings>";
    const struct {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"empty", "", false},
        {"root in another case", "<backgroundSettings version=\"8\"><Opacity value=\"0\"/></backgroundSettings>", false},
        {"another root", "<WatermarkSettings version=\"8\"><Opacity value=\"0\"/></WatermarkSettings>", false},
        {"malformed", "<BackgroundSettings><Opacity value=\"0\"></BackgroundSettings>", false},
        {"nested 100 000 deep", deep, false},
        {"many elements", many, false},
        {"many attributes", attributes, false},
        {"version 9 reads", "<BackgroundSettings version=\"9\"><Opacity value=\"0\"/></BackgroundSettings>", true},
        {"blanks are no elements", wide, true},
        {"text stops at a zero byte",
         Background("<Opacity value=\"0\"/>") + std::string(1, '\0') + "<junk", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBackgroundSettings settings;
        // The refused cases that carry an opacity give it as 0, so a record still at 0.7 shows
        // that nothing was taken over before the refusal.
        settings.data.opacity = 0.7f;
        settings.data.sourceType = 1;
        EXPECT_EQ(c.read, settings.ReadXml(c.text));
        if (!c.read) {
            EXPECT_EQ(0.7f, settings.data.opacity);
            EXPECT_EQ(1, settings.data.sourceType);
        }
    }
}

TEST(PdfDocSettingsTest, NumbersIgnoreTheProcessLocale)
{
    // Switches the process to a locale with a decimal comma for as long as the object lives.
    pagetest::DecimalCommaLocale german;
    if (!german.IsActive())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not available and could not be generated";
    char probe[16];
    // Proves that printf really writes a comma now. Otherwise the rest would pass without testing
    // anything.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ("0,5", probe);
    PdfBackgroundSettings settings;
    // 0.5 and 12.25 are exact in binary, so the values read back can be compared with EXPECT_EQ.
    settings.data.opacity = 0.5f;
    settings.data.alignment.vertValue = 12.25f;
    const std::string text = settings.WriteXml();
    EXPECT_NE(std::string::npos, text.find("<Opacity value=\"0.5\"/>")) << text;
    EXPECT_NE(std::string::npos, text.find("vertvalue=\"12.25\"")) << text;
    PdfBackgroundSettings back;
    // Read back under the same locale: a reader that followed it would stop at the point and take
    // 0.5 for 0.
    ASSERT_TRUE(back.ReadXml(text));
    EXPECT_EQ(0.5f, back.data.opacity);
    EXPECT_EQ(12.25f, back.data.alignment.vertValue);
}
