#pragma once

namespace folvane {

class PdfAnnot;
class PdfForm;

// Draws the widget of a text, choice or button field that has no stored appearance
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
    // for a widget of another kind, a signed signature field or one without a usable Rect.
    // An unsigned signature field gets its MK background and border only.
    static PdfForm* Build(PdfAnnot& widget);
    // Writes the same drawing into the file as the widget's normal appearance, in new
    // streams (for a check box or radio button one for its on state and one for Off, with AS
    // following the value); for a widget the engine creates or changes. False when nothing
    // could be written, and for signature fields.
    static bool WriteAppearance(PdfAnnot& widget);
    // True when the form asks readers to draw its fields from their values (NeedAppearances).
    static bool NeedsAppearances(const PdfAnnot& widget);
};

} // namespace folvane
