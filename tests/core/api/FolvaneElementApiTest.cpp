// The element at a position: precedence of Redact comments, links, other comments and images,
// edges, the result record, and the same on a page turned by 90 degrees with an offset crop box.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneElementApi.h"

namespace {

// Closing through the exported call lets a failed ASSERT, which returns early, still close the
// document.
struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

// /Length counts the data alone, not the line break put before endstream: the one-byte image gets
// /Length 1.
std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

const char* const kLinkAction = "/A << /S /URI /URI (https://example.org) >>";

// Annotations 4-9, the content 10 and the image 11 (PDF space): Square and a link over it, a
// Redact with a link over it, two overlapping comments, an image alone.
std::string Fixture(const std::string& boxes)
{
    // Objects are numbered by their place in this list, from 1. The references inside the
    // dictionaries and the numbers in kCases rest on that order, so a new object belongs at the
    // end.
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + boxes +
            " /Contents 10 0 R /Resources << /XObject << /Im0 11 0 R >> >> "
            "/Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] >>",
        "<< /Type /Annot /Subtype /Link /Rect [150 150 250 250] " + std::string(kLinkAction) + " >>",
        "<< /Type /Annot /Subtype /Redact /Rect [300 100 400 200] >>",
        "<< /Type /Annot /Subtype /Link /Rect [350 150 450 250] " + std::string(kLinkAction) + " >>",
        "<< /Type /Annot /Subtype /Circle /Rect [100 300 200 400] >>",
        "<< /Type /Annot /Subtype /Text /Rect [150 350 250 450] >>",
        Stream("", "q 100 0 0 100 300 500 cm /Im0 Do Q"),
        Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
               "\x80"),
    });
}

// For an annotation elementId and objectNumber are equal; for the image they differ, 1 against
// object 11.
struct Case {
    const char* name;
    float x, y; // PDF space
    int32_t result;
    int32_t kind;
    int32_t elementId;
    int32_t objectNumber;
    float rect[4]; // PDF space of the element found
};

const std::vector<Case> kCases = {
    {"square under a link", 175, 175, 1, 5, 5, 5, {150, 150, 250, 250}},
    {"square alone", 110, 110, 1, 1, 4, 4, {100, 100, 200, 200}},
    {"redact under a link", 375, 175, 1, 1, 6, 6, {300, 100, 400, 200}},
    {"link alone", 440, 240, 1, 5, 7, 7, {350, 150, 450, 250}},
    {"overlap: the later", 175, 375, 1, 1, 9, 9, {150, 350, 250, 450}},
    {"on the circle's edge", 100, 320, 1, 1, 8, 8, {100, 300, 200, 400}},
    {"on the note's corner", 250, 450, 1, 1, 9, 9, {150, 350, 250, 450}},
    {"image alone", 350, 550, 1, 4, 1, 11, {300, 500, 400, 600}},
    {"image edge", 400, 600, 1, 4, 1, 11, {300, 500, 400, 600}},
    {"nothing", 50, 50, 0, 0, 0, 0, {0, 0, 0, 0}},
    {"just outside the square", 99.5f, 110, 0, 0, 0, 0, {0, 0, 0, 0}},
};

// PDF point to device space, and rectangles, for the page's boxes.
struct Space {
    // True for /Rotate 90; the four numbers are the visible box in PDF space.
    bool turned;
    float cx0, cy0, cx1, cy1;
    // For (175, 175) the plain page gives (175, 617), from 792 - 175, and the turned one with its
    // crop corner at (20, 30) gives (145, 155).
    FOLVANE_POINT_s Point(float x, float y) const
    {
        // Turned clockwise: the crop box's lower-left corner is the top-left of the view.
        return turned ? FOLVANE_POINT_s{y - cy0, x - cx0} : FOLVANE_POINT_s{x - cx0, cy1 - y};
    }
};

// Every point of kCases lies inside both boxes used below, so the same results are expected for
// each; only the device coordinates change.
void RunCases(const std::string& boxes, const Space& space)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("elements.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, Fixture(boxes)));
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    ASSERT_TRUE(doc);
    for (const Case& c : kCases) {
        const FOLVANE_POINT_s p = space.Point(c.x, c.y);
        FOLVANE_PAGE_ELEMENT_s e{};
        // A value that is no kind, so that a miss can be seen to leave the record unwritten.
        e.kind = -7;
        EXPECT_EQ(c.result, FOLVANE_GetPageElementAtPos(doc.get(), 0, &p, &e)) << c.name;
        // The record is optional: without it the call still answers whether there is an element.
        EXPECT_EQ(c.result, FOLVANE_GetPageElementAtPos(doc.get(), 0, &p, nullptr)) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(-7, e.kind) << c.name << ": untouched";
            continue;
        }
        EXPECT_EQ(c.kind, e.kind) << c.name;
        EXPECT_EQ(c.elementId, e.elementId) << c.name;
        EXPECT_EQ(c.objectNumber, e.objectId.objNum) << c.name;
        EXPECT_EQ(3, e.pageId.objNum) << c.name;
        // Flipping or swapping axes changes which corner comes first: on the plain page the
        // Square's y runs from 692 to 592. Smallest and largest values are therefore compared for
        // each axis.
        const FOLVANE_POINT_s a = space.Point(c.rect[0], c.rect[1]);
        const FOLVANE_POINT_s b = space.Point(c.rect[2], c.rect[3]);
        EXPECT_NEAR(std::min(a.x, b.x), std::min(e.rect.x0, e.rect.x1), 0.01f) << c.name;
        EXPECT_NEAR(std::max(a.x, b.x), std::max(e.rect.x0, e.rect.x1), 0.01f) << c.name;
        EXPECT_NEAR(std::min(a.y, b.y), std::min(e.rect.y0, e.rect.y1), 0.01f) << c.name;
        EXPECT_NEAR(std::max(a.y, b.y), std::max(e.rect.y0, e.rect.y1), 0.01f) << c.name;
    }
    // A missing document, a missing position and a page index outside the single page all answer
    // 0, the same as a miss.
    const FOLVANE_POINT_s p{1, 1};
    FOLVANE_PAGE_ELEMENT_s e{};
    EXPECT_EQ(0, FOLVANE_GetPageElementAtPos(nullptr, 0, &p, &e));
    EXPECT_EQ(0, FOLVANE_GetPageElementAtPos(doc.get(), 0, nullptr, &e));
    EXPECT_EQ(0, FOLVANE_GetPageElementAtPos(doc.get(), 1, &p, &e));
    EXPECT_EQ(0, FOLVANE_GetPageElementAtPos(doc.get(), -1, &p, &e));
}

} // namespace

TEST(FolvaneElementApiTest, PrecedenceOnAPlainPage)
{
    RunCases("/MediaBox [0 0 612 792]", Space{false, 0, 0, 612, 792});
}

// The view is 750 wide and 580 high, the crop box's sides exchanged. The offsets 20 and 30 differ,
// so mixing up the two axes would show in the results.
TEST(FolvaneElementApiTest, PrecedenceOnATurnedPageWithOffsetCropBox)
{
    RunCases("/MediaBox [0 0 612 792] /CropBox [20 30 600 780] /Rotate 90", Space{true, 20, 30, 600, 780});
}
