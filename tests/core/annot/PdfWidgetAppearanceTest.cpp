// Text fields and check boxes without a stored appearance: drawn from the field as mutool and
// poppler draw them, laid out from DA, Q, Ff, MaxLen and MK, and never written to the document.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfWidgetAppearance.h"
#include "content/PdfForm.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "types/PdfBitmap.h"
#include "undo/PdfUndoRedoManager.h"

namespace {

using folvane::PdfAnnot;
using folvane::PdfDocument;
using folvane::PdfForm;
using folvane::PdfPage;
using folvane::PdfTextObject;
using folvane::PdfWidgetAppearance;
using imagetest::Raster;

constexpr float kPageSize = 300;

// A 300 x 300 page whose Annots are `annots` (object numbers); objects 1-6 are the catalog
// (AcroForm with Fields, DR fonts Helv and ZaDb), the pages, the page, an empty content
// stream and the two fonts; `objects` are numbered from 7 on.
std::string FieldPdf(const std::string& annots, const std::string& fields, const std::vector<std::string>& objects)
{
    std::vector<std::string> all = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
            "] /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Annots [" + annots + "] >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>",
    };
    all.insert(all.end(), objects.begin(), objects.end());
    return fzdoctest::MakePdf(all);
}

// One widget, object 7, with the entries given.
std::string OneWidgetPdf(const std::string& entries)
{
    return FieldPdf("7 0 R", "7 0 R", {"<< /Type /Annot /Subtype /Widget /T (w) " + entries + " >>"});
}

Raster RenderOurs(PdfDocument* doc, int dpi, bool printing = false)
{
    Raster r;
    PdfPage* page = doc->LoadPage(0);
    if (!page)
        return r;
    const float zoom = static_cast<float>(dpi) / 72.0f;
    const int w = static_cast<int>(std::ceil(kPageSize * zoom - 0.001f));
    folvane::PdfBitmap bitmap;
    if (!bitmap.Allocate(w, w, 5))
        return r;
    folvane::PdfMatrix view;
    view.a = zoom;
    view.d = zoom;
    folvane::PdfObjectRenderer renderer;
    renderer.RenderPage(page, &bitmap, folvane::PdfIntRect{0, 0, w, w}, true, view, printing, nullptr, nullptr);
    return imagetest::RasterOverWhite(bitmap);
}

// Pixels inside the PDF-space box where some channel is well away from white.
int InkIn(const Raster& r, float x0, float y0, float x1, float y1, int dpi)
{
    const float z = static_cast<float>(dpi) / 72.0f;
    int ink = 0;
    for (int y = static_cast<int>((kPageSize - y1) * z); y < static_cast<int>((kPageSize - y0) * z); ++y) {
        for (int x = static_cast<int>(x0 * z); x < static_cast<int>(x1 * z); ++x) {
            if (x < 0 || y < 0 || x >= r.width || y >= r.height)
                continue;
            const unsigned char* p = r.At(x, y);
            ink += p[0] < 160 || p[1] < 160 || p[2] < 160;
        }
    }
    return ink;
}

int InkAll(const Raster& r, int dpi)
{
    return InkIn(r, 0, 0, kPageSize, kPageSize, dpi);
}

PdfAnnot* FirstAnnot(PdfPage* page)
{
    folvane::PdfPageAnnotManager* manager = page ? page->GetAnnotManager() : nullptr;
    if (!manager)
        return nullptr;
    const std::vector<PdfAnnot*> annots = manager->GetAnnotsInDrawOrder();
    return annots.empty() ? nullptr : annots[0];
}

struct ReaderCase {
    const char* name;
    std::string pdf;
    float box[4]; // the widget's Rect
    bool mutool;  // mutool draws every check box with its own mark, whatever CA and DA say
    // What poppler renders for comparison; empty for the same file.
    std::string popplerPdf;
    // The share of the page's pixels that may differ from poppler's; 1 where the layouts differ
    // (auto size, line spacing) and only the ink is compared.
    double popplerShare = 1.0;
};

TEST(PdfWidgetAppearance, FieldsWithoutAppearanceAreDrawnAsOtherReadersDrawThem)
{
    const std::string empty = "<< /Type /XObject /Subtype /Form /BBox [0 0 30 30] /Length 0 >>\nstream\n\nendstream";
    auto checkBox = [](const std::string& entries) {
        return OneWidgetPdf("/FT /Btn /F 4 /Rect [20 150 50 180] /V /Yes /AS /Yes /DA (/ZaDb 0 Tf 0 g) " + entries);
    };
    const std::vector<ReaderCase> cases = {
        {"text field", OneWidgetPdf("/FT /Tx /F 4 /Rect [20 240 280 270] /V (Hello World) /DA (/Helv 14 Tf 0 0 1 rg)"),
         {20, 240, 280, 270}, true, "", 0.001},
        {"value and DA from the parent",
         FieldPdf("8 0 R", "7 0 R",
                  {"<< /FT /Tx /T (p) /V (Inherited value) /DA (/Helv 12 Tf 1 0 0 rg) /Kids [8 0 R] >>",
                   "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /F 4 /Rect [20 200 280 230] >>"}),
         {20, 200, 280, 230}, true, ""},
        {"auto-sized text field with border and background",
         OneWidgetPdf("/FT /Tx /F 4 /Rect [20 100 200 130] /V (Sized) /DA (/Helv 0 Tf 0 g) /BS << /W 2 >> "
                      "/MK << /BC [0 0 1] /BG [0.9 0.9 0.9] >>"),
         {20, 100, 200, 130}, true, ""},
        {"multi-line text field",
         OneWidgetPdf("/FT /Tx /F 4 /Rect [20 100 280 200] /Ff 4096 /V (The quick brown fox jumps over the lazy dog "
                      "and keeps running far away) /DA (/Helv 12 Tf 0 g)"),
         {20, 100, 280, 200}, true, ""},
        {"comb field", OneWidgetPdf("/FT /Tx /F 4 /Rect [20 100 280 130] /Ff 16777216 /MaxLen 6 /V (ABC123) "
                                    "/DA (/Helv 12 Tf 0 g)"),
         {20, 100, 280, 130}, true, ""},
        // The check character is ZapfDingbats '4' unless MK CA names another; poppler draws '3'
        // without CA, so it draws the reference with CA (4).
        {"checked check box", checkBox(""), {20, 150, 50, 180}, false, checkBox("/MK << /CA (4) >>"), 0.002},
        {"checked check box with a cross", checkBox("/MK << /CA (8) >>"), {20, 150, 50, 180}, false, "", 0.002},
        {"unchecked check box with a background",
         OneWidgetPdf("/FT /Btn /F 4 /Rect [80 150 110 180] /V /Off /AS /Off /DA (/ZaDb 0 Tf 0 g) "
                      "/MK << /BG [1 1 0] >>"),
         {80, 150, 110, 180}, true, "", 0.001},
        {"checked, inheriting from the parent, sized by DA",
         FieldPdf("8 0 R", "7 0 R",
                  {"<< /FT /Btn /T (p) /V /On /DA (/ZaDb 20 Tf 0 0 1 rg) /Kids [8 0 R] >>",
                   "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /F 4 /AS /On /Rect [150 150 180 180] "
                   "/MK << /CA (4) >> >>"}),
         {150, 150, 180, 180}, false, "", 0.002},
        // With an appearance for another state, the current one is drawn as without any.
        {"checked with an appearance for Off only",
         FieldPdf("7 0 R", "7 0 R",
                  {"<< /Type /Annot /Subtype /Widget /T (w) /FT /Btn /F 4 /Rect [20 150 50 180] /V /Yes /AS /Yes "
                   "/DA (/ZaDb 0 Tf 0 g) /AP << /N << /Off 8 0 R >> >> >>",
                   empty}),
         {20, 150, 50, 180}, false, checkBox("/MK << /CA (4) >>"), 0.002},
        // An unsigned signature field shows its frame; mutool puts a tag of its own there
        // instead, so only poppler is compared.
        {"unsigned signature field",
         FieldPdf("7 0 R", "7 0 R",
                  {"<< /Type /Annot /Subtype /Widget /T (sig) /FT /Sig /F 4 /Rect [40 60 240 140] "
                   "/MK << /BC [1 0 0] /BG [0.2 0.4 0.8] >> >>"}),
         {40, 60, 240, 140}, false, "", 0.01},
    };
    fzdoctest::TempDir dir;
    const int dpi = 144;
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("case.pdf");
        const std::string reference = dir.File("reference.pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(path, c.pdf));
        ASSERT_TRUE(fzdoctest::WriteFile(reference, c.popplerPdf.empty() ? c.pdf : c.popplerPdf));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        const Raster ours = RenderOurs(doc.get(), dpi);
        const float* b = c.box;
        const int inkOurs = InkIn(ours, b[0], b[1], b[2], b[3], dpi);
        const Raster poppler = imagetest::PopplerRender(reference, dir.File("p"), 1, dpi);
        // Where poppler lays out as we do, the pixels themselves agree.
        EXPECT_LE(imagetest::DifferingShare(ours, poppler, 48), c.popplerShare);
        std::vector<int> others = {InkIn(poppler, b[0], b[1], b[2], b[3], dpi)};
        if (c.mutool) {
            const Raster mutool = imagetest::MutoolRender(path, dir.File("m.ppm"), 1, dpi);
            others.push_back(InkIn(mutool, b[0], b[1], b[2], b[3], dpi));
        }
        std::printf("%s: %d ink pixels, poppler %d, mutool %d\n", c.name, inkOurs, others[0],
                    others.size() > 1 ? others[1] : -1);
        // Nothing is drawn outside the widget.
        EXPECT_EQ(inkOurs, InkAll(ours, dpi));
        for (int other : others) {
            ASSERT_GT(other, 0);
            EXPECT_GT(inkOurs, other * 9 / 10);
            EXPECT_LT(inkOurs, other * 11 / 10);
        }
    }
}

// The document and the file keep no trace of the drawing: no AP, nothing dirty, no undo step.
TEST(PdfWidgetAppearance, DrawingWritesNothingToTheDocument)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("fields.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(
        path, FieldPdf("7 0 R 8 0 R", "7 0 R 8 0 R",
                       {"<< /Type /Annot /Subtype /Widget /T (a) /FT /Tx /F 4 /Rect [20 240 280 270] /V (Value) "
                        "/DA (/Helv 14 Tf 0 g) /MK << /BC [0 0 1] >> >>",
                        "<< /Type /Annot /Subtype /Widget /T (b) /FT /Btn /F 4 /Rect [20 150 50 180] /V /Yes /AS /Yes "
                        "/DA (/ZaDb 0 Tf 0 g) >>"})));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    for (int pass = 0; pass < 2; ++pass) {
        const Raster ours = RenderOurs(doc.get(), 72);
        EXPECT_GT(InkIn(ours, 20, 240, 280, 270, 72), 0);
        EXPECT_GT(InkIn(ours, 20, 150, 50, 180, 72), 0);
    }
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_FALSE(doc->HasDirtyPage());
    if (folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager()) {
        EXPECT_EQ(0u, undo->GetUndoCount());
    }
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    for (PdfAnnot* annot : page->GetAnnotManager()->GetAnnotsInDrawOrder())
        EXPECT_TRUE(annot->GetDictionary().DictGet("AP").IsEmpty());

    const std::string saved = dir.File("saved.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(saved, options));
    EXPECT_EQ(0, fzdoctest::Run({"qpdf", "--check", saved}).status);
    for (const char* object : {"7", "8"}) {
        const fzdoctest::RunResult shown = fzdoctest::Run({"qpdf", "--show-object=" + std::string(object), saved});
        ASSERT_EQ(0, shown.status) << object;
        EXPECT_EQ(std::string::npos, shown.output.find("/AP")) << shown.output;
        EXPECT_NE(std::string::npos, shown.output.find("/Widget")) << shown.output;
    }
    // No object was added: beyond the original's eight, the saved file holds only the object
    // streams and the cross-reference stream the save packs them into.
    const fzdoctest::RunResult info = fzdoctest::Run({"qpdf", "--show-xref", saved});
    std::istringstream lines(info.output);
    std::string line;
    while (std::getline(lines, line)) {
        const int number = std::atoi(line.c_str());
        if (number <= 8)
            continue;
        const fzdoctest::RunResult shown = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(number), saved});
        EXPECT_TRUE(shown.output.find("/ObjStm") != std::string::npos || shown.output.find("/XRef") != std::string::npos)
            << number << ": " << shown.output;
    }
}

// Hidden, NoView and Print choose where a drawn widget appears, as for other annotations.
TEST(PdfWidgetAppearance, FlagsChooseWhereTheWidgetIsDrawn)
{
    struct Case {
        int flags;
        bool onScreen, printed;
    };
    for (const Case& c : {Case{4, true, true}, Case{0, true, false}, Case{6, false, false}, Case{36, false, true}}) {
        SCOPED_TRACE(c.flags);
        fzdoctest::TempDir dir;
        const std::string path = dir.File("flags.pdf");
        const std::string entries =
            "/FT /Tx /F " + std::to_string(c.flags) + " /Rect [20 240 280 270] /V (Shown) /DA (/Helv 14 Tf 0 g)";
        ASSERT_TRUE(fzdoctest::WriteFile(path, OneWidgetPdf(entries)));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        EXPECT_EQ(c.onScreen, InkAll(RenderOurs(doc.get(), 72, false), 72) > 0);
        EXPECT_EQ(c.printed, InkAll(RenderOurs(doc.get(), 72, true), 72) > 0);
    }
}

// The form of the one widget of a made page.
class BuiltWidget {
public:
    explicit BuiltWidget(const std::string& pdf) : m_pdf(pdf)
    {
        m_doc.reset(PdfDocument::OpenMemory(m_pdf.data(), m_pdf.size()));
        if (!m_doc)
            return;
        m_doc->InitPageList();
        PdfAnnot* annot = FirstAnnot(m_doc->LoadPage(0));
        if (annot)
            m_form.reset(PdfWidgetAppearance::Build(*annot));
    }
    PdfForm* Form() const { return m_form.get(); }
    std::vector<PdfTextObject*> Texts() const
    {
        std::vector<PdfTextObject*> texts;
        if (!m_form)
            return texts;
        for (auto it = m_form->Begin(); it != m_form->End(); ++it)
            if ((*it)->AsText())
                texts.push_back((*it)->AsText());
        return texts;
    }

private:
    std::string m_pdf;
    std::unique_ptr<PdfDocument> m_doc;
    std::unique_ptr<PdfForm> m_form;
};

std::string TextWidget(const std::string& entries, const std::string& rect = "[20 100 280 130]",
                       const std::string& da = "(/Helv 12 Tf 0 g)")
{
    return OneWidgetPdf("/FT /Tx /F 4 /Rect " + rect + " /DA " + da + " " + entries);
}

TEST(PdfWidgetAppearance, TextIsLaidOutByQuaddingCombMultilineAndRotation)
{
    // Q: left after the padding, centred, right before it (the box is 260 wide).
    for (int q : {0, 1, 2}) {
        BuiltWidget w(TextWidget("/V (Aligned) /Q " + std::to_string(q)));
        ASSERT_TRUE(w.Form()) << q;
        ASSERT_EQ(1u, w.Texts().size()) << q;
        const folvane::PdfRect b = w.Texts()[0]->GetBBox();
        const float expected[] = {2.0f + (b.x1 - b.x0) / 2, 130.0f, 258.0f - (b.x1 - b.x0) / 2};
        EXPECT_NEAR(expected[q], (b.x0 + b.x1) / 2, 1.5f) << q;
        EXPECT_GT(b.y0, 0.0f);
        EXPECT_LT(b.y1, 30.0f);
    }
    // Q inherits from the parent field.
    {
        BuiltWidget w(FieldPdf("8 0 R", "7 0 R",
                               {"<< /FT /Tx /T (p) /V (Aligned) /Q 2 /DA (/Helv 12 Tf 0 g) /Kids [8 0 R] >>",
                                "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [20 100 280 130] >>"}));
        ASSERT_EQ(1u, w.Texts().size());
        EXPECT_NEAR(258.0f, w.Texts()[0]->GetBBox().x1, 1.5f);
    }
    // Comb: one character centred in each of MaxLen cells.
    {
        BuiltWidget w(TextWidget("/Ff 16777216 /MaxLen 6 /V (ABC123)"));
        const std::vector<PdfTextObject*> texts = w.Texts();
        ASSERT_EQ(6u, texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const folvane::PdfRect b = texts[i]->GetBBox();
            EXPECT_NEAR((static_cast<float>(i) + 0.5f) * 260.0f / 6, (b.x0 + b.x1) / 2, 1.5f) << i;
        }
    }
    // Multiline: wrapped at blanks within the box, line ends kept, lines going down.
    {
        BuiltWidget w(TextWidget("/Ff 4096 /V (The quick brown fox jumps over the lazy dog and keeps running far "
                                 "away\\nNext)",
                                 "[20 100 280 200]"));
        const std::vector<PdfTextObject*> texts = w.Texts();
        ASSERT_EQ(3u, texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_LE(texts[i]->GetBBox().x1, 258.5f) << i;
            if (i > 0) {
                EXPECT_LT(texts[i]->GetOrigin().y, texts[i - 1]->GetOrigin().y) << i;
            }
        }
        EXPECT_EQ(4, texts[2]->GetCharCount());
        // The first line starts below the top as mutool and poppler place it.
        EXPECT_NEAR(100.0f - 15.0f, texts[0]->GetOrigin().y, 2.0f);
    }
    // A password shows as stars only.
    {
        BuiltWidget w(TextWidget("/Ff 8192 /V (secret)"));
        ASSERT_EQ(1u, w.Texts().size());
        ASSERT_EQ(6, w.Texts()[0]->GetCharCount());
        for (const folvane::PdfTextChar& ch : w.Texts()[0]->GetChars())
            EXPECT_EQ(std::vector<int32_t>{'*'}, ch.unicode);
    }
    // Size 0 fits the text into the box.
    {
        BuiltWidget w(OneWidgetPdf("/FT /Tx /Rect [20 100 120 120] /DA (/Helv 0 Tf 0 g) /V (A long value for a "
                                   "short box)"));
        ASSERT_EQ(1u, w.Texts().size());
        const folvane::PdfRect b = w.Texts()[0]->GetBBox();
        EXPECT_GE(b.x0, 0.0f);
        EXPECT_LE(b.x1, 100.0f);
        EXPECT_GE(b.y0, 0.0f);
        EXPECT_LE(b.y1, 20.0f);
    }
    // MK R turns the content: the box is laid out turned, the Matrix turns it back.
    {
        BuiltWidget w(TextWidget("/V (Turned) /MK << /R 90 >>"));
        ASSERT_TRUE(w.Form());
        const folvane::PdfRect bbox = w.Form()->GetBBox();
        EXPECT_NEAR(30.0f, bbox.x1 - bbox.x0, 0.01f);
        EXPECT_NEAR(260.0f, bbox.y1 - bbox.y0, 0.01f);
        const folvane::PdfMatrix m = w.Form()->GetMatrix();
        EXPECT_EQ((std::vector<float>{0, 1, -1, 0}), (std::vector<float>{m.a, m.b, m.c, m.d}));
    }
}

TEST(PdfWidgetAppearance, CheckStateFollowsAsAndValue)
{
    struct Case {
        const char* entries;
        bool checked;
    };
    const std::vector<Case> cases = {
        {"/AS /Yes", true},
        {"/AS /Off /V /Yes", false},
        {"/V /Yes", true},           // no AS: the value
        {"/V /Off", false},
        {"", false},
        {"/Ff 32768 /V /Yes", false}, // a radio button without AS cannot tell it is the one chosen
        {"/Ff 32768 /AS /Yes", true},
        {"/Ff 32768 /V /B /AP << /D << /A 10 0 R /Off 10 0 R >> >>", false},
        {"/Ff 32768 /V /A /AP << /D << /A 10 0 R /Off 10 0 R >> >>", true},
        {"/Ff 65536 /AS /Yes", false}, // push buttons are not drawn here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        BuiltWidget w(FieldPdf("7 0 R", "7 0 R",
                               {std::string("<< /Type /Annot /Subtype /Widget /T (c) /FT /Btn /Rect [20 100 50 130] "
                                            "/DA (/ZaDb 0 Tf 0 0 1 rg) ") +
                                    c.entries + " >>",
                                "<< >>", "<< >>",
                                "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream"}));
        const std::vector<PdfTextObject*> texts = w.Texts();
        ASSERT_EQ(c.checked ? 1u : 0u, texts.size());
        if (c.checked) {
            const folvane::PdfRect b = texts[0]->GetBBox();
            EXPECT_NEAR(15.0f, (b.x0 + b.x1) / 2, 1.0f);
            EXPECT_NEAR(15.0f, (b.y0 + b.y1) / 2, 1.0f);
            EXPECT_LE(b.x1 - b.x0, 30.0f);
        }
    }
    // MK CA chooses the character.
    BuiltWidget cross(OneWidgetPdf("/FT /Btn /Rect [20 100 50 130] /AS /Yes /DA (/ZaDb 0 Tf 0 g) /MK << /CA (8) >>"));
    ASSERT_EQ(1u, cross.Texts().size());
    EXPECT_EQ(static_cast<uint32_t>('8'), cross.Texts()[0]->GetChar(0).code);
}

// A Parent loop, a chain deeper than any form, a huge value, MaxLen or font size: bounded work,
// no hang, no crash.
TEST(PdfWidgetAppearance, HostileFieldsAreBounded)
{
    {
        BuiltWidget loop(FieldPdf("7 0 R", "7 0 R",
                                  {"<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [20 100 280 130] >>",
                                   "<< /Parent 9 0 R >>", "<< /Parent 8 0 R /Kids [7 0 R] >>"}));
        EXPECT_EQ(nullptr, loop.Form());
        BuiltWidget typed(FieldPdf("7 0 R", "7 0 R",
                                   {"<< /Type /Annot /Subtype /Widget /FT /Tx /Parent 8 0 R /Rect [20 100 280 130] >>",
                                    "<< /Parent 7 0 R >>"}));
        ASSERT_TRUE(typed.Form());
        EXPECT_TRUE(typed.Texts().empty());
    }
    {
        // 1000 parents; V at the top is beyond the bounded walk.
        std::vector<std::string> objects = {"<< /Type /Annot /Subtype /Widget /FT /Tx /DA (/Helv 12 Tf 0 g) "
                                            "/Rect [20 100 280 130] /Parent 8 0 R >>"};
        for (int i = 0; i < 1000; ++i)
            objects.push_back("<< /Parent " + std::to_string(9 + i) + " 0 R >>");
        objects.push_back("<< /V (Top) >>");
        BuiltWidget deep(FieldPdf("7 0 R", "7 0 R", objects));
        ASSERT_TRUE(deep.Form());
        EXPECT_TRUE(deep.Texts().empty());
    }
    {
        BuiltWidget huge(TextWidget("/V (" + std::string(1 << 20, 'W') + ")"));
        ASSERT_EQ(1u, huge.Texts().size());
        EXPECT_EQ(PdfWidgetAppearance::kMaxValueChars, huge.Texts()[0]->GetCharCount());
    }
    {
        std::string lines;
        for (int i = 0; i < 100000; ++i)
            lines += "a\\n";
        BuiltWidget many(TextWidget("/Ff 4096 /V (" + lines + ")", "[0 0 300 300]", "(/Helv 0.01 Tf 0 g)"));
        ASSERT_TRUE(many.Form());
        EXPECT_LE(many.Texts().size(), static_cast<size_t>(PdfWidgetAppearance::kMaxLines));
    }
    {
        BuiltWidget comb(TextWidget("/Ff 16777216 /MaxLen 2147483647 /V (" + std::string(5000, '7') + ")"));
        ASSERT_TRUE(comb.Form());
        EXPECT_EQ(static_cast<size_t>(PdfWidgetAppearance::kMaxCombCells), comb.Texts().size());
    }
    for (const char* da : {"(/Helv 1e30 Tf 0 g)", "(/Helv -5 Tf 0 g)", "(Tf rg g k /)", "(/Missing 12 Tf)"}) {
        fzdoctest::TempDir dir;
        const std::string path = dir.File("da.pdf");
        const std::string entries = std::string("/FT /Tx /Rect [20 100 280 130] /V (x) /DA ") + da;
        ASSERT_TRUE(fzdoctest::WriteFile(path, OneWidgetPdf(entries)));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        ASSERT_TRUE(doc) << da;
        doc->InitPageList();
        RenderOurs(doc.get(), 72);
    }
}

}  // namespace

// Choice fields, push buttons and comb dividers without appearances: drawn where mutool draws
// them, with about as much ink; NeedAppearances over a stale appearance as poppler draws it.
TEST(PdfWidgetAppearance, ChoicesButtonsAndNeedAppearancesAreDrawnAsMutoolDrawsThem)
{
    struct Case {
        const char* name;
        std::string pdf;
        float box[4];
        bool poppler = false;
    };
    const std::string stale = "<< /Type /XObject /Subtype /Form /BBox [0 0 260 30] /Length 0 >>\nstream\n\nendstream";
    std::string needs = FieldPdf("7 0 R", "7 0 R",
                                 {"<< /Type /Annot /Subtype /Widget /T (w) /FT /Tx /F 4 /Rect [20 240 280 270] "
                                  "/V (Drawn from the value) /DA (/Helv 14 Tf 0 g) /AP << /N 8 0 R >> >>",
                                  stale});
    needs.replace(needs.find("/DA (/Helv 0 Tf 0 g)"), 20, "/DA (/Helv 0 Tf 0 g) /NeedAppearances true");
    // The xref offsets moved by the insertion: the libraries rebuild it.
    const std::vector<Case> cases = {
        {"combo box", OneWidgetPdf("/FT /Ch /Ff 131072 /F 4 /Rect [20 240 200 265] /V (Oslo) /Opt [(Oslo) (Rome)] "
                                   "/DA (/Helv 12 Tf 0 g) /MK << /BC [0 0 0] >>"),
         {20, 240, 200, 265}},
        {"list box", OneWidgetPdf("/FT /Ch /F 4 /Rect [20 150 200 230] /V (Green) /Opt [(Red) (Green) [(b) (Blue)]] "
                                  "/DA (/Helv 12 Tf 0 g) /MK << /BC [0 0 1] >>"),
         {20, 150, 200, 230}},
        {"push button", OneWidgetPdf("/FT /Btn /Ff 65536 /F 4 /Rect [20 100 140 140] /DA (/Helv 0 Tf 0 g) "
                                     "/MK << /BC [0 0 0] /BG [0.8 0.8 0.8] /CA (Send) >>"),
         {20, 100, 140, 140}},
        {"comb field with dividers", OneWidgetPdf("/FT /Tx /F 4 /Rect [20 100 280 130] /Ff 16777216 /MaxLen 6 "
                                                  "/V (ABC) /DA (/Helv 12 Tf 0 g) /MK << /BC [0 0 0] >>"),
         {20, 100, 280, 130}},
        {"NeedAppearances over a stale appearance", needs, {20, 240, 280, 270}, true},
    };
    fzdoctest::TempDir dir;
    const int dpi = 144;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("case.pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(path, c.pdf));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        const Raster ours = RenderOurs(doc.get(), dpi);
        const float* b = c.box;
        const int inkOurs = InkIn(ours, b[0], b[1], b[2], b[3], dpi);
        // mutool keeps a stored appearance whatever NeedAppearances says; poppler draws the field.
        const Raster mutool = c.poppler ? imagetest::PopplerRender(path, dir.File("p"), 1, dpi)
                                        : imagetest::MutoolRender(path, dir.File("m.ppm"), 1, dpi);
        const int inkMutool = InkIn(mutool, b[0], b[1], b[2], b[3], dpi);
        std::printf("%s: %d ink pixels, mutool %d\n", c.name, inkOurs, inkMutool);
        EXPECT_EQ(inkOurs, InkAll(ours, dpi)) << "nothing outside the widget";
        ASSERT_GT(inkMutool, 0);
        EXPECT_GT(inkOurs, inkMutool * 3 / 4);
        EXPECT_LT(inkOurs, inkMutool * 5 / 4);
    }
}

// A signed field's look comes from signing: without one nothing is drawn for it, nor for an
// unsigned field that has no frame colours.
TEST(PdfWidgetAppearance, SignedOrFramelessSignatureFieldsAreNotDrawn)
{
    const std::string sigValue = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                                 "/ByteRange [0 0 0 0] /Contents <00> >>";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"signed", FieldPdf("7 0 R", "7 0 R",
                            {"<< /Type /Annot /Subtype /Widget /T (sig) /FT /Sig /F 4 /Rect [40 60 240 140] "
                             "/V 8 0 R /MK << /BC [1 0 0] /BG [0.2 0.4 0.8] >> >>",
                             sigValue})},
        {"no frame colours", OneWidgetPdf("/FT /Sig /F 4 /Rect [40 60 240 140]")},
    };
    fzdoctest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string path = dir.File("sig.pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(path, c.second));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        EXPECT_EQ(0, InkAll(RenderOurs(doc.get(), 72), 72));
        EXPECT_FALSE(doc->IsDirty());
    }
}
