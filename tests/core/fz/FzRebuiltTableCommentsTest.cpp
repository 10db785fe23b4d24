// A library that rebuilds its cross-reference table under a loaded page (as it does when it
// meets a damaged object and may repair) drops the objects the session made: the next new object
// takes the number of a comment the page still shows. The page never gives that number to a
// second annotation: the add fails, and the comment it holds stays readable.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "document/PdfDocument.h"
#include "fz/FzDocument.h"

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

FOLVANE_COMMENT_INFO_s Note(const char* text, float x)
{
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_TEXT;
    info.rect = FOLVANE_DEVICE_RECT_F_s{x, 20, x + 20, 40};
    info.color = FOLVANE_RGB_s{1, 0, 0};
    info.opacity = 1;
    info.iconIndex = -1;
    info.contents = text;
    return info;
}

// What the library does when it repairs: the table built anew from the file's bytes.
void RebuildTable(folvane_document doc)
{
    const folvane::FzLibDoc lib = reinterpret_cast<folvane::PdfDocument*>(doc)->GetFzDocument()->GetLibDoc();
    fz_context* ctx = lib.ctx;
    pdf_document* pdf = lib.doc;
    const int attempted = pdf->repair_attempted;
    pdf->repair_attempted = 0;
    fz_try(ctx) {
        if (pdf->xref_index)
            std::memset(pdf->xref_index, 0, sizeof(int) * static_cast<size_t>(pdf->max_xref_len));
        pdf_repair_xref(ctx, pdf);
        pdf_repair_obj_stms(ctx, pdf);
        pdf_repair_trailer(ctx, pdf);
    }
    fz_catch(ctx) {}
    pdf->repair_attempted = attempted;
}

TEST(FzRebuiltTableComments, ANewCommentNeverTakesTheNumberOfOneThePageHolds)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("page.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    })));
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(0));
    FOLVANE_COMMENT_INFO_s first = Note("first", 20);
    ASSERT_EQ(1, FOLVANE_AddComment(doc.get(), 0, &first));
    RebuildTable(doc.get());
    // The rebuilt table lists only the file's three objects: the next object is numbered as
    // the first comment is.
    FOLVANE_COMMENT_INFO_s second = Note("second", 80);
    EXPECT_EQ(0, FOLVANE_AddComment(doc.get(), 0, &second));
    // The page's comments are read through the elements that point at the annotation held.
    const int32_t n = FOLVANE_GetCommentInfoList(doc.get(), 0, nullptr, 0);
    ASSERT_GE(n, 1);
    std::vector<FOLVANE_COMMENT_INFO_s> infos(static_cast<size_t>(n));
    ASSERT_EQ(n, FOLVANE_GetCommentInfoList(doc.get(), 0, infos.data(), static_cast<uint32_t>(n)));
    bool held = false;
    for (const FOLVANE_COMMENT_INFO_s& info : infos)
        held = held || info.id.objNum == first.id.objNum;
    EXPECT_TRUE(held);
}

} // namespace
