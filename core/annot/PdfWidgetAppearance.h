#pragma once

namespace folvane {

class PdfAnnot;
class PdfForm;

// Draws the widget of a text field or a check box / radio button that has no stored appearance
// for its state, from the field's value, DA, Q, Ff, MaxLen and MK, as other readers draw such
// widgets. The form lives in memory only: its dictionary is a direct object that nothing in
// the document refers to, so drawing it never reaches the file, the undo history or the
// page's modified state.
class PdfWidgetAppearance {
public:
    // Bounds on what a hostile field may make us draw.
    static constexpr int kMaxValueChars = 10000;
    static constexpr int kMaxLines = 500;
    static constexpr int kMaxCombCells = 1000;

    // A new form owned by the caller (BBox and Matrix set, objects built, never parsed); null
    // for a widget of another kind (push buttons, choice and signature fields included) or
    // without a usable Rect.
    static PdfForm* Build(PdfAnnot& widget);
};

} // namespace folvane
