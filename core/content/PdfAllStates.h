#pragma once

#include <string>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "content/PdfGraphicStates.h"

namespace folvane {

class PdfPageObjectHolder;
struct PdfTransparencyGroup;

// The content parser's current graphic state: the five shared parts plus the transformation
// matrix and the text positioning. The text line and text matrices of the PDF model are kept
// as a text matrix and two translations, so that line moves and advances only add to floats.
class PdfAllStates : public PdfGraphicStates {
public:
    explicit PdfAllStates(fz_context* ctx = nullptr) : PdfGraphicStates(ctx) {}
    PdfAllStates(const PdfAllStates& other) = default;
    PdfAllStates& operator=(const PdfAllStates& other) = default;
    ~PdfAllStates() override;

    PdfMatrix ctm;
    PdfMatrix textMatrix;
    PdfPoint lineStart;
    PdfPoint currentPoint;
    float leading = 0.0f;
    float rise = 0.0f;
};

// Applies an ExtGState resource (operator gs). Malformed entries are skipped; entries the
// parser does not apply itself leave a reference {name, CTM} in the general part.
void ApplyExtGState(PdfAllStates& states, FzLibDoc document, const FzObject& extGState,
                    const FzObject& resources, const std::string& name);

// Fills the group flags from the holder's Group dictionary; pages are isolated by default.
void ReadTransparencyGroup(PdfTransparencyGroup& group, const PdfPageObjectHolder& holder);

} // namespace folvane
