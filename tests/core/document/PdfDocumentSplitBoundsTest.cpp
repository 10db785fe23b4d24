// Splitting pages costs what the page record costs, not what the content costs: heavy pages
// split under a memory limit, range operations leave no page parsed that was not before, and
// the parts read and draw as the page clipped to them (checked with qpdf and poppler).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvanePageApi.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzDocument.h"
#include "fz/FzPage.h"
#include "page/PdfPage.h"

using folvane::PdfDocument;
using folvane::PdfPageSelection;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Deflate(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK)
        return std::string();
    out.resize(size);
    return out;
}

// A page that paints form 1; each form paints the next twice, side by side at half width, and
// the last fills its box: 2^(forms-1) paints of the last form from a file of a few kilobytes.
// Seventeen forms stay within the parse limits (131,071 form objects) and take hundreds of
// megabytes to parse: a split that parsed the page and its parts would be allowed to.
std::string FanOutPdf(int forms)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /XObject << /F 5 0 R >> >> "
        "/Contents 4 0 R >>",
        Stream("", "/F Do")};
    for (int k = 0; k < forms; ++k) {
        const bool last = k + 1 == forms;
        const std::string resources =
            last ? "" : " /Resources << /XObject << /F " + std::to_string(6 + k) + " 0 R >> >>";
        objects.push_back(Stream("/Type /XObject /Subtype /Form /BBox [0 0 600 800]" + resources,
                                 last ? "0 0 1 rg 0 0 600 800 re f"
                                      : "q 0.5 0 0 1 0 0 cm /F Do Q q 0.5 0 0 1 300 0 cm /F Do Q"));
    }
    return fzdoctest::MakePdf(objects);
}

// A 1000 x 900 page of 900,000 filled unit squares (each a path of its own), Flate-compressed.
std::string ManyRectanglesPdf()
{
    std::string content;
    content.reserve(16u << 20);
    char line[48];
    for (int y = 0; y < 900; ++y) {
        for (int x = 0; x < 1000; ++x) {
            std::snprintf(line, sizeof line, "%d %d 1 1 re f\n", x, y);
            content += line;
        }
    }
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1000 900] /Contents 4 0 R >>",
        Stream("/Filter /FlateDecode", Deflate(content)),
    });
}

// Fields of /proc/self/statm, in bytes: 0 the address space, 1 the resident set.
long long Statm(int field)
{
    std::ifstream in("/proc/self/statm");
    long long values[2] = {0, 0};
    in >> values[0] >> values[1];
    return values[field] * sysconf(_SC_PAGESIZE);
}

constexpr int kOverMemory = 99;
constexpr int kNoLimit = 98;

// Runs `body` in a child process that may take `megabytes` beyond what it held at the start.
// RLIMIT_AS bounds its address space; AddressSanitizer's allocator puts small blocks into space
// it reserved at start, out of that limit's sight, so a watcher also stops the child
// (kOverMemory) once its resident set has grown by as much. The result is the body's result,
// -1 when the child died (a refused allocation aborts under the sanitizers).
int RunWithinMemory(long long megabytes, const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -2;
    if (pid == 0) {
        const long long limit = megabytes << 20;
        const long long resident = Statm(1);
        std::thread([resident, limit] {
            for (;;) {
                if (Statm(1) - resident > limit)
                    _exit(kOverMemory);
                usleep(1000);
            }
        }).detach();
        rlimit space;
        space.rlim_cur = space.rlim_max = static_cast<rlim_t>(Statm(0) + limit);
        if (setrlimit(RLIMIT_AS, &space) != 0)
            _exit(kNoLimit);
        _exit(body());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The CropBox of every page as poppler reads it, rounded: x0 y0 x1 y1.
std::vector<std::vector<int>> PopplerCropBoxes(const std::string& path)
{
    std::vector<std::vector<int>> boxes;
    fzdoctest::RunResult r = fzdoctest::Run({"pdfinfo", "-box", "-f", "1", "-l", "1000", path});
    if (r.status != 0)
        return boxes;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(" CropBox:");
        if (line.compare(0, 4, "Page") != 0 || at == std::string::npos)
            continue;
        std::istringstream numbers(line.substr(at + 9));
        std::vector<int> box;
        double v;
        while (numbers >> v)
            box.push_back(static_cast<int>(v < 0 ? v - 0.5 : v + 0.5));
        boxes.push_back(box);
    }
    return boxes;
}

PdfPageSelection All()
{
    PdfPageSelection s;
    s.all = true;
    return s;
}

} // namespace

TEST(PdfDocumentSplitBounds, HeavyPagesSplitWithinAMemoryLimit)
{
    fzdoctest::TempDir dir;
    const std::string fanOut = dir.File("fan-out.pdf");
    const std::string squares = dir.File("squares.pdf");
    // Past the parse limits: the parser refuses the page, which still splits, as its parts
    // show its content as it stands.
    const std::string refused = dir.File("fan-out-26.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(fanOut, FanOutPdf(17)));
    ASSERT_TRUE(fzdoctest::WriteFile(refused, FanOutPdf(26)));
    ASSERT_TRUE(fzdoctest::WriteFile(squares, ManyRectanglesPdf()));
    const struct {
        const char* name;
        std::string source;
        std::vector<PdfPoint> rows;
        std::vector<PdfPoint> columns;
        bool keep;
        std::vector<std::vector<int>> parts;
    } cases[] = {
        {"fan-out in 4", fanOut, {PdfPoint{0, 400}}, {PdfPoint{300, 0}}, false,
         {{0, 400, 300, 800}, {0, 0, 300, 400}, {300, 400, 600, 800}, {300, 0, 600, 400}}},
        {"fan-out in 9, kept", fanOut, {PdfPoint{0, 200}, PdfPoint{0, 600}}, {PdfPoint{200, 0}, PdfPoint{400, 0}},
         true,
         {{0, 600, 200, 800}, {0, 200, 200, 600}, {0, 0, 200, 200}, {200, 600, 400, 800}, {200, 200, 400, 600},
          {200, 0, 400, 200}, {400, 600, 600, 800}, {400, 200, 600, 600}, {400, 0, 600, 200}}},
        {"26 forms in 4", refused, {PdfPoint{0, 400}}, {PdfPoint{300, 0}}, false,
         {{0, 400, 300, 800}, {0, 0, 300, 400}, {300, 400, 600, 800}, {300, 0, 600, 400}}},
        {"squares in 4", squares, {PdfPoint{0, 450}}, {PdfPoint{500, 0}}, false,
         {{0, 450, 500, 900}, {0, 0, 500, 450}, {500, 450, 1000, 900}, {500, 0, 1000, 450}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = dir.File(std::string(c.name) + ".pdf");
        const int result = RunWithinMemory(256, [&]() -> int {
            std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(c.source));
            if (!doc)
                return 1;
            doc->InitPageList();
            if (!doc->SplitPage(0, c.keep, c.rows, c.columns))
                return 2;
            if (doc->GetLoadedPageCount() != 0)
                return 3;
            if (doc->GetPageCount() != static_cast<int>(c.parts.size()) + (c.keep ? 1 : 0))
                return 4;
            folvane::PdfSaveOptions options;
            return doc->Save(saved, options) ? 0 : 5;
        });
        EXPECT_EQ(0, result) << "1 open, 2 split, 3 pages left parsed, 4 page count, 5 save, " << kOverMemory
                             << " memory, " << kNoLimit << " no limit, -1 died";
        if (result != 0)
            continue;
        EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
        std::vector<std::vector<int>> expected = c.parts;
        if (c.keep)
            expected.insert(expected.begin(), {0, 0, 600, 800});
        EXPECT_EQ(expected, PopplerCropBoxes(saved));
    }
}

TEST(PdfDocumentSplitBounds, RangeOperationsParseNoPageThatWasNotLoaded)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < 6; ++i) {
        const int page = 3 + 2 * i;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back(Stream("", "0 0 1 rg 10 10 80 " + std::to_string(20 + 10 * i) + " re f"));
        kids += std::to_string(page) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 6 >>";
    const std::string pdf = fzdoctest::MakePdf(objects);

    FOLVANE_PAGE_RANGE_s all{};
    all.all = 1;
    const FOLVANE_DEVICE_RECT_F_s crop{10, 10, 150, 250};
    const FOLVANE_POINT_s cut{0, 100};
    const struct {
        const char* name;
        std::function<bool(PdfDocument&)> operation;
    } cases[] = {
        {"split pages, kept", [](PdfDocument& d) { return d.SplitPages(All(), true, {PdfPoint{0, 100}}, {}); }},
        {"split pages", [](PdfDocument& d) { return d.SplitPages(All(), false, {}, {PdfPoint{100, 0}}); }},
        {"split a loaded page, kept", [](PdfDocument& d) { return d.SplitPage(1, true, {PdfPoint{0, 150}}, {}); }},
        {"split a loaded page", [](PdfDocument& d) { return d.SplitPage(4, false, {PdfPoint{0, 150}}, {}); }},
        {"split a page", [](PdfDocument& d) { return d.SplitPage(2, false, {PdfPoint{0, 150}}, {}); }},
        {"size in range", [](PdfDocument& d) { return d.SetPageSizeInRange(All(), folvane::PdfSize{300, 300}); }},
        {"rotate in range", [](PdfDocument& d) { return d.SetPageRotateInRange(All(), 90); }},
        {"turn in range", [](PdfDocument& d) { return d.IncreasePageRotateInRange(All(), 90); }},
        {"clone", [](PdfDocument& d) { return d.ClonePages(All(), 0); }},
        {"interface crop in range",
         [&](PdfDocument& d) {
             return FOLVANE_SetPageCropRectInRange(reinterpret_cast<folvane_document>(&d), &all, &crop) == 1;
         }},
        {"interface split pages",
         [&](PdfDocument& d) {
             return FOLVANE_SplitPages(reinterpret_cast<folvane_document>(&d), &all, 1, &cut, 1, nullptr, 0) == 1;
         }},
        {"interface split page",
         [&](PdfDocument& d) {
             return FOLVANE_SplitPage(reinterpret_cast<folvane_document>(&d), 3, 0, &cut, 1, nullptr, 0) == 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenMemory(pdf.data(), pdf.size()));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        std::set<int> before;
        for (int index : {1, 4}) {
            ASSERT_NE(nullptr, doc->LoadPage(index));
            before.insert(static_cast<int>(doc->GetPageId(index) & 0xFFFFFFFFu));
        }
        ASSERT_TRUE(c.operation(*doc));
        EXPECT_LE(doc->GetLoadedPageCount(), before.size());
        for (int i = 0; i < doc->GetPageCount(); ++i) {
            if (!doc->GetLoadedPage(i))
                continue;
            EXPECT_EQ(1u, before.count(static_cast<int>(doc->GetPageId(i) & 0xFFFFFFFFu))) << "page " << i;
        }
    }
}

namespace {

// Words at fixed PDF-space spots, one per quadrant of the content, with shapes across the
// middle lines, on three pages: plain, turned by 90, and with boxes off the origin.
struct Word {
    const char* text;
    float x, y;
};

std::string QuadrantPage(const std::vector<Word>& words, float cx, float cy)
{
    std::ostringstream s;
    s << "1 0 0 rg " << cx - 70 << ' ' << cy - 50 << " 140 100 re f\n"
      << "0 0.6 0 RG 6 w " << cx - 100 << ' ' << cy - 90 << " m " << cx + 100 << ' ' << cy + 90 << " l S\n"
      << "0 0 1 rg " << cx << ' ' << cy + 60 << " m " << cx + 60 << ' ' << cy + 120 << ' ' << cx + 120 << ' ' << cy
      << ' ' << cx << ' ' << cy - 60 << " c f\n"
      << "0 g BT /F1 20 Tf\n";
    for (const Word& w : words)
        s << "1 0 0 1 " << w.x << ' ' << w.y << " Tm (" << w.text << ") Tj\n";
    s << "ET\n";
    return s.str();
}

// The device-space area of a page at 72 dpi as poppler's -x -y -W -H take it.
void AddArea(std::vector<std::string>& argv, const PdfRect& area)
{
    const std::pair<const char*, float> options[] = {
        {"-x", area.x0}, {"-y", area.y0}, {"-W", area.x1 - area.x0}, {"-H", area.y1 - area.y0}};
    for (const auto& option : options) {
        argv.push_back(option.first);
        argv.push_back(std::to_string(static_cast<int>(option.second + 0.5f)));
    }
}

// The words pdftotext finds within a page's CropBox (or its whole MediaBox), with their
// top-left corners (device space of that box), in reading order.
struct PlacedWord {
    std::string text;
    float x, y;
};

std::vector<PlacedWord> PopplerWords(const std::string& path, int page, bool cropBox = true)
{
    const std::string n = std::to_string(page);
    std::vector<std::string> argv = {"pdftotext", "-q", "-bbox", "-f", n, "-l", n, path, "-"};
    if (cropBox)
        argv.insert(argv.begin() + 3, "-cropbox");
    std::istringstream in(fzdoctest::Run(argv).output);
    std::vector<PlacedWord> words;
    std::string line;
    while (std::getline(in, line)) {
        const size_t x = line.find("<word xMin=\""), y = line.find("yMin=\""), text = line.find("\">");
        const size_t end = line.find("</word>");
        if (x == std::string::npos || y == std::string::npos || text == std::string::npos || end == std::string::npos)
            continue;
        const size_t from = line.find('>', text) + 1;
        words.push_back(PlacedWord{line.substr(from, end - from), std::stof(line.substr(x + 12)),
                                   std::stof(line.substr(y + 6))});
    }
    return words;
}

std::vector<std::string> TextsOf(const std::vector<PlacedWord>& words)
{
    std::vector<std::string> texts;
    for (const PlacedWord& w : words)
        texts.push_back(w.text);
    return texts;
}

imagetest::Raster PopplerPixels(const std::string& path, int page, bool cropBox, const std::string& prefix,
                                const PdfRect* area = nullptr)
{
    const std::string n = std::to_string(page);
    std::vector<std::string> argv = {"pdftoppm", "-r", "72", "-f", n, "-l", n, "-singlefile"};
    if (cropBox)
        argv.push_back("-cropbox");
    if (area)
        AddArea(argv, *area);
    argv.push_back(path);
    argv.push_back(prefix);
    return fzdoctest::Run(argv).status == 0 ? imagetest::ReadPpm(prefix + ".ppm") : imagetest::Raster();
}

} // namespace

TEST(PdfDocumentSplitBounds, PartsReadAndDrawAsThePageClippedToThem)
{
    fzdoctest::TempDir dir;
    // cx, cy: the middle of the content; left, bottom, top: the MediaBox.
    const struct {
        const char* boxes;
        std::vector<Word> words;
        float cx, cy;
        int left, bottom, top;
        bool turned;
    } pages[] = {
        {"/MediaBox [0 0 400 300]", {{"Alpha", 30, 230}, {"Bravo", 250, 230}, {"Charlie", 30, 40}, {"Delta", 250, 40}},
         200, 150, 0, 0, 300, false},
        {"/MediaBox [0 0 400 300] /Rotate 90",
         {{"Echo", 30, 230}, {"Foxtrot", 250, 230}, {"Golf", 30, 40}, {"Hotel", 250, 40}}, 200, 150, 0, 0, 300, true},
        {"/MediaBox [50 50 450 350] /CropBox [60 70 440 330]",
         {{"India", 80, 280}, {"Juliet", 290, 280}, {"Kilo", 80, 90}, {"Lima", 290, 90}}, 250, 200, 50, 50, 350,
         false},
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (const auto& p : pages) {
        const int number = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R " + std::string(p.boxes) +
                          " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(number + 1) + " 0 R >>");
        objects.push_back(Stream("", QuadrantPage(p.words, p.cx, p.cy)));
        kids += std::to_string(number) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 3 >>";
    const std::string source = dir.File("source.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(source, fzdoctest::MakePdf(objects)));

    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // Each page cut through the middle of its visible box both ways; the last page first, so
    // that the indices of the others stay.
    std::vector<std::vector<PdfRect>> deviceParts(3);
    for (int i = 2; i >= 0; --i) {
        const folvane::PdfSize size = doc->GetPageSize(i);
        const std::vector<PdfPoint> rows = {PdfPoint{0, size.height / 2}};
        const std::vector<PdfPoint> columns = {PdfPoint{size.width / 2, 0}};
        std::unique_ptr<folvane::PdfPage> page(doc->CreatePage(i));
        ASSERT_TRUE(page);
        for (const PdfRect& part : doc->ComputeSplitRects(page.get(), rows, columns))
            deviceParts[static_cast<size_t>(i)].push_back(doc->RotatedToDeviceRect(i, part));
        ASSERT_EQ(4u, deviceParts[static_cast<size_t>(i)].size());
        ASSERT_TRUE(doc->SplitPage(i, false, rows, columns));
    }
    ASSERT_EQ(12, doc->GetPageCount());
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    const std::string saved = dir.File("split.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(saved, options));
    ASSERT_TRUE(fzdoctest::QpdfChecks(saved));
    const std::vector<std::vector<int>> crops = PopplerCropBoxes(saved);
    ASSERT_EQ(12u, crops.size());

    for (int p = 0; p < 3; ++p) {
        const imagetest::Raster whole = PopplerPixels(source, p + 1, false, dir.File("whole"));
        ASSERT_GT(whole.width, 0);
        const std::vector<PlacedWord> pageWords = PopplerWords(source, p + 1);
        ASSERT_EQ(4u, pageWords.size());
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE("page " + std::to_string(p + 1) + " part " + std::to_string(q + 1));
            const int n = 4 * p + q + 1;
            const std::vector<int>& crop = crops[static_cast<size_t>(n - 1)];
            // The part reads as the words of its area of the page, in the same places, and
            // those are the words whose spot lies in its CropBox.
            const PdfRect& area = deviceParts[static_cast<size_t>(p)][static_cast<size_t>(q)];
            std::vector<PlacedWord> words;
            for (const PlacedWord& w : pageWords) {
                if (w.x > area.x0 && w.x < area.x1 && w.y > area.y0 && w.y < area.y1)
                    words.push_back(PlacedWord{w.text, w.x - area.x0, w.y - area.y0});
            }
            std::vector<std::string> inside;
            for (const Word& w : pages[p].words) {
                if (w.x > crop[0] && w.x < crop[2] && w.y > crop[1] && w.y < crop[3])
                    inside.push_back(w.text);
            }
            ASSERT_EQ(1u, inside.size());
            ASSERT_EQ(inside, TextsOf(words));
            const std::vector<PlacedWord> read = PopplerWords(saved, n);
            ASSERT_EQ(inside, TextsOf(read));
            // Over the whole MediaBox too: the words of the other parts are not in this one.
            EXPECT_EQ(inside, TextsOf(PopplerWords(saved, n, false)));
            EXPECT_NEAR(words[0].x, read[0].x, 0.5f);
            EXPECT_NEAR(words[0].y, read[0].y, 0.5f);

            // Drawn in its CropBox, the part is that area of the page.
            const imagetest::Raster expected = PopplerPixels(source, p + 1, true, dir.File("area"), &area);
            const imagetest::Raster part = PopplerPixels(saved, n, true, dir.File("part"));
            ASSERT_GT(part.width, 0);
            EXPECT_EQ(expected.width, part.width);
            EXPECT_EQ(expected.height, part.height);
            EXPECT_LE(imagetest::DifferingShare(expected, part, 24), 0.002);

            // Drawn in its whole MediaBox, the content outside the part is clipped away: the
            // page's pixels inside the part, white elsewhere.
            const imagetest::Raster media = PopplerPixels(saved, n, false, dir.File("media"));
            ASSERT_EQ(whole.width, media.width);
            ASSERT_EQ(whole.height, media.height);
            imagetest::Raster clipped = whole;
            for (int y = 0; y < clipped.height; ++y) {
                for (int x = 0; x < clipped.width; ++x) {
                    // The PDF point under the pixel's centre; a page turned by 90 shows its
                    // left edge at the top and its bottom edge on the left.
                    const float px = pages[p].turned ? pages[p].left + y + 0.5f : pages[p].left + x + 0.5f;
                    const float py = pages[p].turned ? pages[p].bottom + x + 0.5f : pages[p].top - y - 0.5f;
                    if (px < crop[0] || px > crop[2] || py < crop[1] || py > crop[3]) {
                        unsigned char* rgb = clipped.rgb.data() + (static_cast<size_t>(y) * clipped.width + x) * 3;
                        rgb[0] = rgb[1] = rgb[2] = 255;
                    }
                }
            }
            EXPECT_LE(imagetest::DifferingShare(clipped, media, 24), 0.002);
        }
    }
}

TEST(PdfDocumentSplitBounds, PartsShareNoStreamTheyChange)
{
    // Two pages show one content stream; the first is split.
    const std::string content = "0 0 1 rg 20 20 160 260 re f BT /F1 18 Tf 30 200 Td (Shared) Tj ET";
    const std::string pdf = fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Resources << /Font << /F1 6 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Resources << /Font << /F1 6 0 R >> >> "
        "/Contents 5 0 R >>",
        Stream("", content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenMemory(pdf.data(), pdf.size()));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_TRUE(doc->SplitPage(0, false, {PdfPoint{0, 150}}, {}));
    ASSERT_EQ(3, doc->GetPageCount());
    // An edit of a part, or of the other page, is written into a stream of its own. The part
    // that lost its text already has one; the other part shares the stream until its edit.
    for (int index : {0, 2}) {
        folvane::PdfPage* page = doc->LoadPage(index);
        ASSERT_NE(nullptr, page);
        ASSERT_GT(page->GetObjectCount(), 0);
        page->SetModified(true);
        page->WriteBack(true);
        doc->UnloadPage(index, false);
        if (index == 0) {
            EXPECT_EQ(content, fzdoctest::StreamText(folvane::FzObject::LoadObject(doc->GetLibraryDocument(), 5, 0)))
                << "the shared stream is as it was";
        }
    }

    const std::string saved = dir.File("shared.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(saved, options));
    ASSERT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_EQ((std::vector<std::string>{"Shared"}), TextsOf(PopplerWords(saved, 1)));
    EXPECT_EQ((std::vector<std::string>{}), TextsOf(PopplerWords(saved, 2)));
    EXPECT_EQ((std::vector<std::string>{"Shared"}), TextsOf(PopplerWords(saved, 3))) << "the other page";
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 150, 200, 300}, {0, 0, 200, 150}, {0, 0, 200, 300}}),
              PopplerCropBoxes(saved));
}
