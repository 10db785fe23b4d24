#include "fz/FzNumberTree.h"

#include <unordered_set>

namespace folvane {

namespace {

// Real trees are a few levels deep; the bound keeps a long chain of distinct nodes off the stack.
constexpr int kMaxDepth = 64;

FzObject SearchNode(const FzObject& node, int key, std::unordered_set<int>& searched, int depth)
{
    if (depth > kMaxDepth)
        return FzObject();
    // A node reached again (a Kids cycle or a shared kid) gives what it gave the first time:
    // nothing, or the search would have ended there.
    if (node.IsIndirect()) {
        int number = node.GetObjectNumber();
        if (number > 0 && !searched.insert(number).second)
            return FzObject();
    }

    FzObject limits = node.DictGet("Limits");
    if (limits.IsArray()) {
        int lo = limits.ArrayGet(0).ToInt();
        int hi = limits.ArrayGet(1).ToInt();
        if (key < lo || hi < key)
            return FzObject();
    }

    FzObject nums = node.DictGet("Nums");
    if (nums.IsArray()) {
        const int pairs = nums.ArrayLength() / 2;
        for (int i = 0; i < pairs; ++i) {
            int k = nums.ArrayGet(2 * i).ToInt();
            if (k == key)
                return nums.ArrayGet(2 * i + 1);
            if (k > key)
                break; // keys are in ascending order
        }
        return FzObject();
    }

    FzObject kids = node.DictGet("Kids");
    if (kids.IsArray()) {
        const int n = kids.ArrayLength();
        for (int i = 0; i < n; ++i) {
            FzObject kid = kids.ArrayGet(i);
            if (!kid.IsDict())
                continue;
            FzObject found = SearchNode(kid, key, searched, depth + 1);
            if (!found.IsEmpty())
                return found;
        }
    }
    return FzObject();
}

struct Floor {
    bool found = false;
    int key = 0;
    FzObject value;
};

void FloorNode(const FzObject& node, int key, std::unordered_set<int>& searched, int depth, Floor& best)
{
    if (depth > kMaxDepth)
        return;
    if (node.IsIndirect()) {
        int number = node.GetObjectNumber();
        if (number > 0 && !searched.insert(number).second)
            return;
    }
    FzObject limits = node.DictGet("Limits");
    if (limits.IsArray()) {
        // Nothing below the node's smallest key can be at or below `key` when it is bigger,
        // nor beat the best when its largest key does not.
        if (limits.ArrayGet(0).ToInt() > key)
            return;
        if (best.found && limits.ArrayGet(1).ToInt() <= best.key)
            return;
    }
    FzObject nums = node.DictGet("Nums");
    if (nums.IsArray()) {
        const int pairs = nums.ArrayLength() / 2;
        for (int i = 0; i < pairs; ++i) {
            FzObject k = nums.ArrayGet(2 * i);
            if (!k.IsInt())
                continue;
            const int value = k.ToInt();
            if (value <= key && (!best.found || value > best.key)) {
                best.found = true;
                best.key = value;
                best.value = nums.ArrayGet(2 * i + 1);
            }
        }
        return;
    }
    FzObject kids = node.DictGet("Kids");
    if (kids.IsArray()) {
        const int n = kids.ArrayLength();
        for (int i = 0; i < n; ++i) {
            FzObject kid = kids.ArrayGet(i);
            if (kid.IsDict())
                FloorNode(kid, key, searched, depth + 1, best);
        }
    }
}

} // namespace

FzObject FzNumberTree::LookupFloor(const FzObject& root, int key, int* foundKey)
{
    std::unordered_set<int> searched;
    Floor best;
    FloorNode(root, key, searched, 0, best);
    if (best.found && foundKey)
        *foundKey = best.key;
    return best.found ? best.value : FzObject();
}

FzObject FzNumberTree::LookupNode(const FzObject& node, int key)
{
    std::unordered_set<int> searched;
    return SearchNode(node, key, searched, 0);
}

FzObject FzNumberTree::Lookup(const FzObject& root, int key)
{
    FzObject node = root;
    return LookupNode(node, key);
}

} // namespace folvane
