#pragma once

#include <vector>

#include "page/PdfPageElement.h"
#include "text/PdfTextStyle.h"
#include "types/PdfPoint.h"

namespace folvane {

class PdfTextObject;

// The element over one text object that a text block's line lays out: one run.
class PdfPageText : public PdfPageElement {
public:
    PdfPageText(PdfPage* page, PdfPageObject* object) : PdfPageElement(page, object) {}

    int GetType() const override { return 7; }
    PdfPageText* AsText() override { return this; }

    // Null when the element stands over no text object.
    PdfTextObject* GetTextObject() const;
    int GetCharCount() const;
    // The character's box in rotated page space; empty out of range.
    PdfRect GetCharBox(int index) const;
    // Removes the characters the rectangle (in the holder's space) covers, as Covers says; the
    // characters after a removed range keep their place. True when any went.
    bool RemoveCharsInHolderRect(const PdfRect& rect);
    // Removes the characters whose boxes lie wholly outside the rectangle (holder space); a
    // character touching or crossing its edge stays. Kept characters stay where they stood.
    bool RemoveCharsOutsideHolderRect(const PdfRect& rect);

    // A detached run owns its text object.
    ~PdfPageText() override;
    // Out of the holder, remembering its place / back at that place (appended when the holder
    // has become shorter).
    void Detach() override;
    void Attach() override;
    bool IsDetached() const { return m_detached != nullptr; }
    // The start of the baseline in rotated page space.
    PdfPoint GetOrigin() const;
    // Moves the text by the offset in rotated page space.
    void MoveBy(float dx, float dy);
    // The right end of the text in rotated page space; the origin's x for a run without characters.
    float GetRightEdge() const;
    // Where the baseline goes on after the last character's advance, in rotated page space: the
    // origin of text that continues the run. The origin for a run without characters.
    PdfPoint GetEndPoint() const;
    // The height of the font on the page: |Tf| under the text matrix, the object's matrix and the
    // placement of its holder. 0 without a text object.
    float GetFontSizeOnPage() const;
    // Characters after `character` go into a new run over a new text object placed right after
    // this one in the holder, where they stood; null when there is nothing to split off.
    PdfPageText* SplitAfter(int character);
    // Takes the characters of the next run, keeping them where they stand, and deletes that
    // run's text object; the caller deletes `next`. False when the fonts differ.
    bool MergeNext(PdfPageText& next);
    // The rectangle covers more than half the width and more than half the height of the box
    // (a box without width or height: its centre lies in the rectangle).
    static bool Covers(const PdfRect& rect, const PdfRect& box);
    // The box does not even touch the rectangle; an inverted or NaN box is never outside.
    static bool LiesOutside(const PdfRect& rect, const PdfRect& box);

private:
    template <typename Gone>
    bool RemoveCharsWhere(Gone gone);

    PdfPageObject* m_detached = nullptr;
    int m_index = -1;

public:
    // The style the run was typed or restyled in (decorations and flags the text object cannot
    // carry); null for text read from content.
    const PdfTextStyle* GetRunStyle() const { return m_styled ? &m_runStyle : nullptr; }
    void SetRunStyle(const PdfTextStyle* style)
    {
        m_styled = style != nullptr;
        m_runStyle = style ? *style : PdfTextStyle();
    }

private:
    PdfTextStyle m_runStyle;
    bool m_styled = false;
};

} // namespace folvane
