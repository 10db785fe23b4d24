#include "text/PdfTextSelector.h"

#include <tuple>

#include "fz/FzFont.h"
#include "page/PdfPageText.h"
#include "text/PdfPageTextExtractor.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

namespace {

constexpr uint32_t kSpace = 0x20;
// Each start is tried on its own, so a hostile page and query (long runs of one letter) could
// cost text length times query length: the scan gives up without a hit past this many steps.
constexpr size_t kMaxScanSteps = size_t(1) << 26;

auto Key(const PdfTextPosition& p)
{
    return std::make_tuple(p.paragraph, p.line, p.run, p.character);
}

// The range as the scan sees it: code points in reading order, with the starts of lines and
// paragraphs between them.
struct Token {
    enum Kind : uint8_t { kCodePoint, kParagraphStart, kLineStart, kEmptyGlyph };
    Kind kind = kCodePoint;
    uint32_t codePoint = 0;
    PdfTextPosition position;
};

// Characters up to U+00FF compare without case: ASCII and the Latin-1 letters.
uint32_t UpperLatin1(uint32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    return c;
}

bool CodePointsMatch(uint32_t c, uint32_t q, bool matchCase)
{
    const bool cb = PdfTextSelector::IsTextBlank(c), qb = PdfTextSelector::IsTextBlank(q);
    if (cb || qb)
        return cb && qb;
    if (c == q)
        return true;
    return !matchCase && c < 256 && q < 256 && UpperLatin1(c) == UpperLatin1(q);
}

bool IsWordEnd(uint32_t c)
{
    return c == 0 || PdfTextSelector::IsTextBlank(c) || PdfTextSelector::IsBoundaryPunctuation(c) ||
           PdfTextSelector::IsIdeographic(c);
}

// The glyphs of the block whose positions pass the filter; false when there is none.
template <typename Filter>
bool CollectTokens(const PdfTextBlock& block, Filter&& keep, std::vector<Token>& tokens)
{
    bool any = false;
    int lastParagraph = -1, lastLine = -1;
    // The glyph kept last on the current line, for the gaps that stand for blanks.
    const PdfPageText* lastRun = nullptr;
    int lastGlyph = -1;
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        const PdfTextParagraph* paragraph = block.GetParagraph(p);
        for (int l = 0; paragraph && l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            for (int r = 0; line && r < line->GetRunCount(); ++r) {
                const PdfPageText* run = line->GetRun(r);
                // Through the element: a virtual space has no text object and reads as one blank.
                const int count = run ? run->GetCharCount() : 0;
                for (int g = 0; g < count; ++g) {
                    const PdfTextPosition at{p, l, r, g};
                    if (!keep(at))
                        continue;
                    any = true;
                    const std::vector<int32_t> unicode = run->GetCodePoints(g, g);
                    Token token;
                    token.position = at;
                    if (p != lastParagraph || l != lastLine) {
                        Token boundary;
                        boundary.kind = p != lastParagraph ? Token::kParagraphStart : Token::kLineStart;
                        tokens.push_back(boundary);
                        lastParagraph = p;
                        lastLine = l;
                    } else if (lastRun && !unicode.empty() && !PdfTextSelector::IsTextBlank(static_cast<uint32_t>(unicode.front())) &&
                               !tokens.empty() && tokens.back().kind == Token::kCodePoint &&
                               !PdfTextSelector::IsTextBlank(tokens.back().codePoint) &&
                               PdfPageTextExtractor::StandApart(*lastRun, lastGlyph, *run, g)) {
                        // Words the content sets apart without a blank glyph are still two.
                        token.codePoint = kSpace;
                        tokens.push_back(token);
                    }
                    lastRun = run;
                    lastGlyph = g;
                    if (unicode.empty()) {
                        token.kind = Token::kEmptyGlyph;
                        tokens.push_back(token);
                    }
                    for (int32_t u : unicode) {
                        // A ligature glyph is one position for each of its letters: a hit
                        // may start or end inside it and still covers the whole glyph.
                        uint32_t letters[3];
                        const int n = PdfTextSelector::LigatureLetters(static_cast<uint32_t>(u), letters);
                        for (int k = 0; k < (n > 0 ? n : 1); ++k) {
                            token.codePoint = n > 0 ? letters[k] : static_cast<uint32_t>(u);
                            tokens.push_back(token);
                        }
                    }
                }
            }
        }
    }
    return any;
}

class Matcher {
public:
    Matcher(const std::vector<Token>& tokens, const std::vector<uint32_t>& query, uint32_t options)
        : m_tokens(tokens), m_query(query), m_wholeWord((options & PdfTextSelector::kWholeWord) != 0),
          m_matchCase((options & PdfTextSelector::kMatchCase) != 0)
    {
    }

    // A hit whose first code point is the token at `start`; `before` is the text code point
    // that precedes it (a blank after a line start or at the range's start).
    bool MatchAt(size_t start, uint32_t before, PdfTextPosition& first, PdfTextPosition& last) const
    {
        size_t w = 0;
        uint32_t e = before;
        const size_t lastIndex = m_query.size() - 1;
        for (size_t i = start; i < m_tokens.size(); ++i) {
            if (++m_steps > kMaxScanSteps)
                return false;
            const Token& t = m_tokens[i];
            if (t.kind == Token::kEmptyGlyph)
                continue;
            if (t.kind == Token::kParagraphStart || t.kind == Token::kLineStart) {
                // A paragraph start is a boundary twice over: a query blank gets across one line
                // break, never across a paragraph, unless the query goes on in ideographs.
                const bool paragraph = t.kind == Token::kParagraphStart;
                for (int event = 0; event < (paragraph ? 2 : 1); ++event) {
                    const uint32_t q = m_query[w];
                    if (PdfTextSelector::IsTextBlank(q)) {
                        ++w;
                        e = kSpace;
                    } else if (PdfTextSelector::IsIdeographic(q)) {
                        // Ideographic text runs on across the break.
                    } else if (!paragraph && PdfTextSelector::IsTextBlank(e)) {
                        // The line ended in a blank the query already matched.
                    } else {
                        return false;
                    }
                }
                continue;
            }
            const uint32_t c = t.codePoint;
            // A run of blanks in the text counts as one.
            if (PdfTextSelector::IsTextBlank(e) && PdfTextSelector::IsTextBlank(c))
                continue;
            const uint32_t q = m_query[w];
            if (PdfTextSelector::IsIdeographic(q) && PdfTextSelector::IsTextBlank(c))
                continue;
            if (!CodePointsMatch(c, q, m_matchCase))
                return false;
            const bool wordRules = m_wholeWord && !PdfTextSelector::IsIdeographic(c);
            if (w == 0) {
                if (wordRules && !PdfTextSelector::IsTextBlank(e) && !PdfTextSelector::IsBoundaryPunctuation(e))
                    return false;
                first = t.position;
            }
            if (w == lastIndex) {
                if (wordRules && i + 1 < m_tokens.size() && m_tokens[i + 1].kind == Token::kCodePoint &&
                    !IsWordEnd(m_tokens[i + 1].codePoint))
                    return false;
                last = t.position;
                return first.IsSet() && last.IsSet();
            }
            ++w;
            e = c;
        }
        return false;
    }

    // The first (or, backwards, the last) hit of the range.
    bool Find(bool backward, PdfTextPosition& first, PdfTextPosition& last) const
    {
        // The code point before each token, as the whole-word rule sees it.
        std::vector<uint32_t> before(m_tokens.size(), kSpace);
        uint32_t e = kSpace;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const Token& t = m_tokens[i];
            before[i] = e;
            if (t.kind == Token::kCodePoint)
                e = t.codePoint;
            else if (t.kind != Token::kEmptyGlyph)
                e = kSpace;
        }
        const size_t n = m_tokens.size();
        for (size_t k = 0; k < n && m_steps <= kMaxScanSteps; ++k) {
            const size_t i = backward ? n - 1 - k : k;
            const Token& t = m_tokens[i];
            if (t.kind != Token::kCodePoint || !CodePointsMatch(t.codePoint, m_query[0], m_matchCase))
                continue;
            PdfTextPosition a, b;
            if (MatchAt(i, before[i], a, b)) {
                first = a;
                last = b;
                return true;
            }
        }
        return false;
    }

private:
    const std::vector<Token>& m_tokens;
    const std::vector<uint32_t>& m_query;
    bool m_wholeWord;
    bool m_matchCase;
    mutable size_t m_steps = 0;
};

bool InRange(uint32_t c, uint32_t from, uint32_t to)
{
    return c >= from && c <= to;
}

} // namespace

bool PdfTextSelector::IsTextBlank(uint32_t c)
{
    return c <= 0x7fffffffu && FzFont::IsSpaceCodePoint(static_cast<int32_t>(c));
}

bool PdfTextSelector::IsIdeographic(uint32_t c)
{
    return InRange(c, 0x1100, 0x11FF) || InRange(c, 0x2E80, 0x2FFF) || c == 0x3005 || c == 0x3006 ||
           InRange(c, 0x3021, 0x3029) || InRange(c, 0x3031, 0x3035) || InRange(c, 0x3040, 0x9FBF) ||
           InRange(c, 0xAC00, 0xD7AF) || InRange(c, 0xF900, 0xFAFF) || InRange(c, 0xFE30, 0xFE4F) ||
           InRange(c, 0xFF66, 0xFF9D) || InRange(c, 0x20000, 0x2A6DF) || InRange(c, 0x2F800, 0x2FA1F);
}

bool PdfTextSelector::IsBoundaryPunctuation(uint32_t c)
{
    if (c < 128) {
        switch (c) {
        case 0x01: case 0x02: case 0x03: case 0x04:
        case '!': case '"': case '\'': case '(': case ')': case ',': case '-': case '.': case '/':
        case ':': case ';': case '?': case '[': case ']': case '{': case '}':
            return true;
        default:
            return false;
        }
    }
    if (InRange(c, 0x80, 0x94) || c == 0x96 || c == 0xB4 || c == 0xB7 || c == 0xB8)
        return true;
    if (InRange(c, 0x2010, 0x2027) || InRange(c, 0x2030, 0x205E))
        return true;
    if (InRange(c, 0x3001, 0x3003) || c == 0x3005 || InRange(c, 0x3009, 0x3011) || InRange(c, 0x3014, 0x301B) ||
        InRange(c, 0x301D, 0x301F))
        return true;
    if (InRange(c, 0xFE50, 0xFE5E) || c == 0xFE63)
        return true;
    switch (c) {
    case 0xFF01: case 0xFF02: case 0xFF07: case 0xFF08: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF0F:
    case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF3B: case 0xFF3D: case 0xFF40: case 0xFF5B: case 0xFF5C:
    case 0xFF5D: case 0xFF61: case 0xFF62: case 0xFF63: case 0xFF64: case 0xFF65: case 0xFF9E: case 0xFF9F:
        return true;
    default:
        return false;
    }
}

int PdfTextSelector::LigatureLetters(uint32_t c, uint32_t letters[3])
{
    static const char* const kLetters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
    if (c < 0xFB00 || c > 0xFB06)
        return 0;
    int n = 0;
    for (const char* p = kLetters[c - 0xFB00]; *p; ++p)
        letters[n++] = static_cast<uint32_t>(*p);
    return n;
}

std::vector<uint32_t> PdfTextSelector::NormalizeSearchText(const std::vector<uint32_t>& query, bool* hasIdeograph)
{
    std::vector<uint32_t> kept;
    kept.reserve(query.size());
    bool ideograph = false;
    for (size_t i = 0; i < query.size(); ++i) {
        const uint32_t c = query[i];
        if (IsIdeographic(c))
            ideograph = true;
        if (IsTextBlank(c)) {
            if (kept.empty())
                continue;
            if (i > 0 && (IsTextBlank(query[i - 1]) || IsIdeographic(query[i - 1])))
                continue;
            if (i + 1 < query.size() && IsIdeographic(query[i + 1]))
                continue;
        }
        uint32_t letters[3];
        const int n = LigatureLetters(c, letters);
        if (n > 0) {
            kept.insert(kept.end(), letters, letters + n);
            continue;
        }
        kept.push_back(c);
    }
    while (!kept.empty() && IsTextBlank(kept.back()))
        kept.pop_back();
    if (hasIdeograph)
        *hasIdeograph = ideograph;
    return kept;
}

bool PdfTextSelector::FindText(PdfTextCursor& cursor, const std::vector<uint32_t>& query, uint32_t options) const
{
    const std::vector<uint32_t> normalized = NormalizeSearchText(query, nullptr);
    if (normalized.empty())
        return false;
    const bool backward = (options & kBackward) != 0;
    const bool continued = cursor.selectionStart.IsSet() && cursor.selectionEnd.IsSet() && cursor.findMatch;
    const auto hitStart = Key(cursor.selectionStart);
    const auto hitEnd = Key(cursor.selectionEnd);
    std::vector<Token> tokens;
    bool any;
    if (!continued)
        any = CollectTokens(m_block, [](const PdfTextPosition&) { return true; }, tokens);
    else if (backward)
        any = CollectTokens(m_block, [&](const PdfTextPosition& at) { return Key(at) < hitStart; }, tokens);
    else
        any = CollectTokens(m_block, [&](const PdfTextPosition& at) { return hitEnd < Key(at); }, tokens);
    // No text to search: the previous hit, if any, stays selected.
    if (!any)
        return false;

    PdfTextPosition first, last;
    if (Matcher(tokens, normalized, options).Find(backward, first, last)) {
        cursor.findMatch = true;
        cursor.selectionStart = first;
        cursor.selectionEnd = last;
        cursor.caret = first;
        cursor.caretRect = m_block.GetCaretRect(first);
        m_block.UpdateSelectionRects(cursor);
        return true;
    }
    cursor.caret = PdfTextPosition();
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    cursor.findMatch = false;
    return false;
}

} // namespace folvane
