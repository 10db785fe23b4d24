#pragma once

// Positions, printed boxes and a snapshot of a block for the tests of recorded paragraph edits:
// a snapshot holds the boxes, layout values, runs (origin, box, size, colour, flags, codes) and
// the page's text objects as the written content parses back, so that an edit undone must give
// every one of them back.

#include <cmath>
#include <cstdio>
#include <string>

#include "PdfContentParserTestSupport.h"
#include "TextLayoutDocument.h"
#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

namespace paratest {

inline folvane::PdfTextPosition At(int paragraph, int line, int run = 0, int character = 0)
{
    folvane::PdfTextPosition p;
    p.paragraph = paragraph;
    p.line = line;
    p.run = run;
    p.character = character;
    return p;
}

inline std::string PosText(const folvane::PdfTextPosition& p)
{
    return std::to_string(p.paragraph) + "," + std::to_string(p.line) + "," + std::to_string(p.run) + "," +
           std::to_string(p.character);
}

inline std::string Num(float v)
{
    if (std::fabs(v) < 0.005f)
        v = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
    return buffer;
}

inline std::string RectText(const folvane::PdfRect& r)
{
    return "[" + Num(r.x0) + " " + Num(r.y0) + " " + Num(r.x1) + " " + Num(r.y1) + "]";
}

// The text objects of the page in content order with their codes, as the written content
// parses back.
inline std::string ContentOrder(folvane::PdfPage& page)
{
    if (page.WriteBack(true) != 1)
        return "(not written)";
    parsertest::ParsedPage parsed(page.GetDictionary());
    if (!parsed.ok)
        return "(not parsed)";
    std::string s;
    for (int i = 0; i < parsed.page.GetObjectCount(); ++i) {
        const folvane::PdfTextObject* text = parsed.page.GetObject(i)->AsText();
        if (!text)
            continue;
        s += "<";
        for (const folvane::PdfTextChar& c : text->GetChars())
            s += c.code > 32 && c.code < 127 ? std::string(1, static_cast<char>(c.code)) : " " + std::to_string(c.code);
        s += ">";
    }
    return s;
}

// Without `layout` the paragraphs' indent, alignment and gaps are left out: an edit that wraps
// sets a line gap of its own that undo keeps.
inline std::string Snapshot(const folvane::PdfTextBlock& block, folvane::PdfPage& page, bool layout = true)
{
    std::string s = "block " + RectText(block.GetBBox()) + " fixed " + RectText(block.GetFixedRect()) + "\n";
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        const folvane::PdfTextParagraph* paragraph = block.GetParagraph(p);
        s += " paragraph " + RectText(paragraph->GetBBox());
        if (layout)
            s += " indent " + Num(paragraph->indent) + " align " + std::to_string(paragraph->alignment) + " gaps " +
                 Num(paragraph->lineGap) + " " + Num(paragraph->paragraphGap);
        s += "\n";
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const folvane::PdfTextLine* line = paragraph->GetLine(l);
            s += "  line " + RectText(line->GetBBox()) + "\n";
            for (int r = 0; r < line->GetRunCount(); ++r) {
                const folvane::PdfPageText* run = line->GetRun(r);
                float red = 0, green = 0, blue = 0;
                run->GetColorRGB(&red, &green, &blue);
                s += "   run (" + Num(run->GetOrigin().x) + " " + Num(run->GetOrigin().y) + ") " +
                     RectText(run->GetBBox()) + " size " + Num(run->GetRenderedFontSize()) + " rgb " + Num(red) +
                     " " + Num(green) + " " + Num(blue) + (run->IsBold() ? " bold" : "") +
                     (run->IsUnderline() ? " underline" : "") + (run->IsVirtualSpace() ? " space" : " codes");
                for (const folvane::PdfGlyphItem& glyph : run->GetGlyphRun().glyphs)
                    s += " " + std::to_string(glyph.code);
                s += "\n";
            }
        }
    }
    return s + "content " + ContentOrder(page) + "\n";
}

// A page laid out by hand (TextLayoutDocument), its block, the page's cursor on it and the
// composite an edit records into.
struct Fixture {
    explicit Fixture(const texttest::TextLayout& layout, bool rotated = false, bool layoutValues = true)
        : doc(layout, rotated), m_layoutValues(layoutValues)
    {
        cursor.blockIndex = 0;
    }
    folvane::PdfTextBlock& Block() const { return *doc.block; }
    folvane::PdfTextParagraph& Paragraph(int index = 0) const { return *doc.block->GetParagraph(index); }
    folvane::PdfTextLine& Line(int index = 0) const { return *Paragraph().GetLine(index); }
    std::string Snap() const { return Snapshot(*doc.block, *doc.Page(), m_layoutValues); }
    // A frame from x0 to x1 over the block's height, unrecorded.
    void Frame(float x0, float x1) const
    {
        const folvane::PdfRect box = doc.block->GetBBox();
        doc.block->SetFixedRectUnrecorded(folvane::PdfRect{x0, box.y0, x1, box.y1});
    }
    void Select(const folvane::PdfTextPosition& start, const folvane::PdfTextPosition& end)
    {
        cursor.selectionStart = start;
        cursor.selectionEnd = end;
        cursor.caret = start;
    }

    texttest::TextLayoutDocument doc;
    folvane::PdfTextCursor cursor;
    folvane::PdfCompositeUndoRedoCmd composite;

private:
    bool m_layoutValues = true;
};

} // namespace paratest
