#pragma once

#include "TRPDFGlobal.h"

#include <QHash>
#include <QImage>

#include <list>

// Rendered pages by (page, scale key), least recently used first out, bounded by the
// bytes of its images. GUI thread only.
class TRPDF_EXPORT CPageCache
{
public:
    explicit CPageCache(qint64 budgetBytes = 160ll * 1024 * 1024);

    void SetBudget(qint64 bytes);
    qint64 Budget() const { return m_budget; }
    qint64 Bytes() const { return m_bytes; }
    int Count() const { return int(m_entries.size()); }

    // A null image when the page is not there at that scale; a hit counts as a use.
    QImage Find(int page, int scaleKey);
    bool Contains(int page, int scaleKey) const;
    // Any image of the page, the scale nearest to scaleKey first; no use counted.
    QImage FindNearest(int page, int scaleKey, int *foundKey = nullptr) const;

    void Insert(int page, int scaleKey, const QImage &image);
    void Clear();

private:
    struct Entry
    {
        int page;
        int scaleKey;
        QImage image;
    };
    using List = std::list<Entry>;
    static quint64 Key(int page, int scaleKey) { return (quint64(quint32(page)) << 32) | quint32(scaleKey); }
    static qint64 Cost(const QImage &image) { return image.sizeInBytes(); }
    void Evict();

    List m_entries; // most recent first
    QHash<quint64, List::iterator> m_index;
    QMultiHash<int, List::iterator> m_byPage;
    qint64 m_budget;
    qint64 m_bytes = 0;
};
