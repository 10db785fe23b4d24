#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fz/FzObject.h"
#include "navigation/PdfOutlineItemInfo.h"

namespace folvane {

class PdfDocContext;

// The document's outline, read and written in its PDF objects (the catalog's Outlines and the
// item dictionaries chained to it); nothing is cached but the root and its first item. Items
// are named by number | generation << 32 of their dictionaries. Placements that would make
// the outline cyclic or cut items off are refused. Every add, delete and move sets Count on the
// parent concerned, its ancestors and the root, so that other readers show the same tree; walks
// of chains are bounded.
class PdfOutlineTree {
public:
    explicit PdfOutlineTree(PdfDocContext* document);

    bool IsEmpty() const { return (m_first & 0xFFFFFFFFu) == 0; }
    uint64_t GetFirstItemId();
    uint64_t GetLastItemId() const;
    // The empty record when the id names no dictionary.
    PdfOutlineItemInfo GetItemInfo(uint64_t id) const;

    // A record with id 0 gets a new dictionary (its id written back); otherwise the item of
    // that id is linked again under the record's parent after prev and before next, and only
    // its links are written (its title, action and style stay). Neither sibling under a parent
    // with children appends; a missing neighbour of a named sibling is filled in (both written
    // back into the record). Siblings that are not children of the parent, or not next to each
    // other, are refused.
    bool AddItem(PdfOutlineItemInfo& item);
    // Unlinks the item with its subtree; its dictionary stays for an undo.
    bool DeleteItem(uint64_t id);
    bool MoveItem(uint64_t id, uint64_t parent, uint64_t prev, uint64_t next);
    bool DeleteAllItems();
    // Always true; first 0 removes First (Last then becomes last, or goes).
    bool SetRootFirstLast(uint64_t first, uint64_t last);
    bool SetItemTitle(uint64_t id, const std::string& title);
    // An action equal to the item's own (as the record carries it) writes nothing, so that a
    // kind the record cannot carry (JavaScript, a named destination) is not flattened.
    bool SetItemAction(uint64_t id, const PdfActionInfo& action);
    // The destination fields of the record become a GoTo action.
    bool SetItemDestination(uint64_t id, const PdfActionInfo& destination);
    bool SetItemStyle(uint64_t id, const PdfOutlineItemStyle& style);
    // The item's A and Dest as they stand (empty handles when absent), and putting them back:
    // an undo of an action change restores what no record can carry.
    bool GetItemTarget(uint64_t id, FzObject& action, FzObject& destination) const;
    bool RestoreItemTarget(uint64_t id, const FzObject& action, const FzObject& destination);
    // While deferred, adding an item leaves the Counts alone: a caller adding many items at
    // one level updates them once afterwards.
    void DeferCounts(bool deferred) { m_deferCounts = deferred; }

    void EnsureRoot();
    void RefreshFirstItem();
    // Count of the item (0: the root) and of every ancestor up to the root, from the Counts of
    // their children: the visible descendants, negative for a closed item.
    void UpdateCounts(uint64_t parent);

private:
    FzObject LoadItem(uint64_t id) const;
    int OutlinesNumber() const;
    // True when candidate is the item or lies below it (Parent chain, bounded).
    bool IsInSubtree(uint64_t candidate, uint64_t item) const;
    // Checks and completes the record's place; false when it is no place in the outline.
    bool ResolvePlace(PdfOutlineItemInfo& record) const;
    // Visible descendants of a node (open children add their own Count).
    int VisibleBelow(const FzObject& node) const;
    void WriteCount(const FzObject& node, bool isRoot) const;

    PdfDocContext* m_document;
    FzObject m_outlines;
    uint64_t m_first = 0;
    // Set while an extraction appends many items: the root is counted once at its end.
    bool m_deferCounts = false;
};

} // namespace folvane
