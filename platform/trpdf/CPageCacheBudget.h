#pragma once

#include "TRPDFGlobal.h"

#include <QVector>

class CPageCache;

// The bytes of page images that a set of page caches share: all the views of the process use
// Shared(), so that a tab brings no budget of its own. Over it, the images of hidden caches go
// first, then the least recently used of any cache; a shown cache keeps its pinned pages (what
// is on screen) and its newest image, however large. GUI thread only.
class TRPDF_EXPORT CPageCacheBudget
{
public:
    static constexpr qint64 kDefaultBytes = 160ll * 1024 * 1024;
    // Images of hidden or cleared caches are handed back to the system once this many bytes
    // have gone (a shown view's own thread reuses what it frees).
    static constexpr qint64 kReturnBytes = 16ll * 1024 * 1024;

    explicit CPageCacheBudget(qint64 bytes = kDefaultBytes);
    // The caches go first.
    ~CPageCacheBudget();

    CPageCacheBudget(const CPageCacheBudget &) = delete;
    CPageCacheBudget &operator=(const CPageCacheBudget &) = delete;

    static CPageCacheBudget *Shared();

    void SetBudget(qint64 bytes);
    qint64 Budget() const { return m_budget; }
    // The images of all its caches.
    qint64 Bytes() const { return m_bytes; }
    int CacheCount() const { return m_caches.size(); }

    // Evicts until the images fit, or only protected ones are left.
    void Trim();

private:
    friend class CPageCache;
    void Attach(CPageCache *cache);
    void Detach(CPageCache *cache);
    void Charge(qint64 bytes) { m_bytes += bytes; }
    void Released(qint64 bytes);
    quint64 NextUse() { return ++m_uses; }

    QVector<CPageCache *> m_caches;
    qint64 m_budget;
    qint64 m_bytes = 0;
    qint64 m_released = 0;
    quint64 m_uses = 0;
};
