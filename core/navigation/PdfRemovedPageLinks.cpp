#include "navigation/PdfRemovedPageLinks.h"

#include <utility>

namespace folvane {

namespace {

constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 1 << 20;

bool DestTargets(const FzObject& dest, const std::unordered_set<int>& pages)
{
    FzObject d = dest;
    if (d.IsDict())
        d = d.DictGet("D");
    if (!d.IsArray() || d.ArrayLength() == 0)
        return false;
    const FzObject page = d.ArrayGet(0);
    return page.IsIndirect() && pages.count(page.GetObjectNumber()) != 0;
}

// Drops /Dest and /A of a node when they go to a removed page. True when it dropped one.
bool DropTargets(const FzObject& node, const std::unordered_set<int>& pages)
{
    bool dropped = false;
    if (DestTargets(node.DictGet("Dest"), pages)) {
        node.DictDelete("Dest");
        dropped = true;
    }
    if (PdfRemovedPageLinks::TargetsPages(node.DictGet("A"), pages)) {
        node.DictDelete("A");
        dropped = true;
    }
    return dropped;
}

int SweepOutlines(const FzObject& outlines, const std::unordered_set<int>& pages)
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
            if (DropTargets(item, pages))
                ++dropped;
            if (depth < kMaxDepth)
                pending.emplace_back(item.DictGet("First"), depth + 1);
        }
    }
    return dropped;
}

// A name tree's leaves: pairs of key and value in /Names, dropped where the value goes to a
// removed page.
int SweepNameTree(const FzObject& root, const std::unordered_set<int>& pages)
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
                    names.ArrayDelete(i + 1);
                    names.ArrayDelete(i);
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
                               const std::vector<FzObject>& remaining)
{
    if (!catalog.IsDict() || pages.empty())
        return 0;
    int dropped = SweepOutlines(catalog.DictGet("Outlines"), pages);
    dropped += SweepNameTree(catalog.DictGet("Names").DictGet("Dests"), pages);
    // The older form: a dictionary of names.
    const FzObject dests = catalog.DictGet("Dests");
    if (dests.IsDict()) {
        for (int i = dests.DictLength() - 1; i >= 0; --i) {
            if (DestTargets(dests.GetDictValue(i), pages)) {
                dests.DictDeleteKey(dests.GetDictKey(i));
                ++dropped;
            }
        }
    }
    const FzObject open = catalog.DictGet("OpenAction");
    if (TargetsPages(open, pages)) {
        catalog.DictDelete("OpenAction");
        ++dropped;
    }
    for (const FzObject& page : remaining) {
        const FzObject annots = page.DictGet("Annots");
        const int n = annots.IsArray() ? annots.ArrayLength() : 0;
        for (int i = 0; i < n; ++i) {
            const FzObject annot = annots.ArrayGet(i);
            if (annot.IsDict() && DropTargets(annot, pages))
                ++dropped;
        }
    }
    return dropped;
}

} // namespace folvane
