// Opening, listing, counting and drawing change nothing in the document: every object reads
// back as a fresh opening of the same file has it, and a save without an edit keeps what the
// file wrote (an inline file specification stays inline, a review state stays as written).

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../TestFiles.h"
#include "FolvaneApiTestSupport.h"
#include "api/FolvaneAttachmentApi.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneFieldApi.h"
#include "api/FolvaneLinkApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"

using apitest::DocPtr;
using folvane::FzObject;
using fzdoctest::MakePdf;
using fzdoctest::TempDir;

namespace {

constexpr int kObjects = 10;

// A page of what readers meet: a file attachment whose specification is written inline, a
// text comment with a state outside its model's names (written as names), an unsigned
// signature field without an appearance, and a link.
std::vector<std::string> Objects()
{
    return {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /SigFlags 1 >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>",
        "<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /Name /PushPin /FS << /Type /Filespec "
        "/F (note.txt) /UF (note.txt) /EF << /F 8 0 R >> >> >>",
        "<< /Type /Annot /Subtype /Text /Rect [40 40 60 60] /T (Ann) /Contents (hi) /StateModel /Review "
        "/State /Done >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sign) /F 4 /Rect [80 80 200 130] /P 3 0 R "
        "/MK << /BC [1 0 0] /BG [0.8 0.9 1] >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [10 200 100 220] /A << /S /URI /URI (http://example.com/) >> >>",
        "<< /Type /EmbeddedFile /Length 10 >>\nstream\nnote bytes\nendstream",
        "<< /Producer (hand) >>",
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 0 0] >>",
    };
}

std::string PrintOf(const FzObject& o)
{
    std::ostringstream out;
    o.Print(out);
    return out.str();
}

// Every object, and the two numbers after the last, as the document holds them now.
std::vector<std::string> Snapshot(folvane_document handle)
{
    auto* doc = reinterpret_cast<folvane::PdfDocument*>(handle);
    std::vector<std::string> printed;
    for (int i = 1; i <= kObjects + 2; ++i)
        printed.push_back(PrintOf(FzObject::LoadObject(doc->GetLibraryDocument(), i, 0)));
    return printed;
}

DocPtr Open(const std::string& path)
{
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    if (doc)
        FOLVANE_InitPageList(doc.get());
    return doc;
}

} // namespace

TEST(FolvaneReadingWritesNothingTest, OpenListCountAndDrawChangeNoObject)
{
    TempDir dir;
    const std::string path = dir.Path() + "/read.pdf";
    ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(Objects())));
    DocPtr fresh = Open(path);
    ASSERT_TRUE(fresh);
    const std::vector<std::string> expected = Snapshot(fresh.get());

    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    // Listing: the inline attachment is there, with its bytes.
    ASSERT_EQ(FOLVANE_GetAttachmentCount(doc.get()), 1u);
    std::vector<FOLVANE_ATTACHMENT_INFO_s> infos(1);
    ASSERT_EQ(FOLVANE_GetAttachmentInfoList(doc.get(), infos.data(), 1), 1u);
    EXPECT_GT(infos[0].id.objNum, 0);
    EXPECT_EQ(FOLVANE_GetAttachmentData(doc.get(), &infos[0].id, nullptr, 0), 10u);
    // Counting and listing the page's comments, links and fields.
    EXPECT_EQ(FOLVANE_GetCommentCount(doc.get(), 0), 2);
    EXPECT_EQ(FOLVANE_GetPageFieldCount(doc.get(), 0), 1);
    EXPECT_EQ(FOLVANE_GetLinkCount(doc.get(), 0), 1);
    std::vector<FOLVANE_COMMENT_INFO_s> comments(2);
    EXPECT_EQ(FOLVANE_GetCommentInfoList(doc.get(), 0, comments.data(), 2), 2);
    // Drawing, twice: the second draw reuses what the first built.
    for (int i = 0; i < 2; ++i) {
        folvane_bitmap bitmap = FOLVANE_RenderPageBitmap(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1.0f,
                                                         FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr);
        ASSERT_TRUE(bitmap);
        FOLVANE_DestroyBitmap(bitmap);
    }
    EXPECT_EQ(FOLVANE_CanUndo(doc.get()), 0);
    EXPECT_EQ(Snapshot(doc.get()), expected);

    // A save without an edit writes what the file had.
    const std::string saved = dir.Path() + "/saved.pdf";
    ASSERT_EQ(FOLVANE_SaveDoc(doc.get(), saved.c_str()), 0);
    EXPECT_EQ(fzdoctest::Run({"qpdf", "--check", saved}).status, 0);
    const fzdoctest::RunResult annot = fzdoctest::Run({"qpdf", "--show-object=4", saved});
    EXPECT_NE(annot.output.find("/FS <<"), std::string::npos) << annot.output;
    const fzdoctest::RunResult state = fzdoctest::Run({"qpdf", "--show-object=5", saved});
    EXPECT_NE(state.output.find("/State /Done"), std::string::npos) << state.output;
    const fzdoctest::RunResult widget = fzdoctest::Run({"qpdf", "--show-object=6", saved});
    EXPECT_EQ(widget.output.find("/AP"), std::string::npos) << widget.output;
}
