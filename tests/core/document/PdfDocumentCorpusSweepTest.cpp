// Every file of the test corpus, as other readers see it after the engine went through it:
// pages loaded and written back in full, then saved, pass qpdf and render, read and list their
// images as before; one edit of each kind leaves the rest of its page as it was; a white-out
// and an image added, saved full and as an update, reopened and redacted still make a sound
// file; and a sweep over the pages (text blocks at every granularity, table frames, rendering)
// runs under the sanitizers. Write-back and the sweep take every page; the edits look for
// their objects on a sample of the pages (the first, the last and pages spread between them),
// the white-out and the redaction go on the first page.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneImageApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvanePathApi.h"
#include "api/FolvaneTextBlockApi.h"
#include "content/PdfColorState.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageObject;
using folvane::PdfRect;

namespace {

constexpr int kMaxPages = 6;
// The write-back tolerance of the content tests: grey pixels off by more than 48, per mille.
constexpr long kMaxPerMille = 2;

struct CorpusEntry {
    const char* file;
    const char* password;
    // Signed files are only saved as updates.
    bool update;
};

const CorpusEntry kCorpus[] = {
    {"annotated.pdf", "", false},
    {"byrne-latex.pdf", "", false},
    {"byrne-signed.pdf", "", true},
    {"chromium-ligatures.pdf", "", false},
    {"byrne-signed-objstm.pdf", "", true},
    {"chromium-two-pages.pdf", "", false},
    {"circuitikz-context.pdf", "", false},
    {"dvipdfmx.pdf", "", false},
    {"encrypted-aes128-empty-user.pdf", "", false},
    {"encrypted-aes256-user-owner.pdf", "user", false},
    {"encrypted-rc4-40.pdf", "user2", false},
    {"etex_man.pdf", "", false},
    {"form.pdf", "", false},
    {"libreoffice-contents.pdf", "", false},
    {"ghostscript-annotated.pdf", "", false},
    {"ghostscript-two-pages.pdf", "", false},
    {"ghostscript-libreoffice.pdf", "", false},
    {"ghostscript-libreoffice-contents.pdf", "", false},
    {"libreoffice-form-aes256-indirect-cf.pdf", "", false},
    {"libreoffice-form.pdf", "", false},
    {"libreoffice-tagged-pages.pdf", "", false},
    {"libreoffice-tagged.pdf", "", false},
    {"libreoffice-unmapped-space.pdf", "", false},
    {"luaharfbuzz.pdf", "", false},
    {"makeindex-rot90.pdf", "", false},
    {"makeindex.pdf", "", false},
    {"million-q.pdf", "", false},
    {"numbers-out-of-range.pdf", "", false},
    {"objstreams-linearized.pdf", "", false},
    {"pdflatex-without.pdf", "", false},
    {"pdflatex-contents.pdf", "", false},
    {"pdflatex-without-rot90.pdf", "", false},
    {"pdflatex-without-rot180.pdf", "", false},
    {"pdflatex-without-rot270.pdf", "", false},
    {"pdflatex-without-rot90-crop.pdf", "", false},
    {"pdflatex-without-rot270-crop.pdf", "", false},
    {"pgfplotsexample-context.pdf", "", false},
    {"pic-rot90-crop.pdf", "", false},
    {"pic.pdf", "", false},
    {"qpdf-form.pdf", "", false},
    {"reportlab-aes128-indirect-cf.pdf", "", false},
    {"reportlab-aes256-indirect-cf-clear-metadata.pdf", "", false},
    {"reportlab-form.pdf", "", false},
    {"reportlab-rot90.pdf", "", false},
    {"reportlab-rot90-upright.pdf", "", false},
    {"libreoffice-writer-rot90.pdf", "", false},
    {"libreoffice-impress-wrapped.pdf", "", false},
    {"libreoffice-writer-wrapped.pdf", "", false},
    {"ghostscript-flattened-rot90.pdf", "", false},
    {"ghostscript-flattened-rot180.pdf", "", false},
    {"reportlab-rc4-128.pdf", "", false},
    {"texdraw.pdf", "", false},
    {"tug2003-slides.pdf", "", false},
};

std::vector<int> AllPages(int count)
{
    std::vector<int> pages;
    for (int i = 0; i < count; ++i)
        pages.push_back(i);
    return pages;
}

std::vector<int> SamplePages(int count)
{
    std::vector<int> pages;
    if (count <= kMaxPages) {
        for (int i = 0; i < count; ++i)
            pages.push_back(i);
        return pages;
    }
    for (int k = 0; k < kMaxPages; ++k)
        pages.push_back(static_cast<int>(static_cast<long long>(k) * (count - 1) / (kMaxPages - 1)));
    return pages;
}

std::unique_ptr<PdfDocument> OpenDoc(const std::string& path, const std::string& password)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (!doc)
        return doc;
    if (doc->NeedPassword())
        doc->AuthenticatePassword(password);
    doc->InitPageList();
    return doc;
}

std::vector<std::string> PasswordArgs(const std::string& flag, const std::string& password)
{
    return password.empty() ? std::vector<std::string>{} : std::vector<std::string>{flag, password};
}

struct Gray {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

Gray ReadPgm(const std::string& path)
{
    Gray g;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    if (magic != "P5" || g.width <= 0 || g.height <= 0 || maxval != 255)
        return Gray();
    g.pixels.resize(static_cast<size_t>(g.width) * g.height);
    in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
    return in ? g : Gray();
}

// Page (0-based) as poppler and as MuPDF's own renderer draw it, grey at 72 dpi, the crop box
// only (device space in pixels).
Gray Poppler(const std::string& pdf, int page, const std::string& password, const std::string& stem)
{
    std::vector<std::string> argv = {"pdftoppm", "-q", "-cropbox", "-r", "72", "-gray", "-f", std::to_string(page + 1), "-l",
                                     std::to_string(page + 1), "-singlefile"};
    for (const std::string& a : PasswordArgs("-upw", password))
        argv.push_back(a);
    argv.push_back(pdf);
    argv.push_back(stem);
    return fzdoctest::Run(argv).status == 0 ? ReadPgm(stem + ".pgm") : Gray();
}

Gray Mutool(const std::string& pdf, int page, const std::string& password, const std::string& stem)
{
    std::vector<std::string> argv = {"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", stem + ".pgm"};
    for (const std::string& a : PasswordArgs("-p", password))
        argv.push_back(a);
    argv.push_back(pdf);
    argv.push_back(std::to_string(page + 1));
    return fzdoctest::Run(argv).status == 0 ? ReadPgm(stem + ".pgm") : Gray();
}

// Per mille of pixels off by more than 48, outside the given pixel boxes; -1 when a rendering
// is missing or the sizes differ.
long DifferingPerMille(const Gray& a, const Gray& b, const std::vector<PdfRect>& skip = {})
{
    if (a.pixels.empty() || a.width != b.width || a.height != b.height)
        return -1;
    size_t differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const bool skipped = std::any_of(skip.begin(), skip.end(), [&](const PdfRect& r) {
                return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
            });
            const size_t i = static_cast<size_t>(y) * a.width + x;
            if (!skipped && std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 48)
                ++differing;
        }
    }
    return static_cast<long>(differing * 1000 / a.pixels.size());
}

std::string Text(const std::string& pdf, int page, const std::string& password)
{
    std::vector<std::string> argv = {"pdftotext", "-q", "-f", std::to_string(page + 1), "-l", std::to_string(page + 1)};
    for (const std::string& a : PasswordArgs("-upw", password))
        argv.push_back(a);
    argv.push_back(pdf);
    argv.push_back("-");
    return fzdoctest::Run(argv).output;
}

// pdfimages -list without the object numbers and the compressed sizes, which a save may change.
std::vector<std::string> Images(const std::string& pdf, const std::string& password)
{
    std::vector<std::string> argv = {"pdfimages", "-list"};
    for (const std::string& a : PasswordArgs("-upw", password))
        argv.push_back(a);
    argv.push_back(pdf);
    const fzdoctest::RunResult r = fzdoctest::Run(argv);
    std::vector<std::string> rows;
    std::istringstream in(r.output);
    std::string line;
    // The rows follow the dashed line; poppler's complaints about the file (which a rewrite may
    // settle) come before it or between rows.
    bool inRows = false;
    while (std::getline(in, line)) {
        if (!inRows) {
            inRows = line.compare(0, 4, "----") == 0;
            continue;
        }
        if (line.find("Error") != std::string::npos)
            continue;
        std::istringstream fields(line);
        std::string f, kept;
        for (int i = 0; i < 12 && fields >> f; ++i)
            kept += f + " ";
        rows.push_back(kept);
    }
    return rows;
}

::testing::AssertionResult QpdfChecks(const std::string& pdf, const std::string& password)
{
    std::vector<std::string> argv = {"qpdf", "--check"};
    if (!password.empty())
        argv.push_back("--password=" + password);
    argv.push_back(pdf);
    const fzdoctest::RunResult r = fzdoctest::Run(argv);
    if (r.status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "qpdf --check -> " << r.status << "\n" << r.output.substr(0, 2000);
}

bool Save(PdfDocument& doc, const std::string& path, bool update)
{
    folvane::PdfSaveOptions options;
    options.incremental = update;
    return doc.Save(path, options);
}

class CorpusSweep : public ::testing::TestWithParam<CorpusEntry> {
protected:
    std::string Source() const { return fzdoctest::CorpusFile(GetParam().file); }
    std::string Password() const { return GetParam().password; }
    // An update goes to the document's own file: work on a copy.
    std::string Copy(const std::string& name) const
    {
        const std::string path = m_dir.File(name);
        fzdoctest::WriteFile(path, fzdoctest::ReadFile(Source()));
        return path;
    }
    fzdoctest::TempDir m_dir;
};

// The pixel box of a page-space rectangle at 72 dpi, widened by a few pixels for antialiasing.
PdfRect PixelBox(PdfPage& page, const PdfRect& pdf)
{
    PdfRect d = page.RotatedToDeviceRect(page.PdfToRotatedRect(pdf));
    d.Normalize();
    d.Inflate(3, 3);
    return d;
}

void PrintTo(const CorpusEntry& entry, std::ostream* os)
{
    *os << entry.file;
}

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using Doc = std::unique_ptr<folvane_document_s, DocCloser>;

} // namespace

TEST(CorpusSweepList, EveryCorpusFileIsSwept)
{
    std::set<std::string> listed;
    for (const CorpusEntry& e : kCorpus)
        listed.insert(e.file);
    std::set<std::string> present;
    DIR* dir = opendir(TAVRIN_CORPUS_DIR);
    ASSERT_NE(nullptr, dir);
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
            present.insert(name);
    }
    closedir(dir);
    EXPECT_EQ(present, listed);
}

TEST_P(CorpusSweep, WrittenBackPagesReadAsBefore)
{
    const std::string source = Source();
    const std::string out = GetParam().update ? Copy("out.pdf") : m_dir.File("out.pdf");
    std::unique_ptr<PdfDocument> doc = OpenDoc(GetParam().update ? out : source, Password());
    ASSERT_TRUE(doc);
    const std::vector<int> pages = AllPages(doc->GetPageCount());
    ASSERT_FALSE(pages.empty());
    std::vector<int> written;
    for (int index : pages) {
        PdfPage* page = doc->LoadPage(index);
        // A page whose content the engine refuses stays as it is on file: nothing to compare
        // (and drawing a million nested states twice over costs the renderers many seconds).
        if (!page || page->HasUnreadableContent())
            continue;
        EXPECT_EQ(1, page->WriteBack(true)) << "page " << index + 1;
        written.push_back(index);
    }
    ASSERT_TRUE(Save(*doc, out, GetParam().update));
    doc.reset();

    EXPECT_TRUE(QpdfChecks(out, Password()));
    for (int index : written) {
        SCOPED_TRACE("page " + std::to_string(index + 1));
        const std::string stem = m_dir.File("p" + std::to_string(index));
        const Gray before = Poppler(source, index, Password(), stem + "-a");
        const Gray after = Poppler(out, index, Password(), stem + "-b");
        const long poppler = DifferingPerMille(before, after);
        EXPECT_GE(poppler, 0);
        EXPECT_LE(poppler, kMaxPerMille);
        const long mupdf = DifferingPerMille(Mutool(source, index, Password(), stem + "-c"),
                                             Mutool(out, index, Password(), stem + "-d"));
        EXPECT_GE(mupdf, 0);
        EXPECT_LE(mupdf, kMaxPerMille);
    }
    // Compared without white space: positions written back a few millionths off move
    // poppler's guess of word gaps and blank lines, never its characters.
    auto squeezed = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
                   text.end());
        return text;
    };
    // A full save packs objects into object streams, and poppler reads some forms' fields
    // differently from such a file: the text before is that of the source packed by qpdf.
    std::string reference = source;
    if (!GetParam().update) {
        std::vector<std::string> argv = {"qpdf"};
        if (!Password().empty())
            argv.push_back("--password=" + Password());
        const std::string packed = m_dir.File("reference.pdf");
        for (const char* a : {"--object-streams=generate"})
            argv.push_back(a);
        argv.push_back(source);
        argv.push_back(packed);
        const int status = fzdoctest::Run(argv).status;
        if (status == 0 || status == 3)
            reference = packed;
    }
    for (int index : written) {
        const std::string before = squeezed(Text(reference, index, Password()));
        const std::string after = squeezed(Text(out, index, Password()));
        if (before == after)
            continue;
        size_t at = 0;
        while (at < before.size() && at < after.size() && before[at] == after[at])
            ++at;
        ADD_FAILURE() << "page " << index + 1 << " text differs at " << at << ": \""
                      << before.substr(at > 40 ? at - 40 : 0, 80) << "\" became \""
                      << after.substr(at > 40 ? at - 40 : 0, 80) << "\"";
    }
    EXPECT_EQ(Images(source, Password()), Images(out, Password()));
}

TEST_P(CorpusSweep, OneEditOfEachKindLeavesTheRestOfThePage)
{
    if (GetParam().update)
        GTEST_SKIP() << "signed: edits would break the signatures";
    const std::string source = Source();
    // Kinds: 0 text recoloured, 1 path moved, 2 image moved.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE("edit kind " + std::to_string(kind));
        std::unique_ptr<PdfDocument> doc = OpenDoc(source, Password());
        ASSERT_TRUE(doc);
        int edited = -1;
        std::vector<PdfRect> skip;
        for (int index : SamplePages(doc->GetPageCount())) {
            PdfPage* page = doc->LoadPage(index);
            if (!page)
                continue;
            for (int i = 0; i < page->GetObjectCount() && edited < 0; ++i) {
                PdfPageObject* object = page->GetObject(i);
                if (!object)
                    continue;
                const PdfRect before = object->GetBBox();
                if (kind == 0 && object->AsText() && object->AsText()->GetCharCount() > 0) {
                    const float red[3] = {1, 0, 0};
                    object->GetColorState().SetColor("DeviceRGB", red, 3, false);
                } else if ((kind == 1 && object->AsPath()) || (kind == 2 && object->IsImage())) {
                    // Top-level objects: the holder's space is the page's.
                    folvane::PdfMatrix m = object->GetMatrix();
                    m.e += 7;
                    m.f -= 7;
                    object->SetMatrix(m);
                    PdfRect moved = before;
                    moved.Translate(7, -7);
                    object->SetBBox(moved);
                } else {
                    continue;
                }
                skip.push_back(PixelBox(*page, before));
                skip.push_back(PixelBox(*page, object->GetBBox()));
                page->SetModified(true);
                edited = index;
            }
            if (edited >= 0)
                break;
        }
        if (edited < 0)
            continue;
        const std::string out = m_dir.File("edit" + std::to_string(kind) + ".pdf");
        ASSERT_TRUE(Save(*doc, out, false));
        doc.reset();
        EXPECT_TRUE(QpdfChecks(out, Password()));
        const std::string stem = m_dir.File("e" + std::to_string(kind));
        const long share = DifferingPerMille(Poppler(source, edited, Password(), stem + "-a"),
                                             Poppler(out, edited, Password(), stem + "-b"), skip);
        EXPECT_GE(share, 0);
        EXPECT_LE(share, kMaxPerMille) << "page " << edited + 1;
    }
}

TEST_P(CorpusSweep, WhiteoutImageUpdateAndRedaction)
{
    const std::string work = Copy("work.pdf");
    const std::string password = Password();
    int32_t status = -1;
    Doc doc(FOLVANE_LoadFile(work.c_str(), password.c_str(), &status));
    ASSERT_TRUE(doc);
    const bool refused = reinterpret_cast<PdfDocument*>(doc.get())->LoadPage(0) == nullptr;
    // A small opaque image and a white-out on the first page.
    folvane_bitmap bitmap = FOLVANE_CreateBitmap(4, 4, FOLVANE_BITMAP_RGBA);
    ASSERT_NE(nullptr, bitmap);
    std::fill_n(static_cast<unsigned char*>(FOLVANE_GetBitmapData(bitmap)), 4 * FOLVANE_GetBitmapStride(bitmap),
                static_cast<unsigned char>(200));
    const FOLVANE_DEVICE_RECT_F_s place{10, 10, 30, 30};
    int32_t imageId = 0;
    const int32_t added = FOLVANE_AddImage(doc.get(), 0, bitmap, &place, &imageId);
    FOLVANE_DestroyBitmap(bitmap);
    const FOLVANE_POINT_s corners[2] = {{40, 40}, {80, 60}};
    FOLVANE_WHITEOUT_INFO_s whiteout{};
    whiteout.r = whiteout.g = whiteout.b = 1;
    whiteout.points = corners;
    whiteout.count = 2;
    whiteout.shape = 1;
    whiteout.lineWidth = 1;
    const int32_t covered = FOLVANE_AddWhiteout(doc.get(), 0, &whiteout);
    if (refused) {
        // The engine refuses the page's content: nothing is placed on it.
        EXPECT_NE(0, added);
        EXPECT_EQ(0, covered);
        return;
    }
    EXPECT_EQ(0, added);
    ASSERT_EQ(1, covered);
    const std::string full = m_dir.File("full.pdf");
    if (!GetParam().update)
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), full.c_str()));
    ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), work.c_str()));
    doc.reset();

    for (const std::string& file : GetParam().update ? std::vector<std::string>{work}
                                                     : std::vector<std::string>{full, work}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(QpdfChecks(file, password));
        std::vector<std::string> info = {"pdfinfo"};
        for (const std::string& a : PasswordArgs("-upw", password))
            info.push_back(a);
        info.push_back(file);
        EXPECT_EQ(0, fzdoctest::Run(info).status);
        EXPECT_FALSE(Poppler(file, 0, password, file + "-r").pixels.empty());
    }

    // Reopened and redacted over the white-out: saved whole, still sound.
    doc.reset(FOLVANE_LoadFile(work.c_str(), password.c_str(), &status));
    ASSERT_TRUE(doc);
    FOLVANE_COMMENT_INFO_s redact{};
    redact.kind = FOLVANE_COMMENT_REDACT;
    redact.rect = FOLVANE_DEVICE_RECT_F_s{35, 35, 120, 90};
    redact.hasInteriorColor = 1;
    ASSERT_EQ(1, FOLVANE_AddComment(doc.get(), 0, &redact));
    folvane_annot_info_list removed = FOLVANE_ApplyCipherText(doc.get(), 0, &redact);
    if (GetParam().update) {
        // A signed file is never rewritten, so a redaction that could not be saved is refused
        // before it changes anything: the file still saves as an update.
        EXPECT_EQ(nullptr, removed);
        EXPECT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), work.c_str()));
        doc.reset();
        EXPECT_TRUE(QpdfChecks(work, password));
        return;
    }
    EXPECT_NE(nullptr, removed);
    FOLVANE_DestroyAnnotInfoList(removed);
    const std::string redacted = m_dir.File("redacted.pdf");
    const int32_t saved = FOLVANE_SaveDocIncrementalUpdates(doc.get(), redacted.c_str());
    doc.reset();
    ASSERT_EQ(0, saved);
    EXPECT_TRUE(QpdfChecks(redacted, password));
    std::vector<std::string> info = {"pdfinfo"};
    for (const std::string& a : PasswordArgs("-upw", password))
        info.push_back(a);
    info.push_back(redacted);
    EXPECT_EQ(0, fzdoctest::Run(info).status);
    EXPECT_FALSE(Poppler(redacted, 0, password, m_dir.File("red")).pixels.empty());
}

TEST_P(CorpusSweep, PagesSurviveEveryGranularityFramesAndRendering)
{
    int32_t status = -1;
    folvane_document doc = FOLVANE_LoadFile(Source().c_str(), Password().c_str(), &status);
    ASSERT_NE(nullptr, doc);
    PdfDocument* engine = reinterpret_cast<PdfDocument*>(doc);
    for (int index : AllPages(FOLVANE_GetPageCount(doc))) {
        // Each granularity rebuilds the text blocks of the loaded page.
        if (PdfPage* page = engine->LoadPage(index)) {
            for (int granularity = 0; granularity <= 5; ++granularity)
                FOLVANE_SetTextBlockGranularity(doc, granularity);
            FOLVANE_SetTextBlockGranularity(doc, 0);
            for (const PdfRect& frame : page->GetTableFrames())
                EXPECT_TRUE(frame.x0 <= frame.x1 && frame.y0 <= frame.y1);
        }
        folvane_bitmap bitmap = FOLVANE_RenderPageBitmap(doc, index, FOLVANE_BITMAP_RGBA, 0.5f,
                                                         static_cast<FOLVANE_PAGE_ROTATE>(0), nullptr, 0, nullptr);
        FOLVANE_DestroyBitmap(bitmap);
    }
    FOLVANE_CloseDoc(doc);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSweep, ::testing::ValuesIn(kCorpus),
                         [](const ::testing::TestParamInfo<CorpusEntry>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.size() - 4);
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
