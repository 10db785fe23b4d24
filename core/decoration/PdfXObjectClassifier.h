#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "decoration/PdfXObjCategory.h"

namespace folvane {

class PdfDocContext;
class PdfPageObject;
class PdfPageObjectHolder;
class PdfXObjImageProbe;

// Groups the XObjects that pages draw into categories of XObjects showing the same thing:
// images, backgrounds, headers/footers, watermarks and other forms. Keeps nothing between calls.
class PdfXObjectClassifier {
public:
    // Lists stay bounded whatever a page holds: a category keeps this many items (its pages
    // are all counted), a list this many categories, a header text this many code points.
    static constexpr size_t kMaxItemsPerCategory = 4096;
    static constexpr size_t kMaxCategories = 4096;
    static constexpr size_t kMaxTextCodePoints = 1024;

    explicit PdfXObjectClassifier(PdfDocContext* document) : m_document(document) {}

    // The categories of one page, one item each, in the order their objects are painted.
    // complete: the page's forms are parsed already; otherwise each form is parsed here.
    std::vector<PdfXObjCategory> ClassifyPage(PdfPageObjectHolder* page, bool complete) const;
    // Adds the page's categories to the list: a category joins the first of the list with its
    // type whose first item matches its own first item; the rest are appended in order.
    void MergeCategories(std::vector<PdfXObjCategory>& list, std::vector<PdfXObjCategory> pageCategories) const;
    // Equal numbers, or equal size, raw data and soft masks (masks compared one level deep).
    bool IsSameImage(uint64_t a, uint64_t b) const;
    // Takes every top-level object placing one of the XObjects off the page and rewrites its
    // content; the XObjects and resources stay. False when nothing places them or the content
    // cannot be stored (the page is then as it was). The objects taken go to removed when given
    // (a loaded page's model may still point at them until it is rebuilt), else are deleted.
    bool DeleteXObjects(PdfPageObjectHolder* page, const std::vector<uint64_t>& ids,
                        std::vector<std::unique_ptr<PdfPageObject>>* removed = nullptr) const;

    // White space as header texts are trimmed of it.
    static bool IsTrimmedSpace(int32_t codePoint);

private:
    bool SameImage(PdfXObjImageProbe& a, PdfXObjImageProbe& b, bool followMasks) const;
    bool FirstItemsMatch(const PdfXObjInfo& q, const PdfXObjInfo& c) const;

    PdfDocContext* m_document = nullptr;
};

} // namespace folvane
