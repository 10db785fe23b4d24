#include "navigation/PdfOutlineTree.h"

#include <algorithm>
#include <unordered_set>

#include "document/PdfDocument.h"
#include "content/PdfTextObject.h"
#include "navigation/PdfOutlineItem.h"
#include "page/PdfPage.h"
#include "page/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

int NumberOf(uint64_t id)
{
    return static_cast<int>(id & 0xFFFFFFFFu);
}

bool SameItem(uint64_t a, uint64_t b)
{
    return NumberOf(a) > 0 && NumberOf(a) == NumberOf(b);
}

// Far more levels than any real outline; a Parent chain longer than this is broken.
constexpr int kMaxParentDepth = 4096;

bool Overlaps(const PdfRect& a, const PdfRect& b)
{
    return std::min(a.x1, b.x1) >= std::max(a.x0, b.x0) && std::min(a.y1, b.y1) >= std::max(a.y0, b.y0);
}

// The characters of every line (of a block and paragraph that touch the rectangle) whose
// vertical middle lies within the rectangle's height and whose height spans its middle.
std::vector<uint32_t> TextUnderRect(const PdfPage& page, const PdfRect& rect)
{
    std::vector<uint32_t> text;
    const float middle = (rect.y0 + rect.y1) / 2;
    for (const std::vector<PdfTextBlock*>* list : {&page.GetTextBlocks(), &page.GetSourceTextBlocks()}) {
    for (const PdfTextBlock* block : *list) {
        if (!block || block->IsDeleted() || !Overlaps(block->GetBBox(), rect))
            continue;
        for (int p = 0; p < block->GetParagraphCount(); ++p) {
            const PdfTextParagraph* paragraph = block->GetParagraph(p);
            if (!paragraph || !Overlaps(paragraph->GetBBox(), rect))
                continue;
            for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                const PdfTextLine* line = paragraph->GetLine(l);
                if (!line)
                    continue;
                const PdfRect& box = line->GetBBox();
                const float lineMiddle = (box.y0 + box.y1) / 2;
                if (lineMiddle < rect.y0 || lineMiddle > rect.y1 || middle < box.y0 || middle > box.y1)
                    continue;
                for (int r = 0; r < line->GetRunCount(); ++r) {
                    const PdfPageText* run = line->GetRun(r);
                    const PdfTextObject* object = run ? run->GetTextObject() : nullptr;
                    if (!object)
                        continue;
                    for (const PdfTextChar& ch : object->GetChars()) {
                        for (int32_t u : ch.unicode)
                            text.push_back(static_cast<uint32_t>(u));
                    }
                }
            }
        }
    }
    }
    return text;
}

std::string ToUtf8(const std::vector<uint32_t>& text)
{
    std::string out;
    out.reserve(text.size());
    char bytes[4];
    for (uint32_t u : text) {
        // Surrogates and values past U+10FFFF have no UTF-8 form.
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
            u = 0xFFFD;
        const int n = EncodeUtf8CodePoint(bytes, u);
        out.append(bytes, static_cast<size_t>(n > 0 ? n : 0));
    }
    return out;
}

} // namespace

PdfOutlineTree::PdfOutlineTree(PdfDocument* document) : m_document(document)
{
    if (m_document)
        m_outlines = m_document->GetCatalog().DictGet("Outlines");
    RefreshFirstItem();
}

void PdfOutlineTree::RefreshFirstItem()
{
    m_first = m_outlines.IsDict() ? PdfOutlineItem::DictId(m_outlines.DictGet("First")) : 0;
}

uint64_t PdfOutlineTree::GetFirstItemId()
{
    RefreshFirstItem();
    return m_first;
}

uint64_t PdfOutlineTree::GetLastItemId() const
{
    const FzObject last = m_outlines.IsDict() ? m_outlines.DictGet("Last") : FzObject();
    const int number = last.GetObjectNumber();
    if (number <= 0)
        return 0;
    return static_cast<uint32_t>(number) | (static_cast<uint64_t>(static_cast<uint32_t>(last.GetGeneration())) << 32);
}

int PdfOutlineTree::OutlinesNumber() const
{
    return m_outlines.IsDict() ? m_outlines.GetObjectNumber() : 0;
}

FzObject PdfOutlineTree::LoadItem(uint64_t id) const
{
    if (!m_document || NumberOf(id) <= 0)
        return FzObject();
    // The root is no item: linking it into a chain would make the outline cyclic.
    if (NumberOf(id) == OutlinesNumber())
        return FzObject();
    FzObject item = FzObject::LoadObject(m_document->GetLibraryDocument(), NumberOf(id), static_cast<int>(id >> 32));
    return item.IsDict() ? item : FzObject();
}

PdfOutlineItemInfo PdfOutlineTree::GetItemInfo(uint64_t id) const
{
    const FzObject item = LoadItem(id);
    if (item.IsEmpty())
        return PdfOutlineItemInfo();
    return PdfOutlineItem(m_document, item).ReadInfo(OutlinesNumber());
}

void PdfOutlineTree::EnsureRoot()
{
    if (m_outlines.IsDict() || !m_document)
        return;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    FzObject root = FzObject::NewDict(doc, 3);
    root.DictPut("Type", FzObject::NewName(doc, "Outlines"));
    FzObject ref = FzObject::AddObject(doc, root);
    if (ref.IsEmpty())
        return;
    m_document->GetCatalog().DictPut("Outlines", ref);
    m_outlines = ref;
}

bool PdfOutlineTree::IsInSubtree(uint64_t candidate, uint64_t item) const
{
    if (NumberOf(candidate) <= 0)
        return false;
    std::unordered_set<int> seen;
    uint64_t at = candidate;
    for (int depth = 0; NumberOf(at) > 0 && depth < kMaxParentDepth; ++depth) {
        if (SameItem(at, item))
            return true;
        if (!seen.insert(NumberOf(at)).second)
            return true; // a Parent loop: no placement in it is safe
        at = GetItemInfo(at).parent;
    }
    return NumberOf(at) > 0;
}

bool PdfOutlineTree::AddItem(PdfOutlineItemInfo& record)
{
    if (!m_document)
        return false;
    EnsureRoot();
    if (!m_outlines.IsDict())
        return false;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    FzObject item;
    bool created = false;
    if (NumberOf(record.id) > 0) {
        item = LoadItem(record.id);
        // An item placed beside itself or under its own subtree would close a loop.
        if (item.IsEmpty() || SameItem(record.prev, record.id) || SameItem(record.next, record.id)
            || IsInSubtree(record.parent, record.id))
            return false;
    } else {
        item = FzObject::AddObject(doc, FzObject::NewDict(doc, 8));
        if (!item.IsDict())
            return false;
        record.id = static_cast<uint32_t>(item.GetObjectNumber())
                    | (static_cast<uint64_t>(static_cast<uint32_t>(item.GetGeneration())) << 32);
        created = true;
    }
    if (NumberOf(record.parent) > 0 && LoadItem(record.parent).IsEmpty())
        return false;

    const PdfOutlineItem accessor(m_document, item);
    accessor.SetParent(record.parent);
    accessor.SetPrev(record.prev);
    accessor.SetNext(record.next);
    accessor.SetFirst(record.first);
    accessor.SetLast(record.last);
    accessor.SetTitle(record.title);
    accessor.SetAction(record.action);
    if (created && !record.style.color.empty())
        accessor.SetStyle(record.style);

    if (NumberOf(record.prev) > 0) {
        const FzObject prev = LoadItem(record.prev);
        if (!prev.IsEmpty())
            PdfOutlineItem(m_document, prev).SetNext(record.id);
    }
    if (NumberOf(record.next) > 0) {
        const FzObject next = LoadItem(record.next);
        if (!next.IsEmpty())
            PdfOutlineItem(m_document, next).SetPrev(record.id);
    }

    if (NumberOf(record.parent) > 0) {
        const PdfOutlineItemInfo parent = GetItemInfo(record.parent);
        const PdfOutlineItem parentItem(m_document, LoadItem(record.parent));
        if (NumberOf(parent.first) <= 0) {
            parentItem.SetFirst(record.id);
            parentItem.SetLast(record.id);
        } else {
            if (parent.first == record.next || SameItem(parent.first, record.next))
                parentItem.SetFirst(record.id);
            if (SameItem(parent.last, record.prev))
                parentItem.SetLast(record.id);
        }
    } else {
        item.DictPut("Parent", FzObject::NewIndirect(doc, m_outlines.GetObjectNumber(), m_outlines.GetGeneration()));
        RefreshFirstItem();
        const PdfOutlineItem root(m_document, m_outlines);
        if (IsEmpty()) {
            root.SetFirst(record.id);
            root.SetLast(record.id);
        } else {
            if (SameItem(m_first, record.next))
                root.SetFirst(record.id);
            if (SameItem(GetLastItemId(), record.prev))
                root.SetLast(record.id);
        }
    }
    RefreshFirstItem();
    return true;
}

bool PdfOutlineTree::DeleteItem(uint64_t id)
{
    if (IsEmpty())
        return false;
    const FzObject item = LoadItem(id);
    if (item.IsEmpty())
        return false;
    const PdfOutlineItemInfo info = PdfOutlineItem(m_document, item).ReadInfo(OutlinesNumber());
    if (NumberOf(info.prev) > 0)
        PdfOutlineItem(m_document, LoadItem(info.prev)).SetNext(info.next);
    if (NumberOf(info.next) > 0)
        PdfOutlineItem(m_document, LoadItem(info.next)).SetPrev(info.prev);
    if (NumberOf(info.parent) > 0) {
        const PdfOutlineItemInfo parent = GetItemInfo(info.parent);
        const PdfOutlineItem parentItem(m_document, LoadItem(info.parent));
        if (SameItem(parent.first, info.id))
            parentItem.SetFirst(info.next);
        if (SameItem(parent.last, info.id))
            parentItem.SetLast(info.prev);
    } else {
        RefreshFirstItem();
        const PdfOutlineItem root(m_document, m_outlines);
        if (SameItem(m_first, info.id))
            root.SetFirst(info.next);
        if (SameItem(GetLastItemId(), info.id))
            root.SetLast(info.prev);
    }
    m_outlines.DictDelete("Count");
    RefreshFirstItem();
    return true;
}

bool PdfOutlineTree::MoveItem(uint64_t id, uint64_t parent, uint64_t prev, uint64_t next)
{
    if (IsEmpty() || LoadItem(id).IsEmpty())
        return false;
    // Refused before anything is unlinked: under its own subtree the item would be lost.
    if (IsInSubtree(parent, id) || SameItem(prev, id) || SameItem(next, id))
        return false;
    PdfOutlineItemInfo record = GetItemInfo(id);
    if (!DeleteItem(id))
        return false;
    record.parent = parent;
    record.prev = prev;
    record.next = next;
    return AddItem(record);
}

bool PdfOutlineTree::DeleteAllItems()
{
    if (IsEmpty())
        return false;
    m_outlines.DictDelete("First");
    m_outlines.DictDelete("Last");
    m_outlines.DictDelete("Count");
    RefreshFirstItem();
    return true;
}

bool PdfOutlineTree::SetRootFirstLast(uint64_t first, uint64_t last)
{
    EnsureRoot();
    const PdfOutlineItem root(m_document, m_outlines);
    if (NumberOf(first) > 0) {
        root.SetFirst(first);
        root.SetLast(NumberOf(last) > 0 ? last : first);
    } else {
        root.SetFirst(0);
        root.SetLast(last);
    }
    m_outlines.DictDelete("Count");
    RefreshFirstItem();
    return true;
}

bool PdfOutlineTree::SetItemTitle(uint64_t id, const std::string& title)
{
    const FzObject item = IsEmpty() ? FzObject() : LoadItem(id);
    if (item.IsEmpty())
        return false;
    PdfOutlineItem(m_document, item).SetTitle(title);
    return true;
}

bool PdfOutlineTree::SetItemAction(uint64_t id, const PdfActionInfo& action)
{
    const FzObject item = IsEmpty() ? FzObject() : LoadItem(id);
    if (item.IsEmpty())
        return false;
    PdfOutlineItem(m_document, item).SetAction(action);
    return true;
}

bool PdfOutlineTree::SetItemDestination(uint64_t id, const PdfActionInfo& destination)
{
    PdfActionInfo action;
    action.kind = 1;
    action.pageObjectNumber = destination.pageObjectNumber;
    action.pageGeneration = destination.pageGeneration;
    action.pageIndex = destination.pageIndex;
    action.destKind = destination.destKind;
    action.left = destination.left;
    action.bottom = destination.bottom;
    action.right = destination.right;
    action.top = destination.top;
    action.zoom = destination.zoom;
    action.destName = destination.destName;
    return SetItemAction(id, action);
}

bool PdfOutlineTree::SetItemStyle(uint64_t id, const PdfOutlineItemStyle& style)
{
    const FzObject item = IsEmpty() ? FzObject() : LoadItem(id);
    if (item.IsEmpty())
        return false;
    PdfOutlineItem(m_document, item).SetStyle(style);
    return true;
}

std::vector<uint32_t> PdfOutlineTree::CutAtDotLeader(const std::vector<uint32_t>& text)
{
    const size_t n = text.size();
    for (size_t i = 1; i + 4 < n; ++i) {
        if (text[i] != '.')
            continue;
        bool leader = true;
        for (size_t k = 1; k <= 4 && leader; ++k)
            leader = text[i + k] == '.' || text[i + k] == ' ';
        if (leader)
            return std::vector<uint32_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return text;
}

bool PdfOutlineTree::ExtractTocItems(PdfPage* page, int& lastTargetPage, uint64_t& lastItem)
{
    if (!page)
        return false;
    std::vector<PdfPageLink::Data> links;
    for (PdfPageLink::Data& link : page->GetLinkRecords()) {
        if (link.action.kind == 1)
            links.push_back(std::move(link));
    }
    if (links.empty())
        return false;
    std::sort(links.begin(), links.end(),
              [](const PdfPageLink::Data& a, const PdfPageLink::Data& b) { return a.rect.y1 > b.rect.y1; });
    const bool ascending = links.front().action.pageIndex <= links.back().action.pageIndex;
    int previous = ascending ? 0 : links.front().action.pageIndex;
    for (const PdfPageLink::Data& link : links) {
        const int target = link.action.pageIndex;
        if (ascending ? target < previous : target > previous)
            return false;
        previous = target;
    }
    if (NumberOf(lastItem) > 0 && links.front().action.pageIndex < lastTargetPage)
        return false;
    if (!ascending)
        std::reverse(links.begin(), links.end());

    bool added = false;
    for (const PdfPageLink::Data& link : links) {
        const std::vector<uint32_t> title = CutAtDotLeader(TextUnderRect(*page, link.rect));
        if (title.empty())
            continue;
        PdfOutlineItemInfo record;
        record.title = ToUtf8(title);
        record.action = link.action;
        record.prev = lastItem;
        if (!AddItem(record))
            continue;
        added = true;
        lastItem = record.id;
        lastTargetPage = link.action.pageIndex;
    }
    return added;
}

} // namespace folvane
