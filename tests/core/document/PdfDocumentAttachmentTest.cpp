// Attachment edits of the document as undo steps, checked against the saved file with
// pdfdetach and qpdf.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "navigation/PdfEmbeddedFileManager.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfAttachmentInfo;
using folvane::PdfDocument;

namespace {

// A one-page file with note.txt attached by qpdf; the variants have qpdf write the file
// filespec into an object stream, or encrypt the file (empty user password).
class AttachedFile {
public:
    enum class Variant { kPlain, kObjectStreams, kEncrypted };

    // Builds the file in up to three steps: a plain PDF, a qpdf run that attaches the note, and
    // for two of the variants a second qpdf run that rewrites the result. Whatever the variant,
    // the finished file is at m_path.
    explicit AttachedFile(Variant variant = Variant::kPlain)
    {
        const std::string plain = m_dir.File("plain.pdf");
        fzdoctest::WriteFile(plain, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"}));
        const std::string note = m_dir.File("note.txt");
        fzdoctest::WriteFile(note, "attached by qpdf\n");
        m_path = m_dir.File("attached.pdf");
        // The plain variant is finished after the attach run, so that run writes straight to
        // m_path. The others write to an intermediate file, which the second run takes as its
        // input.
        const std::string attached = variant == Variant::kPlain ? m_path : m_dir.File("attached-plain.pdf");
        // Stays false when a qpdf run fails, and the second run is then skipped. Tests assert
        // Ready() before they open the file.
        m_ready = fzdoctest::Run({"qpdf", plain, attached, "--add-attachment", note, "--description=first", "--"}).status == 0;
        if (m_ready && variant == Variant::kObjectStreams)
            m_ready = fzdoctest::Run({"qpdf", "--object-streams=generate", attached, m_path}).status == 0;
        if (m_ready && variant == Variant::kEncrypted)
            m_ready = fzdoctest::Run({"qpdf", "--encrypt", "", "owner", "128", "--use-aes=y", "--", attached, m_path}).status == 0;
    }
    bool Ready() const { return m_ready; }
    const std::string& Path() const { return m_path; }
    // Tests put their source files and saved copies in the same folder, so this object has to
    // outlive their use of those paths.
    fzdoctest::TempDir& Dir() { return m_dir; }
    // Gives null when the file does not open. The page list is set up here; tests that open a file
    // by path call InitPageList themselves.
    std::unique_ptr<PdfDocument> Open() const
    {
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(m_path));
        if (doc)
            doc->InitPageList();
        return doc;
    }

private:
    fzdoctest::TempDir m_dir;
    std::string m_path;
    bool m_ready = false;
};

// The names pdfdetach lists, sorted.
std::vector<std::string> DetachNames(const std::string& path)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"pdfdetach", "-list", path});
    std::vector<std::string> names;
    size_t at = 0;
    // Each listed line has the form "1: note.txt"; the name runs from after the ": " to the end of
    // the line. A heading line without ": " is passed over.
    while ((at = r.output.find(": ", at)) != std::string::npos) {
        const size_t end = r.output.find('\n', at);
        names.push_back(r.output.substr(at + 2, end - at - 2));
        // Going on from the line end keeps a name that itself holds ": " in one piece. If the last
        // line has no newline, at becomes npos and the next find ends the loop.
        at = end;
    }
    // The order is by byte value, so capitals come first: "Report.PDF" sorts before "note.txt".
    std::sort(names.begin(), names.end());
    return names;
}

// Names in the document's own order, not sorted, so a comparison with this list also checks the
// order.
std::vector<std::string> EngineNames(PdfDocument& doc)
{
    std::vector<std::string> names;
    for (const PdfAttachmentInfo& info : doc.GetAttachmentList())
        names.push_back(info.name.ToUtf8());
    return names;
}

// Saves with default options and has qpdf check the result. Failures are recorded without
// stopping, and the path is returned either way.
std::string Save(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    EXPECT_TRUE(doc.Save(path, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    return path;
}

// Reads in two calls: the first, with no buffer, asks for the size, and the second fills a string
// of that size. A size of 0 gives an empty string without a second call.
std::string Data(PdfDocument& doc, int id)
{
    size_t size = 0;
    doc.GetAttachmentData(id, nullptr, &size);
    std::string bytes(size, '\0');
    if (size != 0 && doc.GetAttachmentData(id, &bytes[0], &size) != 1)
        return "<unreadable>";
    return bytes;
}

// The number of steps that can be undone; a refused edit must leave it unchanged.
size_t Steps(PdfDocument& doc)
{
    return doc.GetUndoRedoManager()->GetUndoCount();
}

// The bytes pdfdetach extracts for the name; "<not saved>" when it cannot. By number: its
// -savefile does not match names written in UTF-16.
std::string Detached(fzdoctest::TempDir& dir, const std::string& pdf, const std::string& name)
{
    const std::string list = fzdoctest::Run({"pdfdetach", "-list", pdf}).output;
    // The leading ": " and the closing newline make the whole name match, so "note.txt" is not
    // found inside "my-note.txt".
    const size_t at = list.find(": " + name + "\n");
    const size_t start = at == std::string::npos ? at : list.rfind('\n', at);
    if (at == std::string::npos || start == std::string::npos)
        return "<not listed>";
    // The number lies between the line break before the entry and its ": ". For "\n2: note.txt\n"
    // that gives "2".
    const std::string number = list.substr(start + 1, at - start - 1);
    const std::string out = dir.File("detached-" + name);
    // The output name depends only on the attachment's name and is used again by later calls.
    // Removing the old file keeps an earlier extraction from being read as the new one.
    std::remove(out.c_str());
    if (fzdoctest::Run({"pdfdetach", "-save", number, "-o", out, pdf}).status != 0)
        return "<not saved>";
    return fzdoctest::ReadFile(out);
}

// The file with its streams decoded and decrypted, as qpdf writes it, objects that nothing
// refers to included.
std::string DecodedText(const std::string& pdf)
{
    // Without --preserve-unreferenced qpdf would drop orphaned objects, and a deleted attachment's
    // bytes still in the file would go unnoticed. The "-" sends the result to standard output,
    // where Run picks it up.
    return fzdoctest::Run({"qpdf", "--qdf", "--preserve-unreferenced", "--object-streams=disable", "--decrypt", pdf, "-"})
        .output;
}

} // namespace

TEST(PdfDocumentAttachment, ReadsTheAttachmentOfAnotherWriter)
{
    AttachedFile file;
    ASSERT_TRUE(file.Ready());
    auto doc = file.Open();
    ASSERT_TRUE(doc);
    ASSERT_EQ(1, doc->GetAttachmentCount());
    const PdfAttachmentInfo info = doc->GetAttachmentAt(0);
    EXPECT_EQ("note.txt", info.name.ToUtf8());
    EXPECT_EQ("first", info.description);
    EXPECT_EQ("attached by qpdf\n", Data(*doc, info.objectNumber));
    // There is one attachment, so 1 is just past the end. An index outside the list gives a record
    // with object number 0, not an error.
    EXPECT_EQ(0, doc->GetAttachmentAt(1).objectNumber);
    EXPECT_EQ(0, doc->GetAttachmentAt(-1).objectNumber);
    // Size-first: too small a buffer gets the size only.
    char small[4];
    // Passes the buffer's capacity in and gets the needed size back: 4 goes in, and 17, the length
    // of "attached by qpdf\n", comes out with a result of 0.
    size_t size = sizeof small;
    EXPECT_EQ(0, doc->GetAttachmentData(info.objectNumber, small, &size));
    EXPECT_EQ(17u, size);
    EXPECT_EQ(0, doc->GetAttachmentData(info.objectNumber, small, nullptr));

    // Extraction never overwrites a file.
    const std::string out = file.Dir().File("out.txt");
    EXPECT_TRUE(doc->SaveAttachmentToFile(info.objectNumber, out));
    EXPECT_EQ("attached by qpdf\n", fzdoctest::ReadFile(out));
    // Different contents show whether the second extraction touched the file: it has to fail and
    // leave "mine" in place.
    fzdoctest::WriteFile(out, "mine");
    EXPECT_FALSE(doc->SaveAttachmentToFile(info.objectNumber, out));
    EXPECT_EQ("mine", fzdoctest::ReadFile(out));
}

TEST(PdfDocumentAttachment, AddUndoRedoKeepTheIdAndTheFileIsEmbeddedAtSave)
{
    AttachedFile file;
    ASSERT_TRUE(file.Ready());
    auto doc = file.Open();
    ASSERT_TRUE(doc);
    // The upper-case extension has to give the same type as a lower-case one.
    const std::string source = file.Dir().File("Report.PDF");
    ASSERT_TRUE(fzdoctest::WriteFile(source, "%PDF-1.4 not really\n"));

    PdfAttachmentInfo info;
    info.path = source;
    info.description = "added";
    ASSERT_TRUE(doc->AddAttachment(info));
    // AddAttachment writes the new object number back into the record it was given; later calls
    // name the attachment by it.
    const int id = info.objectNumber;
    ASSERT_GT(id, 0);
    EXPECT_EQ(1u, Steps(*doc));
    EXPECT_EQ("application/pdf", doc->GetAttachment(id).subtype);
    EXPECT_EQ("%PDF-1.4 not really\n", Data(*doc, id)) << "the file is read once, at the add";
    EXPECT_EQ((std::vector<std::string>{"note.txt", "Report.PDF"}), EngineNames(*doc));

    // No save in between: a save frees what was deleted, and the redo then has nothing to link.
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ(std::vector<std::string>{"note.txt"}, EngineNames(*doc));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    // The redone attachment is second in the list again, under the number it had before the undo,
    // so an id kept by a caller stays valid.
    EXPECT_EQ(id, doc->GetAttachmentAt(1).objectNumber);
    const std::string saved = Save(*doc, file.Dir(), "redone.pdf");
    EXPECT_EQ((std::vector<std::string>{"Report.PDF", "note.txt"}), DetachNames(saved));
    EXPECT_EQ("%PDF-1.4 not really\n", Data(*doc, id));

    // The saved file carries it for another reader, compressed.
    auto reread = std::unique_ptr<PdfDocument>(PdfDocument::OpenFile(saved));
    ASSERT_TRUE(reread);
    reread->InitPageList();
    ASSERT_EQ(2, reread->GetAttachmentCount());
    EXPECT_EQ("%PDF-1.4 not really\n", Data(*reread, reread->GetAttachmentAt(1).objectNumber));
    EXPECT_EQ("added", reread->GetAttachmentAt(1).description);
    // Looks up the same number in the saved file. Finding /EF there shows that the save kept the
    // object number and that the filespec has its embedded file.
    const fzdoctest::RunResult show = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(id), "--", saved});
    EXPECT_NE(std::string::npos, show.output.find("/EF")) << show.output;
}

TEST(PdfDocumentAttachment, RefusalsPushNoStep)
{
    AttachedFile file;
    ASSERT_TRUE(file.Ready());
    auto doc = file.Open();
    ASSERT_TRUE(doc);
    // Another folder but the same last path part. Attachments are named by that part, so adding
    // this file collides with the note.txt already there.
    const std::string again = file.Dir().File("dup/note.txt");
    fzdoctest::Run({"mkdir", "-p", file.Dir().File("dup")});
    fzdoctest::WriteFile(again, "second note");
    const int existing = doc->GetAttachmentAt(0).objectNumber;

    // Pairs an edit that must be refused with the text that names it in a failure.
    struct Case {
        const char* what;
        std::function<bool()> edit;
    };
    PdfAttachmentInfo missing;
    missing.path = file.Dir().File("no-such-file");
    PdfAttachmentInfo duplicate;
    duplicate.path = again;
    PdfAttachmentInfo relink;
    // The record already carries the number of an existing attachment, so adding it must neither
    // create a second one nor replace the first one's bytes.
    relink.objectNumber = existing;
    relink.path = again;
    const Case cases[] = {
        {"unknown id: description", [&] { return doc->SetAttachmentDescription(999999, "x"); }},
        {"unknown id: delete", [&] { return doc->DeleteAttachment(999999); }},
        {"missing file", [&] { return doc->AddAttachment(missing); }},
        {"name already used", [&] { return doc->AddAttachment(duplicate); }},
        {"an id is not a new file", [&] { return doc->AddAttachment(relink); }},
    };
    // All cases run on one document, so each refusal must leave the history and the list exactly
    // as the next case expects them.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.edit()) << c.what;
        EXPECT_EQ(0u, Steps(*doc)) << c.what;
        EXPECT_EQ(std::vector<std::string>{"note.txt"}, EngineNames(*doc)) << c.what;
    }
    // The relink case named another source file; the attachment must still have its first
    // contents.
    EXPECT_EQ("attached by qpdf\n", Data(*doc, existing));
}

TEST(PdfDocumentAttachment, DescriptionUndoRedo)
{
    AttachedFile file;
    ASSERT_TRUE(file.Ready());
    auto doc = file.Open();
    ASSERT_TRUE(doc);
    const int id = doc->GetAttachmentAt(0).objectNumber;
    // The description ends in a character outside ASCII, three bytes in UTF-8, which has to
    // survive both the redo and the trip through the saved file.
    ASSERT_TRUE(doc->SetAttachmentDescription(id, "second \xE2\x82\xAC"));
    EXPECT_EQ("second \xE2\x82\xAC", doc->GetAttachment(id).description);
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    // The undo brings back the text that qpdf wrote to the file, a value this document never set
    // itself.
    EXPECT_EQ("first", doc->GetAttachment(id).description);
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    const std::string saved = Save(*doc, file.Dir(), "described.pdf");
    auto reread = std::unique_ptr<PdfDocument>(PdfDocument::OpenFile(saved));
    ASSERT_TRUE(reread);
    reread->InitPageList();
    EXPECT_EQ("second \xE2\x82\xAC", reread->GetAttachmentAt(0).description);
}

TEST(PdfDocumentAttachment, DeletedAttachmentComesBackWithItsFileAfterASave)
{
    AttachedFile file;
    ASSERT_TRUE(file.Ready());
    auto doc = file.Open();
    ASSERT_TRUE(doc);
    const std::string source = file.Dir().File("data.csv");
    fzdoctest::WriteFile(source, "a,b\n1,2\n");
    PdfAttachmentInfo info;
    info.path = source;
    ASSERT_TRUE(doc->AddAttachment(info));

    // Deleted and restored before any save: the file is still embedded when the save comes.
    ASSERT_TRUE(doc->DeleteAttachment(info.objectNumber));
    EXPECT_EQ(std::vector<std::string>{"note.txt"}, EngineNames(*doc));
    // Takes back the deletion only; the add below it in the history stays in force.
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    const std::string restored = Save(*doc, file.Dir(), "restored.pdf");
    EXPECT_EQ((std::vector<std::string>{"data.csv", "note.txt"}), DetachNames(restored));
    EXPECT_EQ("a,b\n1,2\n", Data(*doc, info.objectNumber));

    // Deleted and saved: gone from the file, its bytes too; an undo then brings it back whole.
    const int qpdfId = doc->GetAttachmentAt(0).objectNumber;
    ASSERT_TRUE(doc->DeleteAttachment(qpdfId));
    const std::string without = Save(*doc, file.Dir(), "deleted.pdf");
    EXPECT_EQ(std::vector<std::string>{"data.csv"}, DetachNames(without));
    EXPECT_EQ(std::string::npos, fzdoctest::ReadFile(without).find("attached by qpdf"));
    // The last save wrote a file without the attachment, so the undo has to bring back bytes and
    // description that the saved file no longer holds.
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ("attached by qpdf\n", Data(*doc, qpdfId));
    EXPECT_EQ("first", doc->GetAttachment(qpdfId).description);
    const std::string back = Save(*doc, file.Dir(), "back.pdf");
    EXPECT_EQ((std::vector<std::string>{"data.csv", "note.txt"}), DetachNames(back));
    EXPECT_EQ("attached by qpdf\n", Detached(file.Dir(), back, "note.txt"));

    // A new file deleted before any save: its bytes come back with it.
    const std::string late = file.Dir().File("late.txt");
    fzdoctest::WriteFile(late, "read at a later save\n");
    PdfAttachmentInfo lateInfo;
    lateInfo.path = late;
    ASSERT_TRUE(doc->AddAttachment(lateInfo));
    // No save comes between the add and this delete, so the file's bytes have never been written
    // to any PDF when the attachment goes.
    ASSERT_TRUE(doc->DeleteAttachment(lateInfo.objectNumber));
    EXPECT_EQ((std::vector<std::string>{"data.csv", "note.txt"}), DetachNames(Save(*doc, file.Dir(), "late-deleted.pdf")));
    // Undoes the delete, the latest step, after a save that left the attachment out. The next save
    // must then embed the bytes for the first time.
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    const std::string lateBack = Save(*doc, file.Dir(), "late-back.pdf");
    EXPECT_EQ((std::vector<std::string>{"data.csv", "late.txt", "note.txt"}), DetachNames(lateBack));
    EXPECT_EQ("read at a later save\n", Detached(file.Dir(), lateBack, "late.txt"));
}

// Several deletions, saves between, undo and redo through the whole history, twice over: the
// saved file never holds what is deleted and gets back the same bytes after each undo.
TEST(PdfDocumentAttachment, DeletedAttachmentsComeBackAfterEverySave)
{
    using Variant = AttachedFile::Variant;
    // One way of storing or saving the file; the same sequence of edits runs for each.
    struct Case {
        const char* what;
        Variant variant;
        bool incremental;
    };
    const Case cases[] = {
        {"full saves", Variant::kPlain, false},
        {"filespec in an object stream", Variant::kObjectStreams, false},
        {"encrypted file", Variant::kEncrypted, false},
        {"updates of the document's own file", Variant::kPlain, true},
    };
    const std::string csv = "a,b\n1,2\n";
    const std::string note = "attached by qpdf\n";
    const std::vector<std::string> both = {"data.csv", "note.txt"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own folder, file and document, so neither history nor saved files
        // carry over.
        AttachedFile file(c.variant);
        ASSERT_TRUE(file.Ready());
        auto doc = file.Open();
        ASSERT_TRUE(doc);
        folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
        int saves = 0;
        // Full saves go to a new name each time: saved-1.pdf, saved-2.pdf and so on. Incremental
        // ones write to the path the document was opened from, so the returned path is the same
        // each time and its contents change with the next save.
        auto save = [&]() {
            const std::string path =
                c.incremental ? file.Path() : file.Dir().File("saved-" + std::to_string(++saves) + ".pdf");
            folvane::PdfSaveOptions options;
            options.incremental = c.incremental;
            EXPECT_TRUE(doc->Save(path, options));
            EXPECT_TRUE(fzdoctest::QpdfChecks(path));
            return path;
        };
        const std::string source = file.Dir().File("data.csv");
        fzdoctest::WriteFile(source, csv);
        // Both ids are taken before anything is deleted; the checks after each undo use them to
        // show that the numbers stay the same.
        const int noteId = doc->GetAttachmentAt(0).objectNumber;
        PdfAttachmentInfo info;
        info.path = source;
        ASSERT_TRUE(doc->AddAttachment(info));
        const int csvId = info.objectNumber;
        EXPECT_EQ(both, DetachNames(save()));

        // The first pass makes the two deletions. Its undos leave them ready to redo, so the
        // second pass goes through the same steps again by Redo, now with saves already made in
        // both states.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            if (pass == 0) {
                ASSERT_TRUE(doc->DeleteAttachment(noteId));
                ASSERT_TRUE(doc->DeleteAttachment(csvId));
            } else {
                ASSERT_EQ(1, undo->Redo());
                ASSERT_EQ(1, undo->Redo());
            }
            const std::string without = save();
            EXPECT_TRUE(DetachNames(without).empty());
            // An incremental update appends to the file and leaves the earlier bytes where they
            // were, so the search for leftovers makes sense only for full saves.
            if (!c.incremental) {
                // Decoded first, because in a compressed or encrypted stream the text would not
                // show.
                const std::string text = DecodedText(without);
                // Shows that qpdf gave a readable file; on empty output the two searches below
                // would pass without proving anything.
                EXPECT_NE(std::string::npos, text.find("/Type /Catalog"));
                EXPECT_EQ(std::string::npos, text.find(note));
                EXPECT_EQ(std::string::npos, text.find(csv));
            }
            // The undos run in reverse order: the CSV comes back first, then the note.
            ASSERT_EQ(1, undo->Undo());
            ASSERT_EQ(1, undo->Undo());
            // Checked on the open document before the save, then again with pdfdetach on the saved
            // file, so a failure shows which side lost the bytes.
            EXPECT_EQ(csv, Data(*doc, csvId));
            EXPECT_EQ(note, Data(*doc, noteId));
            EXPECT_EQ("first", doc->GetAttachment(noteId).description);
            const std::string with = save();
            EXPECT_EQ(both, DetachNames(with));
            EXPECT_EQ(csv, Detached(file.Dir(), with, "data.csv"));
            EXPECT_EQ(note, Detached(file.Dir(), with, "note.txt"));
        }

        // The step below them, the add: undone, saved, redone.
        ASSERT_EQ(1, undo->Undo());
        EXPECT_EQ(std::vector<std::string>{"note.txt"}, DetachNames(save()));
        // Redoes the add after a save that did not contain the CSV; its bytes must be in the next
        // file all the same.
        ASSERT_EQ(1, undo->Redo());
        const std::string last = save();
        EXPECT_EQ(both, DetachNames(last));
        EXPECT_EQ(csv, Detached(file.Dir(), last, "data.csv"));
        auto reread = std::unique_ptr<PdfDocument>(PdfDocument::OpenFile(last));
        ASSERT_TRUE(reread);
        reread->InitPageList();
        EXPECT_EQ(2, reread->GetAttachmentCount());
    }
}

// Two filespecs of one embedded stream: deleting one leaves the stream to the other.
TEST(PdfDocumentAttachment, AStreamTwoAttachmentsShareStaysForTheOther)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("shared.pdf");
    // Objects are numbered in list order: 4 and 5 are the filespecs, and both point to stream 6.
    // /Length 13 covers "shared bytes" and one newline; the second newline only separates the data
    // from endstream.
    fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({
                  "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a.txt) 4 0 R (b.txt) 5 0 R] >> >> >>",
                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                  "<< /Type /Filespec /F (a.txt) /UF (a.txt) /EF << /F 6 0 R >> >>",
                  "<< /Type /Filespec /F (b.txt) /UF (b.txt) /EF << /F 6 0 R >> >>",
                  "<< /Type /EmbeddedFile /Length 13 >>\nstream\nshared bytes\n\nendstream",
              }));
    auto doc = std::unique_ptr<PdfDocument>(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), EngineNames(*doc));
    // 4 is the object number of the a.txt filespec in the file built above.
    ASSERT_TRUE(doc->DeleteAttachment(4));
    const std::string one = Save(*doc, dir, "one.pdf");
    EXPECT_EQ(std::vector<std::string>{"b.txt"}, DetachNames(one));
    // Stream 6 is still in use by b.txt, so the save must not remove it along with the deleted
    // filespec.
    EXPECT_EQ("shared bytes\n", Detached(dir, one, "b.txt"));
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    const std::string two = Save(*doc, dir, "two.pdf");
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), DetachNames(two));
    // After the undo both filespecs must reach the bytes again, so each one is extracted.
    EXPECT_EQ("shared bytes\n", Detached(dir, two, "a.txt"));
    EXPECT_EQ("shared bytes\n", Detached(dir, two, "b.txt"));
}

TEST(PdfDocumentAttachment, ARecordFromTheDocumentNeverNamesAFileToRead)
{
    AttachedFile file;
    ASSERT_TRUE(file.Ready());
    // A file beside the document with the attachment's own name: what a relinked record would
    // read if its display name became a source path.
    const std::string decoy = file.Dir().File("note.txt");
    fzdoctest::WriteFile(decoy, "local secret");
    auto doc = file.Open();
    ASSERT_TRUE(doc);
    const int id = doc->GetAttachmentAt(0).objectNumber;
    // Deleting and undoing makes the document link the attachment again from its stored record,
    // the moment at which a name could be mistaken for a path.
    ASSERT_TRUE(doc->DeleteAttachment(id));
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    const std::string saved = Save(*doc, file.Dir(), "relinked.pdf");
    EXPECT_EQ("attached by qpdf\n", Data(*doc, id));
    // Searches the whole decoded file, so the decoy's text would be found wherever it had been
    // embedded.
    EXPECT_EQ(std::string::npos, fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", saved, "-"}).output.find("local secret"));
}

TEST(PdfDocumentAttachment, MimeTypesByExtension)
{
    struct Case {
        const char* path;
        const char* type;
    };
    // Case does not matter, as .PDF and .XlSx show. Only the last path part counts: in
    // "/a.pdf/README" the dot belongs to the folder. A name with no extension, or with nothing
    // after its dot, gets application/octet-stream.
    const Case cases[] = {
        {"/a/report.PDF", "application/pdf"},
        {"/a/b.tar", "application/x-tar"},
        {"/a/sheet.XlSx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"/a/photo.jpeg", "image/jpeg"},
        {"/a/README", "application/octet-stream"},
        {"/a.pdf/README", "application/octet-stream"},
        {"/a/b.", "application/octet-stream"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, folvane::PdfEmbeddedFileManager::MimeTypeFromFileName(c.path)) << c.path;
}

TEST(PdfDocumentAttachment, PageAttachmentsMatchPdfdetach)
{
    fzdoctest::TempDir dir;
    const std::string path = fzdoctest::CorpusFile("dvipdfmx.pdf");
    auto doc = std::unique_ptr<PdfDocument>(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // DetachNames sorts and EngineNames does not, so this also checks that the document lists
    // these attachments in sorted order. The loop below relies on it.
    EXPECT_EQ(DetachNames(path), EngineNames(*doc)) << "already in name order";
    // Finding attachments that belong to page annotations must not load the pages.
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    for (int i = 0; i < doc->GetAttachmentCount(); ++i) {
        const PdfAttachmentInfo info = doc->GetAttachmentAt(i);
        // A number above 0 ties the attachment to an annotation, and the page number beside it has
        // to lead to a page of this document.
        EXPECT_GT(info.annotObjectNumber, 0);
        EXPECT_GE(doc->GetPageIndexById(info.pageObjectNumber), 0);
        const std::string saved = dir.File("saved-" + std::to_string(i));
        // pdfdetach counts from 1 and the document from 0, so index i is its number i + 1. That
        // pairs the same attachment only while both lists have the same order.
        ASSERT_EQ(0, fzdoctest::Run({"pdfdetach", "-save", std::to_string(i + 1), "-o", saved, path}).status);
        EXPECT_EQ(fzdoctest::ReadFile(saved), Data(*doc, info.objectNumber)) << info.name.ToUtf8();
    }
    // The specifications written inline in the annotations got numbers of their own; the
    // saved file still reads the same.
    EXPECT_EQ(DetachNames(path), DetachNames(Save(*doc, dir, "renumbered.pdf")));
}
