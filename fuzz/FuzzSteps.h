/*
 * Turns a byte buffer into an open document and runs bounded reads and edits against it. A caller
 * opens the buffer with OpenInput, draws numbers from a Selector and hands one to a step as v,
 * with PageOf mapping such a number to a page index. Inside most steps the remainder of v picks
 * the item and v >> 3 picks the operation, so one number fixes both. The document is the state the
 * steps share, so an edit made by one is what the next one reads. Results of edits are ignored,
 * since a refused edit is as valid an outcome as an accepted one.
 */
#pragma once

// What the fuzz targets share: the input opened as a document, the steps over the interface
// that the input's last bytes choose, and the bounds that keep one input's cost small whatever
// the file holds. Each target (one per family of the interface) runs the steps of its family.

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include <vector>

#include "FolvaneActionApi.h"
#include "FolvaneAttachmentApi.h"
#include "FolvaneBitmapApi.h"
#include "FolvaneCommentApi.h"
#include "FolvaneCommentListApi.h"
#include "FolvaneDocumentApi.h"
#include "FolvaneFieldApi.h"
#include "FolvaneImageApi.h"
#include "FolvaneLinkApi.h"
#include "FolvaneOutlineApi.h"
#include "FolvanePageTextApi.h"
#include "FolvanePathApi.h"
#include "FolvaneSignatureApi.h"
#include "FolvaneCommentTextApi.h"
#include "FolvaneHeaderFooterApi.h"
#include "FolvaneHeaderFooterSettingsApi.h"
#include "FolvaneWatermarkApi.h"
#include "FolvaneWatermarkSettingsApi.h"
#include "FolvaneBackgroundApi.h"
#include "FolvanePageApi.h"
#include "FolvaneTextBlockApi.h"
#include "FolvaneUndoApi.h"
#include "FolvaneXObjectApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSegmenter.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "types/PdfBitmap.h"

namespace fuzzsteps {


// Limits both PageOf and XObjectPass to page indexes 0 to 2, however many pages the document
// reports.
constexpr int kPagesLoaded = 3;
constexpr int kPageSizesAsked = 1000;
constexpr int32_t kInfoTypes = 10;
constexpr uint32_t kInfoBuffer = 4096;
// Small pixels keep a run fast; hostile content is as hostile at any size.
constexpr float kRenderZoom = 0.25f;
// Counted after scaling by kRenderZoom: a square page of 4096 units becomes 1024 by 1024 pixels,
// which is exactly this limit and still passes.
constexpr int kMaxRenderPixels = 1 << 20;
// Reflow is quadratic in a paragraph's lines at worst: a few short paragraphs per input.
constexpr int kParagraphsReflowed = 4;
constexpr int kReflowLines = 40;

// The returned path names an empty file that already exists, so the caller has to unlink it. An
// empty string means no file was created and there is nothing to remove.
inline std::string TempPdfPath()
{
    const char* dir = getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/folvane-fuzz-XXXXXX";
    // mkstemp replaces the X characters in place, which is why it gets the string's own writable
    // buffer; afterwards pattern holds the real name.
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0)
        return std::string();
    // Only the name is needed, because the save opens the file again by its path.
    close(fd);
    return pattern;
}

// Works in float, so an enormous page size is refused before it is cast to an integer. A page of
// 612 by 792 gives 153 by 198, or 30294 pixels, and passes.
inline bool SmallEnough(const folvane::PdfSize& size)
{
    const float w = size.width * kRenderZoom, h = size.height * kRenderZoom;
    // The lower bounds guarantee at least one pixel each way after truncation, and with them the
    // product also limits each side. A NaN size fails these comparisons and is refused.
    return w >= 1 && h >= 1 && w * h <= kMaxRenderPixels;
}

// Returns without drawing when the page is too small or too large, or when the bitmap cannot be
// allocated.
inline void RenderSmall(folvane::PdfPage* page)
{
    const folvane::PdfSize size = page->GetPageSize();
    if (!SmallEnough(size))
        return;
    const float w = size.width * kRenderZoom, h = size.height * kRenderZoom;
    folvane::PdfBitmap bitmap;
    // The casts drop the fraction, so a width of 153.75 gives 153 pixels; SmallEnough has already
    // made sure that the values fit.
    if (!bitmap.Allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), 5))
        return;
    folvane::PdfMatrix view;
    // The scale has to be the factor used for the bitmap's size, or the page and the bitmap would
    // no longer match.
    view.a = kRenderZoom;
    view.d = kRenderZoom;
    folvane::PdfObjectRenderer renderer;
    renderer.RenderPage(page, &bitmap, folvane::PdfIntRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()}, true,
                        view, false, nullptr, nullptr);
}


// The interface sequence: its steps and the items any one step visits are bounded, so that an
// input costs what these bounds allow whatever the file holds.
constexpr int kSteps = 40;
// XObject categories drawn as thumbnails.
constexpr int kXObjectThumbnails = 8;
constexpr size_t kSelectorBytes = 64;
// Used in two ways: walks over outline items, comments, links and attachments stop at this number,
// while field and reply lists that are longer are not fetched at all.
constexpr int kItemsVisited = 64;
constexpr uint32_t kTextBuffer = 1024;
constexpr uint32_t kAttachmentBytes = 1 << 20;
// A chain of actions may lead back to itself, so WalkActions needs a limit of its own to end.
constexpr int kActionChain = 16;
// This is 64 MiB, or 1024 of the 65536-byte pieces ReadWhole takes; it also keeps the size within
// the int32_t that FOLVANE_LoadMem takes.
constexpr int kReopenedSize = 64 << 20;

// Steps read from the input's last bytes: a fuzzer changes them without breaking the file (they
// may stand after %%EOF). Past the end they start again.
class Selector {
public:
    // Keeps a pointer to at most the last 64 bytes: for 1000 bytes it starts at offset 936, and a
    // shorter input is used from its beginning. The bytes are not copied, so they must outlive the
    // selector.
    Selector(const uint8_t* data, size_t size)
        : m_data(data + (size > kSelectorBytes ? size - kSelectorBytes : 0)),
          m_size(size > kSelectorBytes ? kSelectorBytes : size)
    {
    }
    // A value in [low, high) from the next byte.
    float Between(float low, float high) { return low + (high - low) * static_cast<float>(Next() % 256) / 256.0f; }
    // Gives a byte plus a multiple of 256 that changes with every call, so results lie between 0
    // and 1791. Between takes the remainder by 256 and so sees the byte alone.
    uint32_t Next()
    {
        // With no bytes the results are simply 0, 1, 2 and so on, which also avoids a remainder by
        // zero below.
        if (m_size == 0)
            return m_count++;
        // Makes a reused byte give another number. If the only byte is 5, the calls return 5, 261,
        // 517 and so on up to 1541, and the eighth call returns 5 again.
        const uint32_t value = m_data[m_at % m_size] + 256u * static_cast<uint32_t>(m_count++ % 7);
        ++m_at;
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    // Counts on without being reset; the remainder by m_size is taken at each read.
    size_t m_at = 0;
    uint32_t m_count = 0;
};

// A rectangle 40 by 30 whose corner follows from v: 1000 gives x = 200 and y = 142, so it spans
// 200 to 240 and 142 to 172.
inline FOLVANE_DEVICE_RECT_F_s SmallRect(uint32_t v)
{
    const float x = static_cast<float>(v % 400), y = static_cast<float>((v / 7) % 600);
    return FOLVANE_DEVICE_RECT_F_s{x, y, x + 40, y + 30};
}

// Takes over the handle it is given and destroys it along with each following one, so callers pass
// the result of a getter directly and must not use it again.
inline void WalkActions(folvane_action action)
{
    char buffer[kTextBuffer];
    for (int i = 0; action && i < kActionChain; ++i) {
        FOLVANE_GetActionType(action);
        FOLVANE_GetActionUrl(action, buffer, sizeof buffer);
        FOLVANE_GetNamedAction(action, buffer, sizeof buffer);
        FOLVANE_GetActionJavaScript(action, buffer, sizeof buffer);
        FOLVANE_GetActionDestination(action, nullptr);
        // The next action has to be fetched before the current one is destroyed, as it is reached
        // through it.
        folvane_action next = FOLVANE_GetNextAction(action, 0);
        FOLVANE_DestroyAction(action);
        action = next;
    }
    // After a chain cut off by kActionChain this releases the action that was fetched but not
    // visited; after a complete chain the handle is null here.
    FOLVANE_DestroyAction(action);
}

// Lists item ids in reading order: a parent, then its children, then its next sibling. An item
// reached twice is listed twice, so the result can hold duplicates.
inline std::vector<FOLVANE_OBJECT_ID_s> OutlineItems(folvane_document doc)
{
    std::vector<FOLVANE_OBJECT_ID_s> items;
    // Starts as zero so that a document without an outline leaves an id the loop below discards.
    FOLVANE_OBJECT_ID_s id{0, 0};
    FOLVANE_GetFirstOutlineItemId(doc, &id);
    // Depth first through first children and next siblings; a loop ends at the bound.
    std::vector<FOLVANE_OBJECT_ID_s> pending{id};
    // Each accepted item removes one entry and adds two, so pending never grows beyond 65 entries,
    // even in a loop.
    while (!pending.empty() && items.size() < static_cast<size_t>(kItemsVisited)) {
        const FOLVANE_OBJECT_ID_s item = pending.back();
        pending.pop_back();
        FOLVANE_OUTLINE_FAMILY_s family;
        // An object number of zero or less stands for a missing relative. The family is used only
        // after the call has filled it.
        if (item.objNum <= 0 || !FOLVANE_GetOutlineItemFamily(doc, &item, &family))
            continue;
        items.push_back(item);
        // The sibling goes on the stack first so that the child, pushed last, is taken first.
        pending.push_back(family.next);
        pending.push_back(family.first);
    }
    return items;
}

// Asks for the count with no buffer, then fetches the list. The upper limit of 100000 guards the
// allocation, and at most kItemsVisited ids are returned.
inline std::vector<FOLVANE_OBJECT_ID_s> CommentIds(folvane_document doc, int32_t page)
{
    std::vector<FOLVANE_OBJECT_ID_s> ids;
    const int32_t n = FOLVANE_GetCommentInfoList(doc, page, nullptr, 0);
    if (n <= 0 || n > 100000)
        return ids;
    std::vector<FOLVANE_COMMENT_INFO_s> infos(static_cast<size_t>(n));
    // A second count that differs from the first could leave records unfilled, so the list is then
    // dropped.
    if (FOLVANE_GetCommentInfoList(doc, page, infos.data(), static_cast<uint32_t>(n)) != n)
        return ids;
    for (int32_t i = 0; i < n && i < kItemsVisited; ++i)
        ids.push_back(infos[static_cast<size_t>(i)].id);
    return ids;
}

// Reads every listed item first and then makes one change. With v = 13 and five items, 13 >> 3 is
// 1, so the item at index 3 is renamed.
inline void OutlineStep(folvane_document doc, uint32_t v)
{
    std::vector<FOLVANE_OBJECT_ID_s> items = OutlineItems(doc);
    char title[kTextBuffer];
    for (const FOLVANE_OBJECT_ID_s& item : items) {
        FOLVANE_GetOutlineItemTitle(doc, &item, title, sizeof title);
        FOLVANE_OUTLINE_STYLE_s style;
        FOLVANE_GetOutlineItemStyle(doc, &item, &style);
        FOLVANE_IsOutlineItemOpen(doc, &item);
        // WalkActions destroys the returned handle, so nothing is left to release here.
        WalkActions(FOLVANE_GetOutlineItemAction(doc, &item));
    }
    // Without items a zero id is used, so the edit calls still run and the remainder by zero is
    // avoided.
    const FOLVANE_OBJECT_ID_s some = items.empty() ? FOLVANE_OBJECT_ID_s{0, 0} : items[v % items.size()];
    switch ((v >> 3) % 4) {
    case 0: {
        FOLVANE_OUTLINE_FAMILY_s place{};
        // The action stays owned by this step after it is passed to the add call, so it is
        // destroyed whether or not the item was added.
        folvane_action action = FOLVANE_CreateAction(10);
        FOLVANE_SetNamedAction(action, "NextPage");
        FOLVANE_AddOutlineItem(doc, &place, "fuzz", action, nullptr);
        FOLVANE_DestroyAction(action);
        break;
    }
    case 1:
        FOLVANE_UpdateOutlineItemTitle(doc, &some, "renamed");
        break;
    case 2:
        FOLVANE_DeleteOutlineItem(doc, &some);
        break;
    default: {
        FOLVANE_OUTLINE_FAMILY_s place{};
        FOLVANE_MoveOutlineItem(doc, &some, &place);
        break;
    }
    }
}

// Reads each listed comment, then adds, changes, deletes or types into one. The ids are copies
// gathered beforehand, so the edit does not disturb the list being walked.
inline void CommentStep(folvane_document doc, int32_t page, uint32_t v)
{
    char buffer[kTextBuffer];
    FOLVANE_GetCommentTypeCount(doc, page);
    std::vector<FOLVANE_OBJECT_ID_s> ids = CommentIds(doc, page);
    for (const FOLVANE_OBJECT_ID_s& id : ids) {
        FOLVANE_COMMENT_INFO_s info;
        FOLVANE_GetCommentInfo(doc, page, &id, &info);
        FOLVANE_GetCommentContents(doc, page, &id, buffer, sizeof buffer);
        FOLVANE_DEVICE_RECT_F_s popup;
        FOLVANE_GetCommentPopupRect(doc, page, &id, &popup);
    }
    const FOLVANE_OBJECT_ID_s some = ids.empty() ? FOLVANE_OBJECT_ID_s{0, 0} : ids[v % ids.size()];
    switch ((v >> 3) % 4) {
    case 0: {
        FOLVANE_COMMENT_INFO_s info{};
        // Uses bit 5 because bits 3 and 4 already chose this case: v = 0 adds a text comment and v
        // = 32 a square one.
        info.kind = (v >> 5) % 2 ? FOLVANE_COMMENT_SQUARE : FOLVANE_COMMENT_TEXT;
        info.rect = SmallRect(v);
        info.color = FOLVANE_RGB_s{1, 0, 0};
        info.opacity = 1;
        info.iconIndex = -1;
        info.contents = "fuzz";
        FOLVANE_AddComment(doc, page, &info);
        break;
    }
    case 1: {
        FOLVANE_COMMENT_INFO_s info;
        // The record has no initial values, so it may be changed and sent back only when the read
        // succeeded. Apart from the members set below, it returns what was read.
        if (FOLVANE_GetCommentInfo(doc, page, &some, &info)) {
            info.rect = SmallRect(v);
            info.contents = "changed";
            // Pointer and count are cleared together, so the update never gets a count without its
            // lists.
            info.pointLists = nullptr;
            info.pointListCount = 0;
            FOLVANE_UpdateComment(doc, page, &info);
        }
        break;
    }
    case 2:
        FOLVANE_DeleteComment(doc, page, &some);
        break;
    default: {
        // Typing into a free text of the page, as far as it takes it.
        FOLVANE_POINT_s at{0, 0};
        // Characters are sent only when the comment accepts the focus, and the focus is given up
        // again so that it does not carry over into a later step.
        if (FOLVANE_SetCommentFocus(doc, page, &some, &at)) {
            FOLVANE_AddCharInComment(doc, page, &some, 'x');
            FOLVANE_DeleteCharInComment(doc, page, &some, 0);
            FOLVANE_KillCommentFocus(doc, page, &some);
        }
        break;
    }
    }
}

// Picks one comment of the page, reads its text and state replies, then adds, edits or deletes a
// text reply. State replies are only read. A page without comments ends the step early.
inline void ReplyStep(folvane_document doc, int32_t page, uint32_t v)
{
    std::vector<FOLVANE_OBJECT_ID_s> ids = CommentIds(doc, page);
    if (ids.empty())
        return;
    const FOLVANE_OBJECT_ID_s comment = ids[v % ids.size()];
    FOLVANE_GetCommentTextReplyCount(doc, page, &comment);
    FOLVANE_GetCommentStateReplyCount(doc, page, &comment);
    const int32_t n = FOLVANE_GetCommentTextReplyInfoList(doc, page, &comment, nullptr, 0);
    std::vector<FOLVANE_COMMENT_REPLY_INFO_s> replies;
    // A longer list leaves replies empty, and the edit and delete cases below then do nothing;
    // adding a reply remains possible.
    if (n > 0 && n <= kItemsVisited) {
        replies.resize(static_cast<size_t>(n));
        if (FOLVANE_GetCommentTextReplyInfoList(doc, page, &comment, replies.data(), static_cast<uint32_t>(n)) != n)
            replies.clear();
    }
    const int32_t states = FOLVANE_GetCommentStateReplyInfoList(doc, page, &comment, nullptr, 0);
    if (states > 0 && states <= kItemsVisited) {
        std::vector<FOLVANE_COMMENT_REPLY_INFO_s> list(static_cast<size_t>(states));
        FOLVANE_GetCommentStateReplyInfoList(doc, page, &comment, list.data(), static_cast<uint32_t>(states));
    }
    switch ((v >> 3) % 3) {
    case 0: {
        FOLVANE_COMMENT_REPLY_INFO_s reply{};
        reply.contents = "reply";
        reply.userName = "fuzz";
        FOLVANE_AddCommentTextReply(doc, page, &comment, &reply);
        break;
    }
    case 1:
        if (!replies.empty())
            FOLVANE_UpdateCommentTextReply(doc, page, &replies[v % replies.size()].id, "edited", "fuzz");
        break;
    default:
        if (!replies.empty())
            FOLVANE_DeleteCommentTextReply(doc, page, &replies[v % replies.size()].id);
        break;
    }
}

// Reads the page's fields and changes one. Only the one picked has its additional action walked,
// and a page with no fields or more than kItemsVisited is left alone.
inline void FieldStep(folvane_document doc, int32_t page, uint32_t v)
{
    FOLVANE_GetFieldCount(doc);
    const int32_t n = FOLVANE_GetPageFieldInfoList(doc, page, nullptr, 0);
    if (n <= 0 || n > kItemsVisited)
        return;
    std::vector<FOLVANE_FIELD_INFO_s> fields(static_cast<size_t>(n));
    if (FOLVANE_GetPageFieldInfoList(doc, page, fields.data(), static_cast<uint32_t>(n)) != n)
        return;
    FOLVANE_FIELD_INFO_s field = fields[v % fields.size()];
    // Deleting takes only the widget's object number, while updating takes the full record.
    const int32_t widget = field.widgetId.objNum;
    WalkActions(FOLVANE_GetFieldAdditionalAction(doc, page, &field.widgetId, static_cast<int32_t>(v % 4)));
    // Bit 3 decides: v = 8 moves the field and v = 0 deletes it.
    if ((v >> 3) % 2) {
        field.rect = SmallRect(v);
        field.name = nullptr;
        FOLVANE_UpdatePageField(doc, page, nullptr, &field);
    } else {
        FOLVANE_DeletePageField(doc, page, &widget);
    }
}

// Walks the actions of the first links, then adds, updates or deletes one. A failed fetch empties
// the list, so only adding can still have an effect.
inline void LinkStep(folvane_document doc, int32_t page, uint32_t v)
{
    const int32_t n = FOLVANE_GetLinkInfoList(doc, page, nullptr, 0);
    std::vector<FOLVANE_LINK_INFO_s> links;
    if (n > 0 && n <= 100000) {
        links.resize(static_cast<size_t>(n));
        if (FOLVANE_GetLinkInfoList(doc, page, links.data(), static_cast<uint32_t>(n)) != n)
            links.clear();
    }
    for (size_t i = 0; i < links.size() && i < static_cast<size_t>(kItemsVisited); ++i)
        WalkActions(FOLVANE_GetLinkAction(doc, page, &links[i].id));
    // Created before the choice because both adding and updating pass it on; the single destroy at
    // the end covers the delete case too.
    folvane_action action = FOLVANE_CreateAction(18);
    FOLVANE_SetActionUrl(action, "https://example.org/");
    switch ((v >> 3) % 3) {
    case 0: {
        FOLVANE_LINK_INFO_s info{};
        info.rect = SmallRect(v);
        info.border.width = 1;
        FOLVANE_AddLink(doc, page, &info, action, nullptr);
        break;
    }
    case 1:
        if (!links.empty()) {
            // A copy is changed, so the record keeps the link's id and other values while its
            // rectangle is replaced.
            FOLVANE_LINK_INFO_s info = links[v % links.size()];
            info.rect = SmallRect(v);
            FOLVANE_UpdateLink(doc, page, &info.id, &info, action);
        }
        break;
    default:
        if (!links.empty())
            FOLVANE_DeleteLink(doc, page, &links[v % links.size()].id);
        break;
    }
    FOLVANE_DestroyAction(action);
}

// Only reads: it walks one document action, one page action and one comment action. For v = 13 the
// triggers asked for are 1, 1 and 3.
inline void ActionStep(folvane_document doc, int32_t page, uint32_t v)
{
    WalkActions(FOLVANE_GetDocAdditionalAction(doc, static_cast<int32_t>(v % 6)));
    WalkActions(FOLVANE_GetPageAdditionalAction(doc, page, static_cast<int32_t>(v % 2)));
    std::vector<FOLVANE_OBJECT_ID_s> ids = CommentIds(doc, page);
    if (!ids.empty())
        WalkActions(FOLVANE_GetAnnotAdditionalAction(doc, page, &ids[v % ids.size()], static_cast<int32_t>(v % 10)));
}

// Reads names, descriptions and contents of the first attachments, then describes or deletes one
// of them all.
inline void AttachmentStep(folvane_document doc, uint32_t v)
{
    const uint32_t n = FOLVANE_GetAttachmentCount(doc);
    if (n == 0 || n > 100000)
        return;
    std::vector<FOLVANE_ATTACHMENT_INFO_s> list(n);
    if (FOLVANE_GetAttachmentInfoList(doc, list.data(), n) != n)
        return;
    char buffer[kTextBuffer];
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kItemsVisited); ++i) {
        const FOLVANE_OBJECT_ID_s& id = list[i].id;
        FOLVANE_GetAttachmentName(doc, &id, buffer, sizeof buffer);
        FOLVANE_GetAttachmentDescription(doc, &id, buffer, sizeof buffer);
        const uint32_t size = FOLVANE_GetAttachmentData(doc, &id, nullptr, 0);
        // The size comes from the document, so it is checked before memory is allocated; contents
        // above 1 MiB are not fetched.
        if (size > 0 && size <= kAttachmentBytes) {
            std::vector<char> bytes(size);
            FOLVANE_GetAttachmentData(doc, &id, bytes.data(), size);
        }
    }
    const FOLVANE_OBJECT_ID_s some = list[v % list.size()].id;
    if ((v >> 3) % 2)
        FOLVANE_SetAttachmentDescription(doc, &some, "described");
    else
        FOLVANE_DeleteAttachment(doc, &some);
}

// Picks one image by index, reads its rectangle and then changes its opacity, rotates it or
// deletes it.
inline void ImageStep(folvane_document doc, int32_t page, uint32_t v)
{
    const int32_t n = FOLVANE_GetImageCount(doc, page);
    if (n <= 0)
        return;
    int32_t id = 0;
    // n is known to be positive here, so the unsigned remainder is a valid index. The calls below
    // want the id as unsigned, hence the conversion that follows.
    if (!FOLVANE_GetImageIdByIndex(doc, page, static_cast<int32_t>(v % static_cast<uint32_t>(n)), &id))
        return;
    const uint32_t image = static_cast<uint32_t>(id);
    FOLVANE_DEVICE_RECT_F_s rect;
    FOLVANE_GetImageRect(doc, page, &image, &rect);
    switch ((v >> 3) % 3) {
    case 0: FOLVANE_SetImageOpacity(doc, page, &image, 0.5f); break;
    case 1: FOLVANE_RotateImage(doc, page, &image, 90); break;
    default: FOLVANE_DeleteImage(doc, page, &image); break;
    }
}

// Edits go to the block that has the focus, not to an index, so the step first sets the focus by a
// point on the page.
inline void TextBlockStep(folvane_document doc, int32_t page, uint32_t v)
{
    const uint32_t n = FOLVANE_GetTextBlockRectList(doc, page, nullptr, 0);
    if (n == 0 || n > 100000)
        return;
    std::vector<FOLVANE_DEVICE_RECT_F_s> rects(n);
    if (FOLVANE_GetTextBlockRectList(doc, page, rects.data(), n) != n)
        return;
    const FOLVANE_DEVICE_RECT_F_s r = rects[v % rects.size()];
    // The centre of the chosen block: a rectangle from 100, 200 to 300, 220 gives the point 200,
    // 210.
    const FOLVANE_POINT_s at{0.5f * (r.x0 + r.x1), 0.5f * (r.y0 + r.y1)};
    if (!FOLVANE_SetTextBlockFocus(doc, page, &at))
        return;
    switch ((v >> 3) % 3) {
    case 0: FOLVANE_AddCharInTextBlock(doc, page, 'a' + static_cast<int32_t>(v % 26)); break;
    case 1: FOLVANE_DeleteCharInTextBlock(doc, page, 0); break;
    default: FOLVANE_SetTextBlockBold(doc, page, 1); break;
    }
    // Reached after each of the three edits, so the focus does not stay set for the next step.
    FOLVANE_KillTextBlockFocus(doc, page, -1, 0);
}

// Replaces whatever bytes held before. The buffer stops growing at kReopenedSize.
inline bool ReadWhole(const std::string& path, std::vector<char>& bytes)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    char piece[65536];
    size_t got = 0;
    while ((got = fread(piece, 1, sizeof piece, f)) > 0 && bytes.size() < static_cast<size_t>(kReopenedSize))
        bytes.insert(bytes.end(), piece, piece + got);
    const bool whole = feof(f) != 0;
    fclose(f);
    return whole;
}

// Saved, read back into memory and opened again: the saved file lists what it holds.
inline void SaveAndReopen(folvane_document doc)
{
    const std::string path = TempPdfPath();
    if (path.empty())
        return;
    std::vector<char> bytes;
    // The order matters: the file is read only after the save returned 0, and opened only when it
    // holds something.
    if (FOLVANE_SaveDoc(doc, path.c_str()) == 0 && ReadWhole(path, bytes) && !bytes.empty()) {
        int32_t status = -1;
        // The buffer is declared outside this block and so outlives the reopened document, which
        // is closed before it goes.
        folvane_document again = FOLVANE_LoadMem(bytes.data(), static_cast<int32_t>(bytes.size()), "", &status);
        if (again) {
            const int32_t pages = FOLVANE_GetPageCount(again);
            if (pages > 0) {
                FOLVANE_GetCommentTypeCount(again, 0);
                FOLVANE_GetLinkCount(again, 0);
            }
            FOLVANE_GetAttachmentCount(again);
            OutlineItems(again);
            FOLVANE_CloseDoc(again);
        }
    }
    unlink(path.c_str());
}

// The first pages classified into one list; the first item of every category drawn small, and
// the XObject the input picks taken off its page.
inline void XObjectPass(folvane_document doc, uint32_t v, bool removeOne = true)
{
    const int32_t pages = std::min(FOLVANE_GetPageCount(doc), kPagesLoaded);
    folvane_xobj_categories list = FOLVANE_CreateXObjCategories();
    if (!list)
        return;
    // All pages add to the same list, so a category can mix objects of several pages; each
    // object's pageId leads back to its page.
    for (int32_t i = 0; i < pages; ++i)
        FOLVANE_ClassifyXObjects(doc, i, list);
    const int32_t count = FOLVANE_GetXObjCategoryCount(list);
    const FOLVANE_DEVICE_SIZE_s size{32, 32};
    for (int32_t c = 0; c < count && c < kXObjectThumbnails; ++c) {
        FOLVANE_XOBJECT_INFO_s info;
        if (!FOLVANE_GetXObjCategoryXObjInfo(list, c, 0, &info))
            continue;
        const int32_t page = FOLVANE_GetPageIndex(doc, &info.pageId);
        // The thumbnail is made only to run the drawing code, so its handle is released at once.
        FOLVANE_DestroyBitmap(FOLVANE_CreateXObjectThumbnail(doc, page, &info.objectId, &size));
    }
    FOLVANE_XOBJECT_INFO_s picked;
    // The test of count comes before the remainder, which would otherwise divide by zero. With
    // removeOne false the document is not changed.
    if (removeOne && count > 0 && FOLVANE_GetXObjCategoryXObjInfo(list, static_cast<int32_t>(v % static_cast<uint32_t>(count)), 0,
                                                     &picked)) {
        // The same id is passed twice, so the delete call also has to cope with a duplicate.
        const FOLVANE_OBJECT_ID_s ids[2] = {picked.objectId, picked.objectId};
        FOLVANE_DeleteXObjects(doc, FOLVANE_GetPageIndex(doc, &picked.pageId), ids, 2);
    }
    FOLVANE_DestroyXObjCategories(list);
}


// The engine as its caller starts it: text is set in faces of the machine, which the font
// service finds once started.
inline void StartEngine()
{
    // A local static is initialised once per process, also with several threads, so later calls
    // cost next to nothing.
    static const bool started = [] {
        folvane::PdfFontService::Instance().Initialize({});
        return true;
    }();
    (void)started;
}

// The input opened from memory; null when it is no PDF the engine opens.
inline folvane_document OpenInput(const uint8_t* data, size_t size)
{
    StartEngine();
    // The load call takes the length as int32_t, so a larger size is refused instead of being cut
    // by the cast.
    if (size == 0 || size > static_cast<size_t>(INT32_MAX))
        return nullptr;
    int32_t status = -1;
    // The caller owns the document and closes it with FOLVANE_CloseDoc. The status is dropped; a
    // null handle is the sign of failure.
    return FOLVANE_LoadMem(data, static_cast<int32_t>(size), "", &status);
}

// The page a step works on: one of the first pages.
inline int32_t PageOf(folvane_document doc, uint32_t v)
{
    // Gives -1 for a document without pages. With five pages, v = 37 gives 37 >> 4 = 2, and 2 % 3
    // selects the third page.
    const int32_t pages = FOLVANE_GetPageCount(doc);
    return pages > 0 ? static_cast<int32_t>((v >> 4) % static_cast<uint32_t>(std::min(pages, kPagesLoaded))) : -1;
}

// A full save to a temporary file that is removed again; 0 when it saved.
inline int32_t SaveAndDrop(folvane_document doc)
{
    // Having no temporary file counts as a failed save and gives 1; otherwise the save's own
    // result is returned, and the file is removed even after a failure.
    const std::string path = TempPdfPath();
    if (path.empty())
        return 1;
    const int32_t result = FOLVANE_SaveDoc(doc, path.c_str());
    unlink(path.c_str());
    return result;
}

} // namespace fuzzsteps
