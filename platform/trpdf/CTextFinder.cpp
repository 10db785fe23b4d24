/*
 * Searches page texts for a query and steps from hit to hit. Find answers at once when the current
 * page holds a neighbouring hit; otherwise Begin starts a timer, and SlotStep reads pages until
 * one has a hit or none are left to visit. Both get their hits through HitsOf, which caches what
 * FindInLines returns. The result comes by signal, and m_page and m_index then name the current
 * hit, from which the next Find goes on.
 */
#include "CTextFinder.h"

#include <FolvaneEngine.h>

#include <algorithm>

namespace {

bool IsSpace(char32_t c)
{
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

bool IsCodePoint(int32_t c)
{
    // Zero, surrogates and values beyond Unicode fail; FindInLines stops reading a glyph's
    // characters at the first of them.
    return c > 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

CTextFinder::CTextFinder(QObject *parent)
    : QObject(parent)
{
    // With interval 0 the timer fires once per turn of the event loop, so input and painting get
    // in between two steps.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &CTextFinder::SlotStep);
}

void CTextFinder::SetEngine(FolvaneEngine *engine)
{
    Reset();
    m_engine = engine;
}

void CTextFinder::Reset()
{
    m_timer.stop();
    m_hits.clear();
    m_hitOrder.clear();
    m_noHits.clear();
    // No current page makes the next Find start afresh, even with the same text.
    m_page = -1;
    m_index = -1;
    m_toVisit = 0;
}

QVector<CTextFinder::HitRects> CTextFinder::FindInLines(const std::vector<std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>> &lines,
                                                        const QString &text, bool matchCase, int maxHits)
{
    QVector<HitRects> hits;
    // Brings the query to the form appendSpace gives the page: no leading space and single spaces
    // between words.
    const QString query = text.simplified();
    if (query.isEmpty())
        return hits;

    // The page as one string; each unit names the glyph it came from (-1 for a space between lines).
    QString page;
    QVector<int> glyphOf;
    QVector<QRectF> rects;
    QVector<int> lineOf;
    auto appendSpace = [&](int glyph) {
        // A line that already ends in a space gets no second one at its end, and the page never
        // starts with one.
        if (!page.isEmpty() && page.back() != QLatin1Char(' ')) {
            page.append(QLatin1Char(' '));
            glyphOf.append(glyph);
        }
    };
    for (size_t line = 0; line < lines.size(); ++line) {
        for (const FOLVANE_PAGE_TEXT_GLYPH_s &glyph : lines[line]) {
            const int index = rects.size();
            rects.append(QRectF(QPointF(glyph.rect.x0, glyph.rect.y0), QPointF(glyph.rect.x1, glyph.rect.y1)).normalized());
            lineOf.append(int(line));
            for (int32_t c : glyph.unicode) {
                if (!IsCodePoint(c))
                    break;
                if (IsSpace(char32_t(c))) {
                    appendSpace(index);
                    continue;
                }
                const char32_t cp = char32_t(c);
                const QString unit = QString::fromUcs4(&cp, 1);
                page.append(unit);
                // A character beyond 0xFFFF takes two UTF-16 units; each needs an entry, or
                // glyphOf would no longer match the positions in page.
                for (int i = 0; i < unit.size(); ++i)
                    glyphOf.append(index);
            }
        }
        appendSpace(-1);
    }

    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Goes on behind the last match, so hits never overlap: "aa" in "aaaa" is found at 0 and 2.
    for (int at = page.indexOf(query, 0, cs); at >= 0 && hits.size() < maxHits; at = page.indexOf(query, at + query.size(), cs)) {
        HitRects hit;
        int lastGlyph = -1;
        int lastLine = -1;
        for (int i = at; i < at + query.size(); ++i) {
            const int glyph = glyphOf.at(i);
            // Skips line-end spaces, which have no glyph, and further units of a glyph already
            // counted, such as a ligature's.
            if (glyph < 0 || glyph == lastGlyph)
                continue;
            lastGlyph = glyph;
            // One rectangle per line the hit covers.
            if (lineOf.at(glyph) == lastLine && !hit.isEmpty())
                hit.back() = hit.back().united(rects.at(glyph));
            else
                hit.append(rects.at(glyph));
            lastLine = lineOf.at(glyph);
        }
        if (!hit.isEmpty())
            hits.append(hit);
    }
    return hits;
}

// Looks in the no-hit bits, then in the kept hits, and reads the page from the engine last. The
// reference may point into m_hits, so it must not be used after another HitsOf call or a Reset.
const QVector<CTextFinder::HitRects> &CTextFinder::HitsOf(int page)
{
    static const QVector<HitRects> kNone;
    if (page >= 0 && page < m_noHits.size() && m_noHits.testBit(page))
        return kNone;
    auto it = m_hits.find(page);
    if (it != m_hits.end()) {
        // Moves the page to the end, so that the page dropped first is the one unused for longest.
        m_hitOrder.removeOne(page);
        m_hitOrder.append(page);
        return it.value();
    }
    // Counts engine reads only, so pages answered from the cache use up none of SlotStep's share
    // per turn.
    ++m_pagesRead;
    QVector<HitRects> hits = FindInLines(m_engine->GetPageText(page), m_text, m_matchCase);
    if (hits.isEmpty()) {
        if (page >= m_noHits.size())
            m_noHits.resize(std::max(page + 1, m_engine->GetPageCount()));
        if (page >= 0)
            m_noHits.setBit(page);
        return kNone;
    }
    // Only the last pages' hits stay: a find through a long document keeps memory flat.
    while (m_hitOrder.size() >= kKeptHitPages) {
        const int oldest = m_hitOrder.takeFirst();
        m_hits.remove(oldest);
    }
    m_hitOrder.append(page);
    return m_hits.insert(page, hits).value();
}

void CTextFinder::Find(const QString &text, bool matchCase, bool backward, int fromPage)
{
    m_timer.stop();
    m_pagesRead = 0;
    const int count = m_engine ? m_engine->GetPageCount() : 0;
    if (text.simplified().isEmpty() || count <= 0) {
        Reset();
        emit SignalNotFound();
        return;
    }
    // Compares the simplified texts, so extra spaces typed into the same query keep the current
    // hit.
    if (text.simplified() != m_text.simplified() || matchCase != m_matchCase) {
        Reset();
        m_text = text;
        m_matchCase = matchCase;
    }
    m_backward = backward;
    m_wrapped = false;

    if (m_page < 0 || m_page >= count) {
        // A new find: the first hit on or after the page shown, the page itself included.
        m_page = -1;
        Begin(std::clamp(fromPage, 0, count - 1), count);
        return;
    }
    // The neighbour of the current hit on its own page, when there is one.
    const QVector<HitRects> &hits = HitsOf(m_page);
    const int next = m_index + (backward ? -1 : 1);
    if (next >= 0 && next < hits.size()) {
        m_index = next;
        emit SignalFound(m_page, m_index, false);
        return;
    }
    // The pages after it, then round to its own page again.
    const int start = backward ? m_page - 1 : m_page + 1;
    m_wrapped = start < 0 || start >= count;
    // Adding count keeps the remainder from going negative: of 10 pages, start -1 gives 9 and
    // start 10 gives 0. Visiting count pages ends on the current page itself, so a lone hit is
    // found again.
    Begin((start + count) % count, count);
}

void CTextFinder::Begin(int firstPage, int pagesToVisit)
{
    m_nextPage = firstPage;
    m_toVisit = pagesToVisit;
    m_timer.start();
}

void CTextFinder::SlotStep()
{
    const int count = m_engine ? m_engine->GetPageCount() : 0;
    if (count <= 0) {
        Reset();
        emit SignalNotFound();
        return;
    }
    const int before = m_pagesRead;
    while (m_toVisit > 0 && m_pagesRead - before < kPagesPerStep) {
        // The document may have become shorter since the last turn.
        const int page = std::min(m_nextPage, count - 1);
        const QVector<HitRects> &hits = HitsOf(page);
        --m_toVisit;
        if (!hits.isEmpty()) {
            m_timer.stop();
            m_page = page;
            // Going backward enters a page at its end: with 3 hits, index 2 comes first.
            m_index = m_backward ? hits.size() - 1 : 0;
            emit SignalFound(m_page, m_index, m_wrapped);
            return;
        }
        const int step = m_backward ? page - 1 : page + 1;
        if (step < 0 || step >= count)
            m_wrapped = true;
        m_nextPage = (step + count) % count;
    }
    // With pages left to visit the timer keeps running and the next turn goes on from m_nextPage.
    if (m_toVisit <= 0) {
        m_timer.stop();
        m_page = -1;
        m_index = -1;
        emit SignalNotFound();
    }
}
