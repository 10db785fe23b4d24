#include "navigation/PdfRemovedPageLinks.h"

#include <string>
#include <utility>

namespace folvane {

namespace {

constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 1 << 20;

using Replacements = std::unordered_map<int, FzObject>;

// What a sweep takes out: destinations on the removed pages, and the named destinations that
// went with them (a link or an item naming one would go nowhere).
struct Targets {
    const std::unordered_set<int>& pages;
    const Replacements* replacements;
    std::unordered_set<std::string> names;
};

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

std::string NameOf(const FzObject& value)
{
    if (value.IsName())
        return value.ToName();
    const std::vector<char> bytes = value.IsString() ? value.ToStringBytes() : std::vector<char>();
    return std::string(bytes.begin(), bytes.end());
}

bool DestTargets(const FzObject& dest, const Targets& targets)
{
    if (dest.IsName() || dest.IsString())
        return !targets.names.empty() && targets.names.count(NameOf(dest)) != 0;
    return !TargetArray(dest, targets.pages).IsEmpty();
}

// Points a destination to the page that took the removed one's place; false when none did.
bool Retarget(const FzObject& dest, const Targets& targets)
{
    const FzObject d = TargetArray(dest, targets.pages);
    if (d.IsEmpty() || !targets.replacements)
        return false;
    const auto it = targets.replacements->find(d.ArrayGet(0).GetObjectNumber());
    if (it == targets.replacements->end())
        return false;
    d.ArrayPut(0, it->second);
    return true;
}

FzObject ActionDest(const FzObject& action)
{
    const FzObject kind = action.DictGet("S");
    return action.IsDict() && kind.IsName() && kind.ToName() == "GoTo" ? action.DictGet("D") : FzObject();
}

bool ActionTargets(const FzObject& destOrAction, const Targets& targets)
{
    if (!destOrAction.IsDict())
        return DestTargets(destOrAction, targets);
    const FzObject kind = destOrAction.DictGet("S");
    if (kind.IsName() && kind.ToName() == "GoTo")
        return DestTargets(destOrAction.DictGet("D"), targets);
    return false;
}

// Drops /Dest and /A of a node when they go to a removed page (or points them to the page that
// took its place). True when it changed one.
bool DropTargets(const FzObject& node, const Targets& targets)
{
    bool dropped = false;
    const FzObject dest = node.DictGet("Dest");
    if (DestTargets(dest, targets)) {
        if (!Retarget(dest, targets))
            node.DictDelete("Dest");
        dropped = true;
    }
    const FzObject action = node.DictGet("A");
    if (ActionTargets(action, targets)) {
        if (!Retarget(ActionDest(action), targets))
            node.DictDelete("A");
        dropped = true;
    }
    return dropped;
}

int SweepOutlines(const FzObject& outlines, const Targets& targets)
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
            if (DropTargets(item, targets))
                ++dropped;
            if (depth < kMaxDepth)
                pending.emplace_back(item.DictGet("First"), depth + 1);
        }
    }
    return dropped;
}

// A name tree's leaves: pairs of key and value in /Names, dropped where the value goes to a
// removed page; the names dropped join `targets`.
int SweepNameTree(const FzObject& root, Targets& targets)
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
                if (DestTargets(names.ArrayGet(i + 1), targets)) {
                    if (!Retarget(names.ArrayGet(i + 1), targets)) {
                        targets.names.insert(NameOf(names.ArrayGet(i)));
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
    return ActionTargets(destOrAction, Targets{pages, nullptr, {}});
}

int PdfRemovedPageLinks::Sweep(const FzObject& catalog, const std::unordered_set<int>& pages,
                               const std::vector<FzObject>& remaining, const Replacements* replacements)
{
    if (!catalog.IsDict() || pages.empty())
        return 0;
    Targets targets{pages, replacements, {}};
    // Named destinations first: what names one that went goes as well.
    int dropped = SweepNameTree(catalog.DictGet("Names").DictGet("Dests"), targets);
    // The older form: a dictionary of names.
    const FzObject dests = catalog.DictGet("Dests");
    if (dests.IsDict()) {
        for (int i = dests.DictLength() - 1; i >= 0; --i) {
            if (DestTargets(dests.GetDictValue(i), targets)) {
                if (!Retarget(dests.GetDictValue(i), targets)) {
                    targets.names.insert(NameOf(dests.GetDictKey(i)));
                    dests.DictDeleteKey(dests.GetDictKey(i));
                }
                ++dropped;
            }
        }
    }
    dropped += SweepOutlines(catalog.DictGet("Outlines"), targets);
    const FzObject open = catalog.DictGet("OpenAction");
    if (ActionTargets(open, targets)) {
        if (!Retarget(open.IsDict() ? ActionDest(open) : open, targets))
            catalog.DictDelete("OpenAction");
        ++dropped;
    }
    for (const FzObject& page : remaining) {
        const FzObject annots = page.DictGet("Annots");
        const int n = annots.IsArray() ? annots.ArrayLength() : 0;
        for (int i = 0; i < n; ++i) {
            const FzObject annot = annots.ArrayGet(i);
            if (annot.IsDict() && DropTargets(annot, targets))
                ++dropped;
        }
    }
    return dropped;
}

} // namespace folvane
