#include "document/PdfPartTrimmer.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "content/PdfContentReader.h"
#include "content/PdfContentWriter.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfStreamContentParser.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "document/PdfDocument.h"
#include "fz/FzDocument.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"

namespace folvane {

namespace {

bool IsFinite(const PdfRect& r)
{
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// Only a box that is known (finite, not inverted) can lie outside.
bool Outside(const PdfRect& box, const PdfRect& part)
{
    return IsFinite(box) && PdfPageText::LiesOutside(part, box);
}

// Maximal runs of characters outside the box: how many cuts the object would take.
int CutRanges(const PdfTextObject& text, const PdfRect& part)
{
    int ranges = 0;
    bool inRange = false;
    for (const PdfTextChar& ch : text.GetChars()) {
        const bool out = Outside(ch.box, part);
        if (out && !inRange)
            ++ranges;
        inRange = out;
    }
    return ranges;
}

enum class Fate { Keep, Remove, Cut };

Fate FateOf(PdfPageObject& object, const PdfRect& part)
{
    if (PdfTextObject* text = object.AsText()) {
        // Text that clips (modes 4 to 7) shapes what follows it: it stays as it is.
        if (text->GetTextState().GetRenderMode() >= 4 || text->GetCharCount() == 0)
            return Fate::Keep;
        if (Outside(text->GetBBox(), part))
            return Fate::Remove;
        const int ranges = CutRanges(*text, part);
        if (ranges == 0 || ranges > PdfPartTrimmer::kMaxCutRanges)
            return Fate::Keep;
        // Every character outside: the object goes.
        for (const PdfTextChar& ch : text->GetChars()) {
            if (!Outside(ch.box, part))
                return Fate::Cut;
        }
        return Fate::Remove;
    }
    // A shading paints the clip it is shown in; its box says little about that.
    if (object.IsShade())
        return Fate::Keep;
    return Outside(object.GetBBox(), part) ? Fate::Remove : Fate::Keep;
}

std::string XObjectNameOf(PdfPageObject& object)
{
    if (const PdfFormObject* form = object.AsForm())
        return form->GetXObjectName();
    if (const PdfImageObject* image = object.AsImage())
        return image->GetXObjectName();
    return std::string();
}

// The annotations of the page wholly outside the box; a popup goes with its parent when the
// page lists that parent.
std::unordered_set<int> AnnotsOutside(const FzPage& record, const PdfRect& part)
{
    std::unordered_set<int> outside;
    const FzObject annots = record.GetPageDict().DictGet("Annots");
    if (!annots.IsArray())
        return outside;
    const int n = annots.ArrayLength();
    std::unordered_map<int, bool> goneByNumber;
    std::vector<std::pair<int, int>> popups;
    for (int i = 0; i < n; ++i) {
        const FzObject annot = annots.ArrayGet(i);
        const int number = annot.GetObjectNumber();
        if (!annot.IsDict() || number <= 0)
            continue;
        const FzObject rect = annot.DictGet("Rect");
        const bool gone = rect.IsArray() && rect.ArrayLength() == 4 && Outside(rect.ToRect(), part);
        goneByNumber[number] = gone;
        const FzObject parent = annot.DictGet("Parent");
        if (annot.DictGet("Subtype").ToName() == "Popup" && parent.IsIndirect())
            popups.emplace_back(number, parent.GetObjectNumber());
    }
    for (const auto& popup : popups) {
        auto parent = goneByNumber.find(popup.second);
        if (parent != goneByNumber.end())
            goneByNumber[popup.first] = parent->second;
    }
    for (const auto& entry : goneByNumber) {
        if (entry.second)
            outside.insert(entry.first);
    }
    return outside;
}

// The XObject names no longer painted, out of the page's own XObject dictionary: a split part
// gets a copy of that dictionary, and an image it no longer shows must not stay in the file
// with it. A dictionary the page may share (indirect, or inherited) is left alone.
void DropUnusedXObjects(const FzPage& record, const std::set<std::string>& removed,
                        const std::set<std::string>& kept)
{
    const FzObject resources = record.GetPageDict().DictGet("Resources");
    if (resources.IsEmpty() || resources.IsIndirect() || !resources.IsDict())
        return;
    const FzObject xobjects = resources.DictGet("XObject");
    if (xobjects.IsEmpty() || xobjects.IsIndirect() || !xobjects.IsDict())
        return;
    for (const std::string& name : removed) {
        if (!name.empty() && kept.count(name) == 0)
            xobjects.DictDelete(name.c_str());
    }
}

// The marked-content ids an object stands in: inline properties, or those the page's
// /Properties resources name.
void AddMarkedContentIds(const PdfPageObject& object, const FzObject& properties, std::unordered_set<int>& ids)
{
    const std::vector<PdfContentMark>* marks = object.GetMarks().GetMarks();
    for (size_t i = 0; marks && i < marks->size(); ++i) {
        const PdfContentMark& mark = (*marks)[i];
        const FzObject dict = !mark.properties.IsEmpty() ? mark.properties
                              : mark.propertyName.empty() ? FzObject()
                                                          : properties.DictGet(mark.propertyName.c_str());
        const FzObject id = dict.IsDict() ? dict.DictGet("MCID") : FzObject();
        if (id.IsInt())
            ids.insert(id.ToInt());
    }
}

} // namespace

PdfPartTrimmer::Result PdfPartTrimmer::Trim(PdfDocument* document, int index, const PdfRect& box,
                                            std::unordered_set<int>* markedContent)
{
    FzDocument* library = document ? document->GetFzDocument() : nullptr;
    FzPage* record = library ? library->GetPage(index) : nullptr;
    std::unique_ptr<PdfPage> page(record ? document->CreatePage(index) : nullptr);
    if (!page)
        return Result::Failed;
    // Forms stay whole, so their content is not read: a page that paints a huge tree of forms
    // costs what its own content costs.
    PdfParseBudget budget;
    budget.objectsLeft = kMaxObjects;
    budget.contentBytesLeft = kMaxContentBytes;
    if (!PdfContentReader(page.get()).Parse(nullptr, NoFormContent, &budget))
        return Result::NotRead;

    bool contentChanged = false;
    std::set<std::string> removedNames;
    std::set<std::string> keptNames;
    const FzObject properties = markedContent ? record->GetPageDict().DictGet("Resources").DictGet("Properties") : FzObject();
    for (int i = page->GetObjectCount() - 1; i >= 0; --i) {
        PdfPageObject* object = page->GetObject(i);
        if (!object)
            continue;
        switch (FateOf(*object, box)) {
        case Fate::Keep:
            keptNames.insert(XObjectNameOf(*object));
            if (markedContent)
                AddMarkedContentIds(*object, properties, *markedContent);
            break;
        case Fate::Cut:
            contentChanged |= PdfPageText(page.get(), object).RemoveCharsOutsideHolderRect(box);
            if (markedContent)
                AddMarkedContentIds(*object, properties, *markedContent);
            break;
        case Fate::Remove:
            removedNames.insert(XObjectNameOf(*object));
            delete page->RemoveObjectAt(i);
            contentChanged = true;
            break;
        }
    }
    const std::unordered_set<int> annots = AnnotsOutside(*record, box);
    if (!contentChanged && annots.empty())
        return Result::Unchanged;
    // The content first: when it cannot be stored, nothing else changes either.
    if (contentChanged && PdfContentWriter(page.get()).Write(true) == 0)
        return Result::Failed;
    if (contentChanged)
        DropUnusedXObjects(*record, removedNames, keptNames);
    if (!annots.empty()) {
        FzObject previous;
        FzObject current;
        record->RemoveAnnotRefs(annots, previous, current);
    }
    return Result::Trimmed;
}

} // namespace folvane
