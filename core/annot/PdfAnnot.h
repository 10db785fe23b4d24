#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfForm;
class PdfPage;

// The engine's object for one annotation dictionary of a page. Only the members the page
// model and the renderer need so far.
class PdfAnnot {
public:
    // By Subtype; 0 for a missing Subtype, one that is not a name, or any other name.
    enum Type {
        kUnknown = 0, kCaret = 1, kCircle = 2, kFileAttachment = 3, kFreeText = 4, kHighlight = 5,
        kInk = 6, kLine = 7, kLink = 8, kMovie = 9, kPolygon = 10, kPolyLine = 11, kPopup = 12,
        kPrinterMark = 13, kProjection = 14, kRedact = 15, kRichMedia = 16, kScreen = 17,
        kSound = 18, kSquare = 19, kSquiggly = 20, kStamp = 21, kStrikeOut = 22, kText = 23,
        k3D = 24, kTrapNet = 25, kUnderline = 26, kWatermark = 27, kWidget = 28,
    };
    // Appearance modes and their keys under AP: "N", "R", "D".
    enum APMode { kNormal = 0, kRollover = 1, kDown = 2 };

    PdfAnnot(PdfPage* page, const FzObject& dict);
    PdfAnnot(const PdfAnnot&) = delete;
    PdfAnnot& operator=(const PdfAnnot&) = delete;
    virtual ~PdfAnnot();

    const FzObject& GetDictionary() const { return m_dict; }
    Type GetType() const { return m_type; }
    PdfPage* GetPage() const { return m_page; }
    int GetObjectNumber() const { return m_dict.GetObjectNumber(); }
    // Rect in PDF space, normalised; all zero when missing.
    PdfRect GetRect() const;

    // The cached appearance form, owned by the annotation; null when none was cached.
    PdfForm* GetAppearanceForm() const { return m_appearance.get(); }
    // Takes the form and records this annotation as its owner.
    void SetAppearanceForm(PdfForm* form);
    // Maps the appearance form's BBox, after its Matrix, onto Rect: form space reaches page
    // space through the form's Matrix and then this. Identity without an appearance form.
    PdfMatrix GetAppearanceMatrix() const;
    // The same for a given appearance form, e.g. one from LoadAppearanceForm.
    PdfMatrix GetAppearanceMatrix(const PdfForm& form) const;
    // A new form of the current mode's appearance (AP entry, or its AS state), parsed and owned
    // by the caller; null when there is none. Nothing is cached.
    PdfForm* LoadAppearanceForm() const;
    // The AS name; empty when absent.
    std::string GetAppearanceState() const;

    // F; and its bits Hidden (2), Print (4), NoView (32).
    int GetFlags() const;
    bool IsHidden() const { return (GetFlags() & 2) != 0; }
    bool IsPrintable() const { return (GetFlags() & 4) != 0; }
    bool IsViewable() const { return (GetFlags() & 32) == 0; }
    // IRT as an object id (number low, generation high 32 bits) when it is a reference, else 0.
    uint64_t GetInReplyTo() const;
    // RT: 1 for "Group", else 0.
    int GetReplyType() const;

    // Mode whose appearance is used.
    APMode currentMode = kNormal;

private:
    FzObject m_dict;
    PdfPage* m_page = nullptr;
    Type m_type = kUnknown;
    std::unique_ptr<PdfForm> m_appearance;
};

PdfAnnot::Type AnnotTypeFromName(const std::string& name);
// Empty for kUnknown or a value outside the table.
const char* AnnotTypeToName(int type);

} // namespace folvane
