#include "navigation/PdfRemovedPageStructure.h"

#include <utility>

namespace folvane {

namespace {

constexpr int kMaxDepth = 256;
constexpr int kMaxNodes = 1 << 20;

using Replacements = std::unordered_map<int, FzObject>;

bool HasName(const FzObject& dict, const char* key, const char* name)
{
    const FzObject value = dict.DictGet(key);
    return value.IsName() && value.ToName() == name;
}

bool Present(const FzObject& value)
{
    return !value.IsEmpty() && !value.IsNull();
}

// Keys of the parent tree that a page (/StructParents) and its annotations (/StructParent) use.
template <typename Visit>
void VisitKeys(const FzObject& page, Visit visit)
{
    const FzObject key = page.DictGet("StructParents");
    if (key.IsInt())
        visit(key.ToInt(), FzObject());
    const FzObject annots = page.DictGet("Annots");
    const int n = annots.IsArray() ? annots.ArrayLength() : 0;
    for (int i = 0; i < n; ++i) {
        const FzObject annot = annots.ArrayGet(i);
        const FzObject own = annot.IsDict() ? annot.DictGet("StructParent") : FzObject();
        if (own.IsInt())
            visit(own.ToInt(), annot);
    }
}

class StructureWalk {
public:
    StructureWalk(const std::unordered_set<int>& pages, const Replacements* replacements,
                  const PdfRemovedPageStructure::Parts* parts)
        : m_pages(pages), m_replacements(replacements), m_parts(parts)
    {
    }

    void NoteRemovedPage(const FzObject& page)
    {
        VisitKeys(page, [this](int key, const FzObject& annot) {
            m_removedKeys.insert(key);
            if (annot.IsIndirect())
                m_removedAnnots[annot.GetObjectNumber()] = key;
        });
        // Annotations without a key of their own can still be named by an OBJR.
        const FzObject annots = page.DictGet("Annots");
        const int n = annots.IsArray() ? annots.ArrayLength() : 0;
        for (int i = 0; i < n; ++i) {
            const FzObject annot = annots.ArrayGet(i);
            if (annot.IsIndirect())
                m_removedAnnots.emplace(annot.GetObjectNumber(), -1);
        }
    }

    void NoteRemainingPage(const FzObject& page)
    {
        VisitKeys(page, [this](int key, const FzObject& annot) {
            m_usedKeys.insert(key);
            // The copy of a removed annotation on the page that took its place carries its key.
            if (m_replacements && annot.IsIndirect())
                m_annotWithKey.emplace(key, annot);
        });
    }

    // The kids of the tree's root: they go when they held only removed pages' content.
    void SweepRoot(const FzObject& root)
    {
        SweepKids(root, false, 0);
    }

    void SweepParentTree(const FzObject& root)
    {
        std::unordered_set<int> seen;
        std::vector<std::pair<FzObject, int>> pending;
        pending.emplace_back(root, 0);
        while (!pending.empty() && m_budget-- > 0) {
            const FzObject node = pending.back().first;
            const int depth = pending.back().second;
            pending.pop_back();
            if (!node.IsDict() || (node.IsIndirect() && !seen.insert(node.GetObjectNumber()).second))
                continue;
            const FzObject nums = node.DictGet("Nums");
            for (int i = nums.IsArray() ? (nums.ArrayLength() & ~1) - 2 : -1; i >= 0; i -= 2) {
                const FzObject key = nums.ArrayGet(i);
                const FzObject value = nums.ArrayGet(i + 1);
                const bool gone = key.IsInt() && m_removedKeys.count(key.ToInt()) && !m_usedKeys.count(key.ToInt());
                if (gone || Dropped(value)) {
                    nums.ArrayDelete(i + 1);
                    nums.ArrayDelete(i);
                    ++m_changed;
                    continue;
                }
                // A page's list of elements by MCID: the places of those that went stay, empty.
                const int n = value.IsArray() ? value.ArrayLength() : 0;
                for (int j = 0; j < n; ++j) {
                    if (Dropped(value.ArrayGet(j))) {
                        value.ArrayPut(j, FzObject::NewNull(value.GetDocument()));
                        ++m_changed;
                    }
                }
            }
            const FzObject kids = node.DictGet("Kids");
            for (int i = 0; kids.IsArray() && depth < kMaxDepth && i < kids.ArrayLength(); ++i)
                pending.emplace_back(kids.ArrayGet(i), depth + 1);
        }
    }

    // The ID tree names elements: those that went leave it.
    void SweepIdTree(const FzObject& root)
    {
        if (m_dropped.empty())
            return;
        std::unordered_set<int> seen;
        std::vector<std::pair<FzObject, int>> pending;
        pending.emplace_back(root, 0);
        while (!pending.empty() && m_budget-- > 0) {
            const FzObject node = pending.back().first;
            const int depth = pending.back().second;
            pending.pop_back();
            if (!node.IsDict() || (node.IsIndirect() && !seen.insert(node.GetObjectNumber()).second))
                continue;
            const FzObject names = node.DictGet("Names");
            for (int i = names.IsArray() ? (names.ArrayLength() & ~1) - 2 : -1; i >= 0; i -= 2) {
                if (Dropped(names.ArrayGet(i + 1))) {
                    names.ArrayDelete(i + 1);
                    names.ArrayDelete(i);
                    ++m_changed;
                }
            }
            const FzObject kids = node.DictGet("Kids");
            for (int i = 0; kids.IsArray() && depth < kMaxDepth && i < kids.ArrayLength(); ++i)
                pending.emplace_back(kids.ArrayGet(i), depth + 1);
        }
    }

    int Changed() const { return m_changed; }

private:
    bool Dropped(const FzObject& value) const
    {
        return value.IsIndirect() && m_dropped.count(value.GetObjectNumber()) != 0;
    }

    bool RemovedPage(const FzObject& page) const
    {
        return page.IsIndirect() && m_pages.count(page.GetObjectNumber()) != 0;
    }

    // The marked-content ids a node holds itself: an MCR's, or the integers among its kids.
    static std::vector<int> OwnIds(const FzObject& node)
    {
        std::vector<int> ids;
        const FzObject id = node.DictGet("MCID");
        if (id.IsInt())
            ids.push_back(id.ToInt());
        const FzObject kids = node.DictGet("K");
        if (kids.IsInt())
            ids.push_back(kids.ToInt());
        for (int i = 0; kids.IsArray() && i < kids.ArrayLength(); ++i) {
            if (kids.ArrayGet(i).IsInt())
                ids.push_back(kids.ArrayGet(i).ToInt());
        }
        return ids;
    }

    // The first part of a split page that shows one of `ids` (or whose content was not read).
    const PdfRemovedPageStructure::Part* PartFor(int removedPage, const std::vector<int>& ids) const
    {
        const auto it = m_parts ? m_parts->find(removedPage) : PdfRemovedPageStructure::Parts::const_iterator();
        if (!m_parts || it == m_parts->end())
            return nullptr;
        for (const PdfRemovedPageStructure::Part& part : it->second) {
            if (!part.known)
                return &part;
            for (int id : ids) {
                if (part.markedContent.count(id))
                    return &part;
            }
        }
        return nullptr;
    }

    // The /Pg of `dict` when it names a removed page: moved to the page that took its place
    // (false), or true when no page did. `part` gets the part of a split page it went to.
    bool PageGone(const FzObject& dict, const PdfRemovedPageStructure::Part** part = nullptr)
    {
        const FzObject page = dict.DictGet("Pg");
        if (!RemovedPage(page))
            return false;
        if (m_replacements) {
            const PdfRemovedPageStructure::Part* shown = PartFor(page.GetObjectNumber(), OwnIds(dict));
            const auto it = m_replacements->find(page.GetObjectNumber());
            if (shown || it != m_replacements->end()) {
                dict.DictPut("Pg", shown ? shown->page : it->second);
                if (part)
                    *part = shown;
                ++m_changed;
                return false;
            }
        }
        return true;
    }

    // Marked content of a split page that another part than its element's shows: the id
    // becomes a reference naming that part.
    void PointIdsToTheirParts(const FzObject& element, int removedPage, const PdfRemovedPageStructure::Part& part)
    {
        const FzObject kids = element.DictGet("K");
        const bool single = kids.IsInt();
        const int n = single ? 1 : kids.IsArray() ? kids.ArrayLength() : 0;
        for (int i = 0; i < n; ++i) {
            const FzObject kid = single ? kids : kids.ArrayGet(i);
            if (!kid.IsInt() || !part.known || part.markedContent.count(kid.ToInt()))
                continue;
            const PdfRemovedPageStructure::Part* other = PartFor(removedPage, {kid.ToInt()});
            if (!other || other == &part)
                continue;
            const FzLibDoc doc = element.GetDocument();
            const FzObject ref = FzObject::NewDict(doc, 3);
            ref.DictPut("Type", FzObject::NewName(doc, "MCR"));
            ref.DictPut("Pg", other->page);
            ref.DictPut("MCID", kid);
            if (single)
                element.DictPut("K", ref);
            else
                kids.ArrayPut(i, ref);
            ++m_changed;
        }
    }

    // Drops the kids of `node` that held only removed pages' content; true when it had kids
    // and none is left.
    bool SweepKids(const FzObject& node, bool pageGone, int depth)
    {
        const FzObject kids = node.DictGet("K");
        if (kids.IsArray()) {
            const int n = kids.ArrayLength();
            int left = n;
            for (int i = n - 1; i >= 0; --i) {
                if (KidGone(kids.ArrayGet(i), pageGone, depth)) {
                    kids.ArrayDelete(i);
                    --left;
                    ++m_changed;
                }
            }
            return n > 0 && left == 0;
        }
        if (Present(kids) && KidGone(kids, pageGone, depth)) {
            node.DictDelete("K");
            ++m_changed;
            return true;
        }
        return false;
    }

    // True when the element went: everything it marked was on removed pages.
    bool Element(const FzObject& element, bool parentPageGone, int depth)
    {
        const bool own = Present(element.DictGet("Pg"));
        const int removedPage = own && RemovedPage(element.DictGet("Pg")) ? element.DictGet("Pg").GetObjectNumber() : 0;
        const PdfRemovedPageStructure::Part* part = nullptr;
        const bool pageGone = own ? PageGone(element, &part) : parentPageGone;
        if (part)
            PointIdsToTheirParts(element, removedPage, *part);
        const bool gone = SweepKids(element, pageGone, depth);
        // An element kept for its other pages' content no longer names the removed one.
        if (own && pageGone)
            element.DictDelete("Pg");
        return gone;
    }

    bool KidGone(const FzObject& kid, bool pageGone, int depth)
    {
        // A marked-content id on the element's page.
        if (kid.IsInt())
            return pageGone;
        if (!kid.IsDict())
            return false;
        if (HasName(kid, "Type", "MCR"))
            return Present(kid.DictGet("Pg")) ? PageGone(kid) : pageGone;
        if (HasName(kid, "Type", "OBJR"))
            return ObjectGone(kid, pageGone);
        if (!kid.IsIndirect())
            return depth < kMaxDepth && m_budget-- > 0 && Element(kid, pageGone, depth + 1);
        const int number = kid.GetObjectNumber();
        const auto met = m_state.find(number);
        if (met != m_state.end())
            return met->second;
        if (depth >= kMaxDepth || m_budget-- <= 0)
            return false;
        // Kept while it is walked: a cycle back to it keeps it.
        m_state[number] = false;
        const bool gone = Element(kid, pageGone, depth + 1);
        m_state[number] = gone;
        if (gone)
            m_dropped.insert(number);
        return gone;
    }

    // An object reference: it goes with a removed page's annotation, or moves to the copy of
    // that annotation on the page that took its place.
    bool ObjectGone(const FzObject& ref, bool pageGone)
    {
        const FzObject object = ref.DictGet("Obj");
        const auto removed = object.IsIndirect() ? m_removedAnnots.find(object.GetObjectNumber()) : m_removedAnnots.end();
        if (removed != m_removedAnnots.end()) {
            const auto copy = m_annotWithKey.find(removed->second);
            if (removed->second < 0 || copy == m_annotWithKey.end())
                return true;
            ref.DictPut("Obj", copy->second);
            const FzObject page = copy->second.DictGet("P");
            if (page.IsIndirect())
                ref.DictPut("Pg", page);
            else
                ref.DictDelete("Pg");
            ++m_changed;
            return false;
        }
        // Anything else on a page that stays (an annotation with its /P) stays.
        const FzObject holder = object.IsDict() ? object.DictGet("P") : FzObject();
        const bool onKeptPage = holder.IsIndirect() && !RemovedPage(holder);
        if (!Present(ref.DictGet("Pg")))
            return pageGone && !onKeptPage;
        if (!PageGone(ref))
            return false;
        if (!onKeptPage)
            return true;
        ref.DictDelete("Pg");
        ++m_changed;
        return false;
    }

    const std::unordered_set<int>& m_pages;
    const Replacements* m_replacements;
    const PdfRemovedPageStructure::Parts* m_parts;
    // Removed annotations by object number, with their parent tree key (-1: none).
    std::unordered_map<int, int> m_removedAnnots;
    std::unordered_set<int> m_removedKeys;
    std::unordered_set<int> m_usedKeys;
    std::unordered_map<int, FzObject> m_annotWithKey;
    // Elements met, by object number: true when they went.
    std::unordered_map<int, bool> m_state;
    std::unordered_set<int> m_dropped;
    int m_budget = kMaxNodes;
    int m_changed = 0;
};

} // namespace

int PdfRemovedPageStructure::Sweep(const FzObject& catalog, const std::unordered_set<int>& pages,
                                   const std::vector<FzObject>& remaining, const Replacements* replacements,
                                   const Parts* parts)
{
    if (!catalog.IsDict() || pages.empty())
        return 0;
    const FzObject root = catalog.DictGet("StructTreeRoot");
    if (!root.IsDict())
        return 0;
    StructureWalk walk(pages, replacements, parts);
    const FzLibDoc doc = catalog.GetDocument();
    for (int number : pages)
        walk.NoteRemovedPage(FzObject::LoadObject(doc, number, 0));
    for (const FzObject& page : remaining)
        walk.NoteRemainingPage(page);
    walk.SweepRoot(root);
    walk.SweepParentTree(root.DictGet("ParentTree"));
    walk.SweepIdTree(root.DictGet("IDTree"));
    return walk.Changed();
}

} // namespace folvane
