/*
 * Edits the document's outline as a linked tree of dictionaries joined by Parent, Prev, Next,
 * First and Last. Ids pack number and generation, are resolved through LoadItem, and use 0 for the
 * root as parent. AddItem checks the place, writes the item, links its neighbours and parent, and
 * then brings the counts up to date; DeleteItem undoes the links but leaves the dictionary in the
 * document. MoveItem is built from these two and so depends on their order. m_first copies the
 * root's First and must be refreshed whenever that may have changed.
 */
#include "navigation/PdfOutlineTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "model/PdfDocContext.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfOutlineItem.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

// Drops the generation. A low half too large for int does not come out as a usable positive
// number, so callers test for greater than 0, not for unequal to 0.
int NumberOf(uint64_t id)
{
    return static_cast<int>(id & 0xFFFFFFFFu);
}

// Two absent links (0 and 0) are not the same item. The First and Last updates rely on this: an
// item without a next sibling must not match a parent without a first child.
bool SameItem(uint64_t a, uint64_t b)
{
    return NumberOf(a) > 0 && NumberOf(a) == NumberOf(b);
}

// Far more levels than any real outline; a Parent chain longer than this is broken.
constexpr int kMaxParentDepth = 4096;
// Far more siblings than any real outline holds under one parent.
constexpr int kMaxChildren = 1 << 20;

// The record as a handle made from it carries it back: what an action of its kind keeps.
PdfActionInfo AsHandedOut(const PdfActionInfo& info)
{
    PdfAction action(info.kind);
    action.SetFromActionInfo(info);
    return PdfActionInfo(action);
}

// NaN never equals itself, so with a plain == an action holding one would always count as changed.
bool SameValue(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A field added to PdfActionInfo must be compared here too, or SetItemAction would take an edit of
// that field alone for no change and skip the write.
bool SameAction(const PdfActionInfo& a, const PdfActionInfo& b)
{
    return a.kind == b.kind && a.pageObjectNumber == b.pageObjectNumber && a.pageGeneration == b.pageGeneration
           && a.pageIndex == b.pageIndex && a.destKind == b.destKind && SameValue(a.left, b.left)
           && SameValue(a.bottom, b.bottom) && SameValue(a.right, b.right) && SameValue(a.top, b.top)
           && SameValue(a.zoom, b.zoom) && a.destName == b.destName && a.uri == b.uri && a.filePath == b.filePath
           && a.namedAction == b.namedAction;
}


} // namespace

PdfOutlineTree::PdfOutlineTree(PdfDocContext* document) : m_document(document)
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

// The root is added as an object of its own because top-level items need a number to refer to as
// Parent. If that fails m_outlines stays no dictionary, which AddItem tests for afterwards.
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

// Climbs the Parent links from the candidate and looks for the item. With 9 under 8 and 8 under 5,
// candidate 9 passes 9, 8, 5 and so lies in the subtree of 5. Candidate 0, the top level, lies in
// no subtree.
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
        // GetItemInfo reads a root parent as 0, which ends the climb at the top level.
        at = GetItemInfo(at).parent;
    }
    // A number left over means the depth limit ended the climb. The answer is then true, so that
    // the callers refuse the placement.
    return NumberOf(at) > 0;
}

// Checks that the place exists and fills in the neighbours the caller left out, without writing to
// the document. On success prev and next are the items that will stand on either side, with 0 at
// an end of the chain.
bool PdfOutlineTree::ResolvePlace(PdfOutlineItemInfo& record) const
{
    const FzObject parent = NumberOf(record.parent) > 0 ? LoadItem(record.parent) : m_outlines;
    if (!parent.IsDict())
        return false;
    if (NumberOf(record.prev) <= 0 && NumberOf(record.next) <= 0) {
        // With children already there, "no sibling" would leave the item out of every chain.
        if (PdfOutlineItem::DictId(parent.DictGet("First")) == 0)
            return true;
        // With children 4 and 6 and no sibling named, prev becomes 6 and next stays 0, so the item
        // is appended. A parent with First but no usable Last is refused.
        record.prev = PdfOutlineItem::DictId(parent.DictGet("Last"));
        return NumberOf(record.prev) > 0;
    }
    PdfOutlineItemInfo prev;
    PdfOutlineItemInfo next;
    for (const auto& side : {std::make_pair(record.prev, &prev), std::make_pair(record.next, &next)}) {
        if (NumberOf(side.first) <= 0)
            continue;
        *side.second = GetItemInfo(side.first);
        // A sibling is a child of the same parent; the root reads as parent 0.
        if (NumberOf(side.second->id) <= 0 || NumberOf(side.second->parent) != NumberOf(record.parent))
            return false;
    }
    // Two named siblings must be direct neighbours, or the items between them would drop out of
    // the chain. In the chain 4, 6, 9 the pair 4 and 6 is accepted, the pair 4 and 9 refused.
    if (NumberOf(record.prev) > 0 && NumberOf(record.next) > 0)
        return NumberOf(prev.next) == NumberOf(record.next);
    // One named side: the item goes right beside it, so its other neighbour stays linked.
    if (NumberOf(record.prev) > 0)
        record.next = prev.next;
    else
        record.prev = next.prev;
    return true;
}

// An id without a positive number creates a dictionary, and the record gets the new id; any other
// id links an existing dictionary again. In that case the item must already be unlinked from its
// old place, as MoveItem does through DeleteItem, because the old neighbours are not touched here.
// The place is checked before any item is created or linked.
bool PdfOutlineTree::AddItem(PdfOutlineItemInfo& record)
{
    if (!m_document)
        return false;
    EnsureRoot();
    if (!m_outlines.IsDict())
        return false;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    const bool created = NumberOf(record.id) <= 0;
    FzObject item;
    if (!created) {
        item = LoadItem(record.id);
        if (item.IsEmpty() || IsInSubtree(record.parent, record.id))
            return false;
    }
    RefreshFirstItem();
    // Worked out on a copy, so a refused place leaves the caller's record as it was.
    PdfOutlineItemInfo place = record;
    if (!ResolvePlace(place))
        return false;
    // An item placed beside itself would close a loop.
    if (!created && (SameItem(place.prev, record.id) || SameItem(place.next, record.id)))
        return false;
    if (created) {
        item = FzObject::AddObject(doc, FzObject::NewDict(doc, 8));
        if (!item.IsDict())
            return false;
        record.id = static_cast<uint32_t>(item.GetObjectNumber())
                    | (static_cast<uint64_t>(static_cast<uint32_t>(item.GetGeneration())) << 32);
    }
    // The neighbours found go back to the caller, so the record then names the item's actual
    // place.
    record.prev = place.prev;
    record.next = place.next;

    const PdfOutlineItem accessor(m_document, item);
    accessor.SetParent(record.parent);
    accessor.SetPrev(record.prev);
    accessor.SetNext(record.next);
    // The children hang on the record: an item linked again keeps them only if the record still
    // carries its First and Last. MoveItem's does, because it is read before the unlinking.
    accessor.SetFirst(record.first);
    accessor.SetLast(record.last);
    // A dictionary linked again (move, undo, redo) keeps what it holds: its Dest or an action
    // the record cannot carry would be lost by a rewrite.
    if (created) {
        accessor.SetTitle(record.title);
        accessor.SetAction(record.action);
        if (!record.style.color.empty())
            accessor.SetStyle(record.style);
    }

    // Both neighbours must point back at the item. Putting 5 between 4 and 6 sets Next of 4 and
    // Prev of 6 to 5.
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
        // The first child becomes both ends. Otherwise First changes only when the item stands
        // before the old first child, and Last only when it stands behind the old last one; an
        // item in the middle changes neither.
        if (NumberOf(parent.first) <= 0) {
            parentItem.SetFirst(record.id);
            parentItem.SetLast(record.id);
        } else {
            if (SameItem(parent.first, record.next))
                parentItem.SetFirst(record.id);
            if (SameItem(parent.last, record.prev))
                parentItem.SetLast(record.id);
        }
    } else {
        // SetParent with id 0 removed Parent above, so a top-level item gets its reference to the
        // root here.
        item.DictPut("Parent", FzObject::NewIndirect(doc, m_outlines.GetObjectNumber(), m_outlines.GetGeneration()));
        // The comparison with m_first below needs the root's current First.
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
    // Runs after the linking because the counts are found by walking the links. With m_deferCounts
    // set they stay out of date until UpdateCounts runs for this parent.
    if (!m_deferCounts)
        UpdateCounts(record.parent);
    RefreshFirstItem();
    return true;
}

// Takes the item out of its chain only. Its dictionary keeps its own links, children and action,
// which lets AddItem link it again by id.
bool PdfOutlineTree::DeleteItem(uint64_t id)
{
    if (IsEmpty())
        return false;
    const FzObject item = LoadItem(id);
    if (item.IsEmpty())
        return false;
    const PdfOutlineItemInfo info = PdfOutlineItem(m_document, item).ReadInfo(OutlinesNumber());
    // In the chain 4, 5, 6, deleting 5 joins 4 and 6. Deleting 4 passes 0 as the new Prev of 5,
    // which removes that key, and First below moves to 5.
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
    // `info` was read before the links changed, so it still names the parent whose counts have to
    // shrink.
    UpdateCounts(info.parent);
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
    // Read before the unlinking, since the old parent and neighbours are needed to put the item
    // back.
    const PdfOutlineItemInfo before = GetItemInfo(id);
    // Unlinking comes first so that the target chain is checked without the item. In the chain 4,
    // 5, 6, moving 5 between 4 and 6 passes only because 4 and 6 are neighbours by then.
    if (!DeleteItem(id))
        return false;
    PdfOutlineItemInfo record = before;
    record.parent = parent;
    record.prev = prev;
    record.next = next;
    if (AddItem(record))
        return true;
    // A place that is none (siblings of another parent, not next to each other): the item
    // goes back where it was rather than out of the outline.
    PdfOutlineItemInfo back = before;
    // The old neighbours now link to each other, which is what ResolvePlace asks for when both are
    // named. The result is still false, because the requested move did not happen.
    AddItem(back);
    return false;
}

// Only the root lets go of its items. They keep the links among themselves, so SetRootFirstLast
// with the former ends brings the outline back.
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

// Changes the two links of the root and nothing in the items. The ids are not checked, so the
// caller must pass the ends of a chain that is already linked.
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
    // Parent 0 skips the climb through the items, so only the root's Count is worked out again.
    UpdateCounts(0);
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
    const PdfOutlineItem accessor(m_document, item);
    const PdfActionInfo current = accessor.ReadInfo(OutlinesNumber()).action;
    // Both sides pass through an action of their kind first, so fields which that kind does not
    // keep cannot make them differ. An equal action is not written, which spares the stored Dest
    // or A together with entries the record does not carry. Kind 0 skips this comparison.
    if (action.kind != 0 && SameAction(AsHandedOut(current), AsHandedOut(action)))
        return true;
    accessor.SetAction(action);
    return true;
}

// Hands out the raw entries instead of a PdfActionInfo, so RestoreItemTarget can put back details
// that the record would lose.
bool PdfOutlineTree::GetItemTarget(uint64_t id, FzObject& action, FzObject& destination) const
{
    const FzObject item = LoadItem(id);
    if (item.IsEmpty())
        return false;
    action = item.DictGet("A");
    destination = item.DictGet("Dest");
    return true;
}

bool PdfOutlineTree::RestoreItemTarget(uint64_t id, const FzObject& action, const FzObject& destination)
{
    const FzObject item = IsEmpty() ? FzObject() : LoadItem(id);
    if (item.IsEmpty())
        return false;
    // Both keys are set or removed together, because SetAction changes both: restoring A alone
    // could leave a Dest that takes precedence over it.
    for (const auto& entry : {std::make_pair("A", &action), std::make_pair("Dest", &destination)}) {
        if (entry.second->IsEmpty())
            item.DictDelete(entry.first);
        else
            item.DictPut(entry.first, *entry.second);
    }
    return true;
}

// Counts the direct children and adds the Count of each open one, without going deeper itself.
// Children with Count 2, Count -3 and no Count give 3 + 2 = 5. The result is right only if the
// children's counts already are.
int PdfOutlineTree::VisibleBelow(const FzObject& node) const
{
    int64_t total = 0;
    std::unordered_set<int> seen;
    FzObject child = node.DictGet("First");
    // A repeated number ends a Next loop, and the limit on n ends a chain whose items have no
    // number. A step starts below INT_MAX and adds at most INT_MAX + 1, so the 64-bit total cannot
    // overflow.
    for (int n = 0; child.IsDict() && n < kMaxChildren && total < INT_MAX; ++n) {
        const int number = child.GetObjectNumber();
        if (number > 0 && !seen.insert(number).second)
            break;
        total += 1;
        // An open child shows its own visible descendants.
        const FzObject count = child.DictGet("Count");
        if (count.IsInt() && count.ToInt() > 0)
            total += count.ToInt();
        child = child.DictGet("Next");
    }
    return static_cast<int>(std::min<int64_t>(total, INT_MAX));
}

// The sign of an item's Count holds its open state and the size holds its visible descendants.
// With three of them an open item gets 3 and a closed one -3. The root has no closed state: it
// gets a positive count or none.
void PdfOutlineTree::WriteCount(const FzObject& node, bool isRoot) const
{
    const int visible = VisibleBelow(node);
    const FzObject count = node.DictGet("Count");
    int want = 0;
    bool keep = false;
    if (isRoot) {
        keep = visible > 0;
        want = visible;
    } else {
        // The open state stays as it reads: an item without Count (closed) that gets its first
        // child starts closed; an open leaf keeps Count 0.
        const bool open = count.IsInt() && count.ToInt() >= 0;
        keep = open || visible > 0;
        want = open ? visible : -visible;
    }
    if (!keep) {
        if (!count.IsEmpty())
            node.DictDelete("Count");
        return;
    }
    // An equal count is not written again, so the climb in UpdateCounts leaves nodes that are
    // already right unchanged.
    if (!count.IsInt() || count.ToInt() != want)
        node.DictPut("Count", FzObject::NewInt(node.GetDocument(), want));
}

// Climbs from the parent to the top, and the order matters: each level adds up the Count of its
// children, so the lower node must be written before the one above it. The set of seen numbers
// ends a Parent loop.
void PdfOutlineTree::UpdateCounts(uint64_t parent)
{
    if (!m_outlines.IsDict())
        return;
    std::unordered_set<int> seen;
    uint64_t at = parent;
    for (int depth = 0; NumberOf(at) > 0 && depth < kMaxParentDepth && seen.insert(NumberOf(at)).second; ++depth) {
        const FzObject node = LoadItem(at);
        // DictId returns the root's real number, not 0, and LoadItem refuses the root, so a normal
        // climb ends here. The root follows separately because its Count has another rule.
        if (node.IsEmpty())
            break;
        WriteCount(node, false);
        at = PdfOutlineItem::DictId(node.DictGet("Parent"));
    }
    WriteCount(m_outlines, true);
}

// Copies only the destination fields into a fresh action of kind 1, so a uri, file path or named
// action in the given record is not taken over. A new destination field has to be added here as
// well.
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

// Unlike SetItemAction this does not compare first, so setting the same style again still rewrites
// F.
bool PdfOutlineTree::SetItemStyle(uint64_t id, const PdfOutlineItemStyle& style)
{
    const FzObject item = IsEmpty() ? FzObject() : LoadItem(id);
    if (item.IsEmpty())
        return false;
    PdfOutlineItem(m_document, item).SetStyle(style);
    return true;
}

} // namespace folvane
