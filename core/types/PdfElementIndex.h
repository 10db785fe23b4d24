#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace folvane {

// Elements of one of the page's lists by number, kept beside the list so that a lookup by id
// does not walk the page. Appends and single removals keep it in step; any other change of
// the list resets it, and the next lookup indexes the list again. Several elements may share
// a number: the first in list order is found.
template <typename Element>
class PdfElementIndex {
public:
    using KeyOf = int32_t (*)(const Element&);

    PdfElementIndex(const std::vector<Element*>& list, KeyOf key) : m_list(list), m_key(key) {}
    PdfElementIndex(const PdfElementIndex&) = delete;
    PdfElementIndex& operator=(const PdfElementIndex&) = delete;

    Element* Find(int32_t number) const
    {
        Build();
        const auto it = m_map.find(number);
        return it == m_map.end() || it->second.empty() ? nullptr : it->second.front();
    }
    // The element was appended to the list.
    void Added(Element* element)
    {
        if (m_valid && element)
            m_map[m_key(*element)].push_back(element);
    }
    // The element left the list (before it is deleted).
    void Removed(const Element* element)
    {
        if (!m_valid || !element)
            return;
        const auto it = m_map.find(m_key(*element));
        if (it == m_map.end())
            return;
        std::vector<Element*>& same = it->second;
        same.erase(std::remove(same.begin(), same.end(), element), same.end());
        if (same.empty())
            m_map.erase(it);
    }
    // The list was replaced, reordered or emptied.
    void Reset()
    {
        m_valid = false;
        m_map.clear();
    }
    // Elements indexed so far (the work of the full builds).
    uint64_t GetIndexedCount() const { return m_indexed; }

private:
    void Build() const
    {
        if (m_valid)
            return;
        m_map.clear();
        m_map.reserve(m_list.size());
        for (Element* element : m_list)
            m_map[m_key(*element)].push_back(element);
        m_indexed += m_list.size();
        m_valid = true;
    }

    const std::vector<Element*>& m_list;
    KeyOf m_key;
    mutable std::unordered_map<int32_t, std::vector<Element*>> m_map;
    mutable bool m_valid = false;
    mutable uint64_t m_indexed = 0;
};

} // namespace folvane
