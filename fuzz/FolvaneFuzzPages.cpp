// Fuzz target of redaction, paths, white-outs, images and page operations: the paths of the
// first pages read and changed, white-outs added and removed, a redaction applied, text blocks
// cut out of a region, image objects changed, and the page structure changed (rotation, boxes,
// sizes, insertion, deletion, moves, copies, reversal, splitting), chosen by the input's last
// bytes, with undo and redo. Nothing is drawn or saved.

#include "FuzzSteps.h"

using namespace fuzzsteps;

namespace {

// Takes one path, reads all it can about it, then makes a single change chosen by (v >> 3) % 5.
// The reads come first because two of the changes start from what was read: the style is altered
// in place and the segments are moved in place. With v = 14 on a page of 5 paths, the path at
// index 4 gets the next fill type.
void PathStep(folvane_document doc, int32_t page, Selector& selector, uint32_t v)
{
    const int32_t n = FOLVANE_GetPathCount(doc, page);
    int32_t id = 0;
    const FOLVANE_POINT_s at{selector.Between(0, 600), selector.Between(0, 800)};
    // The index is tried only when n > 0, which also keeps the modulo from dividing by zero. When
    // there is no path by index, the one under the random point is tried, and the step ends if
    // that misses too.
    if (!(n > 0 && FOLVANE_GetPathIdByIndex(doc, page, static_cast<int32_t>(v % static_cast<uint32_t>(n)), &id)) &&
        !FOLVANE_GetPathIdAtPos(doc, page, &at, &id))
        return;
    FOLVANE_DEVICE_RECT_F_s rect;
    FOLVANE_GetPathRect(doc, page, &id, &rect);
    const int32_t stroke = FOLVANE_GetPathStroke(doc, page, &id);
    const int32_t fill = FOLVANE_GetPathFillType(doc, page, &id);
    FOLVANE_PATH_STYLE_s style{};
    FOLVANE_GetPathStyle(doc, page, &id, &style);
    FOLVANE_PATH_SEGMENT_s segments[64];
    const int32_t count = FOLVANE_GetPathData(doc, page, &id, segments, 64);
    switch ((v >> 3) % 5) {
    case 0: FOLVANE_SetPathStroke(doc, page, &id, !stroke); break;
    // Cycles the fill type through 0, 1 and 2, so a path read as 2 goes back to 0.
    case 1: FOLVANE_SetPathFillType(doc, page, &id, (fill + 1) % 3); break;
    case 2:
        // The lower bounds are negative on purpose of range: a line width or dash below zero can
        // reach the setter. The other style members keep the values read above.
        style.lineWidth = selector.Between(-2, 50);
        style.dash[0] = selector.Between(-1, 10);
        style.lineJoin = static_cast<int32_t>(selector.Next() % 5);
        FOLVANE_SetPathStyle(doc, page, &id, &style);
        break;
    case 3:
        // A count of zero would divide by zero below, and one above 64 would index past the local
        // array.
        if (count > 0 && count <= 64) {
            segments[v % static_cast<uint32_t>(count)].points[0].x += selector.Between(-50, 50);
            FOLVANE_SetPathData(doc, page, &id, segments, static_cast<uint32_t>(count));
        }
        break;
    default: {
        // Replaces the whole path by two segments, the second ending 30 across and 5 up in y from
        // the random point.
        FOLVANE_PATH_SEGMENT_s line[2] = {{0, {{at.x, at.y}, {0, 0}, {0, 0}}}, {1, {{at.x + 30, at.y + 5}, {0, 0}, {0, 0}}}};
        FOLVANE_SetPathData(doc, page, &id, line, 2);
        break;
    }
    }
}

// Adds a white-out from random points and, depending on bit 5 of v, removes one again. For v = 50
// the shape is 0, the count is 2 and the removal is tried.
void WhiteoutStep(folvane_document doc, int32_t page, Selector& selector, uint32_t v)
{
    FOLVANE_POINT_s points[4];
    for (FOLVANE_POINT_s& p : points)
        p = FOLVANE_POINT_s{selector.Between(0, 600), selector.Between(0, 800)};
    FOLVANE_WHITEOUT_INFO_s info{};
    info.r = info.g = info.b = 1;
    info.lineWidth = selector.Between(0, 20);
    info.shape = static_cast<int32_t>((v >> 3) % 2);
    info.points = points;
    // Gives 2, 3 or 4, so the count stays within the four points filled above.
    info.count = 2 + (v >> 4) % 3;
    if (FOLVANE_AddWhiteout(doc, page, &info) && (v >> 5) % 2) {
        FOLVANE_WHITEOUT_INFO_s found{};
        // The lookup is by position, so the id deleted is that of whatever white-out is found at
        // the first point, which may be an earlier one.
        if (FOLVANE_GetWhiteoutAtPos(doc, page, &points[0], &found))
            FOLVANE_DeleteWhiteout(doc, page, &found.id);
    }
}

// The value (v >> 3) % 3 picks the way: 0 clips text blocks and adds no comment, 1 adds a
// redaction and applies that one, 2 adds it and applies all those of the page. So v = 2 clips, v =
// 9 applies one and v = 16 applies all.
void RedactStep(folvane_document doc, int32_t page, Selector& selector, uint32_t v)
{
    const float x = selector.Between(0, 500), y = selector.Between(0, 700);
    const FOLVANE_DEVICE_RECT_F_s rect{x, y, x + selector.Between(1, 200), y + selector.Between(1, 200)};
    if ((v >> 3) % 3 == 0) {
        FOLVANE_ClipTextBlock(doc, page, &rect);
        return;
    }
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_REDACT;
    info.rect = rect;
    info.hasInteriorColor = 1;
    info.opacity = 1;
    info.iconIndex = -1;
    // Without the added comment there is nothing of this step to apply.
    if (FOLVANE_AddComment(doc, page, &info) != 1)
        return;
    if ((v >> 3) % 3 == 1)
        FOLVANE_DestroyAnnotInfoList(FOLVANE_ApplyCipherText(doc, page, &info));
    else
        FOLVANE_ApplyAllRedactComments(doc, page);
}

// Draws the size, the range and the target before choosing the operation, so these draws are the
// same whichever case runs. The range points at the local list, which must outlive the calls
// below.
void PageOperation(folvane_document doc, int32_t page, Selector& selector, uint32_t v)
{
    const int32_t pages = FOLVANE_GetPageCount(doc);
    const FOLVANE_SIZE_s size{selector.Between(-10, 2000), selector.Between(-10, 2000)};
    // The entries may repeat, and the last can be negative: a draw of 0 gives -2.
    const int32_t list[3] = {page, static_cast<int32_t>(selector.Next() % 4), static_cast<int32_t>(selector.Next()) - 2};
    FOLVANE_PAGE_RANGE_s range{};
    // Both ends are drawn apart from each other, so the range can run backwards.
    range.from = static_cast<int32_t>(selector.Next() % 4);
    range.to = static_cast<int32_t>(selector.Next() % 4);
    range.odd = static_cast<int32_t>((v >> 6) % 2);
    range.pages = list;
    range.pageCount = 3;
    // Runs from -1 to the page count: with 3 pages, -1 to 3, one past each end of the valid
    // indexes. Adding 2 also keeps the divisor above zero.
    const int32_t target = static_cast<int32_t>(selector.Next() % static_cast<uint32_t>(pages + 2)) - 1;
    // Few pages stay few: an input may not grow the document without bound.
    const bool mayGrow = pages < 16;
    switch ((v >> 3) % 16) {
    case 0: FOLVANE_SetPageRotate(doc, page, static_cast<FOLVANE_PAGE_ROTATE>(selector.Next() % 5)); break;
    case 1: FOLVANE_IncreasePageRotateInRange(doc, &range, static_cast<FOLVANE_PAGE_ROTATE>(selector.Next() % 4)); break;
    case 2: {
        // The ranges of opposite edges overlap between 100 and 300, so the rectangle can be
        // inverted.
        const FOLVANE_DEVICE_RECT_F_s crop{selector.Between(-50, 300), selector.Between(-50, 300),
                                           selector.Between(100, 900), selector.Between(100, 900)};
        if ((v >> 7) % 2)
            FOLVANE_SetPageCropRectInRange(doc, &range, &crop);
        else
            FOLVANE_SetPageCropRect(doc, page, &crop);
        break;
    }
    case 3: FOLVANE_UpdatePageSize(doc, page, &size); break;
    case 4: FOLVANE_ResetPageSize(doc, page); break;
    case 5:
        if (mayGrow)
            FOLVANE_InsertPage(doc, target, &size);
        break;
    case 6:
        // Adds up to 3 pages at once, so 15 pages can become 18 before growth stops.
        if (mayGrow)
            FOLVANE_AddPages(doc, &size, 1 + static_cast<int32_t>(selector.Next() % 3), target);
        break;
    case 7:
        // The last page is not deleted here, so later steps have a page to work on.
        if (pages > 1)
            FOLVANE_DeletePage(doc, page);
        break;
    case 8:
        if (pages > 2)
            FOLVANE_DeletePages(doc, &range);
        break;
    case 9: FOLVANE_MovePage(doc, page, target); break;
    case 10: FOLVANE_MovePages(doc, &range, target); break;
    case 11:
        if (mayGrow)
            FOLVANE_ClonePages(doc, &range, target);
        break;
    case 12: FOLVANE_ReversePages(doc, &range); break;
    case 13:
        if (mayGrow) {
            const FOLVANE_POINT_s cuts[2] = {{selector.Between(0, 600), selector.Between(0, 800)},
                                             {selector.Between(0, 600), selector.Between(0, 800)}};
            // The same two points serve as both cut lists, with 1 or 2 used from the first and 0
            // or 1 from the second.
            FOLVANE_SplitPage(doc, page, static_cast<int32_t>(selector.Next() % 2), cuts,
                              1 + static_cast<int32_t>((v >> 7) % 2), cuts, static_cast<int32_t>((v >> 8) % 2));
        }
        break;
    case 14: FOLVANE_SetPageSizeInRange(doc, &range, &size); break;
    default: FOLVANE_ClosePage(doc, page, static_cast<int32_t>(selector.Next() % 2)); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folvane_document doc = OpenInput(data, size);
    if (!doc)
        return 0;
    Selector selector(data, size);
    // The page count is asked again before each step because a step may delete pages, and the
    // steps need one to pick.
    for (int step = 0; step < kSteps / 4 && FOLVANE_GetPageCount(doc) > 0; ++step) {
        const uint32_t v = selector.Next();
        const int32_t page = PageOf(doc, v);
        switch (v % 7) {
        case 0: PathStep(doc, page, selector, v); break;
        case 1: WhiteoutStep(doc, page, selector, v); break;
        case 2: RedactStep(doc, page, selector, v); break;
        case 3: ImageStep(doc, page, v); break;
        case 4:
        case 5: PageOperation(doc, page, selector, v); break;
        // Undo and redo hand back an information object that the caller must destroy.
        default: FOLVANE_DestroyUndoInfo((v >> 3) % 2 ? FOLVANE_Redo(doc) : FOLVANE_Undo(doc)); break;
        }
    }
    XObjectPass(doc, size > 0 ? data[size / 2] : 0);
    FOLVANE_CloseDoc(doc);
    return 0;
}
