#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "annot/PdfPageComment.h"
#include "types/PdfPoint.h"

namespace folvane {

class PdfAnnot;
class PdfAnnotPage;
class PdfCompositeUndoRedoCmd;
class PdfForm;
class PdfPageAnnotManager;
class PdfTextBlock;
class PdfTextCursor;

// The free-text comments of one page as text to edit: their text blocks, built from the
// dictionaries and written back into them, and the edits at the page's text cursor. It belongs
// to the page's annotation manager, which holds the annotations.
class PdfFreeTextEditor {
public:
    explicit PdfFreeTextEditor(PdfPageAnnotManager* manager, PdfAnnotPage* page);
    PdfFreeTextEditor(const PdfFreeTextEditor&) = delete;
    PdfFreeTextEditor& operator=(const PdfFreeTextEditor&) = delete;

    // Builds the free text's block from RC, else DS or the default appearance with Contents,
    // inside its appearance form (none: nothing happens). A comment that has a block first gets
    // the three texts written (an empty one removes its key), unless all three are empty.
    void SetFreeTextContent(PdfAnnot& annot, const std::string& contents, const std::string& defaultStyle,
                            const std::string& richText);
    // The block of a new free text, its appearance form made when missing, the page cursor set to
    // the record's style and DS written from it.
    void InitFreeTextBlock(PdfAnnot& annot, const PdfPageComment::Data& data);
    // Writes the block back into Contents, DS and RC and rebuilds the appearance around it;
    // false when the comment has no block or one that lacks some of its text.
    bool UpdateFreeTextFromBlock(PdfAnnot& annot);
    // The free text's block, built on first need from RC, DS or DA with Contents; a free text
    // from a file without any appearance gets its N form made for it (taken away again when no
    // block holding all of its text can be built). Null when there is none.
    PdfTextBlock* EnsureFreeTextBlock(PdfAnnot& annot);
    // Lays the free text's block out in the box the record gives it.
    void LayOutFreeText(PdfAnnot& annot, const PdfPageComment::Data& data);

    // Free-text editing at the page's text cursor; each is false when the comment has no text
    // block or the block cannot make the edit. The block is built on first need.
    PdfTextBlock* GetCommentTextBlock(int objectNumber);
    bool InsertCommentTextLines(int objectNumber, const std::vector<std::vector<uint32_t>>& lines,
                                PdfCompositeUndoRedoCmd* composite);
    bool AddCommentChar(int objectNumber, uint32_t codePoint, PdfCompositeUndoRedoCmd* composite);
    bool DeleteCommentChar(int objectNumber, bool before, PdfCompositeUndoRedoCmd* composite);
    bool DeleteCommentSelection(int objectNumber, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentFontName(int objectNumber, const std::string& name, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentFontSize(int objectNumber, float size, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentFontColor(int objectNumber, float r, float g, float b, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentBold(int objectNumber, bool on, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentItalic(int objectNumber, bool on, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentUnderline(int objectNumber, bool on, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentStrikethrough(int objectNumber, bool on, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentSuperscript(int objectNumber, bool on, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentSubscript(int objectNumber, bool on, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentCharScale(int objectNumber, float scale, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentCharSpacing(int objectNumber, float spacing, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentAlignment(int objectNumber, int alignment, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentLineGap(int objectNumber, float gap, PdfCompositeUndoRedoCmd* composite);
    bool SetCommentParagraphGap(int objectNumber, float gap, PdfCompositeUndoRedoCmd* composite);

    void UpdateCommentSelection(int commentId, const PdfPoint& start, const PdfPoint& end);
    bool SetCommentFocus(int commentId, const PdfPoint& point);
    bool KillCommentFocus(int commentId);
    int MoveCommentCursor(int commentId, int direction);

    // Free-text comment editing at the page's text cursor. Each change is one undo step: a
    // composite headed by a comment-text marker that names the comment, pushed only when
    // something changed.
    bool AddCharInComment(int commentId, uint32_t codePoint);
    bool DeleteCharInComment(int commentId, bool before);
    bool AddTextLinesInComment(int commentId, const std::vector<std::vector<uint32_t>>& lines);
    bool DeleteCommentSelection(int commentId);
    bool SetCommentFontName(int commentId, const std::string& name);
    bool SetCommentFontSize(int commentId, float size);
    bool SetCommentFontColor(int commentId, float r, float g, float b);
    bool SetCommentBold(int commentId, bool on);
    bool SetCommentItalic(int commentId, bool on);
    bool SetCommentUnderline(int commentId, bool on);
    bool SetCommentStrikethrough(int commentId, bool on);
    bool SetCommentSuperscript(int commentId, bool on);
    bool SetCommentSubscript(int commentId, bool on);
    bool SetCommentCharScale(int commentId, float scale);
    bool SetCommentCharSpacing(int commentId, float spacing);
    bool SetCommentAlignment(int commentId, int alignment);
    bool SetCommentLineGap(int commentId, float gap);
    bool SetCommentParagraphGap(int commentId, float gap);

private:
    PdfTextCursor* TextCursor() const;
    // The free text's appearance form, read from AP and cached; made for N when asked.
    PdfForm* FreeTextForm(PdfAnnot& annot, bool create) const;
    template <typename Edit>
    bool EditCommentBlock(int objectNumber, PdfCompositeUndoRedoCmd* composite, Edit edit);
    template <typename Edit>
    bool EditCommentText(int commentId, Edit edit);

    PdfPageAnnotManager* m_manager = nullptr;
    PdfAnnotPage* m_page = nullptr;
};

} // namespace folvane
