#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/PdfTextChar.h"
#include "types/PdfColor.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfCompoundTypeManager;
class PdfPageObjectHolder;
class PdfTextObject;

// Decoration text as page objects of a decoration's form: lines split at line feeds, each
// line in runs of the named font with a default font filling what it cannot show; bold by
// stroking the glyphs, italic by a shear, underline as a stroked line. Lines start at x = 1
// and stack down from y = 1 in the form's space.

// Texts longer than this (code points) or with more lines are cut there.
constexpr size_t kMaxDecorationTextCodePoints = 65536;
constexpr size_t kMaxDecorationTextLines = 1024;

// False, nothing written, for a text of no line (empty, or not UTF-8) and for one of which no
// font shows a character. Otherwise appends the objects to the holder and writes the box (0,
// bottom, right edge >= 1, 1). The fonts are embedded: the face the font service finds for the
// name, and faces that show what it lacks.
bool LayoutDecorationText(PdfCompoundTypeManager* manager, PdfPageObjectHolder* holder, PdfRect& box,
                          const std::string& text, const std::string& fontName, const PdfColor& color, float fontSize,
                          bool underline, bool bold, bool italic);

// How many texts this thread laid out (each asks the font cache for its faces): tests bound
// the work of an operation with it.
uint64_t LayoutDecorationTextCalls();

// One line's text objects from the origin on, for the caller to append; the fonts as above.
std::vector<std::unique_ptr<PdfTextObject>> LayoutTextRuns(PdfCompoundTypeManager* manager, PdfPageObjectHolder* holder,
                                                           const std::vector<uint32_t>& line,
                                                           const std::string& fontName, float x, float y,
                                                           float fontSize, const PdfColor& color, bool bold,
                                                           bool italic);

// The characters of the longest leading part of the code points that the object's font shows
// with a positive width; those code points leave the front of `codePoints`.
std::vector<PdfTextChar> ConvertTextRun(const PdfTextObject& object, std::vector<uint32_t>& codePoints);

} // namespace folvane
