// A new file-attachment comment embeds the local file it names; refused paths, other comment
// kinds and comments put back from the document read no file. Saved copies are checked by qpdf
// and pdfdetach.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzObject.h"
#include "navigation/PdfAttachmentInfo.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "types/PdfString.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfRect;
using folvane::PdfString;

namespace {

// The page is large enough to hold both annotation rectangles used below, [100 100 116 116] and
// [10 10 26 26].
const std::string kBox = "/MediaBox [0 0 612 792]";

// A failed save is recorded with EXPECT_TRUE, which does not stop the caller, so the path comes
// back either way and the checks on the file still run. Callers pass a new name for each state
// they save, so one snapshot never overwrites another.
std::string Save(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    folvane::PdfSaveOptions options;
    EXPECT_TRUE(doc.Save(out, options));
    return out;
}

// The names pdfdetach lists, in its order: its "N: name" lines (its warnings are mixed in).
std::vector<std::string> DetachNames(const std::string& path)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"pdfdetach", "-list", path});
    EXPECT_EQ(0, r.status) << r.output;
    std::vector<std::string> names;
    size_t start = 0;
    while (start < r.output.size()) {
        size_t end = r.output.find('\n', start);
        // A last line without a newline runs to the end of the text; start then becomes size + 1
        // and the loop ends.
        if (end == std::string::npos)
            end = r.output.size();
        const std::string line = r.output.substr(start, end - start);
        const size_t colon = line.find(": ");
        // For "1: notes.txt" the colon is at 1, the text before it is all digits, and "notes.txt"
        // is kept. A warning such as "Syntax Warning: x" fails at its first letter. The colon > 0
        // test is needed because all_of is true for an empty range, so a line starting with ": "
        // would otherwise count as a name. Only the first ": " splits, so a name that contains one
        // stays whole.
        if (colon != std::string::npos && colon > 0 &&
            std::all_of(line.begin(), line.begin() + colon, [](char c) { return c >= '0' && c <= '9'; }))
            names.push_back(line.substr(colon + 2));
        start = end + 1;
    }
    return names;
}

// Every kind gets both a path and typed contents. That lets a test tell where Contents came from:
// "typed note" is the record's own text, anything else was put there by the add or was already in
// the document.
PdfPageComment::Data NewComment(int subtype, const std::string& path)
{
    PdfPageComment::Data d;
    d.subtype = subtype;
    d.rect = PdfRect{100, 100, 116, 116};
    d.points = {{100, 116}};
    d.color = folvane::PdfColor(0, 0, 1);
    d.contents = "typed note";
    d.author = "Reviewer";
    d.filePath = path;
    return d;
}

// The id must already be set, by AddComment or by hand. Its low 32 bits are the object number and
// its high 32 bits the generation, so id 4 loads object 4, generation 0. The object is looked up
// on each call, so a call after undo or redo sees the document as it is then.
FzObject CommentDict(PdfPage& page, const PdfPageComment::Data& d)
{
    return FzObject::LoadObject(page.GetDictionary().GetDocument(), static_cast<int>(d.id & 0xffffffffu),
                                static_cast<int>(d.id >> 32));
}

} // namespace

// The file is embedded under its own name: FS refers to the file specification whose number the
// record gets, Contents shows the name, and add, undo, redo keep exactly one embedded copy.
TEST(PdfAttachCommentFileTest, NewAttachmentEmbedsItsFileOnceAcrossUndoRedo)
{
    // Declared before the document, so it is destroyed after it.
    fzdoctest::TempDir dir;
    const std::string source = dir.File("notes.txt");
    const std::string bytes = "attached bytes\n";
    ASSERT_TRUE(fzdoctest::WriteFile(source, bytes));
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kBox, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);

    PdfPageComment::Data d = NewComment(PdfPageComment::kFileAttachment, source);
    // The add writes its results back into d: the id that CommentDict needs and the number of the
    // file specification.
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, true));
    ASSERT_GT(d.fileSpecObjectNumber, 0);
    const FzObject dict = CommentDict(*page, d);
    EXPECT_EQ("FileAttachment", dict.DictGet("Subtype").ToName());
    EXPECT_EQ(d.fileSpecObjectNumber, dict.DictGet("FS").GetObjectNumber());
    // The record said "typed note", so the file name has replaced the typed text.
    EXPECT_EQ("notes.txt", dict.DictGet("Contents").ToPdfString().ToUtf8());
    // This has to be an ASSERT, because the next line indexes element 0.
    ASSERT_EQ(1u, doc->GetAttachmentList().size());
    EXPECT_EQ("notes.txt", doc->GetAttachmentList()[0].name.ToUtf8());

    const std::string added = Save(*doc, dir, "added.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(added));
    EXPECT_EQ((std::vector<std::string>{"notes.txt"}), DetachNames(added));
    const std::string copy = dir.File("copy.txt");
    // Attachments are extracted by their number in the list, starting at 1. The listing proves
    // only the name; the extracted bytes prove the content.
    ASSERT_EQ(0, fzdoctest::Run({"pdfdetach", "-save", "1", "-o", copy, added}).status);
    EXPECT_EQ(bytes, fzdoctest::ReadFile(copy));

    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    ASSERT_EQ(1, undo->Undo());
    const std::string undone = Save(*doc, dir, "undone.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
    EXPECT_TRUE(DetachNames(undone).empty());
    ASSERT_EQ(1, undo->Redo());
    ASSERT_EQ(1u, doc->GetAttachmentList().size());
    // d is unchanged since the add, so this also shows that redo brings the comment back under its
    // old id and with the same file specification.
    EXPECT_EQ(d.fileSpecObjectNumber, CommentDict(*page, d).DictGet("FS").GetObjectNumber());
    const std::string redone = Save(*doc, dir, "redone.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(redone));
    EXPECT_EQ((std::vector<std::string>{"notes.txt"}), DetachNames(redone));
    // A second output name keeps this check from reading the bytes extracted before the undo.
    const std::string copy2 = dir.File("copy2.txt");
    ASSERT_EQ(0, fzdoctest::Run({"pdfdetach", "-save", "1", "-o", copy2, redone}).status);
    EXPECT_EQ(bytes, fzdoctest::ReadFile(copy2));
}

// A deleted file-attachment comment keeps its file for undo across saves: the file saved
// meanwhile lists no attachment, the one saved after the undo has the same bytes again.
TEST(PdfAttachCommentFileTest, DeletedAttachmentCommentComesBackWithItsFileAfterASave)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("notes.txt");
    const std::string bytes = "attached bytes\n";
    ASSERT_TRUE(fzdoctest::WriteFile(source, bytes));
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kBox, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageComment::Data d = NewComment(PdfPageComment::kFileAttachment, source);
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, true));
    EXPECT_EQ((std::vector<std::string>{"notes.txt"}), DetachNames(Save(*doc, dir, "added.pdf")));

    // Deletion takes the bare object number, so the generation half of the id is masked off.
    ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(static_cast<int>(d.id & 0xffffffffu), true));
    // Saving between the delete and the undo is the point of the test: if writing the file dropped
    // the embedded bytes from the open document, the undo below would have nothing to restore.
    const std::string without = Save(*doc, dir, "deleted.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(without));
    EXPECT_TRUE(DetachNames(without).empty());
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    const std::string back = Save(*doc, dir, "back.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(back));
    EXPECT_EQ((std::vector<std::string>{"notes.txt"}), DetachNames(back));
    const std::string copy = dir.File("copy.txt");
    ASSERT_EQ(0, fzdoctest::Run({"pdfdetach", "-save", "1", "-o", copy, back}).status);
    EXPECT_EQ(bytes, fzdoctest::ReadFile(copy));
}

// A new file attachment whose path is no readable regular file is refused: no annotation, no
// undo step, no attachment. A comment of another kind takes no file from its record. A pipe
// must not block the add.
TEST(PdfAttachCommentFileTest, RefusedPathsAndOtherKindsAttachNothing)
{
    fzdoctest::TempDir dir;
    const std::string real = dir.File("real.txt");
    ASSERT_TRUE(fzdoctest::WriteFile(real, "x"));
    const std::string folder = dir.File("folder");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    const std::string pipe = dir.File("pipe");
    // Nothing ever opens the write end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    struct Case {
        int subtype;
        std::string path;
        bool added;
    };
    // The last two cases name a readable file, so when they attach nothing the reason is the kind
    // of comment and not the path.
    const Case cases[] = {
        {PdfPageComment::kFileAttachment, dir.File("missing.txt"), false},
        {PdfPageComment::kFileAttachment, folder, false},
        {PdfPageComment::kFileAttachment, pipe, false},
        {PdfPageComment::kFileAttachment, "", false},
        {PdfPageComment::kText, real, true},
        {PdfPageComment::kSquare, real, true},
    };
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kBox, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    for (const Case& c : cases) {
        PdfPageComment::Data d = NewComment(c.subtype, c.path);
        // Both counts are taken anew for each case, because the accepted comments raise them for
        // the cases that follow.
        const size_t steps = undo->GetUndoCount();
        const int annots = page->GetDictionary().DictGet("Annots").ArrayLength();
        EXPECT_EQ(c.added, page->GetAnnotManager()->AddComment(d, true)) << c.path;
        // An accepted comment adds exactly one undo step and a refused one adds none.
        EXPECT_EQ(steps + (c.added ? 1 : 0), undo->GetUndoCount()) << c.path;
        EXPECT_EQ(0, d.fileSpecObjectNumber) << c.path;
        if (!c.added) {
            EXPECT_EQ(annots, page->GetDictionary().DictGet("Annots").ArrayLength()) << c.path;
            continue;
        }
        const FzObject dict = CommentDict(*page, d);
        EXPECT_TRUE(dict.DictGet("FS").IsEmpty() || dict.DictGet("FS").IsNull()) << c.path;
        // Other kinds keep the typed text, unlike an attachment, whose Contents becomes the file
        // name.
        EXPECT_EQ("typed note", dict.DictGet("Contents").ToPdfString().ToUtf8()) << c.path;
    }
    EXPECT_TRUE(doc->GetAttachmentList().empty());
    const std::string saved = Save(*doc, dir, "refused.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_TRUE(DetachNames(saved).empty());
    // QDF form without object streams writes the dictionaries as plain text, so a string search
    // can find an annotation that would otherwise sit inside a compressed stream.
    const std::string decoded = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", saved, "-"}).output;
    EXPECT_EQ(std::string::npos, decoded.find("/FileAttachment"));
}

// A bare file name is opened in the working directory like any other relative path, and the
// attachment is known by it.
TEST(PdfAttachCommentFileTest, BareFileNameIsAttachedFromTheWorkingDirectory)
{
    fzdoctest::TempDir dir;
    ASSERT_TRUE(fzdoctest::WriteFile(dir.File("bare.txt"), "bare bytes\n"));
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kBox, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageComment::Data d = NewComment(PdfPageComment::kFileAttachment, "bare.txt");
    char cwd[4096];
    ASSERT_NE(nullptr, ::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, ::chdir(dir.Path().c_str()));
    // The result is kept and asserted only after the directory is restored. The working directory
    // belongs to the whole process, and a failing ASSERT returns at once, which would leave later
    // tests running in the temporary directory.
    const bool added = page->GetAnnotManager()->AddComment(d, true);
    ASSERT_EQ(0, ::chdir(cwd));
    ASSERT_TRUE(added);
    EXPECT_GT(d.fileSpecObjectNumber, 0);
    EXPECT_EQ("bare.txt", CommentDict(*page, d).DictGet("Contents").ToPdfString().ToUtf8());
    ASSERT_EQ(1u, doc->GetAttachmentList().size());
    EXPECT_EQ("bare.txt", doc->GetAttachmentList()[0].name.ToUtf8());
    // The save runs where bare.txt lies, so the bare name would still resolve if it were looked up
    // again.
    ASSERT_EQ(0, ::chdir(dir.Path().c_str()));
    const std::string saved = Save(*doc, dir, "bare.pdf");
    ASSERT_EQ(0, ::chdir(cwd));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_EQ((std::vector<std::string>{"bare.txt"}), DetachNames(saved));
    const std::string copy = dir.File("copy.txt");
    ASSERT_EQ(0, fzdoctest::Run({"pdfdetach", "-save", "1", "-o", copy, saved}).status);
    EXPECT_EQ("bare bytes\n", fzdoctest::ReadFile(copy));
}

// A comment put back by id carries the document's name for its file, never a local file to
// read: an attachment without FS stays without one even when the record names a real file.
TEST(PdfAttachCommentFileTest, ReinstatedCommentReadsNoFile)
{
    fzdoctest::TempDir dir;
    const std::string real = dir.File("secret.txt");
    ASSERT_TRUE(fzdoctest::WriteFile(real, "private"));
    // The annotation has Contents but no FS, and the test relies on it being object 4.
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kBox, {"<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 26 26] /Contents (old) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(4, false));
    PdfPageComment::Data d = NewComment(PdfPageComment::kFileAttachment, real);
    // Setting the id before the add makes this the return of object 4; the other tests leave it
    // unset to get a new comment.
    d.id = 4;
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, false));
    EXPECT_EQ(0, d.fileSpecObjectNumber);
    const FzObject dict = CommentDict(*page, d);
    EXPECT_TRUE(dict.DictGet("FS").IsEmpty() || dict.DictGet("FS").IsNull());
    // "old" is the document's own text: neither the record's "typed note" nor the name of the
    // local file has replaced it.
    EXPECT_EQ("old", dict.DictGet("Contents").ToPdfString().ToUtf8());
    EXPECT_TRUE(doc->GetAttachmentList().empty());
    const std::string saved = Save(*doc, dir, "reinstated.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_TRUE(DetachNames(saved).empty());
}
