/*
 * Sorts the images and forms that pages paint into categories, merges those of one page into a
 * running list, and takes chosen XObjects off a page. ClassifyPage decides each object's type from
 * its marks or its form's content and attaches unread image probes. MergeCategories compares first
 * items, and only then do the probes load image data, which they keep for later pages.
 * DeleteXObjects works on its own from object ids. Objects are matched by object number, with the
 * generation ignored.
 */
#include "decoration/PdfXObjectClassifier.h"

#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfStreamContentParser.h"
#include "content/PdfTextObject.h"
#include "decoration/PdfBackgroundManager.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "decoration/PdfHeaderFooterManager.h"
#include "decoration/PdfWatermarkManager.h"
#include "model/PdfDocContext.h"

namespace folvane {

namespace {

int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(id & 0xffffffffu);
}

// A form's own objects only; nested forms stay unread.
constexpr uint32_t kShapeParseFlags = NoFormContent;
// Text only.
constexpr uint32_t kTextParseFlags = SkipForms | SkipImages | SkipPaths | SkipShadings;

// What a form's content tells, read once per form on a page however often the page paints it.
struct FormFacts {
    // Tells "not read yet" from "read, nothing found", so a form that fails to parse is not parsed
    // again at its next placement.
    bool shapeRead = false;
    uint64_t innerImageId = 0;
    bool imageOnly = false;
    bool textRead = false;
    std::vector<int32_t> text;
};

// Finds out whether the form holds exactly one object and that object is an image. A failed parse
// or any other content leaves imageOnly false, so the form counts as a plain form.
void ReadShape(PdfForm& form, bool complete, FormFacts& facts)
{
    facts.shapeRead = true;
    if (!complete && !form.ParseContent(nullptr, kShapeParseFlags))
        return;
    if (form.GetObjectCount() != 1)
        return;
    PdfPageObject* only = form.GetObject(0);
    if (!only || !only->IsImage())
        return;
    facts.imageOnly = true;
    const PdfImageObject* image = only->AsImage();
    facts.innerImageId = image ? image->GetXObjectId() : 0;
}

// Joins the characters of the form's text objects in list order, with nothing put between objects,
// then trims both ends.
void ReadText(PdfForm& form, bool complete, FormFacts& facts)
{
    facts.textRead = true;
    // Half-read content gives no text: the form then matches by its number only.
    if (!complete && !form.ParseContent(nullptr, kTextParseFlags))
        return;
    std::vector<int32_t>& text = facts.text;
    for (auto it = form.Begin(); it != form.End() && text.size() < PdfXObjectClassifier::kMaxTextCodePoints; ++it) {
        const PdfTextObject* object = *it ? (*it)->AsText() : nullptr;
        const int count = object ? object->GetCharCount() : 0;
        if (count <= 0)
            continue;
        for (const PdfTextChar& ch : object->CopyChars(0, count - 1)) {
            for (int32_t codePoint : ch.unicode) {
                // Leading white space is dropped before it is stored, so it does not use up the
                // code point limit.
                if (text.empty() && PdfXObjectClassifier::IsTrimmedSpace(codePoint))
                    continue;
                if (text.size() >= PdfXObjectClassifier::kMaxTextCodePoints)
                    break;
                text.push_back(codePoint);
            }
        }
    }
    // Trimming comes after the cut at the limit, so a cut text does not end in white space either.
    while (!text.empty() && PdfXObjectClassifier::IsTrimmedSpace(text.back()))
        text.pop_back();
}

PdfXObjCategory NewCategory(PdfXObjInfo item, int32_t pageNumber)
{
    PdfXObjCategory category;
    category.type = item.type;
    category.items.push_back(std::move(item));
    category.pageIds.insert(pageNumber);
    return category;
}

} // namespace

bool PdfXObjectClassifier::IsTrimmedSpace(int32_t c)
{
    // Code point 0 and the no-break space 0xA0 are not trimmed, so they count as text.
    if (c >= 0x1 && c <= 0x20)
        return true;
    switch (c) {
    case 0x1680:
    case 0x180E:
    case 0x2000:
    case 0x2006:
    case 0x2008:
    case 0x200A:
    case 0x2028:
    case 0x2029:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return false;
    }
}

std::vector<PdfXObjCategory> PdfXObjectClassifier::ClassifyPage(PdfPageObjectHolder* page, bool complete) const
{
    std::vector<PdfXObjCategory> result;
    if (!page)
        return result;
    const PdfCompoundTypeManager marks(m_document);
    const uint64_t pageId = page->GetObjectId();
    const int32_t pageNumber = NumberOf(pageId);
    // Each category of one page has one item: the first category of a type with an item of
    // that number, and the first type-3 category with a text, looked up by key.
    std::map<std::pair<int32_t, int32_t>, size_t> byNumber;
    std::map<std::vector<int32_t>, size_t> byText;
    std::unordered_map<int32_t, FormFacts> facts;

    for (auto it = page->Begin(); it != page->End(); ++it) {
        PdfPageObject* object = *it;
        if (!object)
            continue;
        PdfXObjInfo item;
        item.pageId = pageId;
        if (PdfImageObject* image = object->AsImage()) {
            item.objectId = image->GetXObjectId();
            item.type = PdfXObjInfo::kImage;
        } else if (PdfFormObject* formObject = object->AsForm()) {
            PdfForm* form = formObject->GetForm();
            if (!form)
                continue;
            item.objectId = form->GetObjectId();
            // Checked before the facts lookup: forms without an object number would otherwise all
            // share one entry.
            if (NumberOf(item.objectId) < 1)
                continue;
            FormFacts& known = facts[NumberOf(item.objectId)];
            // The marks are tried in a fixed order and the first that fits decides. Content is
            // parsed only for a header/footer, which needs its text, or an unmarked form, which
            // needs its shape.
            if (marks.IsCompoundObject(object, PdfBackgroundManager::kTypeName, false)) {
                item.type = PdfXObjInfo::kBackground;
            } else if (marks.IsCompoundObject(object, PdfHeaderFooterManager::kTypeName, false)) {
                item.type = PdfXObjInfo::kHeaderFooter;
                if (!known.textRead)
                    ReadText(*form, complete, known);
                item.textCodePoints = known.text;
            } else if (marks.IsCompoundObject(object, PdfWatermarkManager::kTypeName, false)) {
                item.type = PdfXObjInfo::kWatermark;
            } else {
                if (!known.shapeRead)
                    ReadShape(*form, complete, known);
                // An unmarked form holding only an image is treated as a watermark. Only such
                // forms get an innerImageId; a marked watermark keeps 0 and is later matched by
                // its form's number.
                item.type = known.imageOnly ? PdfXObjInfo::kWatermark : PdfXObjInfo::kForm;
                item.innerImageId = known.innerImageId;
            }
        } else {
            continue;
        }
        const int32_t number = NumberOf(item.objectId);
        if (number < 1)
            continue;

        // result.size() stands for "no match". The key includes the type, so one form painted both
        // marked and unmarked gives two categories.
        size_t match = result.size();
        const auto sameNumber = byNumber.find({item.type, number});
        if (sameNumber != byNumber.end())
            match = sameNumber->second;
        // Different forms with equal text share a category: if form 12 and then form 15 both read
        // "Page 1", 15 is missing from byNumber but found in byText, and the category of 12 gets
        // useCount 2.
        if (item.type == PdfXObjInfo::kHeaderFooter && !item.textCodePoints.empty()) {
            const auto sameText = byText.find(item.textCodePoints);
            if (sameText != byText.end() && sameText->second < match)
                match = sameText->second;
        }
        if (match < result.size()) {
            ++result[match].items.front().useCount;
            continue;
        }
        // Going on instead of stopping lets later objects still raise the use counts of categories
        // already kept.
        if (result.size() >= kMaxCategories)
            continue;
        // Creating a probe reads nothing; the image is loaded only when a comparison needs it.
        if (item.type == PdfXObjInfo::kImage)
            item.probe = std::make_shared<PdfXObjImageProbe>(item.objectId);
        else if (NumberOf(item.innerImageId) > 0)
            item.probe = std::make_shared<PdfXObjImageProbe>(item.innerImageId);
        // Both maps store the index the new category is about to get, so they are filled before
        // push_back, and before item is moved from.
        byNumber.emplace(std::make_pair(item.type, number), result.size());
        if (item.type == PdfXObjInfo::kHeaderFooter && !item.textCodePoints.empty())
            byText.emplace(item.textCodePoints, result.size());
        result.push_back(NewCategory(std::move(item), pageNumber));
    }
    return result;
}

// Tests run from cheap to costly: a 600 by 400 image against a 600 by 401 one is settled without
// reading either stream. An image that cannot be read matches only its own number.
bool PdfXObjectClassifier::SameImage(PdfXObjImageProbe& a, PdfXObjImageProbe& b, bool followMasks) const
{
    if (a.GetNumber() == b.GetNumber())
        return true;
    const FzLibDoc doc = m_document ? m_document->GetLibraryDocument() : FzLibDoc();
    if (!a.ReadHeader(doc) || !b.ReadHeader(doc))
        return false;
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    if (!a.ReadData(doc) || !b.ReadData(doc))
        return false;
    if (a.GetRawLength() != b.GetRawLength() || std::memcmp(a.GetDigest(), b.GetDigest(), 16) != 0)
        return false;
    // Valid here because ReadHeader has succeeded for both. An image with a soft mask never equals
    // one without, even if their own data agree.
    PdfXObjImageProbe* maskA = a.GetMask();
    PdfXObjImageProbe* maskB = b.GetMask();
    if (!maskA || !maskB)
        return !maskA && !maskB;
    // A mask's own mask is not followed: masks that mask each other end here.
    if (!followMasks)
        return true;
    return SameImage(*maskA, *maskB, false);
}

bool PdfXObjectClassifier::IsSameImage(uint64_t a, uint64_t b) const
{
    // Temporary probes, so every call reads the images again; items carrying probes avoid that.
    PdfXObjImageProbe probeA(a);
    PdfXObjImageProbe probeB(b);
    return SameImage(probeA, probeB, true);
}

// The caller has already checked that both types are equal, so only the type of q is looked at.
bool PdfXObjectClassifier::FirstItemsMatch(const PdfXObjInfo& q, const PdfXObjInfo& c) const
{
    auto same = [this](const std::shared_ptr<PdfXObjImageProbe>& probeA, uint64_t idA,
                       const std::shared_ptr<PdfXObjImageProbe>& probeB, uint64_t idB) {
        if (probeA && probeB)
            return SameImage(*probeA, *probeB, true);
        // An item without a probe can still be compared, through its id.
        return IsSameImage(idA, idB);
    };
    if (q.type == PdfXObjInfo::kImage)
        return same(q.probe, q.objectId, c.probe, c.objectId);
    if (q.type == PdfXObjInfo::kHeaderFooter)
        return q.textCodePoints == c.textCodePoints;
    if (q.type == PdfXObjInfo::kWatermark && NumberOf(q.innerImageId) > 0 && NumberOf(c.innerImageId) > 0)
        return same(q.probe, q.innerImageId, c.probe, c.innerImageId);
    return NumberOf(q.objectId) == NumberOf(c.objectId);
}

void PdfXObjectClassifier::MergeCategories(std::vector<PdfXObjCategory>& list,
                                           std::vector<PdfXObjCategory> pageCategories) const
{
    // New categories wait here so that list holds only earlier pages' categories while this page
    // is matched.
    std::vector<PdfXObjCategory> unmatched;
    for (PdfXObjCategory& c : pageCategories) {
        if (c.items.empty())
            continue;
        PdfXObjCategory* joined = nullptr;
        for (PdfXObjCategory& q : list) {
            // Joining appends behind the front item, so the item a category is compared by stays
            // the same as it grows.
            if (q.type == c.type && !q.items.empty() && FirstItemsMatch(q.items.front(), c.items.front())) {
                joined = &q;
                break;
            }
        }
        if (!joined) {
            unmatched.push_back(std::move(c));
            continue;
        }
        for (PdfXObjInfo& item : c.items) {
            if (joined->items.size() >= kMaxItemsPerCategory)
                break;
            joined->items.push_back(std::move(item));
        }
        // Outside the item limit on purpose: a full category still records the page.
        joined->pageIds.insert(c.pageIds.begin(), c.pageIds.end());
    }
    // Categories new with this page are never compared with each other.
    for (PdfXObjCategory& c : unmatched) {
        if (list.size() >= kMaxCategories)
            break;
        if (c.items.size() > kMaxItemsPerCategory)
            c.items.resize(kMaxItemsPerCategory);
        list.push_back(std::move(c));
    }
}

bool PdfXObjectClassifier::DeleteXObjects(PdfPageObjectHolder* page, const std::vector<uint64_t>& ids,
                                          std::vector<std::unique_ptr<PdfPageObject>>* removed) const
{
    if (!page || ids.empty())
        return false;
    std::unordered_set<int32_t> numbers;
    for (uint64_t id : ids) {
        if (NumberOf(id) > 0)
            numbers.insert(NumberOf(id));
    }
    // Null entries advance index too, so the indices stay true positions in the page's list, in
    // ascending order.
    std::vector<int> indices;
    int index = 0;
    for (auto it = page->Begin(); it != page->End(); ++it, ++index) {
        PdfPageObject* object = *it;
        int32_t number = 0;
        if (const PdfImageObject* image = object ? object->AsImage() : nullptr)
            number = NumberOf(image->GetXObjectId());
        else if (const PdfFormObject* formObject = object ? object->AsForm() : nullptr)
            number = formObject->GetForm() ? NumberOf(formObject->GetForm()->GetObjectId()) : 0;
        if (number > 0 && numbers.count(number))
            indices.push_back(index);
    }
    if (indices.empty())
        return false;
    // One pass over the list, however many placements go.
    const bool wasModified = page->IsModified();
    // From here this function owns the taken objects, until they go back to the page, pass to
    // removed or are deleted.
    std::vector<PdfPageObject*> taken = page->RemoveObjectsAt(indices);
    page->SetModified(true);
    if (PdfContentWriter(page).Write(true) != 1) {
        // The old content stays: so do its objects.
        std::vector<std::pair<int, PdfPageObject*>> back;
        // Each object is paired with its old index, so the painting order is restored: objects
        // taken from 1 and 3 return to 1 and 3.
        for (size_t i = 0; i < taken.size() && i < indices.size(); ++i)
            back.emplace_back(indices[i], taken[i]);
        page->InsertObjectsAt(back);
        // Restores the earlier flag, so a page with unsaved changes of its own stays marked as
        // modified.
        page->SetModified(wasModified);
        return false;
    }
    for (PdfPageObject* object : taken) {
        if (removed)
            removed->emplace_back(object);
        else
            delete object;
    }
    return true;
}

} // namespace folvane
