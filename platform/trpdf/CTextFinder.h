#pragma once

#include "TRPDFGlobal.h"

#include <QBitArray>
#include <QHash>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVector>

#include <vector>

#include <FolvaneRecords.h>

class FolvaneEngine;

// Finds a text through the pages of a document, a few pages per turn of the event loop, so
// that a long document without the text keeps the window answering. Next and previous go
// from the current hit and wrap around the document's ends.
class TRPDF_EXPORT CTextFinder : public QObject
{
    Q_OBJECT
public:
    // Pages whose text is read in one turn of the event loop.
    static constexpr int kPagesPerStep = 4;
    // Hits kept for one page; a page with more shows only these.
    static constexpr int kMaxHitsPerPage = 2000;
    // Pages whose hits are kept, the ones read last; another page's are read again when the
    // find comes back to it. Pages without hits are remembered as such, a bit each.
    static constexpr int kKeptHitPages = 8;

    // One hit: a rectangle per line it covers, in device space.
    using HitRects = QVector<QRectF>;

    explicit CTextFinder(QObject *parent = nullptr);

    // The engine must outlive the finder, or SetEngine(nullptr) must come first.
    void SetEngine(FolvaneEngine *engine);
    // The next hit (backward: the previous one) after the current one; another text or case
    // option starts again at the first hit on or after fromPage.
    void Find(const QString &text, bool matchCase, bool backward, int fromPage);
    // Forgets the hits (the document changed or the find ended).
    void Reset();

    bool IsSearching() const { return m_timer.isActive(); }
    // Pages read from the engine since the last Find.
    int PagesRead() const { return m_pagesRead; }
    int CurrentPage() const { return m_page; }
    int CurrentIndex() const { return m_index; }
    // Every hit of a page searched lately; empty for a page not searched or no longer kept.
    QVector<HitRects> PageHits(int page) const { return m_hits.value(page); }
    // Pages whose hits are kept.
    int KeptPageCount() const { return m_hits.size(); }

    // The hits of text in one page's lines; whitespace runs and line ends match one space.
    static QVector<HitRects> FindInLines(const std::vector<std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>> &lines,
                                         const QString &text, bool matchCase, int maxHits = kMaxHitsPerPage);

signals:
    // wrapped: the find went past the document's end (backward: its start) to get there.
    void SignalFound(int page, int index, bool wrapped);
    void SignalNotFound();

private slots:
    void SlotStep();

private:
    const QVector<HitRects> &HitsOf(int page);
    void Begin(int firstPage, int pagesToVisit);

    FolvaneEngine *m_engine = nullptr;
    QTimer m_timer;
    QString m_text;
    bool m_matchCase = false;
    bool m_backward = false;
    QHash<int, QVector<HitRects>> m_hits;
    // The pages of m_hits, the one read or used last at the end.
    QVector<int> m_hitOrder;
    // Pages searched that have no hit.
    QBitArray m_noHits;
    int m_page = -1;
    int m_index = -1;
    int m_nextPage = 0;
    int m_toVisit = 0;
    bool m_wrapped = false;
    int m_pagesRead = 0;
};
