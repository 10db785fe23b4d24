// Attachment functions of the engine interface: what a saved attachment holds, checked with
// qpdf and pdfdetach; names, size-then-fill, undo and redo, extraction and the attachments of
// file-attachment comments.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../TestFiles.h"
#include "FolvaneApiTestSupport.h"
#include "api/FolvaneAttachmentApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "undo/PdfUndoRedoManager.h"

using fzdoctest::TempDir;

using apitest::DocPtr;
using apitest::UndoCount;
using apitest::Undo;
using apitest::Redo;

namespace {

// Gives a document with one 200 by 200 page. The pointer may be empty, so each test asserts it
// before taking the raw handle.
DocPtr NewDoc()
{
    FOLVANE_SIZE_s size{200, 200};
    return DocPtr(FOLVANE_NewDoc(&size, 1, nullptr));
}

// The page list is set up only on a document that loaded; a failed load comes back as an empty
// pointer for the caller to assert.
DocPtr Open(const std::string& path)
{
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    if (doc)
        FOLVANE_InitPageList(doc.get());
    return doc;
}

// Asks for the length with a null buffer, sizes the string to it, then lets the second call write
// into it. The length counts no terminating zero, so the string compares equal to a plain literal.
// An empty result skips the second call, having nothing to fill.
std::string Name(folvane_document doc, const FOLVANE_OBJECT_ID_s& id)
{
    std::string text(FOLVANE_GetAttachmentName(doc, &id, nullptr, 0), '\0');
    if (!text.empty())
        FOLVANE_GetAttachmentName(doc, &id, &text[0], static_cast<uint32_t>(text.size()));
    return text;
}

// Works like Name. An attachment without a description and an id that names no attachment both
// give an empty string here, so a test that must tell them apart has to ask for the info.
std::string Description(folvane_document doc, const FOLVANE_OBJECT_ID_s& id)
{
    std::string text(FOLVANE_GetAttachmentDescription(doc, &id, nullptr, 0), '\0');
    if (!text.empty())
        FOLVANE_GetAttachmentDescription(doc, &id, &text[0], static_cast<uint32_t>(text.size()));
    return text;
}

// Besides filling the buffer, this checks that the second call reports the same byte count as the
// first. The bytes may contain zeros, so the string's size, not a terminator, marks their end.
std::string Data(folvane_document doc, const FOLVANE_OBJECT_ID_s& id)
{
    std::string bytes(FOLVANE_GetAttachmentData(doc, &id, nullptr, 0), '\0');
    if (!bytes.empty())
        EXPECT_EQ(bytes.size(), FOLVANE_GetAttachmentData(doc, &id, &bytes[0], static_cast<uint32_t>(bytes.size())));
    return bytes;
}

// Keeps the order in which the interface lists the attachments, which the undo test compares. Only
// object numbers are returned; the generation is dropped.
std::vector<int32_t> ListedIds(folvane_document doc)
{
    std::vector<FOLVANE_ATTACHMENT_INFO_s> infos(FOLVANE_GetAttachmentInfoList(doc, nullptr, 0));
    FOLVANE_GetAttachmentInfoList(doc, infos.data(), static_cast<uint32_t>(infos.size()));
    std::vector<int32_t> ids;
    for (const FOLVANE_ATTACHMENT_INFO_s& info : infos)
        ids.push_back(info.id.objNum);
    return ids;
}

// Each save is also run through qpdf's check. The expectations don't stop the test, so the path is
// returned even when the save or the check failed, and later steps then fail on it too.
std::string Save(folvane_document doc, TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    EXPECT_EQ(0, FOLVANE_SaveDoc(doc, path.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    return path;
}

// md5sum prints the digest, a space and the file name; the cut at the first space leaves the
// digest alone.
std::string Md5(const std::string& path)
{
    const std::string out = fzdoctest::Run({"md5sum", path}).output;
    return out.substr(0, out.find(' '));
}

// pdfdetach's bytes of its attachment number n (1-based).
std::string Detached(TempDir& dir, const std::string& pdf, int n)
{
    const std::string out = dir.File("detached-" + std::to_string(n));
    // A file left by an earlier call with the same number is removed first, so old bytes can't
    // pass for the result of this run.
    unlink(out.c_str());
    // The marker text keeps a failed run apart from an attachment that is really empty.
    if (fzdoctest::Run({"pdfdetach", "-save", std::to_string(n), "-o", out, pdf}).status != 0)
        return "<not saved>";
    return fzdoctest::ReadFile(out);
}

} // namespace

// The bytes are those of the file at the add: rewriting or removing it before the save
// changes nothing; qpdf and pdfdetach give them back under the caller's name, with Size and
// CheckSum describing them.
TEST(FolvaneAttachmentApi, SavedAttachmentHoldsTheBytesOfTheAdd)
{
    TempDir dir;
    DocPtr doc = NewDoc();
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const std::string first = dir.File("source-one.bin");
    const std::string second = dir.File("source-two.txt");
    // The length is given because the literal begins with a zero byte, at which a plain C string
    // would already end. The same 12 is expected below as Size in the saved file and in the info.
    std::string binary("\x00\x01\xFFpayload\r\n\x00", 12);
    ASSERT_TRUE(fzdoctest::WriteFile(first, binary));
    ASSERT_TRUE(fzdoctest::WriteFile(second, "second file\n"));
    // Taken before the source is rewritten below; later the digest would describe other bytes than
    // those added.
    const std::string firstMd5 = Md5(first);

    FOLVANE_OBJECT_ID_s one = {}, two = {};
    ASSERT_EQ(1, FOLVANE_AddAttachment(d, first.c_str(), "kept.bin", "the first", &one));
    ASSERT_EQ(1, FOLVANE_AddAttachment(d, second.c_str(), "gone.txt", nullptr, &two));
    ASSERT_TRUE(fzdoctest::WriteFile(first, "rewritten after the add, and longer than before"));
    ASSERT_EQ(0, unlink(second.c_str()));
    EXPECT_EQ(binary, Data(d, one));

    const std::string saved = Save(d, dir, "saved.pdf");
    EXPECT_EQ(binary, fzdoctest::Run({"qpdf", "--show-attachment=kept.bin", saved}).output);
    EXPECT_EQ("second file\n", fzdoctest::Run({"qpdf", "--show-attachment=gone.txt", saved}).output);
    const std::string listing = fzdoctest::Run({"qpdf", "--list-attachments", "--verbose", saved}).output;
    EXPECT_NE(std::string::npos, listing.find("/UF -> kept.bin")) << listing;
    EXPECT_NE(std::string::npos, listing.find("/F -> kept.bin")) << listing;
    EXPECT_NE(std::string::npos, listing.find("checksum: " + firstMd5)) << listing;
    // Cuts off the heading line, 17 characters, and compares the entries. The list is sorted by
    // name, not by the order of the adds: gone.txt was added second but is number 1, which is why
    // number 2 is detached for kept.bin.
    EXPECT_EQ("1: gone.txt\n2: kept.bin\n",
              fzdoctest::Run({"pdfdetach", "-list", saved}).output.substr(std::string("2 embedded files\n").size()));
    EXPECT_EQ(binary, Detached(dir, saved, 2));
    EXPECT_EQ("second file\n", Detached(dir, saved, 1));
    // No Desc for a null description; Size is the bytes held.
    const std::string json = fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", saved}).output;
    // Counts the Desc keys in the whole file, searching on from one past each hit. Two attachments
    // but one key: only kept.bin was given a description.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = json.find("\"/Desc\""); at != std::string::npos; at = json.find("\"/Desc\"", at + 1))
            ++n;
        return n;
    }());
    EXPECT_NE(std::string::npos, json.find("\"/Size\": 12")) << "the bytes of the add";
    FOLVANE_ATTACHMENT_INFO_s info;
    ASSERT_EQ(1, FOLVANE_GetAttachmentInfo(d, &one, &info));
    EXPECT_EQ(12, info.size);
    // Zero for both ids marks an attachment of the document itself; one that belongs to a comment
    // has both set, as the last test checks.
    EXPECT_EQ(0, info.annotId.objNum);
    EXPECT_EQ(0, info.pageId.objNum);

    // A second save writes them again, the source no longer there to be read.
    const std::string again = Save(d, dir, "again.pdf");
    EXPECT_EQ(binary, fzdoctest::Run({"qpdf", "--show-attachment=kept.bin", again}).output);
    DocPtr reread = Open(again);
    ASSERT_TRUE(reread);
    // The id comes from the reread document's own list, not from the document that was saved.
    // Index 1 is kept.bin, second by name after gone.txt.
    EXPECT_EQ("the first", Description(reread.get(), FOLVANE_OBJECT_ID_s{ListedIds(reread.get())[1], 0}));
}

// Each refused name must leave the caller's id and the undo history as they were; each accepted
// one adds exactly one undo step.
TEST(FolvaneAttachmentApi, NamesOfTheCallerAndRefusals)
{
    TempDir dir;
    DocPtr doc = NewDoc();
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const std::string source = dir.File("report.PDF");
    ASSERT_TRUE(fzdoctest::WriteFile(source, "%PDF-1.4 not really\n"));

    // The result is what the add must return; listed is the name expected afterwards, null for
    // refused cases, where it isn't read.
    struct Case {
        const char* name;
        int32_t result;
        const char* listed;
    };
    // The cases share one document, so their order matters: the second Bericht is refused only
    // because the first took the name. Just the exact names of one or two dots are refused, while
    // "..name" passes. The literals are split before "ber" because b and e are hex digits and
    // would otherwise be read as part of the escape.
    const Case cases[] = {
        {"a/b.pdf", 0, nullptr},
        {"bad\x01name", 0, nullptr},
        {"tab\tname", 0, nullptr},
        {".", 0, nullptr},
        {"..", 0, nullptr},
        {"Bericht \xC3\xBC" "ber \xE2\x82\xAC.pdf", 1, "Bericht \xC3\xBC" "ber \xE2\x82\xAC.pdf"},
        {"Bericht \xC3\xBC" "ber \xE2\x82\xAC.pdf", 0, nullptr}, // the name is taken
        {"", 1, "report.PDF"},                                    // the file's own name
        {"..name", 1, "..name"},
    };
    // The undo steps expected so far; it grows only with an accepted add.
    size_t steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no add would hand out, so a refused add that wrote to the id would show.
        FOLVANE_OBJECT_ID_s id{-7, -7};
        EXPECT_EQ(c.result, FOLVANE_AddAttachment(d, source.c_str(), c.name, nullptr, &id));
        if (!c.result) {
            EXPECT_EQ(-7, id.objNum);
            EXPECT_EQ(steps, UndoCount(d));
            continue;
        }
        EXPECT_EQ(++steps, UndoCount(d));
        EXPECT_EQ(c.listed, Name(d, id));
        // The euro case has 18 letters but 21 bytes: ü takes two and the euro sign three.
        EXPECT_EQ(std::strlen(c.listed), FOLVANE_GetAttachmentName(d, &id, nullptr, 0)) << "bytes, not letters";
        // The path reported is the bare listed name, not the folder the source came from. The
        // vector has no terminator, so the comparison goes from begin to end.
        std::vector<char> path(FOLVANE_GetAttachmentFilePath(d, &id, nullptr, 0));
        FOLVANE_GetAttachmentFilePath(d, &id, path.data(), static_cast<uint32_t>(path.size()));
        EXPECT_EQ(c.listed, std::string(path.begin(), path.end()));
    }
    FOLVANE_OBJECT_ID_s id{};
    // A null name is refused, unlike the empty one above, which stands for the file's own name.
    EXPECT_EQ(0, FOLVANE_AddAttachment(d, source.c_str(), nullptr, nullptr, &id));
    EXPECT_EQ(0, FOLVANE_AddAttachment(d, dir.File("missing").c_str(), "missing", nullptr, &id));
    EXPECT_EQ(0, FOLVANE_AddAttachment(d, dir.Path().c_str(), "a folder", nullptr, &id));
    EXPECT_EQ(steps, UndoCount(d));

    // A bare relative name is a file of the working directory, and its own name.
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir.Path().c_str()));
    ASSERT_TRUE(fzdoctest::WriteFile("notes", "plain notes"));
    // The result is kept and asserted only once the old working directory is back: a failing
    // ASSERT leaves the test at once, and the tests after it would run in the temporary folder.
    const int32_t added = FOLVANE_AddAttachment(d, "notes", "", nullptr, &id);
    ASSERT_EQ(0, chdir(cwd));
    ASSERT_EQ(1, added);
    EXPECT_EQ("notes", Name(d, id));
    EXPECT_EQ("plain notes", Data(d, id));
    const std::string saved = Save(d, dir, "names.pdf");
    EXPECT_EQ("plain notes", fzdoctest::Run({"qpdf", "--show-attachment=notes", saved}).output);
    // The type goes by the file's extension: report.PDF is a PDF, notes has none.
    const std::string listing = fzdoctest::Run({"qpdf", "--list-attachments", "--verbose", saved}).output;
    // The search for the type starts at the entry for notes, so a type printed for an earlier
    // attachment can't satisfy it.
    const size_t notes = listing.find("notes -> ");
    ASSERT_NE(std::string::npos, notes) << listing;
    EXPECT_NE(std::string::npos, listing.find("mime type: application/octet-stream", notes)) << listing;
    EXPECT_NE(std::string::npos, listing.find("mime type: application/pdf")) << listing;

    // 2 GiB or more is refused before anything is read: a sparse file of 2^31 bytes.
    const std::string huge = dir.File("huge.bin");
    const int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Setting the length writes no data, so the file takes hardly any disk space. The outcome is
    // stored so that the descriptor is closed before the assertion can end the test.
    const bool sized = ftruncate(fd, 2147483648LL) == 0;
    close(fd);
    ASSERT_TRUE(sized);
    EXPECT_EQ(0, FOLVANE_AddAttachment(d, huge.c_str(), "huge.bin", nullptr, &id));
    // Three adds from the table and the one of notes, which steps doesn't count, make four; the
    // refused huge file adds none.
    EXPECT_EQ(steps + 1, UndoCount(d));
}

// The getters return the size needed whatever buffer they get, and write only when it is large
// enough. Zero covers both an empty value and an id that isn't found.
TEST(FolvaneAttachmentApi, SizeThenFillAndMissingIds)
{
    TempDir dir;
    DocPtr doc = NewDoc();
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    EXPECT_EQ(0u, FOLVANE_GetAttachmentCount(d));
    // The count passed along with a null buffer has no influence: an empty document still answers
    // 0, not 5.
    EXPECT_EQ(0u, FOLVANE_GetAttachmentInfoList(d, nullptr, 5));
    const std::string source = dir.File("data.csv");
    ASSERT_TRUE(fzdoctest::WriteFile(source, "a,b\n1,2\n"));
    FOLVANE_OBJECT_ID_s a{}, b{};
    ASSERT_EQ(1, FOLVANE_AddAttachment(d, source.c_str(), "a.csv", "first", &a));
    ASSERT_EQ(1, FOLVANE_AddAttachment(d, source.c_str(), "b.csv", "", &b));
    EXPECT_EQ(2u, FOLVANE_GetAttachmentCount(d));

    // Both arrays are filled with the same byte, padding included, so that memcmp can show that
    // not a single byte was written.
    FOLVANE_ATTACHMENT_INFO_s infos[2], pristine[2];
    std::memset(infos, 0x5A, sizeof infos);
    std::memset(pristine, 0x5A, sizeof pristine);
    EXPECT_EQ(2u, FOLVANE_GetAttachmentInfoList(d, nullptr, 2));
    // Room for one entry of two is too little, and then not even the first is written; the return
    // value still says two.
    EXPECT_EQ(2u, FOLVANE_GetAttachmentInfoList(d, infos, 1));
    EXPECT_EQ(0, std::memcmp(infos, pristine, sizeof infos));
    ASSERT_EQ(2u, FOLVANE_GetAttachmentInfoList(d, infos, 2));
    EXPECT_EQ(a.objNum, infos[0].id.objNum);
    EXPECT_EQ(8, infos[1].size);
    EXPECT_GT(infos[1].creationDate.year, 2000);

    // Exactly the length: copied without a terminating zero; one short: untouched.
    char text[8];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(5u, FOLVANE_GetAttachmentDescription(d, &a, text, 4));
    EXPECT_EQ("########", std::string(text, 8));
    EXPECT_EQ(5u, FOLVANE_GetAttachmentDescription(d, &a, text, 5));
    EXPECT_EQ("first###", std::string(text, 8));
    // An empty description reads as length 0, and the text keeps what the previous call put there.
    EXPECT_EQ(0u, FOLVANE_GetAttachmentDescription(d, &b, text, 8));
    char bytes[8];
    std::memset(bytes, '#', sizeof bytes);
    EXPECT_EQ(8u, FOLVANE_GetAttachmentData(d, &a, bytes, 7));
    EXPECT_EQ("########", std::string(bytes, 8));
    EXPECT_EQ(8u, FOLVANE_GetAttachmentData(d, &a, bytes, 8));
    EXPECT_EQ("a,b\n1,2\n", std::string(bytes, 8));

    // Ids that name no attachment: the page, nothing, a negative number.
    for (const FOLVANE_OBJECT_ID_s& none : {FOLVANE_OBJECT_ID_s{3, 0}, FOLVANE_OBJECT_ID_s{0, 0},
                                            FOLVANE_OBJECT_ID_s{-1, 0}, FOLVANE_OBJECT_ID_s{999999, 0}}) {
        SCOPED_TRACE(none.objNum);
        std::memset(bytes, '#', sizeof bytes);
        // With a null info the call only looks the id up: 0 here, 1 for the existing attachment
        // further down.
        EXPECT_EQ(0, FOLVANE_GetAttachmentInfo(d, &none, nullptr));
        EXPECT_EQ(0u, FOLVANE_GetAttachmentName(d, &none, bytes, 8));
        EXPECT_EQ(0u, FOLVANE_GetAttachmentFilePath(d, &none, bytes, 8));
        EXPECT_EQ(0u, FOLVANE_GetAttachmentData(d, &none, bytes, 8));
        EXPECT_EQ("########", std::string(bytes, 8));
        EXPECT_EQ(0, FOLVANE_DeleteAttachment(d, &none));
        EXPECT_EQ(0, FOLVANE_SetAttachmentDescription(d, &none, "x"));
        EXPECT_EQ(0, FOLVANE_SaveAttachmentToFile(d, &none, dir.File("none.out").c_str()));
    }
    // The generation is not compared.
    const FOLVANE_OBJECT_ID_s otherGeneration{a.objNum, 9};
    EXPECT_EQ(1, FOLVANE_GetAttachmentInfo(d, &otherGeneration, nullptr));
    // Only the two adds count; the refused deletes and descriptions in the loop left no step
    // behind.
    EXPECT_EQ(2u, UndoCount(d));
}

// Ids taken at the add are used throughout, so undo and redo must bring an attachment back under
// the same object number.
TEST(FolvaneAttachmentApi, UndoRedoOfAddDeleteAndDescription)
{
    TempDir dir;
    DocPtr doc = NewDoc();
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const std::string source = dir.File("one.txt");
    ASSERT_TRUE(fzdoctest::WriteFile(source, "one\n"));
    FOLVANE_OBJECT_ID_s a{}, b{};
    ASSERT_EQ(1, FOLVANE_AddAttachment(d, source.c_str(), "a.txt", "old", &a));
    ASSERT_EQ(1, FOLVANE_AddAttachment(d, source.c_str(), "b.txt", nullptr, &b));

    Undo(d);
    EXPECT_EQ(std::vector<int32_t>{a.objNum}, ListedIds(d));
    Redo(d);
    // The extra parentheses are needed: the preprocessor would split the macro's arguments at the
    // comma inside the braces. The lists with one element do without them.
    EXPECT_EQ((std::vector<int32_t>{a.objNum, b.objNum}), ListedIds(d));

    // Deleted and brought back before a save: the same id, at the end of the list.
    ASSERT_EQ(1, FOLVANE_DeleteAttachment(d, &a));
    EXPECT_EQ(std::vector<int32_t>{b.objNum}, ListedIds(d));
    Undo(d);
    EXPECT_EQ((std::vector<int32_t>{b.objNum, a.objNum}), ListedIds(d));
    EXPECT_EQ("one\n", Data(d, a));

    ASSERT_EQ(1, FOLVANE_SetAttachmentDescription(d, &a, "new"));
    EXPECT_EQ("new", Description(d, a));
    Undo(d);
    EXPECT_EQ("old", Description(d, a));
    Redo(d);
    EXPECT_EQ("new", Description(d, a));
    // Clearing the description is a change like any other and succeeds; the text then reads as
    // empty.
    ASSERT_EQ(1, FOLVANE_SetAttachmentDescription(d, &a, ""));
    EXPECT_EQ("", Description(d, a));

    // Deleted and saved: a clean file without it; undo then brings back its bytes.
    ASSERT_EQ(1, FOLVANE_DeleteAttachment(d, &b));
    const std::string without = Save(d, dir, "without.pdf");
    EXPECT_EQ("1 embedded files\n1: a.txt\n", fzdoctest::Run({"pdfdetach", "-list", without}).output);
    // Takes back the delete, the latest step, although a save lies in between: saving keeps the
    // history. The second file must then hold b.txt with its bytes written anew.
    Undo(d);
    const std::string with = Save(d, dir, "with.pdf");
    EXPECT_EQ("one\n", fzdoctest::Run({"qpdf", "--show-attachment=b.txt", with}).output);
}

// An existing destination makes the call return 0 and stays as it was, whether it is a plain file
// or a link.
TEST(FolvaneAttachmentApi, ExtractionNeverOverwrites)
{
    TempDir dir;
    DocPtr doc = NewDoc();
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const std::string source = dir.File("in.txt");
    ASSERT_TRUE(fzdoctest::WriteFile(source, "inside\n"));
    FOLVANE_OBJECT_ID_s id{};
    ASSERT_EQ(1, FOLVANE_AddAttachment(d, source.c_str(), "in.txt", nullptr, &id));
    // Taken from what the attachment holds, not from the source path.
    ASSERT_TRUE(fzdoctest::WriteFile(source, "changed"));
    const std::string out = dir.File("out.txt");
    EXPECT_EQ(1, FOLVANE_SaveAttachmentToFile(d, &id, out.c_str()));
    EXPECT_EQ("inside\n", fzdoctest::ReadFile(out));
    ASSERT_TRUE(fzdoctest::WriteFile(out, "mine"));
    EXPECT_EQ(0, FOLVANE_SaveAttachmentToFile(d, &id, out.c_str()));
    EXPECT_EQ("mine", fzdoctest::ReadFile(out));
    // Nor through a link planted at the destination.
    const std::string target = dir.File("target.txt");
    ASSERT_TRUE(fzdoctest::WriteFile(target, "target"));
    const std::string planted = dir.File("planted.txt");
    ASSERT_EQ(0, symlink(target.c_str(), planted.c_str()));
    EXPECT_EQ(0, FOLVANE_SaveAttachmentToFile(d, &id, planted.c_str()));
    // The target itself is read, since a write that followed the link would end up there.
    EXPECT_EQ("target", fzdoctest::ReadFile(target));
}

// The files of the file-attachment comments of a TeX document, with their annotation and
// page ids, in pdfdetach's order and with its bytes.
TEST(FolvaneAttachmentApi, CommentAttachmentsCarryAnnotationAndPage)
{
    TempDir dir;
    const std::string path = fzdoctest::CorpusFile("dvipdfmx.pdf");
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const uint32_t n = FOLVANE_GetAttachmentCount(d);
    ASSERT_GT(n, 0u);
    std::vector<FOLVANE_ATTACHMENT_INFO_s> infos(n);
    ASSERT_EQ(n, FOLVANE_GetAttachmentInfoList(d, infos.data(), n));
    // The object numbers of the pages as qpdf sees them, an independent check on the page ids
    // reported.
    const std::vector<int> pages = fzdoctest::QpdfPageObjects(path);
    for (uint32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const FOLVANE_ATTACHMENT_INFO_s& info = infos[i];
        EXPECT_GT(info.annotId.objNum, 0);
        EXPECT_NE(pages.end(), std::find(pages.begin(), pages.end(), info.pageId.objNum));
        // The page's Annots, written in the page or as an object of its own, holds the annotation.
        std::string annots = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(info.pageId.objNum), path}).output;
        // The key with its space is 8 characters long, so at + 8 is the first character of the
        // value. A bracket there means the array is written in the page. Otherwise it is a
        // reference such as "12 0 R", from which atoi reads 12, stopping at the space, and that
        // object is fetched instead.
        const size_t at = annots.find("/Annots ");
        ASSERT_NE(std::string::npos, at) << annots;
        if (annots[at + 8] != '[')
            annots = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(std::atoi(annots.c_str() + at + 8)), path}).output;
        // The leading space keeps a number from matching the tail of a longer one: annotation 5
        // isn't found in "15 0 R".
        EXPECT_NE(std::string::npos, annots.find(" " + std::to_string(info.annotId.objNum) + " 0 R")) << annots;
        const std::string bytes = Data(d, info.id);
        // Size is what the file's Params say; TeX writes none.
        if (info.size != 0)
            EXPECT_EQ(static_cast<size_t>(info.size), bytes.size());
        // The list counts from 0 and pdfdetach from 1, so entry 0 is compared with attachment 1;
        // this holds only while both list the files in the same order.
        EXPECT_EQ(Detached(dir, path, static_cast<int>(i) + 1), bytes);
    }
}
