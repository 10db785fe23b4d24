// Image edits on real pages, saved and drawn by poppler: the photo of pic.pdf turned, flipped,
// moved, faded and replaced, also on a turned copy whose crop box is offset from the media box;
// a rule piece of makeindex.pdf (a stencil image of TeX output) on the plain and the turned copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "PdfPageTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "resources/PdfImage.h"

using folvane::PdfDocument;
using folvane::PdfImage;
using folvane::PdfPage;
using folvane::PdfPageImage;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// Poppler's drawing of a page, read in rotated page space (origin lower left of the shown
// box, y up); a colour is the mean of a 3 x 3 neighbourhood against resampling noise.
struct Drawing {
    imagetest::Raster raster;
    float scale = 0.5f; // pixels per unit

    bool Inside(const PdfPoint& p, float margin) const
    {
        return p.x >= margin && p.y >= margin && p.x <= raster.width / scale - margin &&
               p.y <= raster.height / scale - margin;
    }
    std::vector<int> At(const PdfPoint& p) const
    {
        const int cx = static_cast<int>(p.x * scale), cy = raster.height - 1 - static_cast<int>(p.y * scale);
        std::vector<int> sum(3, 0);
        int n = 0;
        for (int y = std::max(0, cy - 1); y <= std::min(raster.height - 1, cy + 1); ++y) {
            for (int x = std::max(0, cx - 1); x <= std::min(raster.width - 1, cx + 1); ++x) {
                const unsigned char* px = raster.At(x, y);
                for (int c = 0; c < 3; ++c)
                    sum[c] += px[c];
                ++n;
            }
        }
        for (int& v : sum)
            v = n ? v / n : 255;
        return sum;
    }
    // The darkest pixel within a unit of the point: a rule thinner than a pixel still shows.
    int Darkness(const PdfPoint& p) const
    {
        const int cx = static_cast<int>(p.x * scale), cy = raster.height - 1 - static_cast<int>(p.y * scale);
        const int reach = static_cast<int>(scale);
        int darkest = 0;
        for (int y = std::max(0, cy - reach); y <= std::min(raster.height - 1, cy + reach); ++y) {
            for (int x = std::max(0, cx - reach); x <= std::min(raster.width - 1, cx + reach); ++x) {
                const unsigned char* px = raster.At(x, y);
                darkest = std::max(darkest, 255 - (px[0] + px[1] + px[2]) / 3);
            }
        }
        return darkest;
    }
};

Drawing Draw(PdfDocument* doc, const fzdoctest::TempDir& dir, const std::string& name, int page, int dpi = 36)
{
    const std::string path = dir.File(name + ".pdf");
    folvane::PdfSaveOptions options;
    Drawing d;
    d.scale = dpi / 72.0f;
    if (!doc->Save(path, options)) {
        ADD_FAILURE() << "save failed: " << name;
        return d;
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(path)) << name;
    // The crop box, as a viewer shows the page (pdftoppm draws the media box by default).
    const std::string n = std::to_string(page + 1);
    const fzdoctest::RunResult run = fzdoctest::Run({"pdftoppm", "-cropbox", "-r", std::to_string(dpi), "-f", n, "-l", n,
                                                     "-singlefile", path, dir.File(name)});
    EXPECT_EQ(0, run.status) << run.output;
    d.raster = imagetest::ReadPpm(dir.File(name) + ".ppm");
    return d;
}

// Mean channel difference between the edited drawing at q and what the old drawing shows at
// where(q), over a grid of the box; points whose source or target falls off the shown page are
// skipped. `shade` maps an old channel value to what the edit should show.
struct Score {
    double mean = 255;
    int samples = 0;
};

Score Compare(const Drawing& edited, const Drawing& old, const PdfRect& box,
              const std::function<PdfPoint(const PdfPoint&)>& where, const std::function<int(int)>& shade)
{
    const float margin = 6.0f;
    double total = 0;
    Score s;
    for (int i = 1; i < 24; ++i) {
        for (int j = 1; j < 24; ++j) {
            const PdfPoint q{box.x0 + (box.x1 - box.x0) * i / 24.0f, box.y0 + (box.y1 - box.y0) * j / 24.0f};
            const PdfPoint p = where(q);
            if (!edited.Inside(q, margin) || !old.Inside(p, margin))
                continue;
            const std::vector<int> e = edited.At(q), o = old.At(p);
            for (int c = 0; c < 3; ++c)
                total += std::abs(e[c] - shade(o[c]));
            ++s.samples;
        }
    }
    if (s.samples)
        s.mean = total / (3.0 * s.samples);
    return s;
}

::testing::AssertionResult Near(const std::vector<int>& got, const std::vector<int>& want, int tolerance)
{
    const std::vector<unsigned char> bytes(got.begin(), got.end());
    return imagetest::NearColour(bytes.data(), want, tolerance);
}

PdfPoint Centre(const PdfRect& r)
{
    return PdfPoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

PdfImage FlatJpeg(PdfPage* page, int width, int height, unsigned char grey)
{
    PdfImage image;
    const std::string jpeg = imagetest::MakeJpeg(width, height, 3, false, std::vector<unsigned char>(3, grey));
    EXPECT_TRUE(image.LoadJpeg(page->GetLibDoc(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                               width, height));
    return image;
}

struct Opened {
    std::unique_ptr<PdfDocument> doc;
    PdfPage* page = nullptr;
};

Opened Open(const std::string& name, int index)
{
    Opened o;
    o.doc.reset(PdfDocument::OpenFile(fzdoctest::CorpusFile(name)));
    if (!o.doc)
        return o;
    o.doc->InitPageList();
    o.page = o.doc->LoadPage(index);
    return o;
}

} // namespace

// The photo: each edit on a fresh copy, compared point by point with the unedited drawing at
// the place the edit should have taken each point from. The same comparison without the edit's
// mapping must score clearly worse, so a missing or mirrored edit cannot pass.
TEST(PdfPageImageCorpusTest, PhotoTurnedFlippedMovedFadedAndReplaced)
{
    struct Edit {
        const char* name;
        std::function<bool(PdfPage*, int32_t, const PdfRect&)> apply;
        // The edited image's box, from the old box.
        std::function<PdfRect(const PdfRect&)> box;
        std::function<PdfPoint(const PdfPoint&, const PdfRect&)> source;
        std::function<int(int)> shade;
    };
    const auto same = [](int v) { return v; };
    const std::vector<Edit> edits = {
        {"turned 90 clockwise",
         [](PdfPage* p, int32_t id, const PdfRect&) { return p->RotateImage(id, 90); },
         [](const PdfRect& b) {
             const PdfPoint c = Centre(b);
             const float hw = (b.y1 - b.y0) / 2, hh = (b.x1 - b.x0) / 2;
             return PdfRect{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
         },
         [](const PdfPoint& q, const PdfRect& b) {
             const PdfPoint c = Centre(b);
             return PdfPoint{c.x - (q.y - c.y), c.y + (q.x - c.x)};
         },
         same},
        {"flipped left to right",
         [](PdfPage* p, int32_t id, const PdfRect&) { return p->FlipImage(id, true, false); },
         [](const PdfRect& b) { return b; },
         [](const PdfPoint& q, const PdfRect& b) { return PdfPoint{b.x0 + b.x1 - q.x, q.y}; }, same},
        {"flipped top to bottom",
         [](PdfPage* p, int32_t id, const PdfRect&) { return p->FlipImage(id, false, true); },
         [](const PdfRect& b) { return b; },
         [](const PdfPoint& q, const PdfRect& b) { return PdfPoint{q.x, b.y0 + b.y1 - q.y}; }, same},
        {"moved into the lower left quarter",
         [](PdfPage* p, int32_t id, const PdfRect& b) {
             return p->SetImageRect(id, PdfRect{20, 20, 20 + (b.x1 - b.x0) / 2, 20 + (b.y1 - b.y0) / 2});
         },
         [](const PdfRect& b) { return PdfRect{20, 20, 20 + (b.x1 - b.x0) / 2, 20 + (b.y1 - b.y0) / 2}; },
         [](const PdfPoint& q, const PdfRect& b) { return PdfPoint{b.x0 + (q.x - 20) * 2, b.y0 + (q.y - 20) * 2}; },
         same},
        {"faded to half",
         [](PdfPage* p, int32_t id, const PdfRect&) { return p->SetImageOpacity(id, 0.5f); },
         [](const PdfRect& b) { return b; }, [](const PdfPoint& q, const PdfRect&) { return q; },
         [](int v) { return (v + 255) / 2; }},
    };
    for (const char* file : {"pic.pdf", "pic-rot90-crop.pdf"}) {
        SCOPED_TRACE(file);
        fzdoctest::TempDir dir;
        Opened original = Open(file, 0);
        ASSERT_TRUE(original.page);
        const Drawing before = Draw(original.doc.get(), dir, "before", 0);
        ASSERT_GT(before.raster.width, 0);
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            Opened o = Open(file, 0);
            ASSERT_TRUE(o.page);
            ASSERT_EQ(1u, o.page->GetImageElements().size());
            PdfPageImage* image = o.page->GetImageElements()[0];
            const PdfRect old = image->GetBBox();
            ASSERT_TRUE(edit.apply(o.page, image->GetId(), old));
            const PdfRect now = edit.box(old);
            pagetest::ExpectRect(now, image->GetBBox(), 0.05f);
            const Drawing after = Draw(o.doc.get(), dir, std::string("after-") + std::to_string(&edit - &edits[0]), 0);
            ASSERT_EQ(before.raster.width, after.raster.width);

            const Score mapped = Compare(after, before, now, [&](const PdfPoint& q) { return edit.source(q, old); },
                                         edit.shade);
            const Score unmapped = Compare(after, before, now, [](const PdfPoint& q) { return q; }, same);
            ASSERT_GT(mapped.samples, 100);
            EXPECT_LT(mapped.mean, 14.0) << "unmapped " << unmapped.mean;
            EXPECT_GT(unmapped.mean, mapped.mean * 2 + 6) << "mapped " << mapped.mean;
        }
        // Moved into a small box: its old place is left blank.
        {
            Opened o = Open(file, 0);
            ASSERT_TRUE(o.page);
            PdfPageImage* image = o.page->GetImageElements()[0];
            const PdfRect old = image->GetBBox();
            ASSERT_TRUE(o.page->SetImageRect(image->GetId(), PdfRect{20, 20, 60, 50}));
            const Drawing after = Draw(o.doc.get(), dir, "moved-small", 0);
            const PdfPoint left{old.x0 + (old.x1 - old.x0) * 0.75f, old.y0 + (old.y1 - old.y0) * 0.75f};
            EXPECT_TRUE(Near(after.At(left), {255, 255, 255}, 2));
        }
        // Replaced: same box, the new pixels, and poppler lists the new size.
        {
            Opened o = Open(file, 0);
            ASSERT_TRUE(o.page);
            PdfPageImage* image = o.page->GetImageElements()[0];
            const PdfRect old = image->GetBBox();
            ASSERT_TRUE(o.page->ReplaceImage(image->GetId(), FlatJpeg(o.page, 64, 48, 90)));
            pagetest::ExpectRect(old, image->GetBBox(), 0.05f);
            const Drawing after = Draw(o.doc.get(), dir, "replaced", 0);
            EXPECT_TRUE(Near(after.At(Centre(old)), {90, 90, 90}, 6));
            const fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", dir.File("replaced.pdf")});
            ASSERT_EQ(0, list.status);
            EXPECT_NE(std::string::npos, list.output.find("    64    48  ")) << list.output;
            EXPECT_EQ(std::string::npos, list.output.find("   440   311  ")) << list.output;
        }
    }
}

// A piece of the double rule on makeindex.pdf page 3 is a 1 x 1 stencil image, half a unit
// wide: turned it lies across the rule, moved it shows at the new place and leaves a gap,
// faded it is lighter, flipped it stays. The same on the copy turned by Rotate 90.
TEST(PdfPageImageCorpusTest, RulePieceOfTexOutputTurnedMovedFadedFlipped)
{
    constexpr int kRuleDpi = 144;
    for (const char* file : {"makeindex.pdf", "makeindex-rot90.pdf"}) {
        SCOPED_TRACE(file);
        fzdoctest::TempDir dir;
        // The first piece: a thin box between 10 and 20 units long.
        auto pick = [](PdfPage* page) -> PdfPageImage* {
            for (PdfPageImage* image : page->GetImageElements()) {
                const PdfRect b = image->GetBBox();
                const float lo = std::min(b.x1 - b.x0, b.y1 - b.y0), hi = std::max(b.x1 - b.x0, b.y1 - b.y0);
                if (hi > 10 && hi < 20 && lo < 1)
                    return image;
            }
            return nullptr;
        };
        Opened original = Open(file, 2);
        ASSERT_TRUE(original.page);
        PdfPageImage* piece = pick(original.page);
        ASSERT_TRUE(piece);
        const PdfRect b = piece->GetBBox();
        const bool upright = (b.y1 - b.y0) > (b.x1 - b.x0);
        EXPECT_EQ(std::string(file) == "makeindex.pdf", upright);
        const float length = upright ? b.y1 - b.y0 : b.x1 - b.x0;
        const PdfPoint c = Centre(b);
        const Drawing before = Draw(original.doc.get(), dir, "before", 2, kRuleDpi);
        ASSERT_GT(before.raster.width, 0);
        const int ink = before.Darkness(c);
        ASSERT_GT(ink, 100);
        // Across the rule, on the side that is blank: where the turned piece must show.
        PdfPoint across{};
        bool blank = false;
        for (float side : {-0.35f, 0.35f}) {
            const PdfPoint p = upright ? PdfPoint{c.x + side * length, c.y} : PdfPoint{c.x, c.y + side * length};
            if (!blank && before.Darkness(p) < 10) {
                across = p;
                blank = true;
            }
        }
        ASSERT_TRUE(blank);

        {
            SCOPED_TRACE("turned");
            Opened o = Open(file, 2);
            PdfPageImage* image = pick(o.page);
            ASSERT_TRUE(o.page->RotateImage(image->GetId(), 90));
            const Drawing after = Draw(o.doc.get(), dir, "turned", 2, kRuleDpi);
            EXPECT_GT(after.Darkness(across), 100);
            EXPECT_GT(after.Darkness(c), 100);
        }
        {
            SCOPED_TRACE("moved");
            Opened o = Open(file, 2);
            PdfPageImage* image = pick(o.page);
            // Into the empty margin along the page's shown left or bottom edge.
            const PdfRect target = upright ? PdfRect{20, b.y0, 20 + (b.x1 - b.x0), b.y1}
                                           : PdfRect{b.x0, 20, b.x1, 20 + (b.y1 - b.y0)};
            ASSERT_LT(before.Darkness(Centre(target)), 10);
            ASSERT_TRUE(o.page->SetImageRect(image->GetId(), target));
            const Drawing after = Draw(o.doc.get(), dir, "moved", 2, kRuleDpi);
            EXPECT_GT(after.Darkness(Centre(target)), 100);
            EXPECT_LT(after.Darkness(c), 10);
        }
        {
            SCOPED_TRACE("faded");
            Opened o = Open(file, 2);
            PdfPageImage* image = pick(o.page);
            ASSERT_TRUE(o.page->SetImageOpacity(image->GetId(), 0.4f));
            const Drawing after = Draw(o.doc.get(), dir, "faded", 2, kRuleDpi);
            const int faded = after.Darkness(c);
            EXPECT_GT(faded, ink * 0.25);
            EXPECT_LT(faded, ink * 0.55);
        }
        {
            SCOPED_TRACE("flipped");
            Opened o = Open(file, 2);
            PdfPageImage* image = pick(o.page);
            ASSERT_TRUE(o.page->FlipImage(image->GetId(), true, true));
            pagetest::ExpectRect(b, image->GetBBox(), 0.05f);
            const Drawing after = Draw(o.doc.get(), dir, "flipped", 2, kRuleDpi);
            EXPECT_NEAR(ink, after.Darkness(c), 8);
            EXPECT_LT(after.Darkness(across), 10);
        }
    }
}
