// White-outs through the interface (drawn as asked, found, deleted and undone, caller records
// that break the rules), the cipher text of a redaction with the comments it takes, and the
// words it erases: gone from what poppler reads and from every object of the saved file, also
// when an update was asked and after a save that failed, on an upright and a turned page.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FolvaneApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvanePathApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfRect;

namespace {

using Doc = apitest::DocPtr;
using List = apitest::AnnotInfoListPtr;

Doc Open(const std::string& path)
{
    int32_t status = -1;
    return Doc(FOLVANE_LoadFile(path.c_str(), "", &status));
}

FOLVANE_DEVICE_RECT_F_s DeviceRect(folvane_document doc, const PdfRect& pdf)
{
    PdfPage* page = reinterpret_cast<PdfDocument*>(doc)->LoadPage(0);
    PdfRect d = page->RotatedToDeviceRect(page->PdfToRotatedRect(pdf));
    d.Normalize();
    return FOLVANE_DEVICE_RECT_F_s{d.x0, d.y0, d.x1, d.y1};
}

FOLVANE_WHITEOUT_INFO_s Whiteout(const FOLVANE_POINT_s* points, uint32_t count, int32_t shape, int32_t roundCap = 0,
                                 float width = 10)
{
    FOLVANE_WHITEOUT_INFO_s w{};
    w.r = w.g = w.b = 1;
    w.points = points;
    w.count = count;
    w.shape = shape;
    w.roundCap = roundCap;
    w.lineWidth = width;
    return w;
}

bool Contains(const std::string& text, const std::string& word)
{
    return text.find(word) != std::string::npos;
}

} // namespace

TEST(FolvaneWhiteoutApiTest, ShapesAreDrawnAsAsked)
{
    fzdoctest::TempDir dir;
    // A black page: white-outs show as white.
    const std::string file = apitest::WriteOnePage(dir, "black.pdf", "/MediaBox [0 0 200 300]", "0 g 0 0 200 300 re f");
    Doc doc = Open(file);
    ASSERT_TRUE(doc);
    const FOLVANE_POINT_s box[2] = {{20, 20}, {80, 60}};
    FOLVANE_WHITEOUT_INFO_s filled = Whiteout(box, 2, 1);
    ASSERT_EQ(1, FOLVANE_AddWhiteout(doc.get(), 0, &filled));
    EXPECT_GT(filled.id.objNum, 0);
    const FOLVANE_POINT_s butt[2] = {{40, 150}, {160, 150}};
    FOLVANE_WHITEOUT_INFO_s stroked = Whiteout(butt, 2, 0, 0, 10);
    ASSERT_EQ(1, FOLVANE_AddWhiteout(doc.get(), 0, &stroked));
    const FOLVANE_POINT_s round[2] = {{40, 250}, {160, 250}};
    FOLVANE_WHITEOUT_INFO_s capped = Whiteout(round, 2, 0, 5, 10);
    ASSERT_EQ(1, FOLVANE_AddWhiteout(doc.get(), 0, &capped));
    EXPECT_EQ(1, FOLVANE_HasWhiteOut(doc.get()));
    EXPECT_EQ(1, FOLVANE_IsPageDirty(doc.get(), 0));

    const std::string out = dir.File("out.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const imagetest::Raster r = imagetest::PopplerRender(out, dir.File("out"));
    ASSERT_EQ(200, r.width);
    struct Probe {
        int x, y;
        int value;
    };
    const Probe probes[] = {
        {50, 40, 255}, {100, 40, 0},   // inside and beside the rectangle
        {100, 150, 255}, {100, 160, 0}, // on the stroke, beyond its half width
        {36, 150, 0},                   // butt caps end at the point
        {36, 250, 255},                 // round caps reach half the width beyond it
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_TRUE(imagetest::NearColour(r.At(p.x, p.y), {p.value, p.value, p.value}, 40));
    }
}

TEST(FolvaneWhiteoutApiTest, FoundLastFirstDeletedAndUndone)
{
    fzdoctest::TempDir dir;
    Doc doc = Open(apitest::WriteOnePage(dir, "plain.pdf", "/MediaBox [0 0 200 300]", "0 g 10 10 5 5 re f"));
    ASSERT_TRUE(doc);
    const FOLVANE_POINT_s first[2] = {{20, 20}, {100, 100}};
    const FOLVANE_POINT_s second[2] = {{50, 50}, {150, 150}};
    FOLVANE_WHITEOUT_INFO_s a = Whiteout(first, 2, 1);
    FOLVANE_WHITEOUT_INFO_s b = Whiteout(second, 2, 1);
    ASSERT_EQ(1, FOLVANE_AddWhiteout(doc.get(), 0, &a));
    ASSERT_EQ(1, FOLVANE_AddWhiteout(doc.get(), 0, &b));
    ASSERT_NE(a.id.objNum, b.id.objNum);

    const FOLVANE_POINT_s both{75, 75};
    FOLVANE_WHITEOUT_INFO_s found{};
    ASSERT_EQ(1, FOLVANE_GetWhiteoutAtPos(doc.get(), 0, &both, &found));
    EXPECT_EQ(b.id.objNum, found.id.objNum);
    EXPECT_NEAR(50, found.rect.x0, 0.5);
    EXPECT_NEAR(150, found.rect.y1, 0.5);
    EXPECT_EQ(nullptr, found.points);
    const FOLVANE_POINT_s outside{190, 290};
    EXPECT_EQ(0, FOLVANE_GetWhiteoutAtPos(doc.get(), 0, &outside, &found));
    EXPECT_EQ(1, FOLVANE_GetWhiteoutAtPos(doc.get(), 0, &both, nullptr));

    ASSERT_EQ(1, FOLVANE_DeleteWhiteout(doc.get(), 0, &b.id));
    ASSERT_EQ(1, FOLVANE_GetWhiteoutAtPos(doc.get(), 0, &both, &found));
    EXPECT_EQ(a.id.objNum, found.id.objNum);
    EXPECT_EQ(0, FOLVANE_DeleteWhiteout(doc.get(), 0, &b.id));
    ASSERT_EQ(1, FOLVANE_CanUndo(doc.get()));
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc.get()));
    ASSERT_EQ(1, FOLVANE_GetWhiteoutAtPos(doc.get(), 0, &both, &found));
    EXPECT_EQ(b.id.objNum, found.id.objNum);
}

TEST(FolvaneWhiteoutApiTest, RecordsThatBreakTheRulesAddNothing)
{
    fzdoctest::TempDir dir;
    Doc doc = Open(apitest::WriteOnePage(dir, "plain.pdf", "/MediaBox [0 0 200 300]", "0 g 10 10 5 5 re f"));
    ASSERT_TRUE(doc);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const FOLVANE_POINT_s good[2] = {{20, 20}, {100, 100}};
    const FOLVANE_POINT_s nanPoint[2] = {{20, 20}, {nan, 100}};
    const FOLVANE_POINT_s infPoint[2] = {{inf, 20}, {100, 100}};
    struct Case {
        const char* name;
        FOLVANE_WHITEOUT_INFO_s info;
    };
    FOLVANE_WHITEOUT_INFO_s nanWidth = Whiteout(good, 2, 0, 0, nan);
    FOLVANE_WHITEOUT_INFO_s negativeWidth = Whiteout(good, 2, 0, 0, -1);
    FOLVANE_WHITEOUT_INFO_s nanColour = Whiteout(good, 2, 1);
    nanColour.g = nan;
    const Case cases[] = {
        {"one point", Whiteout(good, 1, 1)},
        {"no points", Whiteout(nullptr, 2, 1)},
        {"a NaN point", Whiteout(nanPoint, 2, 0)},
        {"an infinite point", Whiteout(infPoint, 2, 1)},
        {"a NaN width", nanWidth},
        {"a negative width", negativeWidth},
        {"a NaN colour", nanColour},
        // Refused before a point is read: the array holds only two.
        {"more than 2^20 points", Whiteout(good, (1u << 20) + 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FOLVANE_WHITEOUT_INFO_s info = c.info;
        info.id = FOLVANE_OBJECT_ID_s{-7, -7};
        EXPECT_EQ(0, FOLVANE_AddWhiteout(doc.get(), 0, &info));
        EXPECT_EQ(-7, info.id.objNum);
    }
    EXPECT_EQ(0, FOLVANE_HasWhiteOut(doc.get()));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
    EXPECT_EQ(0, FOLVANE_IsPageDirty(doc.get(), 0));
    // A zero width is allowed.
    FOLVANE_WHITEOUT_INFO_s zero = Whiteout(good, 2, 1, 0, 0);
    EXPECT_EQ(1, FOLVANE_AddWhiteout(doc.get(), 0, &zero));

    const FOLVANE_DEVICE_RECT_F_s flat{10, 10, 10, 50};
    const FOLVANE_DEVICE_RECT_F_s nanRect{10, 10, nan, 50};
    EXPECT_EQ(0, FOLVANE_ClipTextBlock(doc.get(), 0, &flat));
    EXPECT_EQ(0, FOLVANE_ClipTextBlock(doc.get(), 0, &nanRect));
}

namespace {

// A page of secrets under one box, each shown another way: plain, invisible (mode 3), as a
// clip (mode 7), inside a form marked as a watermark, inside a form inside a form, and as a
// blank-glyph run's neighbour; "Keepme" lies outside the box. Three comments: a highlight that
// touches the box's corner, a second redaction inside it, and the redaction applied (object 12).
struct SecretPage {
    std::string file;
    static constexpr int kApplied = 12;
    static constexpr int kHighlight = 10;
    static constexpr int kOther = 11;
};

const PdfRect kBox{50, 100, 300, 215};

std::string MakeSecretPage(const fzdoctest::TempDir& dir, const std::string& name, const std::string& boxes)
{
    const std::string font = "/Font << /F1 5 0 R >>";
    const std::string content =
        "BT /F1 12 Tf 60 200 Td (Secretplain) Tj ET\n"
        "BT /F1 12 Tf 3 Tr 60 180 Td (Secrethidden) Tj ET\n"
        "q BT /F1 12 Tf 7 Tr 60 160 Td (Secretclip) Tj ET 0 0 1 rg 60 150 80 30 re f Q\n"
        "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC q 1 0 0 1 60 130 cm /Fm0 Do Q EMC\n"
        "q 1 0 0 1 60 110 cm /Fm1 Do Q\n"
        "BT /F1 12 Tf 60 60 Td (Keepme) Tj ET\n";
    auto form = [&](const std::string& body, const std::string& resources) {
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << " + resources +
               " >> /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream";
    };
    const std::vector<std::string> extra = {
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",                           // 5
        form("BT /F1 12 Tf 0 5 Td (Secretmark) Tj ET", font),                               // 6 Fm0
        form("q /Fm2 Do Q", "/XObject << /Fm2 8 0 R >>"),                                   // 7 Fm1
        form("BT /F1 12 Tf 0 5 Td (Secretnested) Tj ET", font),                             // 8 Fm2
        "[10 0 R 11 0 R 12 0 R]",                                                           // 9 Annots
        "<< /Type /Annot /Subtype /Highlight /Rect [300 215 340 230] /C [1 1 0] "
        "/QuadPoints [300 230 340 230 300 215 340 215] >>",                                 // 10
        "<< /Type /Annot /Subtype /Redact /Rect [70 120 90 130] >>",                        // 11
        "<< /Type /Annot /Subtype /Redact /Rect [50 100 300 215] /IC [0 0 0] >>",           // 12
    };
    return apitest::WriteOnePage(dir, name, boxes, content, "<< " + font + " /XObject << /Fm0 6 0 R /Fm1 7 0 R >> >>", extra,
                     "/Annots 9 0 R");
}

FOLVANE_COMMENT_INFO_s RedactionInfo(folvane_document doc)
{
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_REDACT;
    info.id = FOLVANE_OBJECT_ID_s{SecretPage::kApplied, 0};
    info.rect = DeviceRect(doc, kBox);
    info.hasInteriorColor = 1;
    info.interiorColor = FOLVANE_RGB_s{0, 0, 0};
    return info;
}

std::vector<int32_t> Ids(folvane_annot_info_list list)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < FOLVANE_GetAnnotInfoListCount(list); ++i) {
        FOLVANE_ANNOT_INFO_s item{};
        FOLVANE_GetAnnotInfoListItem(list, i, &item);
        ids.push_back(item.objNum);
    }
    return ids;
}

// What poppler reads, and every object of the file written out uncompressed.
void ExpectNoSecret(const fzdoctest::TempDir& dir, const std::string& file)
{
    EXPECT_TRUE(fzdoctest::QpdfChecks(file));
    const fzdoctest::RunResult text = fzdoctest::Run({"pdftotext", file, "-"});
    ASSERT_EQ(0, text.status) << text.output;
    EXPECT_FALSE(Contains(text.output, "Secret")) << text.output;
    EXPECT_TRUE(Contains(text.output, "Keepme")) << text.output;
    const std::string qdf = dir.File("qdf.pdf");
    const fzdoctest::RunResult q = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", file, qdf});
    ASSERT_TRUE(q.status == 0 || q.status == 3) << q.output;
    const std::string bytes = fzdoctest::ReadFile(qdf);
    EXPECT_FALSE(Contains(bytes, "Secret"));
    EXPECT_TRUE(Contains(bytes, "Keepme"));
    // The file itself: no old revision kept behind the new one.
    EXPECT_FALSE(Contains(fzdoctest::ReadFile(file), "Secret"));
}

} // namespace

TEST(FolvaneWhiteoutApiTest, CipherTextRefusesOtherKindsAndBadRectangles)
{
    fzdoctest::TempDir dir;
    Doc doc = Open(MakeSecretPage(dir, "secret.pdf", "/MediaBox [0 0 400 300]"));
    ASSERT_TRUE(doc);
    FOLVANE_COMMENT_INFO_s info = RedactionInfo(doc.get());
    info.kind = 5;
    EXPECT_EQ(nullptr, FOLVANE_ApplyCipherText(doc.get(), 0, &info));
    info = RedactionInfo(doc.get());
    info.rect.x1 = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(nullptr, FOLVANE_ApplyCipherText(doc.get(), 0, &info));
    EXPECT_EQ(0, FOLVANE_IsPageDirty(doc.get(), 0));
    EXPECT_FALSE(reinterpret_cast<PdfDocument*>(doc.get())->IsRedacted());
}

// A redaction whose id names no comment still erases under its box, but the list says only
// what went: the touching highlight, not an id that was never there.
TEST(FolvaneWhiteoutApiTest, CipherTextListsOnlyTheCommentsItRemoved)
{
    fzdoctest::TempDir dir;
    Doc doc = Open(MakeSecretPage(dir, "secret.pdf", "/MediaBox [0 0 400 300]"));
    ASSERT_TRUE(doc);
    FOLVANE_COMMENT_INFO_s info = RedactionInfo(doc.get());
    info.id = FOLVANE_OBJECT_ID_s{999, 0};
    List removed(FOLVANE_ApplyCipherText(doc.get(), 0, &info));
    ASSERT_TRUE(removed);
    EXPECT_EQ((std::vector<int32_t>{SecretPage::kHighlight}), Ids(removed.get()));
}

TEST(FolvaneWhiteoutApiTest, RedactionErasesEveryWordUnderItFromTheSavedFile)
{
    struct Case {
        const char* name;
        const char* boxes;
    };
    const Case cases[] = {
        {"upright", "/MediaBox [0 0 400 300]"},
        {"turned with an offset crop box", "/MediaBox [0 0 400 300] /CropBox [20 30 380 280] /Rotate 90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        const std::string source = MakeSecretPage(dir, "secret.pdf", c.boxes);
        Doc doc = Open(source);
        ASSERT_TRUE(doc);
        // An undo step to be cleared.
        const FOLVANE_POINT_s far[2] = {{1, 1}, {3, 3}};
        FOLVANE_WHITEOUT_INFO_s w = Whiteout(far, 2, 1);
        ASSERT_EQ(1, FOLVANE_AddWhiteout(doc.get(), 0, &w));

        const FOLVANE_COMMENT_INFO_s info = RedactionInfo(doc.get());
        List removed(FOLVANE_ApplyCipherText(doc.get(), 0, &info));
        ASSERT_TRUE(removed);
        // The touching highlight and the redaction itself; the other redaction stays.
        EXPECT_EQ((std::vector<int32_t>{SecretPage::kHighlight, SecretPage::kApplied}), Ids(removed.get()));
        EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
        EXPECT_EQ(0, FOLVANE_CanRedo(doc.get()));
        EXPECT_EQ(1, FOLVANE_IsPageDirty(doc.get(), 0));

        // A save that fails keeps the next one full.
        const std::string nowhere = dir.File("missing/out.pdf");
        EXPECT_NE(0, FOLVANE_SaveDoc(doc.get(), nowhere.c_str()));
        EXPECT_TRUE(reinterpret_cast<PdfDocument*>(doc.get())->IsRedacted());
        // Asked as an update of the document's own file: written whole.
        ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), source.c_str()));
        EXPECT_FALSE(reinterpret_cast<PdfDocument*>(doc.get())->IsRedacted());
        ExpectNoSecret(dir, source);

        // Reopened: the other redaction is still there.
        Doc again = Open(source);
        ASSERT_TRUE(again);
        const std::string text = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", source, "-"}).output;
        EXPECT_TRUE(Contains(text, "/Redact"));
        EXPECT_FALSE(Contains(text, "/Highlight"));
    }
}
