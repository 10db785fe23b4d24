// Attachments as files hold them: file specifications written inline in the EmbeddedFiles name
// tree, indirect ones, Kids trees and a tree that loops, counted as pdfdetach counts them;
// inline ones read, changed and deleted like the others; sizes from Params Size or the decoded
// bytes; streams whose Length lies reported damaged instead of handing out the file.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "../../TestFiles.h"
#include "FolvaneApiTestSupport.h"
#include "api/FolvaneAttachmentApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "fz/FzStreamReader.h"
#include "navigation/PdfEmbeddedFileManager.h"

using apitest::DocPtr;
using fzdoctest::MakePdf;
using fzdoctest::TempDir;

namespace {

DocPtr Open(const std::string& path)
{
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    if (doc)
        FOLVANE_InitPageList(doc.get());
    return doc;
}

std::vector<FOLVANE_ATTACHMENT_INFO_s> List(folvane_document doc)
{
    std::vector<FOLVANE_ATTACHMENT_INFO_s> infos(FOLVANE_GetAttachmentInfoList(doc, nullptr, 0));
    FOLVANE_GetAttachmentInfoList(doc, infos.data(), static_cast<uint32_t>(infos.size()));
    return infos;
}

std::string Data(folvane_document doc, const FOLVANE_OBJECT_ID_s& id)
{
    std::string bytes(FOLVANE_GetAttachmentData(doc, &id, nullptr, 0), '\0');
    if (!bytes.empty() && FOLVANE_GetAttachmentData(doc, &id, &bytes[0], static_cast<uint32_t>(bytes.size())) != bytes.size())
        return "(short)";
    return bytes;
}

std::string Description(folvane_document doc, const FOLVANE_OBJECT_ID_s& id)
{
    std::string text(FOLVANE_GetAttachmentDescription(doc, &id, nullptr, 0), '\0');
    if (!text.empty())
        FOLVANE_GetAttachmentDescription(doc, &id, &text[0], static_cast<uint32_t>(text.size()));
    return text;
}

// pdfdetach's count ("N embedded files"); -1 when it cannot say.
int DetachCount(const std::string& path)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"pdfdetach", "-list", path});
    // Its warnings about the file come on the same stream.
    const size_t at = r.output.find(" embedded files");
    if (r.status != 0 || at == std::string::npos)
        return -1;
    const size_t start = r.output.find_last_not_of("0123456789", at - 1);
    return std::atoi(r.output.c_str() + (start == std::string::npos ? 0 : start + 1));
}

// Objects 1 catalog, 2 pages, 3 page; the rest is the caller's. Embedded file streams hold
// "data <i>".
std::vector<std::string> Base(const std::string& names)
{
    return {"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles " + names + " >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
}

std::string EmbeddedStream(const std::string& bytes, const std::string& params = "")
{
    return "<< /Type /EmbeddedFile " + params + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + bytes +
           "\nendstream";
}

std::string InlineSpec(const std::string& name, int streamNumber)
{
    return "<< /Type /Filespec /F (" + name + ") /UF (" + name + ") /EF << /F " + std::to_string(streamNumber) +
           " 0 R >> >>";
}

struct Shape {
    const char* name;
    std::vector<std::string> objects;
    int count;
};

// Shapes: streams first take the numbers after the caller's nodes.
std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    {
        // Three inline, as some producers write them.
        std::vector<std::string> o = Base("<< /Names [(a.txt) " + InlineSpec("a.txt", 4) + " (b.txt) " +
                                          InlineSpec("b.txt", 5) + " (c.txt) " + InlineSpec("c.txt", 6) + "] >>");
        for (int i = 0; i < 3; ++i)
            o.push_back(EmbeddedStream("data " + std::to_string(i)));
        shapes.push_back({"inline", o, 3});
    }
    {
        std::vector<std::string> o = Base("<< /Names [(a.txt) 4 0 R (b.txt) 5 0 R] >>");
        o.push_back(InlineSpec("a.txt", 6));
        o.push_back(InlineSpec("b.txt", 7));
        o.push_back(EmbeddedStream("data 0"));
        o.push_back(EmbeddedStream("data 1"));
        shapes.push_back({"indirect", o, 2});
    }
    {
        // A root of Kids, leaves holding one inline and one indirect entry each.
        std::vector<std::string> o = Base("4 0 R");
        o.push_back("<< /Kids [5 0 R 6 0 R] >>");
        o.push_back("<< /Limits [(a.txt) (b.txt)] /Names [(a.txt) " + InlineSpec("a.txt", 9) + " (b.txt) 7 0 R] >>");
        o.push_back("<< /Limits [(c.txt) (d.txt)] /Names [(c.txt) " + InlineSpec("c.txt", 10) + " (d.txt) 8 0 R] >>");
        o.push_back(InlineSpec("b.txt", 11));
        o.push_back(InlineSpec("d.txt", 12));
        for (int i = 0; i < 4; ++i)
            o.push_back(EmbeddedStream("data " + std::to_string(i)));
        shapes.push_back({"kids", o, 4});
    }
    {
        // A kid that lists the root again: each node is read once.
        std::vector<std::string> o = Base("4 0 R");
        o.push_back("<< /Kids [5 0 R] >>");
        o.push_back("<< /Kids [4 0 R 6 0 R] >>");
        o.push_back("<< /Limits [(a.txt) (b.txt)] /Names [(a.txt) " + InlineSpec("a.txt", 7) + " (b.txt) " +
                    InlineSpec("b.txt", 8) + "] >>");
        o.push_back(EmbeddedStream("data 0"));
        o.push_back(EmbeddedStream("data 1"));
        shapes.push_back({"loop", o, 2});
    }
    {
        // Twenty inline in one leaf.
        std::string names;
        for (int i = 0; i < 20; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "f%02d.txt", i);
            names += std::string("(") + key + ") " + InlineSpec(key, 4 + i) + " ";
        }
        std::vector<std::string> o = Base("<< /Names [" + names + "] >>");
        for (int i = 0; i < 20; ++i)
            o.push_back(EmbeddedStream("data " + std::to_string(i)));
        shapes.push_back({"twenty inline", o, 20});
    }
    return shapes;
}

} // namespace

TEST(FolvaneAttachmentShapesTest, CountsEqualPdfdetachAndInlineOnesReadLikeIndirectOnes)
{
    TempDir dir;
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const std::string path = dir.Path() + "/shape.pdf";
        ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(shape.objects)));
        EXPECT_EQ(DetachCount(path), shape.count);
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(FOLVANE_GetAttachmentCount(doc.get()), static_cast<uint32_t>(shape.count));
        std::vector<std::string> seen;
        for (const FOLVANE_ATTACHMENT_INFO_s& info : List(doc.get())) {
            EXPECT_GT(info.id.objNum, 0);
            const std::string data = Data(doc.get(), info.id);
            EXPECT_EQ(data.rfind("data ", 0), 0u) << data;
            // No Params Size: the size is what the bytes decode to.
            EXPECT_EQ(info.size, static_cast<int32_t>(data.size()));
            seen.push_back(data);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
        // Reading wrote nothing.
        EXPECT_EQ(FOLVANE_CanUndo(doc.get()), 0);
    }
}

// An inline specification becomes an object of its own on its first change; the saved file
// shows the change to other readers, and undo puts back what was there.
TEST(FolvaneAttachmentShapesTest, InlineSpecificationsChangeAndDeleteLikeIndirectOnes)
{
    TempDir dir;
    const Shape shape = Shapes()[0];
    const std::string path = dir.Path() + "/inline.pdf";
    ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(shape.objects)));
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    std::vector<FOLVANE_ATTACHMENT_INFO_s> list = List(doc.get());
    ASSERT_EQ(list.size(), 3u);
    const std::string first = Data(doc.get(), list[0].id);
    ASSERT_EQ(FOLVANE_SetAttachmentDescription(doc.get(), &list[0].id, "described"), 1);
    // Listed now under its new number, with its bytes and the description.
    list = List(doc.get());
    ASSERT_EQ(list.size(), 3u);
    FOLVANE_OBJECT_ID_s described{0, 0};
    for (const FOLVANE_ATTACHMENT_INFO_s& info : list) {
        if (Description(doc.get(), info.id) == "described")
            described = info.id;
    }
    ASSERT_GT(described.objNum, 0);
    EXPECT_LT(described.objNum, folvane::PdfEmbeddedFileManager::kFirstListId);
    EXPECT_EQ(Data(doc.get(), described), first);
    ASSERT_EQ(FOLVANE_DeleteAttachment(doc.get(), &list[2].id), 1);
    EXPECT_EQ(FOLVANE_GetAttachmentCount(doc.get()), 2u);

    const std::string saved = dir.Path() + "/saved.pdf";
    ASSERT_EQ(FOLVANE_SaveDoc(doc.get(), saved.c_str()), 0);
    EXPECT_EQ(fzdoctest::Run({"qpdf", "--check", saved}).status, 0);
    EXPECT_EQ(DetachCount(saved), 2);
    const fzdoctest::RunResult listing = fzdoctest::Run({"pdfdetach", "-list", saved});
    EXPECT_NE(listing.output.find("a.txt"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find("c.txt"), std::string::npos) << listing.output;

    // Undo brings the deleted one back, then the description goes.
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc.get()));
    EXPECT_EQ(FOLVANE_GetAttachmentCount(doc.get()), 3u);
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc.get()));
    EXPECT_EQ(Description(doc.get(), described), "");
}

// Params Size gives the size without a decode; without it the bytes are decoded, up to the cap.
// A Length that runs past the file, or one that ends before endstream, makes the attachment
// damaged: no bytes, size 0, and nothing of the rest of the file.
TEST(FolvaneAttachmentShapesTest, SizesAndLyingLengths)
{
    TempDir dir;
    const std::string tail = "TAIL-OF-THE-FILE";
    struct Case {
        const char* name;
        std::string stream;
        int32_t size;
        std::string data;
    } cases[] = {
        {"declared size", EmbeddedStream("hello", "/Params << /Size 5 >>"), 5, "hello"},
        {"decoded size", EmbeddedStream("hello"), 5, "hello"},
        {"length past the file", "<< /Type /EmbeddedFile /Length 1000000000 >>\nstream\nhello\nendstream", 0, ""},
        {"length short of endstream", "<< /Type /EmbeddedFile /Length 2 >>\nstream\nhello\nendstream", 0, ""},
        {"negative length", "<< /Type /EmbeddedFile /Length -5 >>\nstream\nhello\nendstream", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> o = Base("<< /Names [(a.txt) 4 0 R] >>");
        o.push_back(InlineSpec("a.txt", 5));
        o.push_back(c.stream);
        o.push_back("(" + tail + ")");
        const std::string path = dir.Path() + "/sizes.pdf";
        ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(o)));
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        const std::vector<FOLVANE_ATTACHMENT_INFO_s> list = List(doc.get());
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].size, c.size);
        EXPECT_EQ(Data(doc.get(), list[0].id), c.data);
        const std::string out = dir.Path() + "/out.bin";
        EXPECT_EQ(FOLVANE_SaveAttachmentToFile(doc.get(), &list[0].id, out.c_str()), c.data.empty() ? 0 : 1);
        if (!c.data.empty()) {
            EXPECT_EQ(fzdoctest::ReadFile(out), c.data);
        }
        std::remove(out.c_str());
        folvane::PdfEmbeddedFileManager* manager =
            reinterpret_cast<folvane::PdfDocument*>(doc.get())->GetEmbeddedFileManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->IsAttachmentDamaged(list[0].id.objNum), c.data.empty());
    }
}

// The decode stops at its cap and says so: a flate bomb is neither inflated whole nor answered
// with a size.
TEST(FolvaneAttachmentShapesTest, DecodeStopsAtTheCap)
{
    const std::string zeros(4 << 20, '\0');
    uLongf packedSize = compressBound(static_cast<uLong>(zeros.size()));
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                        reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uLong>(zeros.size()), 9),
              Z_OK);
    packed.resize(packedSize);
    std::vector<std::string> o = Base("<< /Names [(bomb.bin) 4 0 R] >>");
    o.push_back(InlineSpec("bomb.bin", 5));
    o.push_back("<< /Type /EmbeddedFile /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
                " >>\nstream\n" + packed + "\nendstream");
    TempDir dir;
    const std::string path = dir.Path() + "/bomb.pdf";
    ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(o)));
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    folvane::PdfDocument* document = reinterpret_cast<folvane::PdfDocument*>(doc.get());
    const folvane::FzObject stream =
        folvane::FzObject::NewIndirect(document->GetLibraryDocument(), 5, 0);
    size_t length = 1;
    EXPECT_EQ(folvane::FzStreamReader::DecodedLength(stream, 1 << 20, &length), folvane::FzStreamReader::kTooLarge);
    EXPECT_EQ(length, 0u);
    folvane::FzBuffer bytes;
    EXPECT_EQ(folvane::FzStreamReader::Decode(stream, 1 << 20, &bytes), folvane::FzStreamReader::kTooLarge);
    EXPECT_EQ(folvane::FzStreamReader::DecodedLength(stream, 8 << 20, &length), folvane::FzStreamReader::kOk);
    EXPECT_EQ(length, zeros.size());
}
