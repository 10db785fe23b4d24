#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "types/PdfColor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfAnnot;
class PdfAnnotAppearanceBuilder;
class PdfPageObjectHolder;
class PdfPathObject;
class PdfTextObject;

// The appearance of a free text around the text block that comment editing keeps in its
// form: the box fitted to the text, BBox and Matrix for the page rotation, the decoration
// paths (box, callout line, line ending) replaced, the opacity on every object and the content
// written from the objects. The text objects themselves are never moved or restyled.
class PdfFreeTextAppearance {
public:
    // Attribute key and values that mark the decorations a generation owns; objects read back
    // from a saved form carry none, and the block rebuild empties the form before editing.
    static const char* const kMarkKey;
    static const char* const kBorderMark;
    static const char* const kTailMark;
    static const char* const kEndingMark;

    // By IT: "FreeTextTypewriter", "FreeTextCallout", else the plain box. False, nothing
    // changed, without a form or a block whose text is all there.
    static bool Build(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot);
    static bool BuildPlain(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot);
    static bool BuildTypewriter(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot);
    static bool BuildCallout(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot);

    // The box (rotated space) grown downward, top and width kept, to hold a text of height
    // `textHeight` inside the border twice and one unit more; never shrunk. A height that is
    // not finite or above `pageHeight` leaves the box as it was. True when it grew.
    static bool GrowToText(PdfRect& box, float borderWidth, float textHeight, float pageHeight);
    // Takes every object whose mark is one of `marks` out of the holder and deletes it.
    static void RemoveMarked(PdfPageObjectHolder& holder, std::initializer_list<const char*> marks);
    // Moves the callout's end to the midpoint of the box side nearest to the tip and its knee
    // out of that side at its former distance; a two-point line has only its end moved. Lines
    // of fewer than two points are left as they are.
    static void SnapCallout(std::vector<PdfPoint>& line, const PdfRect& box);

    // Lines of the UTF-8 text (split at line feeds, carriage returns dropped) from `start`
    // downward one font size apart, in the annotation's default-appearance font and size and
    // the colour C. New objects of the holder, owned by the caller, not appended.
    static std::vector<PdfTextObject*> MakePlainTextLines(PdfAnnot& annot, PdfPageObjectHolder& holder,
                                                          const std::string& text, const PdfPoint& start);
    // One text object per run of code points one font shows: the named font where it shows
    // the run, else the default font for the character; a character no font shows is dropped.
    // The runs stand one after the other from `origin`. Owned by the caller, not appended.
    static std::vector<PdfTextObject*> MakeFontRunTexts(PdfPageObjectHolder& holder,
                                                        const std::vector<int32_t>& codePoints,
                                                        const std::string& fontName, float fontSize,
                                                        const PdfColor& color, const PdfPoint& origin);

private:
    static PdfPathObject* MakeBorder(PdfPageObjectHolder& holder, const PdfColor& fill, const PdfColor& stroke,
                                     float width, const std::vector<float>& dash, const PdfRect& rect);
};

} // namespace folvane
