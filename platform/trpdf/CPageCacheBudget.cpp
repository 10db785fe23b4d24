#include "CPageCacheBudget.h"

#include "CPageCache.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
std::atomic<bool> g_returnPending{false};

// The images are freed in the malloc arena of the render thread that drew them, which keeps
// the pages of a block freed in the middle of its heap; no other thread reuses them, so the
// images a hidden tab gave up stay resident unless handed back. Off the GUI thread: a trim
// walks every arena.
void ReturnFreedMemory()
{
#ifdef __GLIBC__
    if (g_returnPending.exchange(true))
        return;
    const auto release = [] {
        malloc_trim(0);
        g_returnPending = false;
    };
    if (QCoreApplication::instance())
        QThreadPool::globalInstance()->start(release);
    else
        release();
#endif
}
} // namespace

CPageCacheBudget::CPageCacheBudget(qint64 bytes)
    : m_budget(bytes)
{
}

CPageCacheBudget::~CPageCacheBudget()
{
    Q_ASSERT(m_caches.isEmpty());
}

CPageCacheBudget *CPageCacheBudget::Shared()
{
    // Never destroyed: a view may still go after static destruction began.
    static CPageCacheBudget *const shared = new CPageCacheBudget;
    return shared;
}

void CPageCacheBudget::SetBudget(qint64 bytes)
{
    m_budget = std::max<qint64>(0, bytes);
    Trim();
}

void CPageCacheBudget::Released(qint64 bytes)
{
    m_released += bytes;
    if (m_released >= kReturnBytes) {
        m_released = 0;
        ReturnFreedMemory();
    }
}

void CPageCacheBudget::Attach(CPageCache *cache)
{
    m_caches.append(cache);
}

void CPageCacheBudget::Detach(CPageCache *cache)
{
    m_caches.removeOne(cache);
}

void CPageCacheBudget::Trim()
{
    // A few caches, each with its own list in use order: the oldest victim is one of their
    // tails, hidden caches before shown ones.
    while (m_bytes > m_budget) {
        CPageCache *best = nullptr;
        bool bestHidden = false;
        quint64 bestUse = 0;
        for (CPageCache *cache : qAsConst(m_caches)) {
            quint64 used = 0;
            if (!cache->OldestVictim(&used))
                continue;
            const bool hidden = !cache->IsShown();
            if (!best || (hidden && !bestHidden) || (hidden == bestHidden && used < bestUse)) {
                best = cache;
                bestHidden = hidden;
                bestUse = used;
            }
        }
        if (!best)
            break;
        best->DropOldestVictim();
    }
}
