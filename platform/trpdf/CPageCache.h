#pragma once

#include "TRPDFGlobal.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QVector>

#include <list>
#include <memory>

class CPageCacheBudget;

// Rendered pages by (page, scale key), bounded by the bytes of its images together with the
// other caches of its budget (CPageCacheBudget); least recently used first out. GUI thread only.
class TRPDF_EXPORT CPageCache
{
public:
    // With a budget of its own.
    explicit CPageCache(qint64 budgetBytes = 160ll * 1024 * 1024);
    // Sharing the budget, which must outlive the cache.
    explicit CPageCache(CPageCacheBudget *budget);
    ~CPageCache();

    CPageCache(const CPageCache &) = delete;
    CPageCache &operator=(const CPageCache &) = delete;

    // The budget's, for every cache that shares it.
    void SetBudget(qint64 bytes);
    qint64 Budget() const;
    CPageCacheBudget *SharedBudget() const { return m_budget; }
    // This cache's own images.
    qint64 Bytes() const { return m_bytes; }
    int Count() const { return int(m_entries.size()); }

    // A hidden cache's images are the first to go; a shown one keeps its pinned pages and its
    // newest image. New caches are shown.
    void SetShown(bool shown);
    bool IsShown() const { return m_shown; }
    // The pages on screen at that scale, kept while shown; replaces the pages pinned before.
    void SetPinned(const QVector<int> &pages, int scaleKey);

    // A null image when the page is not there at that scale; a hit counts as a use.
    QImage Find(int page, int scaleKey);
    bool Contains(int page, int scaleKey) const;
    // Any image of the page, the scale nearest to scaleKey first; no use counted.
    QImage FindNearest(int page, int scaleKey, int *foundKey = nullptr) const;

    void Insert(int page, int scaleKey, const QImage &image);
    // Every image of the page, at every scale: its content changed.
    void DropPage(int page);
    void Clear();

private:
    friend class CPageCacheBudget;
    struct Entry
    {
        int page;
        int scaleKey;
        QImage image;
        quint64 used;
    };
    using List = std::list<Entry>;
    static quint64 Key(int page, int scaleKey) { return (quint64(quint32(page)) << 32) | quint32(scaleKey); }
    static qint64 Cost(const QImage &image) { return image.sizeInBytes(); }
    // The least recently used entry the budget may take, or the end.
    List::iterator Victim();
    bool OldestVictim(quint64 *used);
    void DropOldestVictim();
    void Erase(List::iterator entry);

    std::unique_ptr<CPageCacheBudget> m_ownBudget;
    CPageCacheBudget *m_budget;
    List m_entries; // most recent first
    QHash<quint64, List::iterator> m_index;
    QMultiHash<int, List::iterator> m_byPage;
    QSet<quint64> m_pinned;
    qint64 m_bytes = 0;
    bool m_shown = true;
};
