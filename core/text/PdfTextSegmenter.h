#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "text/PdfParagraphGroup.h"
#include "text/PdfTextLineGroup.h"
#include "text/PdfTextSeparator.h"

namespace folvane {

class PdfCompoundTypeManager;
class PdfFormObject;
class PdfTextPage;
class PdfPageObjectHolder;
class PdfPageText;
class PdfPathObject;
class PdfTextBlock;
class PdfTextParagraph;

// Groups a page's text objects into editable blocks: runs into lines, lines into paragraphs,
// paragraphs into framed blocks, or runs into rows (mode 4). Geometry in rotated page space,
// y up. Keeps nothing between calls but the page.
class PdfTextSegmenter {
public:
    using RunList = std::vector<std::unique_ptr<PdfPageText>>;
    using LineGroups = std::vector<std::unique_ptr<PdfTextLineGroup>>;
    using ParagraphGroups = std::vector<std::unique_ptr<PdfParagraphGroup>>;
    using Separators = std::vector<PdfTextSeparator>;
    using Blocks = std::vector<PdfTextBlock*>;

    // The pairwise steps of one call stop joining after this much work: a page may hold a
    // million objects, and loading it must not hang.
    static constexpr size_t kDefaultWorkLimit = size_t(1) << 25;

    // Objects of the decorations' watermarks are no text to group; without them none is left out.
    explicit PdfTextSegmenter(PdfTextPage* page, const PdfCompoundTypeManager* decorations = nullptr)
        : m_page(page), m_decorations(decorations)
    {
    }
    PdfTextSegmenter(const PdfTextSegmenter&) = delete;
    PdfTextSegmenter& operator=(const PdfTextSegmenter&) = delete;

    PdfTextPage* GetPage() const { return m_page; }

    // New blocks (owned by the caller), the page's own content first, then each form's. Mode 1:
    // a block per paragraph, 2: per line, 3: per run, 4: one block per holder with a paragraph
    // per row; any other mode: blocks of several paragraphs.
    Blocks Segment(int mode);
    // The blocks of the page's own text objects whose ids lie in firstId..lastId; no forms, no
    // separators. Granularity 1 to 3 as in Segment; any other value gives blocks of paragraphs.
    Blocks SegmentObjectRange(int32_t firstId, int32_t lastId, int granularity);

    // Work spent by the last call, and its cap (for tests and benchmarks).
    size_t GetWorkDone() const { return m_work; }
    void SetWorkLimit(size_t limit) { m_workLimit = limit; }

    // Writing directions within about 2.5 degrees of each other; never for a degenerate matrix.
    static bool IsSameDirection(const PdfPageText& a, const PdfPageText& b);
    // A separator in the gap between two rectangles, side by side or one above the other.
    static bool HasSeparatorBetween(const Separators& separators, bool sideBySide, const PdfRect& a,
                                    const PdfRect& b);
    // sqrt |ad - bc| of the run's matrix: its size on the page.
    static float ScaleOf(const PdfPageText& run);

    // ---- The steps (all on this page) ----
    // Nested forms are entered down to a fixed depth.
    void SegmentHolder(PdfPageObjectHolder* holder, int mode, Blocks& result, int depth = 0);
    void SegmentHolderByRows(PdfPageObjectHolder* holder, Blocks& result, int depth = 0);
    // Visible text objects as runs (trailing blanks trimmed), forms that are not watermarks,
    // and straight or rectangular paths.
    void CollectObjects(PdfPageObjectHolder* holder, RunList& runs, std::vector<PdfFormObject*>& forms,
                        std::vector<PdfPathObject*>& paths);
    Separators BuildSeparators(const std::vector<PdfPathObject*>& paths) const;

    LineGroups BuildLines(RunList& runs, const Separators& separators);
    bool CanJoinRun(const Separators& separators, PdfTextLineGroup& group, bool firstGroup, const PdfPageText& run);
    void MergeRowLines(LineGroups& groups, const Separators& separators);
    bool CanJoinLines(const Separators& separators, const PdfTextLineGroup& left, const PdfTextLineGroup& right);
    void InsertGapSpaces(LineGroups& groups) const;

    ParagraphGroups BuildParagraphs(LineGroups& groups);
    bool CanAppendLine(const LineGroups& groups, int index, PdfParagraphGroup& paragraph) const;
    std::unique_ptr<PdfTextParagraph> MakeParagraph(const PdfTextBlock& block, PdfParagraphGroup& group) const;
    void MakeBlocks(ParagraphGroups& groups, const Separators& separators, Blocks& result);
    // blockRect: the block's rect as it grows (its paragraphs' union; no fixed rect yet).
    bool CanAddParagraph(const ParagraphGroups& groups, int index, const PdfTextBlock& block, const PdfRect& blockRect,
                         const Blocks& result, const Separators& separators);
    static void SetParagraphIndents(PdfTextBlock& block);

    void MakeRunBlocks(RunList& runs, Blocks& result) const;
    void MakeLineBlocks(LineGroups& groups, Blocks& result) const;
    void MakeParagraphBlocks(ParagraphGroups& groups, Blocks& result) const;

    // Rows of runs, top to bottom, each left to right; runs in no row stay in `runs`.
    std::vector<RunList> BuildRows(RunList& runs);

private:
    struct LineBand;

    // Mode 3: a block per run; 1 and 2: per paragraph and per line; others: several paragraphs.
    void BuildBlocks(RunList& runs, const Separators& separators, int mode, Blocks& result);
    // BuildBlocks over runs of one text frame, the separators already in it.
    void BuildFrameBlocks(RunList& runs, const Separators& separators, int mode, Blocks& result);
    void MergeContentRuns(const Separators& separators, std::vector<LineBand>& bands);
    // Takes `amount` from the budget; false (nothing taken) once it would run out.
    bool Spend(size_t amount);
    // The gap dx between two pieces of text beside each other, baselines dy apart, is small
    // enough for text of scale s, and no separator stands in it.
    bool NearEnoughBeside(const Separators& separators, float dy, float dx, float s, const PdfRect& left,
                          const PdfRect& right);
    bool SeparatorBetween(const Separators& separators, bool sideBySide, const PdfRect& a, const PdfRect& b);
    void StartCall();

    PdfTextPage* m_page = nullptr;
    const PdfCompoundTypeManager* m_decorations = nullptr;
    size_t m_work = 0;
    size_t m_workLimit = kDefaultWorkLimit;
    bool m_exhausted = false;
};

} // namespace folvane
