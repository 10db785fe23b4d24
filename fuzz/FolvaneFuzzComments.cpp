// Fuzz target of comments, replies, form fields and what hangs on annotations and the document
// tree: a bounded sequence, chosen by the input's last bytes, of list, read, add, update and
// delete over comments (contents, popups, points), replies, fields and their actions, links,
// document, page and annotation actions, attachments and outline items, with undo and redo.
// Nothing is drawn or saved.

#include "FuzzSteps.h"

using namespace fuzzsteps;

namespace {

// Each step reads every listed comment of its page before it changes one.
constexpr int kCommentSteps = 12;

// Every per-comment getter over the page's first comments.
void ReadComments(folvane_document doc, int32_t page)
{
    char buffer[kTextBuffer];
    FOLVANE_POINT_s points[16];
    for (const FOLVANE_OBJECT_ID_s& id : CommentIds(doc, page)) {
        FOLVANE_GetCommentUserName(doc, page, &id, buffer, sizeof buffer);
        FOLVANE_GetCommentSubject(doc, page, &id, buffer, sizeof buffer);
        FOLVANE_GetCommentUniqueName(doc, page, &id, buffer, sizeof buffer);
        FOLVANE_GetCommentFilePath(doc, page, &id, buffer, sizeof buffer);
        FOLVANE_GetCommentCalloutPoints(doc, page, &id, points, 16);
        FOLVANE_GetCommentVerticesPoints(doc, page, &id, points, 16);
        FOLVANE_GetCommentQuadPoints(doc, page, &id, points, 16);
        const int32_t strokes = FOLVANE_GetCommentInkListCount(doc, page, &id);
        for (int32_t s = 0; s < strokes && s < 4; ++s)
            FOLVANE_GetCommentInkListPointsByIndex(doc, page, &id, s, points, 16);
    }
}

void FieldReads(folvane_document doc, int32_t page)
{
    char buffer[kTextBuffer];
    const int32_t n = FOLVANE_GetPageFieldInfoList(doc, page, nullptr, 0);
    if (n <= 0 || n > kItemsVisited)
        return;
    std::vector<FOLVANE_FIELD_INFO_s> fields(static_cast<size_t>(n));
    if (FOLVANE_GetPageFieldInfoList(doc, page, fields.data(), static_cast<uint32_t>(n)) != n)
        return;
    for (const FOLVANE_FIELD_INFO_s& field : fields) {
        const int32_t widget = field.widgetId.objNum;
        FOLVANE_FIELD_INFO_s info;
        FOLVANE_GetPageFieldInfo(doc, page, &widget, &info);
        FOLVANE_GetPageFieldName(doc, page, &widget, buffer, sizeof buffer);
        FOLVANE_GetWidgetParentFieldInfo(doc, &widget, &info);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folvane_document doc = OpenInput(data, size);
    if (!doc)
        return 0;
    if (FOLVANE_GetPageCount(doc) > 0) {
        Selector selector(data, size);
        // Most inputs work on loaded pages, the others on pages read for each call.
        if (selector.Next() % 4 != 0) {
            folvane::PdfDocument* engine = reinterpret_cast<folvane::PdfDocument*>(doc);
            for (int32_t i = 0; i < std::min(FOLVANE_GetPageCount(doc), kPagesLoaded); ++i)
                engine->LoadPage(i);
        }
        for (int step = 0; step < kCommentSteps; ++step) {
            // Typing into free text is the text-editing target's: it loads the page.
            uint32_t v = selector.Next();
            if ((v >> 3) % 4 == 3)
                v ^= 1u << 3;
            const int32_t page = PageOf(doc, v);
            switch (v % 12) {
            case 0: OutlineStep(doc, v); break;
            case 1: CommentStep(doc, page, v); break;
            case 2: ReplyStep(doc, page, v); break;
            case 3: FieldStep(doc, page, v); break;
            case 4: LinkStep(doc, page, v); break;
            case 5: ActionStep(doc, page, v); break;
            case 6: AttachmentStep(doc, v); break;
            case 7: FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc)); break;
            case 8: FOLVANE_DestroyUndoInfo(FOLVANE_Redo(doc)); break;
            case 9: ReadComments(doc, page); break;
            case 10: FieldReads(doc, page); break;
            default: CommentStep(doc, page, v); break;
            }
        }
    }
    FOLVANE_CloseDoc(doc);
    return 0;
}
