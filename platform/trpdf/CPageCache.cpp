#include "CPageCache.h"

#include <cstdlib>

CPageCache::CPageCache(qint64 budgetBytes)
    : m_budget(budgetBytes)
{
}

void CPageCache::SetBudget(qint64 bytes)
{
    m_budget = bytes;
    Evict();
}

QImage CPageCache::Find(int page, int scaleKey)
{
    const auto it = m_index.constFind(Key(page, scaleKey));
    if (it == m_index.constEnd())
        return QImage();
    m_entries.splice(m_entries.begin(), m_entries, it.value());
    return it.value()->image;
}

bool CPageCache::Contains(int page, int scaleKey) const
{
    return m_index.contains(Key(page, scaleKey));
}

QImage CPageCache::FindNearest(int page, int scaleKey, int *foundKey) const
{
    const List::iterator *best = nullptr;
    for (auto it = m_byPage.constFind(page); it != m_byPage.constEnd() && it.key() == page; ++it) {
        if (!best || std::abs(it.value()->scaleKey - scaleKey) < std::abs((*best)->scaleKey - scaleKey))
            best = &it.value();
    }
    if (!best)
        return QImage();
    if (foundKey)
        *foundKey = (*best)->scaleKey;
    return (*best)->image;
}

void CPageCache::Insert(int page, int scaleKey, const QImage &image)
{
    const quint64 key = Key(page, scaleKey);
    const auto found = m_index.find(key);
    if (found != m_index.end()) {
        m_bytes -= Cost(found.value()->image);
        found.value()->image = image;
        m_bytes += Cost(image);
        m_entries.splice(m_entries.begin(), m_entries, found.value());
    } else {
        m_entries.push_front(Entry{page, scaleKey, image});
        m_index.insert(key, m_entries.begin());
        m_byPage.insert(page, m_entries.begin());
        m_bytes += Cost(image);
    }
    Evict();
}

void CPageCache::Evict()
{
    // The newest entry always stays, however large.
    while (m_bytes > m_budget && m_entries.size() > 1) {
        auto last = std::prev(m_entries.end());
        m_bytes -= Cost(last->image);
        m_index.remove(Key(last->page, last->scaleKey));
        for (auto it = m_byPage.find(last->page); it != m_byPage.end() && it.key() == last->page; ++it) {
            if (it.value() == last) {
                m_byPage.erase(it);
                break;
            }
        }
        m_entries.erase(last);
    }
}

void CPageCache::Clear()
{
    m_entries.clear();
    m_index.clear();
    m_byPage.clear();
    m_bytes = 0;
}
