#pragma once

#include <vector>

#include "types/PdfRect.h"

namespace folvane {

class PdfTextLine;

// One paragraph of a text block: its lines top to bottom; a new one holds one empty line.
class PdfTextParagraph {
public:
    PdfTextParagraph();
    PdfTextParagraph(const PdfTextParagraph&) = delete;
    PdfTextParagraph& operator=(const PdfTextParagraph&) = delete;
    ~PdfTextParagraph();

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    PdfTextLine* GetLine(int index) const;
    // Takes the line; a paragraph that held only its empty line drops that one first.
    void AppendLine(PdfTextLine* line);
    // Deletes the lines without runs, keeping one line.
    void RemoveEmptyLines();
    // One line without runs.
    bool IsEmpty() const;
    const PdfRect& GetBBox() const { return m_bbox; }
    void UpdateBBox();

    // Layout settings: indent, alignment (0 left, 1 centre, 2 right), the gap between lines and
    // the space above the paragraph.
    float indent = 0;
    int alignment = 0;
    float lineGap = 0;
    float paragraphGap = 0;
    // The paragraph is a single large initial letter: nothing joins it.
    bool largeInitial = false;

    // Moves every line.
    void Translate(float dx, float dy);
    // Hands the line to the caller (null out of range); a paragraph never gives its last one.
    PdfTextLine* TakeLine(int index);
    // Takes the line; the index is clamped to 0..count.
    void InsertLine(int index, PdfTextLine* line);

private:
    std::vector<PdfTextLine*> m_lines;
    PdfRect m_bbox;
};

} // namespace folvane
