/*
 * Gathers the runs of one line and orders them by left edge, with those edges cached in an array
 * parallel to the runs. Adding a run only appends it, so SortRuns has to follow before the order
 * can be relied on. Merging two groups restores the order itself.
 */
#include "text/PdfTextLineGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "fz/FzGeometryMath.h"

namespace folvane {

namespace {

// NaN sorts first, so that the order stays strict.
float LeftKey(float x0)
{
    return std::isnan(x0) ? -std::numeric_limits<float>::infinity() : x0;
}

} // namespace

void PdfTextLineGroup::AddRun(std::unique_ptr<PdfPageText> run)
{
    if (!run)
        return;
    const PdfRect box = run->GetBBox();
    rect = FzGeometryMath::UnionRect(rect, box);
    SyncLeftEdges();
    m_left.push_back(LeftKey(box.x0));
    runs.push_back(std::move(run));
}

void PdfTextLineGroup::SyncLeftEdges()
{
    // Only the lengths are compared: runs reordered or replaced from outside at the same count
    // would keep the old edges.
    if (m_left.size() == runs.size())
        return;
    m_left.clear();
    m_left.reserve(runs.size());
    for (const std::unique_ptr<PdfPageText>& run : runs)
        m_left.push_back(run ? LeftKey(run->GetBBox().x0) : 0.0f);
}

void PdfTextLineGroup::SortFrom(size_t sortedPrefix)
{
    SyncLeftEdges();
    std::vector<std::pair<float, size_t>> keys;
    keys.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i)
        keys.emplace_back(m_left[i], i);
    auto less = [](const std::pair<float, size_t>& a, const std::pair<float, size_t>& b) { return a.first < b.first; };
    // With a prefix of 2, edges 10, 50 and 30 give two sorted parts, and merging orders the runs
    // 0, 2, 1.
    const auto middle = keys.begin() + static_cast<std::ptrdiff_t>(std::min(sortedPrefix, keys.size()));
    // Both parts already sorted (a merge of two groups): a stable merge is a stable sort.
    if (std::is_sorted(keys.begin(), middle, less) && std::is_sorted(middle, keys.end(), less))
        std::inplace_merge(keys.begin(), middle, keys.end(), less);
    else
        std::stable_sort(keys.begin(), keys.end(), less);
    std::vector<std::unique_ptr<PdfPageText>> sorted;
    std::vector<float> left;
    sorted.reserve(runs.size());
    left.reserve(runs.size());
    for (const auto& key : keys) {
        // Each index occurs in one key, so no run is moved from twice.
        sorted.push_back(std::move(runs[key.second]));
        left.push_back(key.first);
    }
    runs.swap(sorted);
    m_left.swap(left);
}

void PdfTextLineGroup::SortRuns()
{
    SortFrom(0);
}

void PdfTextLineGroup::Merge(PdfTextLineGroup& other)
{
    // Merging a group into itself would append to the list being read and then clear it.
    if (&other == this)
        return;
    SyncLeftEdges();
    other.SyncLeftEdges();
    const size_t mine = runs.size();
    for (size_t i = 0; i < other.runs.size(); ++i) {
        runs.push_back(std::move(other.runs[i]));
        m_left.push_back(other.m_left[i]);
    }
    other.runs.clear();
    other.m_left.clear();
    SortFrom(mine);
    rect = FzGeometryMath::UnionRect(rect, other.rect);
    if (!other.indices.empty())
        indices.push_back(other.indices.front());
}

} // namespace folvane
