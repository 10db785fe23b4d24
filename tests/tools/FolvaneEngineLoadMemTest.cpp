/*
 * Opens PDFs from memory and proves that the engine no longer needs the caller's bytes once
 * LoadMem returns. TextPdf builds a small document, and CallerBuffer lends a copy of it and then
 * overwrites and frees that copy. Text, rendered pixels and a saved copy are compared afterwards,
 * so a read of the lost buffer would show up in one of them. The second test runs refused, failed
 * and successful openings on a single facade, where CloseDoc has to come before the next document
 * can be opened.
 */
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "FacadeTestSupport.h"
#include "FolvaneEngine.h"

using namespace facadetest;

namespace {

// A 612x792 page with a blue rectangle and a line of text, then a 300x400 page.
std::string TextPdf(const std::string& words)
{
    // The words go into a PDF literal string unescaped, so they must hold no backslash or
    // unbalanced parenthesis. The rectangle covers x 100 to 300 and y 100 to 400, counted from the
    // foot of the page.
    const std::string content = "0 0 1 rg 100 100 200 300 re f BT /F1 24 Tf 72 720 Td (" + words + ") Tj ET";
    // The references rely on the objects being numbered from 1 in list order: the pages are 3 and
    // 4, the content is 5 and the font is 6. /Length is computed, so words of a different length
    // keep the stream valid.
    return MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                    "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R"
                    " /Resources << /Font << /F1 6 0 R >> >> >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>",
                    "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// The caller's copy of the bytes, which the test scribbles over and frees once loaded.
class CallerBuffer {
public:
    // Allocates exactly the document's size, with no terminating zero behind it.
    explicit CallerBuffer(const std::string& bytes) : m_size(bytes.size()), m_data(new char[bytes.size()])
    {
        std::memcpy(m_data.get(), bytes.data(), m_size);
    }
    const void* Data() const { return m_data.get(); }
    unsigned Size() const { return static_cast<unsigned>(m_size); }
    // Overwrites before freeing, so a document still pointing here is likely to meet 'x' instead
    // of PDF data. A second call does nothing. Afterwards Data() is null while Size() keeps the
    // old count.
    void Destroy()
    {
        if (m_data)
            std::memset(m_data.get(), 'x', m_size);
        m_data.reset();
    }

private:
    size_t m_size;
    std::unique_ptr<char[]> m_data;
};

// Gives an empty string for a page without text, such as the second page of TextPdf.
std::string FirstLine(FolvaneEngine& engine, int page)
{
    const auto lines = engine.GetPageText(page);
    std::string text;
    if (!lines.empty())
        for (const FOLVANE_PAGE_TEXT_GLYPH_s& glyph : lines[0])
            text += static_cast<char>(glyph.unicode[0]);
    return text;
}

// The rendered page shows the blue rectangle (device space, y down from the top).
void ExpectBlueRectangle(FolvaneEngine& engine)
{
    // Scale 1 gives one pixel per point, hence the 612x792 bitmap expected below.
    BitmapHolder bitmap = engine.RenderPageBitmap(0, FOLVANE_BITMAP_BGRA, 1.0f, 0, nullptr, 0, nullptr);
    ASSERT_TRUE(bitmap.Get());
    ASSERT_EQ(FOLVANE_GetBitmapWidth(bitmap.Get()), 612);
    ASSERT_EQ(FOLVANE_GetBitmapHeight(bitmap.Get()), 792);
    const auto* data = static_cast<const unsigned char*>(FOLVANE_GetBitmapData(bitmap.Get()));
    const int stride = FOLVANE_GetBitmapStride(bitmap.Get());
    ASSERT_TRUE(data);
    // Four bytes per pixel, rows counted from the top: row 500 is y = 792 - 500 = 292 in the PDF
    // and column 200 is x = 200, both within the rectangle. In BGRA order blue is 255, 0, 0.
    const unsigned char* inside = data + 500 * stride + 200 * 4;
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(inside[2], 0);
    // Row 50, column 500 lies above the rectangle and to the right of the text, so it shows the
    // white page.
    const unsigned char* outside = data + 50 * stride + 500 * 4;
    EXPECT_EQ(outside[0], 255);
    EXPECT_EQ(outside[1], 255);
    EXPECT_EQ(outside[2], 255);
}

// The saved copy as qpdf and poppler read it; an encrypted document stays encrypted.
void ExpectSavedCopy(FolvaneEngine& engine, const std::string& path, const std::string& words,
                     const std::string& password = "")
{
    // A failed ASSERT leaves only this helper; the calling test carries on with its next step.
    ASSERT_EQ(engine.SaveAs(path.c_str()), 0);
    std::string output;
    // qpdf also exits nonzero when it merely warns, so a file it had to repair fails here too.
    EXPECT_EQ(RunProgram({"qpdf", "--password=" + password, "--check", path}, &output), 0) << output;
    ASSERT_EQ(RunProgram({"pdfinfo", "-upw", password, path}, &output), 0) << output;
    EXPECT_NE(output.find("Pages:           2"), std::string::npos) << output;
    ASSERT_EQ(RunProgram({"pdftotext", "-upw", password, "-f", "1", "-l", "1", path, "-"}, &output), 0) << output;
    EXPECT_NE(output.find(words), std::string::npos) << output;
}

TEST(FolvaneEngineLoadMem, DocumentOutlivesTheCallersBuffer)
{
    TempDir dir;
    const std::string plain = TextPdf("Bytes of the caller");
    const std::string plainPath = dir.File("plain.pdf");
    const std::string encryptedPath = dir.File("encrypted.pdf");
    ASSERT_TRUE(WriteFile(plainPath, plain));
    std::string output;
    // Sets different user and owner passwords; the encrypted case opens with the user one.
    ASSERT_EQ(RunProgram({"qpdf", "--encrypt", "user", "owner", "256", "--", plainPath, encryptedPath}, &output), 0)
        << output;
    struct Case {
        const char* name;
        std::string bytes;
        const char* password;
    };
    const Case cases[] = {{"plain", plain, nullptr}, {"encrypted", ReadFile(encryptedPath), "user"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both documents run with both thread settings, four rounds in all. The second round of a
        // document writes its saved copy over that of the first.
        for (bool threadSafe : {false, true}) {
            SCOPED_TRACE(threadSafe);
            FolvaneEngine engine(threadSafe);
            {
                CallerBuffer buffer(c.bytes);
                ASSERT_EQ(engine.LoadMem(buffer.Data(), buffer.Size(), c.password), 0);
                // Must stay directly after the load: whatever is read from here on can no longer
                // come from the caller's memory.
                buffer.Destroy();
            }
            EXPECT_EQ(engine.GetPageCount(), 2);
            ExpectBlueRectangle(engine);
            EXPECT_EQ(FirstLine(engine, 0), "Bytes of the caller");
            ExpectSavedCopy(engine, dir.File(std::string(c.name) + "-saved.pdf"), "Bytes of the caller",
                            c.password ? c.password : "");
            // Pages read again after the save still come from the kept bytes.
            ExpectBlueRectangle(engine);
            EXPECT_EQ(FirstLine(engine, 0), "Bytes of the caller");
        }
    }
}

TEST(FolvaneEngineLoadMem, RefusedAndLaterOpeningsKeepTheirOwnBytes)
{
    TempDir dir;
    FolvaneEngine engine(true);
    {
        CallerBuffer first(TextPdf("First document"));
        ASSERT_EQ(engine.LoadMem(first.Data(), first.Size(), nullptr), 0);
        first.Destroy();
    }
    {
        // Refused while a document is held: the held document's bytes must stay as they were.
        CallerBuffer refused(TextPdf("Refused document"));
        EXPECT_EQ(engine.LoadMem(refused.Data(), refused.Size(), nullptr), 1);
        refused.Destroy();
    }
    EXPECT_EQ(FirstLine(engine, 0), "First document");
    ExpectBlueRectangle(engine);
    ExpectSavedCopy(engine, dir.File("first.pdf"), "First document");

    // Without this the junk below would be refused just for arriving while a document is held,
    // which gives the same result 1, and its content would not be tested.
    engine.CloseDoc();
    {
        // A failed attempt on the empty facade, then one that opens.
        CallerBuffer junk(std::string("%PDF-1.4 not a document at all"));
        EXPECT_EQ(engine.LoadMem(junk.Data(), junk.Size(), nullptr), 1);
        junk.Destroy();
        CallerBuffer second(TextPdf("Second document"));
        ASSERT_EQ(engine.LoadMem(second.Data(), second.Size(), nullptr), 0);
        second.Destroy();
    }
    // The second page has no content stream, so its text is empty; reading it first must not
    // disturb page 0.
    EXPECT_EQ(FirstLine(engine, 1), "");
    EXPECT_EQ(FirstLine(engine, 0), "Second document");
    ExpectBlueRectangle(engine);
    ExpectSavedCopy(engine, dir.File("second.pdf"), "Second document");
}

} // namespace
