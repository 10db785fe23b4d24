// The form of what a save writes: full saves packed into object streams with a cross-reference
// stream, read back alike by qpdf, poppler and the library; updates that append only the change
// in the form the file already uses.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "fz/FzDocument.h"
#include "fz/FzObject.h"
#include "types/PdfDocStatus.h"
#include "fz/FzObjectStreamWriter.h"

using namespace folvane;
using fzdoctest::CorpusFile;
using fzdoctest::QpdfChecks;
using fzdoctest::RunResult;
using fzdoctest::TempDir;

namespace {

std::unique_ptr<FzDocument> OpenWith(const std::string& path, const std::string& password)
{
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    if (!doc)
        return nullptr;
    if (doc->NeedsPassword() && doc->AuthenticatePassword(password) == 0)
        return nullptr;
    doc->LoadPageList();
    return doc;
}

std::vector<std::string> WithPassword(const std::string& flag, const std::string& password)
{
    return password.empty() ? std::vector<std::string>() : std::vector<std::string>{flag + password};
}

RunResult RunTool(std::vector<std::string> argv, const std::vector<std::string>& extra, const std::string& path)
{
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(path);
    return fzdoctest::Run(argv);
}

::testing::AssertionResult QpdfChecksWith(const std::string& path, const std::string& password)
{
    const RunResult r = RunTool({"qpdf", "--check"}, WithPassword("--password=", password), path);
    if (r.status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "qpdf --check " << path << " -> " << r.status << "\n" << r.output;
}

// How qpdf finds the objects: counts of entries in object streams, and whether the
// cross-reference section is a stream.
struct XrefShape {
    int compressed = 0;
    int uncompressed = 0;
};

XrefShape ShapeOf(const std::string& path, const std::string& password)
{
    XrefShape shape;
    const RunResult r = RunTool({"qpdf", "--show-xref"}, WithPassword("--password=", password), path);
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(": compressed;") != std::string::npos)
            ++shape.compressed;
        else if (line.find(": uncompressed;") != std::string::npos)
            ++shape.uncompressed;
    }
    return shape;
}

std::string PopplerText(const std::string& path, const std::string& password, int firstPage = 1)
{
    std::vector<std::string> argv = {"pdftotext", "-q", "-f", std::to_string(firstPage)};
    if (!password.empty())
        argv.insert(argv.end(), {"-upw", password});
    argv.insert(argv.end(), {path, "-"});
    return fzdoctest::Run(argv).output;
}

// The first page drawn by poppler at a low resolution, as PPM bytes.
std::string PopplerPixels(const std::string& path, const std::string& password, const std::string& out)
{
    std::vector<std::string> argv = {"pdftoppm", "-q", "-r", "30", "-f", "1", "-l", "1", "-singlefile"};
    if (!password.empty())
        argv.insert(argv.end(), {"-upw", password});
    argv.insert(argv.end(), {path, out});
    if (fzdoctest::Run(argv).status != 0)
        return std::string();
    return fzdoctest::ReadFile(out + ".ppm");
}

std::string MutoolPixels(const std::string& path, const std::string& password, const std::string& out)
{
    std::vector<std::string> argv = {"mutool", "draw", "-q", "-r", "30", "-o", out};
    if (!password.empty())
        argv.insert(argv.end(), {"-p", password});
    argv.insert(argv.end(), {path, "1"});
    if (fzdoctest::Run(argv).status != 0)
        return std::string();
    return fzdoctest::ReadFile(out);
}

std::string Tail(const std::string& bytes, size_t from)
{
    return from < bytes.size() ? bytes.substr(from) : std::string();
}

struct CorpusCase {
    const char* file;
    const char* password; // opens the original and the saved file
    // Poppler's text of the same objects: it reads a checked box's appearance as text only
    // from a file with object streams (qpdf's own packing of the file shows the same).
    bool sameText = true;
};

// Corpus files of every layout: a classic table, cross-reference and object streams,
// linearised, encrypted with RC4 and AES (empty and non-empty user passwords).
const CorpusCase kCorpus[] = {
    {"makeindex.pdf", ""},
    {"pic.pdf", ""},
    {"dvipdfmx.pdf", ""},
    {"tug2003-slides.pdf", ""},
    {"luaharfbuzz.pdf", ""},
    {"objstreams-linearized.pdf", ""},
    {"encrypted-rc4-40.pdf", "user2"},
    {"encrypted-aes128-empty-user.pdf", ""},
    {"encrypted-aes256-user-owner.pdf", "user"},
    {"libreoffice-form.pdf", "", false},
    // Crypt filters that are objects of their own, a clear-text metadata stream, RC4-128.
    {"reportlab-aes128-indirect-cf.pdf", ""},
    {"reportlab-aes256-indirect-cf-clear-metadata.pdf", ""},
    {"reportlab-rc4-128.pdf", ""},
    {"libreoffice-form-aes256-indirect-cf.pdf", "", false},
};

} // namespace

TEST(FzDocumentSaveFormTest, FullSavesArePackedAndReadTheSame)
{
    TempDir dir;
    long long packedTotal = 0;
    long long originalTotal = 0;
    for (const CorpusCase& c : kCorpus) {
        SCOPED_TRACE(c.file);
        const std::string original = CorpusFile(c.file);
        const std::string password = c.password;
        for (const bool garbage : {false, true}) {
            SCOPED_TRACE(garbage ? "with garbage collection" : "plain");
            auto doc = OpenWith(original, password);
            ASSERT_NE(nullptr, doc);
            const int pages = doc->GetPageCount();
            FzDocument::SaveOptions options;
            options.collectGarbage = garbage;
            std::string out = dir.File(std::string(garbage ? "gc-" : "full-") + c.file);
            ASSERT_TRUE(doc->Save(out, &options));
            EXPECT_EQ(FzDocument::SaveForm::Packed, doc->GetSaveForm()) << doc->GetSaveNote();
            EXPECT_TRUE(doc->GetSaveNote().empty());

            // Nothing was edited: the packed file is not larger than the one it came from.
            EXPECT_LE(fzdoctest::FileSize(out), fzdoctest::FileSize(original));
            packedTotal += fzdoctest::FileSize(out);
            originalTotal += fzdoctest::FileSize(original);
            EXPECT_TRUE(QpdfChecksWith(out, password));
            const XrefShape shape = ShapeOf(out, password);
            EXPECT_GT(shape.compressed, 0);
            EXPECT_EQ(0, fzdoctest::ReadFile(out).find("%PDF-1."));
            EXPECT_EQ(std::string::npos, fzdoctest::ReadFile(out).find("\ntrailer"));

            // Every reader sees what it saw before.
            if (c.sameText)
                EXPECT_EQ(PopplerText(original, password), PopplerText(out, password));
            const std::string before = PopplerPixels(original, password, dir.File("before"));
            ASSERT_FALSE(before.empty());
            EXPECT_EQ(before, PopplerPixels(out, password, dir.File("after")));
            const std::string drawn = MutoolPixels(original, password, dir.File("before.png"));
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn, MutoolPixels(out, password, dir.File("after.png")));
            auto reopened = OpenWith(out, password);
            ASSERT_NE(nullptr, reopened);
            EXPECT_EQ(pages, reopened->GetPageCount());
            // Encryption stays as it was: an encrypted file still asks for its password.
            std::unique_ptr<FzDocument> bare(FzDocument::OpenFile(out));
            ASSERT_NE(nullptr, bare);
            std::unique_ptr<FzDocument> source(FzDocument::OpenFile(original));
            EXPECT_EQ(source->NeedsPassword(), bare->NeedsPassword());
            EXPECT_EQ(source->GetTrailer().DictGet("Encrypt").IsDict(), bare->GetTrailer().DictGet("Encrypt").IsDict());
        }
    }
    EXPECT_LT(packedTotal, originalTotal);
}

// Every file of the corpus, whatever its writer packed it like, saved in full without an edit.
TEST(FzDocumentSaveFormTest, NoCorpusFileGrowsWhenSavedWithoutEdits)
{
    TempDir dir;
    const std::map<std::string, std::string> passwords = {
        {"encrypted-rc4-40.pdf", "user2"},
        {"encrypted-aes256-user-owner.pdf", "user"},
    };
    std::vector<std::string> names;
    if (DIR* d = opendir(TAVRIN_CORPUS_DIR)) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    ASSERT_GT(names.size(), 10u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto known = passwords.find(name);
        const std::string password = known == passwords.end() ? std::string() : known->second;
        for (const bool garbage : {false, true}) {
            SCOPED_TRACE(garbage ? "with garbage collection" : "plain");
            auto doc = OpenWith(CorpusFile(name), password);
            ASSERT_NE(nullptr, doc);
            FzDocument::SaveOptions options;
            options.collectGarbage = garbage;
            std::string out = dir.File((garbage ? "gc-" : "full-") + name);
            const bool saved = doc->Save(out, &options);
            // A signed file is only ever updated: without edits, not even that.
            if (doc->HasSignedBytes()) {
                EXPECT_EQ(!garbage, saved);
                continue;
            }
            ASSERT_TRUE(saved) << doc->GetSaveNote();
            EXPECT_LE(fzdoctest::FileSize(out), fzdoctest::FileSize(CorpusFile(name)));
        }
    }
}

namespace {

// The warnings in a reader's output but the one about its own build.
std::string Warnings(const std::string& output)
{
    std::istringstream lines(output);
    std::string line, found;
    while (std::getline(lines, line)) {
        if (line.find("warning") != std::string::npos && line.find("ICC support is not available") == std::string::npos)
            found += line + "\n";
    }
    return found;
}

} // namespace

// An encrypted empty stream is an IV and a block of padding under AES, and no bytes under RC4.
TEST(FzDocumentSaveFormTest, EmptyStreamsOfEncryptedFilesReadWithoutWarnings)
{
    TempDir dir;
    // Objects 18 and 19 of this file are empty streams; saving keeps object numbers.
    const std::string original = CorpusFile("qpdf-form.pdf");
    const struct {
        int method;
        const char* name;
    } methods[] = {{2, "rc4-40"}, {3, "rc4-128"}, {4, "aes-128"}, {5, "aes-256"}};
    for (const auto& m : methods) {
        SCOPED_TRACE(m.name);
        auto doc = OpenWith(original, "");
        ASSERT_NE(nullptr, doc);
        FzDocument::SaveOptions options;
        options.encryption = m.method;
        options.permissions = -1;
        std::strcpy(options.userPassword, "reader");
        std::strcpy(options.ownerPassword, "keeper");
        std::string out = dir.File(std::string(m.name) + ".pdf");
        ASSERT_TRUE(doc->Save(out, &options));
        ASSERT_EQ(FzDocument::SaveForm::Packed, doc->GetSaveForm()) << doc->GetSaveNote();
        // Saved again keeping that encryption: the empty streams are read and written again.
        auto again = OpenWith(out, "reader");
        ASSERT_NE(nullptr, again);
        std::string second = dir.File(std::string(m.name) + "-again.pdf");
        ASSERT_TRUE(again->Save(second, nullptr));
        for (const std::string& path : {out, second}) {
            SCOPED_TRACE(path);
            const RunResult check = fzdoctest::Run({"qpdf", "--check", "--password=reader", path});
            EXPECT_EQ(0, check.status) << check.output;
            EXPECT_EQ(std::string::npos, check.output.find("WARNING")) << check.output;
            const RunResult shown = fzdoctest::Run({"mutool", "show", "-p", "reader", path, "18", "19"});
            EXPECT_EQ(0, shown.status) << shown.output;
            EXPECT_EQ("", Warnings(shown.output));
            EXPECT_NE(std::string::npos, shown.output.find("stream")) << shown.output;
            const RunResult drawn =
                fzdoctest::Run({"mutool", "draw", "-p", "reader", "-o", dir.File("drawn.png"), path, "1"});
            EXPECT_EQ(0, drawn.status) << drawn.output;
            EXPECT_EQ("", Warnings(drawn.output));
        }
    }
}

TEST(FzDocumentSaveFormTest, NewEncryptionIsPackedAndOpensWithItsPasswords)
{
    TempDir dir;
    const struct {
        int method;
        const char* name;
    } methods[] = {{2, "rc4-40"}, {3, "rc4-128"}, {4, "aes-128"}, {5, "aes-256"}};
    // qpdf-form.pdf has empty streams, whose encrypted form the library's writer gets wrong.
    for (const char* file : {"makeindex.pdf", "qpdf-form.pdf", "reportlab-aes128-indirect-cf.pdf"})
    for (const auto& m : methods) {
        SCOPED_TRACE(std::string(file) + " " + m.name);
        const std::string original = CorpusFile(file);
        auto doc = OpenWith(original, "");
        ASSERT_NE(nullptr, doc);
        FzDocument::SaveOptions options;
        options.encryption = m.method;
        options.permissions = -1;
        std::strcpy(options.userPassword, "reader");
        std::strcpy(options.ownerPassword, "keeper");
        std::string out = dir.File(std::string(m.name) + "-" + file);
        ASSERT_TRUE(doc->Save(out, &options));
        EXPECT_EQ(FzDocument::SaveForm::Packed, doc->GetSaveForm()) << doc->GetSaveNote();
        EXPECT_TRUE(QpdfChecksWith(out, "reader"));
        EXPECT_TRUE(QpdfChecksWith(out, "keeper"));
        EXPECT_GT(ShapeOf(out, "reader").compressed, 0);
        EXPECT_EQ(PopplerText(original, ""), PopplerText(out, "reader"));
        std::unique_ptr<FzDocument> locked(FzDocument::OpenFile(out));
        ASSERT_NE(nullptr, locked);
        EXPECT_TRUE(locked->NeedsPassword());
        EXPECT_EQ(0, locked->AuthenticatePassword("wrong"));
        EXPECT_NE(0, locked->AuthenticatePassword("reader"));

        // Saved again keeping that encryption, by a document opened with the user password.
        auto again = OpenWith(out, "reader");
        ASSERT_NE(nullptr, again);
        std::string second = dir.File(std::string(m.name) + "-again-" + file);
        ASSERT_TRUE(again->Save(second, nullptr));
        EXPECT_EQ(FzDocument::SaveForm::Packed, again->GetSaveForm()) << again->GetSaveNote();
        EXPECT_TRUE(QpdfChecksWith(second, "keeper"));
        EXPECT_EQ(PopplerText(original, ""), PopplerText(second, "reader"));
    }
}

TEST(FzDocumentSaveFormTest, PackerRefusesWhatItCannotReadCleanly)
{
    TempDir dir;
    fz_context* ctx = nullptr;
    std::unique_ptr<FzDocument> holder(FzDocument::OpenFile(CorpusFile("pic.pdf")));
    ASSERT_NE(nullptr, holder);
    ctx = holder->GetContext();
    const std::string pic = fzdoctest::ReadFile(CorpusFile("pic.pdf"));
    const std::string locked = fzdoctest::ReadFile(CorpusFile("encrypted-rc4-40.pdf"));
    const struct {
        const char* name;
        std::string bytes;
        const char* password;
    } cases[] = {
        {"cut short", pic.substr(0, pic.size() / 2), ""},
        {"not a PDF", std::string(4096, 'x'), ""},
        {"wrong password", locked, "nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* out = std::fopen(dir.File("packed.pdf").c_str(), "w+b");
        ASSERT_NE(nullptr, out);
        FzObjectStreamWriter::Input input;
        input.ctx = ctx;
        input.bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        input.size = c.bytes.size();
        input.password = c.password;
        std::string why;
        EXPECT_FALSE(FzObjectStreamWriter::Write(input, out, why));
        EXPECT_FALSE(why.empty());
        std::fclose(out);
    }
}

// What a reader cannot open is never taken as written: the packed form of an encrypted file
// whose crypt filter sat in an object stream (only decryptable with itself), a file cut short,
// a wrong password, another page count.
TEST(FzDocumentSaveFormTest, ReadBackRefusesWhatReadersCannotOpen)
{
    std::unique_ptr<FzDocument> holder(FzDocument::OpenFile(CorpusFile("pic.pdf")));
    ASSERT_NE(nullptr, holder);
    const std::string pic = fzdoctest::ReadFile(CorpusFile("pic.pdf"));
    const std::string sealed = fzdoctest::ReadFile(TAVRIN_CORE_TEST_DATA "/packed-key-in-object-stream.pdf");
    const std::string locked = fzdoctest::ReadFile(CorpusFile("encrypted-rc4-40.pdf"));
    const struct {
        const char* name;
        const std::string& bytes;
        size_t size;
        const char* password;
        int pages;
        bool reads;
    } cases[] = {
        {"whole", pic, pic.size(), "", 1, true},
        {"whole, pages not asked", pic, pic.size(), "", -1, true},
        {"encrypted", locked, locked.size(), "user2", 1, true},
        {"crypt filter in an object stream", sealed, sealed.size(), "", 2, false},
        {"cut short", pic, pic.size() / 2, "", 1, false},
        {"other pages", pic, pic.size(), "", 2, false},
        {"wrong password", locked, locked.size(), "nobody", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FzObjectStreamWriter::Input input;
        input.ctx = holder->GetContext();
        input.bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        input.size = c.size;
        input.password = c.password;
        std::string why;
        EXPECT_EQ(c.reads, FzObjectStreamWriter::ReadsBack(input, c.pages, why)) << why;
        EXPECT_EQ(c.reads, why.empty()) << why;
    }
}

namespace {

// A file that takes `room` bytes and then fails every write.
struct FailingSink {
    size_t room = 0;
    size_t taken = 0;
};

ssize_t FailingWrite(void* raw, const char*, size_t n)
{
    FailingSink* sink = static_cast<FailingSink*>(raw);
    // No room: an error, which a cookie write tells by writing nothing.
    if (sink->taken + n > sink->room)
        return 0;
    sink->taken += n;
    return static_cast<ssize_t>(n);
}

int FailingSeek(void* raw, off64_t* at, int whence)
{
    // Only asked where it stands.
    if (whence != SEEK_CUR || *at != 0)
        return -1;
    *at = static_cast<off64_t>(static_cast<FailingSink*>(raw)->taken);
    return 0;
}

} // namespace

// A write that fails anywhere (the header, an object stream, the index) fails the packing and
// leaves nothing allocated behind (the leak check of the sanitizer build sees every case).
TEST(FzDocumentSaveFormTest, PackingThatCannotWriteFailsAndFreesEverything)
{
    TempDir dir;
    // One classic table over a few hundred objects, as the packer takes it.
    const std::string plain = dir.File("plain.pdf");
    const RunResult made = fzdoctest::Run({"qpdf", "--object-streams=disable", CorpusFile("makeindex.pdf"), plain});
    ASSERT_EQ(0, made.status) << made.output;
    const std::string bytes = fzdoctest::ReadFile(plain);
    std::unique_ptr<FzDocument> holder(FzDocument::OpenFile(plain));
    ASSERT_NE(nullptr, holder);
    FzObjectStreamWriter::Input input;
    input.ctx = holder->GetContext();
    input.bytes = reinterpret_cast<const unsigned char*>(bytes.data());
    input.size = bytes.size();
    std::string why;

    FILE* whole = std::fopen(dir.File("packed.pdf").c_str(), "w+b");
    ASSERT_NE(nullptr, whole);
    ASSERT_TRUE(FzObjectStreamWriter::Write(input, whole, why)) << why;
    ASSERT_EQ(0, std::fflush(whole));
    const size_t full = static_cast<size_t>(::ftello(whole));
    std::fclose(whole);
    ASSERT_GT(full, 4096u);

    for (const size_t room : {size_t(0), size_t(20), full / 3, full / 2, full - 64, full - 1}) {
        SCOPED_TRACE(room);
        FailingSink sink;
        sink.room = room;
        cookie_io_functions_t io = {};
        io.write = FailingWrite;
        io.seek = FailingSeek;
        FILE* out = ::fopencookie(&sink, "w", io);
        ASSERT_NE(nullptr, out);
        std::setvbuf(out, nullptr, _IONBF, 0);
        EXPECT_FALSE(FzObjectStreamWriter::Write(input, out, why));
        EXPECT_FALSE(why.empty());
        std::fclose(out);
    }
}

TEST(FzDocumentSaveFormTest, UpdatesAppendOnlyTheChangeInTheFilesOwnForm)
{
    TempDir dir;
    const struct {
        const char* file;
        const char* password;
        bool streamIndex; // the file's last section is a cross-reference stream
    } cases[] = {
        {"makeindex.pdf", "", false},
        {"objstreams-linearized.pdf", "", true},
        {"encrypted-aes256-user-owner.pdf", "user", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.File(std::string("update-") + c.file);
        const std::string original = fzdoctest::ReadFile(CorpusFile(c.file));
        ASSERT_TRUE(fzdoctest::WriteFile(path, original));
        ASSERT_EQ(0, chmod(path.c_str(), 0604));
        auto doc = OpenWith(path, c.password);
        ASSERT_NE(nullptr, doc);
        const int pages = doc->GetPageCount();
        ASSERT_GT(pages, 1);
        doc->GetPageDict(0).DictPut("Rotate", FzObject::NewInt(doc->GetLibDoc(), 90));
        FzDocument::SaveOptions options;
        options.incremental = true;
        std::string own;
        ASSERT_TRUE(doc->Save(own, &options));
        EXPECT_EQ(FzDocument::SaveForm::Update, doc->GetSaveForm());
        const std::string first = fzdoctest::ReadFile(path);
        ASSERT_GT(first.size(), original.size());
        EXPECT_EQ(0, first.compare(0, original.size(), original));
        struct stat st;
        ASSERT_EQ(0, stat(path.c_str(), &st));
        EXPECT_EQ(0604u, st.st_mode & 07777);
        // One page dictionary and a section: not a copy of anything else.
        const std::string update = Tail(first, original.size());
        EXPECT_LT(update.size(), 4096u);
        EXPECT_EQ(c.streamIndex, update.find("/XRef") != std::string::npos);
        EXPECT_EQ(!c.streamIndex, update.find("\nxref\n") != std::string::npos);
        EXPECT_TRUE(QpdfChecksWith(path, c.password));
        std::vector<std::string> infoArgs = {"pdfinfo", "-f", "1", "-l", "1"};
        if (*c.password)
            infoArgs.insert(infoArgs.end(), {"-upw", c.password});
        infoArgs.push_back(path);
        const RunResult info = fzdoctest::Run(infoArgs);
        EXPECT_NE(std::string::npos, info.output.find("rot:   90")) << info.output;

        // The document reads its bytes as before: every page's content is still there, and a
        // second update goes on top of the first.
        for (int i = 0; i < pages; ++i)
            EXPECT_FALSE(doc->GetPageDict(i).DictGet("Contents").IsEmpty()) << "page " << i;
        EXPECT_GT(fzdoctest::StreamText(doc->GetPageDict(pages - 1).DictGet("Contents").IsArray()
                                            ? doc->GetPageDict(pages - 1).DictGet("Contents").ArrayGet(0)
                                            : doc->GetPageDict(pages - 1).DictGet("Contents"))
                      .size(),
                  0u);
        doc->GetPageDict(1).DictPut("Rotate", FzObject::NewInt(doc->GetLibDoc(), 180));
        ASSERT_TRUE(doc->Save(own, &options));
        const std::string second = fzdoctest::ReadFile(path);
        EXPECT_EQ(0, second.compare(0, first.size(), first));
        EXPECT_LT(second.size() - first.size(), 4096u);
        EXPECT_TRUE(QpdfChecksWith(path, c.password));
        EXPECT_EQ(PopplerText(CorpusFile(c.file), c.password, 3), PopplerText(path, c.password, 3));
        auto reopened = OpenWith(path, c.password);
        ASSERT_NE(nullptr, reopened);
        EXPECT_EQ(pages, reopened->GetPageCount());
    }
}

TEST(FzDocumentSaveFormTest, SignedFileIsOnlyUpdatedAndStaysValid)
{
    TempDir dir;
    const std::string path = dir.File("signed.pdf");
    const std::string original = fzdoctest::ReadFile(CorpusFile("byrne-signed.pdf"));
    ASSERT_TRUE(fzdoctest::WriteFile(path, original));
    auto doc = OpenWith(path, "");
    ASSERT_NE(nullptr, doc);
    ASSERT_TRUE(doc->HasSignedBytes());

    FzDocument::SaveOptions rewrite;
    rewrite.collectGarbage = true;
    std::string elsewhere = dir.File("rewritten.pdf");
    EXPECT_FALSE(doc->Save(elsewhere, &rewrite));
    EXPECT_EQ(PdfDocStatus::Kind::RefusedRewritesSignatures, doc->GetStatus().kind);
    EXPECT_EQ(-1, fzdoctest::FileSize(elsewhere));

    // A plain full save becomes an update: the signed bytes stay as they are.
    doc->GetPageDict(0).DictPut("Rotate", FzObject::NewInt(doc->GetLibDoc(), 90));
    std::string own;
    ASSERT_TRUE(doc->Save(own, nullptr));
    EXPECT_EQ(FzDocument::SaveForm::Update, doc->GetSaveForm());
    const std::string saved = fzdoctest::ReadFile(path);
    EXPECT_EQ(0, saved.compare(0, original.size(), original));
    EXPECT_TRUE(QpdfChecks(path));
    const RunResult sig = fzdoctest::Run({"pdfsig", path});
    size_t valid = 0;
    for (size_t at = sig.output.find("Signature is Valid"); at != std::string::npos;
         at = sig.output.find("Signature is Valid", at + 1))
        ++valid;
    EXPECT_EQ(2u, valid) << sig.output;
}
