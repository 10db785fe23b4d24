#pragma once

#include <vector>

#include "page/PdfEditor.h"
#include "element/PdfObjectLocation.h"

namespace folvane {

class PdfImage;
struct PdfOcrRequest;

// Edits of image objects that make one undo step of several changes.
class PdfImageEditor : public PdfEditor {
public:
    explicit PdfImageEditor(PdfPageDocument* document) : PdfEditor(document) {}
    ~PdfImageEditor() override;

    // Gives the located image object (on a loaded page) the new image and sets each recognised
    // line as a text object over the spot where it was seen, coloured like the old picture
    // there, the new objects grouped into text blocks: one composite step (image exchange,
    // text objects, blocks). The items get their code points, page rect, font and colour. False,
    // with nothing pushed, when the object is not found, the new image cannot be stored as an
    // XObject of its own (one that already is one is refused) or the exchange finds no image.
    bool CreateImageOcrTexts(const PdfObjectLocation& location, PdfOcrRequest& request, const PdfImage& image);
    // Removes from each listed holder the first image object that shows the source's image at
    // the source's place, on loaded pages and others, in one undo step; the locations of the
    // objects removed.
    std::vector<PdfObjectLocation> DeleteImageCopies(const PdfObjectLocation& source,
                                                     const std::vector<PdfObjectLocation>& locations);
};

} // namespace folvane
