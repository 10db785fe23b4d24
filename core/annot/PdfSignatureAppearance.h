#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace folvane {

class PdfAnnot;
class PdfAnnotAppearanceBuilder;
class PdfPageObjectHolder;

// The look of a signed signature widget: the signer's common name large in the left half, and
// in the right half five lines naming the signer, the distinguished name, the e-mail address
// and the signing time, in black text without frame or background.
class PdfSignatureAppearance {
public:
    // Rounds of shrinking the text before fitting gives up, and the smallest size tried: a
    // box too small for text at that size stays empty instead of looping.
    static constexpr int kMaxFitRounds = 64;
    static constexpr float kMinFontSize = 0.5f;

    // Labels by locale tag; any tag without labels of its own takes the default ones.
    static std::string SignerLabel(const std::string& locale);
    static std::string DateLabel(const std::string& locale);

    // True when written, and when nothing needs doing (an appearance form without content, a
    // Rect without area); false for a widget that is not a signature field signed through
    // this document since it was opened, or when no form can be made.
    static bool Build(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot);

    // Lines and a size (shrunk from `fontSize`, never grown) with which the given lines fit a
    // width x height box: each given line starts a new line, and one wider than the box wraps
    // character by character. Empty when no font shows the text or it cannot fit at
    // kMinFontSize.
    static std::vector<std::vector<int32_t>> FitTextLinesToBox(PdfAnnotAppearanceBuilder& builder,
                                                               PdfPageObjectHolder& form,
                                                               const std::vector<std::vector<int32_t>>& lines,
                                                               float width, float height,
                                                               const std::string& fontName, float& fontSize);
};

} // namespace folvane
