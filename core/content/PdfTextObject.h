#pragma once

#include <string>
#include <vector>

#include "types/PdfPoint.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextChar.h"

namespace folvane {

// A run of characters shown in one font and text state from one origin.
class PdfTextObject : public PdfPageObject {
public:
    explicit PdfTextObject(PdfPageObjectHolder* holder);
    ~PdfTextObject() override;

    // A new object in the source's holder sharing marks and state parts, with copies of the
    // box, matrix, in-edit flag, origin and characters.
    static PdfTextObject* Clone(const PdfTextObject& source);
    // As Clone with the characters [from, to) only and the identity matrix; the caller passes
    // 0 <= from <= to <= the character count.
    static PdfTextObject* CloneRange(const PdfTextObject& source, int from, int to);
    // As Clone with the characters from `from` on only (clamped), not laid out: the tail of a
    // split, which copies none of the characters it leaves.
    static PdfTextObject* CloneTail(const PdfTextObject& source, int from);

    void WriteContent(std::ostream& out) const override;
    int GetType() const override { return 4; }
    bool IsText() const override { return true; }
    PdfTextObject* AsText() override { return this; }
    using PdfPageObject::AsText;

    // Cuts the strings into codes through the font's encoding; the adjustment of each string
    // goes to the last character so far. Does not lay out.
    void SetCharacters(const std::vector<std::string>& strings, const std::vector<float>& adjustments);
    // The same over bytes the caller holds: each run's bytes and the adjustment after them.
    struct CodeRun {
        const unsigned char* bytes;
        size_t length;
        float adjustment;
    };
    void SetCharacters(const std::vector<CodeRun>& runs);
    const PdfPoint& GetOrigin() const { return m_origin; }
    // Stores the origin and lays the object out; a caller that lays it out itself right
    // after (with its own scale) passes false.
    void SetOrigin(const PdfPoint& origin, bool layout = true);
    // Recomputes every character and the boxes; returns the advance of the whole run.
    PdfPoint UpdateLayout(float scale);
    // What drawing needs of UpdateLayout: the characters' positions and advances and the
    // object's box, the same as UpdateLayout gives them. Their code points and boxes wait for
    // the first reader of the characters (GetChars and the queries and edits below), which lays
    // the object out in full.
    PdfPoint LayOutForDrawing(float scale);
    // Codes, positions and advances without completing a layout that LayOutForDrawing left.
    const std::vector<PdfTextChar>& GetDrawnChars() const { return m_chars; }
    // How many characters layouts have measured in the font, over the process.
    static uint64_t GetMeasureCount();

    // Set by the editor on the objects it makes: a horizontal run of those whose letters are
    // all right to left is drawn right to left within its advance. Objects read from a file keep
    // the positions the file gives them.
    void SetMadeByEditing(bool made);
    bool IsMadeByEditing() const { return m_madeByEditing; }
    // True when the last layout drew the characters right to left.
    bool IsLaidOutRightToLeft() const { return m_rightToLeft; }
    // Offset of the pen before the character in typed order, along the writing direction; the
    // same as the position unless laid out right to left. 0 when the index is out of range.
    float GetPenPosition(int index) const;

    // Takes trailing blank characters whose glyphs are empty out of the characters and lays out
    // again; nothing for Type 3 fonts, whose blank glyphs may still paint. The content keeps
    // them: the writer still shows them after the characters until the characters change.
    void TrimTrailingBlanks();
    // The trimmed blanks the writer still shows, in order.
    const std::vector<PdfTextChar>& GetHeldBlanks() const { return m_heldBlanks; }

    int GetCharCount() const { return static_cast<int>(m_chars.size()); }
    // A zero record when the index is out of range.
    PdfTextChar GetChar(int index) const;
    const std::vector<PdfTextChar>& GetChars() const
    {
        CompleteLayout();
        return m_chars;
    }
    // Copies of [from, to], both included; empty when either index is out of range.
    std::vector<PdfTextChar> CopyChars(int from, int to) const;
    // The edits below drop the held blanks for good when they change the characters.
    // As CopyChars, removing the characters taken; lays out again when any were taken.
    std::vector<PdfTextChar> TakeChars(int from, int to);
    // Inserts before `index` (the count appends) and lays out again; false, with nothing
    // changed, for an index outside 0..count or an empty list.
    bool InsertChars(int index, const std::vector<PdfTextChar>& chars);
    bool InsertChars(int index, const PdfTextChar& ch);
    void AppendChars(const std::vector<PdfTextChar>& chars);
    void AppendChars(const PdfTextChar& ch);

    // True when every character is blank, also for an object without characters.
    bool IsBlank() const;
    // A character whose Unicode list is exactly one blank or one CJK code point.
    static bool IsBlankChar(const PdfTextChar& ch);
    static bool IsCjkChar(const PdfTextChar& ch);
    bool StartsWithBlank() const;
    bool EndsWithBlank() const;
    bool StartsWithCjk() const;
    bool EndsWithCjk() const;

    // |font size| under the vertical scales of the text matrix and the object matrix.
    float GetRenderedFontSize() const;
    // |font size| x |horizontal scale| under the horizontal scales of both matrices.
    float GetRenderedFontWidth() const;

    // " tx ty TD  [(...)...] TJ ": the start point in text space and the codes as one TJ array.
    void WriteTextShowing(std::ostream& out) const;

private:
    PdfTextObject(const PdfTextObject& source);
    PdfTextObject(const PdfTextObject& source, int from, int to);

    // Each character's box: its span along the writing direction across the run's extent R,
    // under the layout matrix.
    void UpdateCharBoxes(const PdfRect& r, const PdfMatrix& layout, bool vertical);

    // Whether the characters call for a right-to-left layout.
    bool WantsRightToLeft() const;
    // Lays out again after characters [from, from + count) were put in: the others keep what
    // the last layout measured when the font and sizes are still those it used.
    void UpdateLayoutAfterInsert(size_t from, size_t count);
    // Lays out measuring the characters [from, to) in the font only, the others as measured;
    // without `withText` the characters' code points and boxes are left for CompleteLayout.
    PdfPoint Layout(float scale, size_t from, size_t to, bool withText = true);
    // The full layout of an object laid out for drawing only.
    void CompleteLayout() const;
    static void MapCodePoints(const PdfFont& font, PdfTextChar& c);
    // What the measures of the last layout depend on.
    struct MeasureKey {
        const void* font = nullptr;
        float fontSize = 0;
        bool vertical = false;
        bool operator==(const MeasureKey& o) const
        {
            return font == o.font && fontSize == o.fontSize && vertical == o.vertical;
        }
    };
    MeasureKey CurrentMeasureKey() const;

    std::vector<PdfTextChar> m_chars;
    // Blanks trimmed off the end of m_chars, shown by nothing but the writer.
    std::vector<PdfTextChar> m_heldBlanks;
    PdfPoint m_origin;
    bool m_madeByEditing = false;
    bool m_rightToLeft = false;
    // The run's advance from the last layout, before horizontal scaling.
    float m_advance = 0;
    // Every character carries the measures of this key; false until a layout measured them.
    bool m_measured = false;
    MeasureKey m_measureKey;
    // Laid out for drawing only: code points and character boxes not filled yet.
    bool m_layoutPending = false;
};

} // namespace folvane
