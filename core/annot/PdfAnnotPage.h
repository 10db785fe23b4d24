#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fz/FzObject.h"
#include "annot/PdfAnnotDocument.h"
#include "text/PdfTextPage.h"
#include "navigation/PdfFileSpec.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageField.h"
#include "annot/PdfPageLink.h"

namespace folvane {

class PdfPageAnnotManager;

// How the annotation code sees a page beyond its text side (comment text is edited in text
// blocks): its annotation manager, which holds the annotations with their comment, link and
// field elements and makes every change of them.
// Rectangles and points are in rotated page space unless a name says otherwise.
class PdfAnnotPage : public PdfTextPage {
public:
    PdfAnnotDocument* GetDocument() const override = 0;
    // The page's annotations with their comment, link and field elements.
    virtual PdfPageAnnotManager* GetAnnotManager() const = 0;
};

} // namespace folvane
