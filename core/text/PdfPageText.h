#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/PdfGlyphRun.h"
#include "element/PdfPageElement.h"
#include "resources/PdfFont.h"
#include "text/PdfTextStyle.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"

namespace folvane {

class PdfPageObjectHolder;
class PdfTextLine;
class PdfTextObject;

// The element over one text object that a text block's line lays out: one run. A virtual space
// stands for a blank between two runs that the content places apart without one; it has no text
// object and keeps what it needs in its own record.
class PdfPageText : public PdfPageElement {
public:
    // Where a virtual space stands (rotated page space) and how it looks.
    struct VirtualSpace {
        PdfPageObjectHolder* holder = nullptr;
        PdfPoint origin;
        PdfRect box;
        PdfFont font;
        float fontSize = 0;
        float color[3] = {0, 0, 0};
    };

    // Over a text object that lies in its holder; bold when it is drawn fill-then-stroke.
    PdfPageText(PdfPageContext* page, PdfPageObject* object);
    // A virtual space; points in rotated page space.
    PdfPageText(PdfPageContext* page, PdfPageObjectHolder* holder, const PdfPoint& origin, const PdfPoint& corner0,
                const PdfPoint& corner1);
    static PdfPageText* CreateVirtualSpace(PdfPageContext* page, PdfPageObjectHolder* holder, const PdfFont& font,
                                           const PdfPoint& origin, const PdfPoint& corner0, const PdfPoint& corner1,
                                           float size);
    // A detached element owning a new empty text object of the holder, shown at `size`, in the
    // text frame `frame` (upright there).
    static PdfPageText* CreateWithNewObject(PdfPageContext* page, PdfPageObjectHolder* holder, const PdfFont& font,
                                            float size, int frame = -1);
    // A virtual space filling the gap between two neighbours of a line; null below one unit.
    static PdfPageText* CreateGapSpace(const PdfPageText& left, const PdfPageText& right);
    // A detached copy that attaches right after this element's object.
    PdfPageText* Clone() const;

    // The text frame its boxes, points and matrices are in (PdfPageContext::GetTextFrameMatrix);
    // -1, rotated space, unless set. Copies, splits and gap spaces keep it.
    int GetFrame() const { return m_frame; }
    // For text that runs up, down or upside down in the view (a turned page, or text set
    // sideways on an upright one), the frame in which it stands upright, its own direction along x
    // (down for vertical writing); left as it is when that is rotated space already.
    void TakeOwnFrame();
    PdfRect RotatedRectToFrame(const PdfRect& rect) const;

    int GetType() const override { return 7; }
    PdfRect GetBBox() const override;
    PdfPageObjectHolder* GetHolder() const override;

    // Null when the element stands over no text object.
    PdfTextObject* GetTextObject() const;
    bool IsVirtualSpace() const { return m_space != nullptr; }
    const VirtualSpace* GetVirtualSpace() const { return m_space; }
    PdfPageObject* GetAnchor() const { return m_anchor; }
    void SetAnchor(PdfPageObject* anchor) { m_anchor = anchor; }

    void SetInEdit();
    void ClearInEdit();
    bool IsInEdit() const;

    int GetCharCount() const;
    // The character's box in rotated page space; empty out of range.
    PdfRect GetCharBox(int index) const;
    // Union of the character boxes from..to (inclusive); empty when to < from.
    PdfRect GetRangeBox(int from, int to) const;
    float GetFontHeight() const;
    // Glyph space -> rotated page space; computed once and kept.
    PdfMatrix GetRenderMatrix() const;
    PdfMatrix GetCurrentRenderMatrix() const;
    bool IsHorizontal() const;
    bool IsVertical() const;

    std::vector<int32_t> GetCodePoints(int from, int to) const;
    bool IsBlank() const;
    bool IsBlankAt(int index) const;
    bool IsWideAt(int index) const;
    bool StartsWithBlank() const;
    bool EndsWithBlank() const;
    bool StartsWithWide() const;
    bool EndsWithWide() const;

    PdfFont GetFont() const;
    // The loaded font program's name.
    std::string GetFontName() const;
    std::string GetPdfFontName() const;
    std::string GetFontResourceName() const;
    // The Tf operand as stored, sign included.
    float GetFontSize() const;
    // The size as shown on the page.
    float GetRenderedFontSize() const;
    void GetColorRGB(float* r, float* g, float* b) const;
    float GetHorizontalScale() const;
    float GetCharSpacing() const;
    void RefreshBoldFlag(const PdfTextObject& text);

    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    bool IsUnderline() const { return m_underline; }
    bool IsStrikeOut() const { return m_strikeOut; }
    bool IsSuperscript() const { return m_superscript; }
    bool IsSubscript() const { return m_subscript; }
    // How far a superscript run stands above / a subscript run below its baseline (rotated
    // page space).
    float GetSuperscriptOffset() const { return m_superscriptOffset; }
    float GetSubscriptOffset() const { return m_subscriptOffset; }
    PdfPagePath* GetUnderlineLine() const { return m_underlineLine; }
    PdfPagePath* GetStrikeOutLine() const { return m_strikeOutLine; }

    PdfGlyphRun GetGlyphRun() const;
    std::vector<PdfGlyphItem> GetGlyphs(int from, int to) const;
    // Encodes code points from the front that the font shows with a positive width, and removes
    // them from the vector.
    std::vector<PdfGlyphItem> EncodeText(std::vector<int32_t>& codePoints) const;
    std::vector<PdfGlyphItem> TakeGlyphs(int from, int to);
    void AppendGlyphs(const std::vector<PdfGlyphItem>& glyphs);
    bool InsertGlyphs(int index, const std::vector<PdfGlyphItem>& glyphs);
    void AppendGlyph(const PdfGlyphItem& glyph);
    bool InsertGlyph(int index, const PdfGlyphItem& glyph);
    void SetGlyphRun(const PdfGlyphRun& run);

    // Lays out the underline and strike-through from the current box; with a line, the underline
    // sits on the line's bottom and runs on to the element at nextIndex.
    void UpdateDecorations(const PdfTextLine* line, int nextIndex);

    // Style edits, written into the content as readers draw them.
    bool SetFontName(const std::string& fontName, int fontKeyNumber, const std::string& fontKeyName);
    void SetFontSize(float size);
    void SetColorRGB(float r, float g, float b);
    void SetBold(bool on);
    void SetItalic(bool on);
    void ApplyItalic(bool on);
    void SetUnderline(bool on, PdfTextLine* line, int nextIndex);
    void ApplyUnderline(bool on, PdfTextLine* line, int nextIndex);
    void SetStrikeOut(bool on, PdfTextLine* line, int nextIndex);
    void ApplyStrikeOut(bool on, PdfTextLine* line, int nextIndex);
    void SetSuperscript(bool on);
    void ApplySuperscript(bool on);
    void SetSubscript(bool on);
    void SetHorizontalScale(float factor);
    void SetCharSpacing(float spacing);
    // A point of rotated page space maps into the holder: its placement can be inverted.
    bool CanPlaceInHolder() const;
    // Moves the text origin to the point (rotated page space); false when it cannot be placed.
    bool MoveTo(const PdfPoint& point);
    // New text continuing `beside` in the same holder takes its text and object matrices, so
    // that it runs the same way at the same scale (TeX's 1 Tf under a scaled Tm, a scaled cm);
    // Tf then carries the page size. False, nothing changed, for text of another holder.
    bool FollowMatrices(const PdfPageText& beside, float pageSize);
    // New text of its own: upright and left to right as the page is shown, whatever turns the
    // holder's placement and the page give it, at the page size, its origin at the point.
    bool PlaceUpright(const PdfPoint& origin, float pageSize);
    void ClearIfOutside(const PdfRect& rect);
    // Removes every character the rectangle (in the holder's space) covers, as Covers says; the
    // characters after a removed range keep their place. True when any went.
    bool EraseInRect(const PdfRect& rect);
    // Removes every character whose box meets the rectangle, as Meets says (what a redaction
    // takes); the characters after a removed range keep their place. True when any went.
    bool EraseMeetingRect(const PdfRect& rect);
    // Splits off the characters inside the rectangle (rotated page space) as a new attached
    // element; `rest` receives the part right of it when the rectangle cuts the middle.
    PdfPageText* SplitOutRect(const PdfRect& rect, PdfPageText** rest);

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
    // The glyph box meets the rectangle (shares more than an edge with it); a box without
    // area meets it where its centre lies inside.
    static bool Meets(const PdfRect& rect, const PdfRect& box);
    // The box does not even touch the rectangle; an inverted or NaN box is never outside.
    static bool LiesOutside(const PdfRect& rect, const PdfRect& box);

protected:
    PdfMatrix GetFrameMatrix() const override;

private:
    template <typename Gone>
    bool RemoveCharsWhere(Gone gone);

    // Re-lays out the decorations (no line) and marks the holders: the tail of every edit.
    void Touched();
    // The six style flags and the script offsets.
    void CopyStyleFlags(const PdfPageText& source);
    // A new stroked line in the text's colour, attached right after `after` unless the text is
    // detached; null when no path could be made.
    PdfPagePath* NewDecorationLine(const PdfPageObject* after);

    VirtualSpace* m_space = nullptr;
    int m_frame = -1;
    PdfPageObject* m_anchor = nullptr;
    PdfPageObject* m_detached = nullptr;
    // Fallback place for Attach when the anchor is not set or gone.
    int m_index = -1;
    // What the content painted just before the text when it was taken out, when that is not
    // text (a white line background): the text goes back above it. Only looked for.
    const PdfPageObject* m_paintedBefore = nullptr;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    PdfPagePath* m_underlineLine = nullptr;
    bool m_strikeOut = false;
    PdfPagePath* m_strikeOutLine = nullptr;
    bool m_superscript = false;
    float m_superscriptOffset = 0;
    bool m_subscript = false;
    float m_subscriptOffset = 0;
    mutable PdfMatrix m_renderMatrix{0, 0, 0, 0, 0, 0};
};

} // namespace folvane
