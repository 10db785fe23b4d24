/*
 * Keeps page images in one list in use order, with two hashes of iterators into it: by page and
 * scale, and by page alone. List iterators survive splicing and the removal of other entries,
 * which keeps the hashes valid. Each change in bytes goes to m_bytes and to the budget alike. When
 * over its limit, the budget compares the victims its caches offer and has one cache drop its own,
 * so an insertion here may evict from another cache.
 */
#include "CPageCache.h"

#include "CPageCacheBudget.h"

#include <cstdlib>

CPageCache::CPageCache(qint64 budgetBytes)
    : m_ownBudget(std::make_unique<CPageCacheBudget>(budgetBytes))
    , m_budget(m_ownBudget.get())
{
    m_budget->Attach(this);
}

CPageCache::CPageCache(CPageCacheBudget *budget)
    : m_budget(budget)
{
    m_budget->Attach(this);
}

CPageCache::~CPageCache()
{
    // Gives the bytes back while still attached; a shared budget lives on and would otherwise keep
    // counting them.
    Clear();
    m_budget->Detach(this);
}

void CPageCache::SetBudget(qint64 bytes)
{
    m_budget->SetBudget(bytes);
}

qint64 CPageCache::Budget() const
{
    return m_budget->Budget();
}

void CPageCache::SetShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    // Hiding lifts the protection of the pinned and newest images, so a budget that was over for
    // want of victims can now evict them.
    if (!shown)
        m_budget->Trim();
}

void CPageCache::SetPinned(const QVector<int> &pages, int scaleKey)
{
    m_pinned.clear();
    for (int page : pages)
        m_pinned.insert(Key(page, scaleKey));
}

QImage CPageCache::Find(int page, int scaleKey)
{
    const auto it = m_index.constFind(Key(page, scaleKey));
    if (it == m_index.constEnd())
        return QImage();
    m_entries.splice(m_entries.begin(), m_entries, it.value());
    // The counter is the budget's, so that uses in different caches can be compared.
    it.value()->used = m_budget->NextUse();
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
        // For key 100 with images at 80 and 110, the distances are 20 and 10, so 110 wins.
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
    const quint64 used = m_budget->NextUse();
    qint64 change = Cost(image);
    if (found != m_index.end()) {
        // Only the difference is charged: 8 MB replacing 5 MB adds 3 MB.
        change -= Cost(found.value()->image);
        found.value()->image = image;
        found.value()->used = used;
        m_entries.splice(m_entries.begin(), m_entries, found.value());
    } else {
        m_entries.push_front(Entry{page, scaleKey, image, used});
        m_index.insert(key, m_entries.begin());
        m_byPage.insert(page, m_entries.begin());
    }
    m_bytes += change;
    m_budget->Charge(change);
    // Comes last because it may erase entries of this very cache, which needs list, hashes and
    // bytes to agree.
    m_budget->Trim();
}

CPageCache::List::iterator CPageCache::Victim()
{
    if (m_entries.empty())
        return m_entries.end();
    if (!m_shown)
        return std::prev(m_entries.end());
    // Shown: the newest stays, and so does what is on screen.
    for (auto it = std::prev(m_entries.end()); it != m_entries.begin(); --it)
        if (!m_pinned.contains(Key(it->page, it->scaleKey)))
            return it;
    return m_entries.end();
}

bool CPageCache::OldestVictim(quint64 *used)
{
    const List::iterator victim = Victim();
    if (victim == m_entries.end())
        return false;
    *used = victim->used;
    return true;
}

void CPageCache::DropOldestVictim()
{
    const List::iterator victim = Victim();
    if (victim != m_entries.end())
        Erase(victim);
}

void CPageCache::Erase(List::iterator entry)
{
    const qint64 cost = Cost(entry->image);
    m_bytes -= cost;
    m_budget->Charge(-cost);
    m_index.remove(Key(entry->page, entry->scaleKey));
    for (auto it = m_byPage.find(entry->page); it != m_byPage.end() && it.key() == entry->page; ++it) {
        if (it.value() == entry) {
            m_byPage.erase(it);
            break;
        }
    }
    m_entries.erase(entry);
    if (!m_shown)
        m_budget->Released(cost);
}

void CPageCache::DropPage(int page)
{
    // A copy of the iterators, since Erase changes m_byPage during the loop.
    const QList<List::iterator> entries = m_byPage.values(page);
    for (List::iterator entry : entries)
        Erase(entry);
}

void CPageCache::Clear()
{
    const qint64 freed = m_bytes;
    m_budget->Charge(-freed);
    m_entries.clear();
    m_index.clear();
    m_byPage.clear();
    m_bytes = 0;
    m_budget->Released(freed);
}
