#include "navigation/PdfRemovedPageLinks.h"

#include <utility>

namespace folvane {

namespace {

constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 1 << 20;

// The page array of a destination (an array, or a dictionary with /D), when it names a removed page.
FzObject TargetArray(const FzObject& dest, const std::unordered_set<int>& pages)
{
    FzObject d = dest;
    if (d.IsDict())
        d = d.DictGet("D");
    if (!d.IsArray() || d.ArrayLength() == 0)
        return FzObject();
    const FzObject page = d.ArrayGet(0);
    return page.IsIndirect() && pages.count(page.GetObjectNumber()) != 0 ? d : FzObject();
}

bool DestTargets(const FzObject& dest, const std::unordered_set<int>& pages)
{
    return !TargetArray(dest, pages).IsEmpty();
}

// Points a destination to the page that took the removed one's place; false when none did.
bool Retarget(const FzObject& dest, const std::unordered_set<int>& pages,
              const std::unordered_map<int, FzObject>* replacements)
{
    const FzObject d = TargetArray(dest, pages);
    if (d.IsEmpty() || !replacements)
        return false;
    const auto it = replacements->find(d.ArrayGet(0).GetObjectNumber());
    if (it == replacements->end())
        return false;
    d.ArrayPut(0, it->second);
    return true;
}

FzObject ActionDest(const FzObject& action)
{
    const FzObject kind = action.DictGet("S");
    return action.IsDict() && kind.IsName() && kind.ToName() == "GoTo" ? action.DictGet("D") : FzObject();
}

using Replacements = std::unordered_map<int, FzObject>;

// Drops /Dest and /A of a node when they go to a removed page (or points them to the page that
// took its place). True when it changed one.
bool DropTargets(const FzObject& node, const std::unordered_set<int>& pages, const Replacements* replacements)
{
    bool dropped = false;
    const FzObject dest = node.DictGet("Dest");
    if (DestTargets(dest, pages)) {
        if (!Retarget(dest, pages, replacements))
            node.DictDelete("Dest");
        dropped = true;
    }
    const FzObject action = node.DictGet("A");
    if (PdfRemovedPageLinks::TargetsPages(action, pages)) {
        if (!Retarget(ActionDest(action), pages, replacements))
            node.DictDelete("A");
        dropped = true;
    }
    return dropped;
}

int SweepOutlines(const FzObject& outlines, const std::unordered_set<int>& pages, const Replacements* replacements)
{
    int dropped = 0;
    std::unordered_set<int> seen;
    std::vector<std::pair<FzObject, int>> pending;
    pending.emplace_back(outlines.DictGet("First"), 0);
    int budget = kMaxNodes;
    while (!pending.empty() && budget-- > 0) {
        FzObject item = pending.back().first;
        const int depth = pending.back().second;
        pending.pop_back();
        // Siblings are followed in this loop, children go on the list.
        for (; item.IsDict() && budget-- > 0; item = item.DictGet("Next")) {
            if (item.IsIndirect() && !seen.insert(item.GetObjectNumber()).second)
                break;
            if (DropTargets(item, pages, replacements))
                ++dropped;
            if (depth < kMaxDepth)
                pending.emplace_back(item.DictGet("First"), depth + 1);
        }
    }
    return dropped;
}

// A name tree's leaves: pairs of key and value in /Names, dropped where the value goes to a
// removed page.
int SweepNameTree(const FzObject& root, const std::unordered_set<int>& pages, const Replacements* replacements)
{
    int dropped = 0;
    std::unordered_set<int> seen;
    std::vector<std::pair<FzObject, int>> pending;
    pending.emplace_back(root, 0);
    int budget = kMaxNodes;
    while (!pending.empty() && budget-- > 0) {
        const FzObject node = pending.back().first;
        const int depth = pending.back().second;
        pending.pop_back();
        if (!node.IsDict() || (node.IsIndirect() && !seen.insert(node.GetObjectNumber()).second))
            continue;
        const FzObject names = node.DictGet("Names");
        if (names.IsArray()) {
            for (int i = (names.ArrayLength() & ~1) - 2; i >= 0; i -= 2) {
                if (DestTargets(names.ArrayGet(i + 1), pages)) {
                    if (!Retarget(names.ArrayGet(i + 1), pages, replacements)) {
                        names.ArrayDelete(i + 1);
                        names.ArrayDelete(i);
                    }
                    ++dropped;
                }
            }
        }
        const FzObject kids = node.DictGet("Kids");
        if (kids.IsArray() && depth < kMaxDepth) {
            for (int i = 0; i < kids.ArrayLength(); ++i)
                pending.emplace_back(kids.ArrayGet(i), depth + 1);
        }
    }
    return dropped;
}

} // namespace

bool PdfRemovedPageLinks::TargetsPages(const FzObject& destOrAction, const std::unordered_set<int>& pages)
{
    if (!destOrAction.IsDict())
        return DestTargets(destOrAction, pages);
    const FzObject kind = destOrAction.DictGet("S");
    if (kind.IsName() && kind.ToName() == "GoTo")
        return DestTargets(destOrAction.DictGet("D"), pages);
    return false;
}

int PdfRemovedPageLinks::Sweep(const FzObject& catalog, const std::unordered_set<int>& pages,
                               const std::vector<FzObject>& remaining, const Replacements* replacements)
{
    if (!catalog.IsDict() || pages.empty())
        return 0;
    int dropped = SweepOutlines(catalog.DictGet("Outlines"), pages, replacements);
    dropped += SweepNameTree(catalog.DictGet("Names").DictGet("Dests"), pages, replacements);
    // The older form: a dictionary of names.
    const FzObject dests = catalog.DictGet("Dests");
    if (dests.IsDict()) {
        for (int i = dests.DictLength() - 1; i >= 0; --i) {
            if (DestTargets(dests.GetDictValue(i), pages)) {
                if (!Retarget(dests.GetDictValue(i), pages, replacements))
                    dests.DictDeleteKey(dests.GetDictKey(i));
                ++dropped;
            }
        }
    }
    const FzObject open = catalog.DictGet("OpenAction");
    if (TargetsPages(open, pages)) {
        if (!Retarget(open.IsDict() ? ActionDest(open) : open, pages, replacements))
            catalog.DictDelete("OpenAction");
        ++dropped;
    }
    for (const FzObject& page : remaining) {
        const FzObject annots = page.DictGet("Annots");
        const int n = annots.IsArray() ? annots.ArrayLength() : 0;
        for (int i = 0; i < n; ++i) {
            const FzObject annot = annots.ArrayGet(i);
            if (annot.IsDict() && DropTargets(annot, pages, replacements))
                ++dropped;
        }
    }
    return dropped;
}

} // namespace folvane
