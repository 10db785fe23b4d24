#pragma once

#include <cstdint>

#include "fz/FzObject.h"
#include "types/PdfRect.h"
#include "types/PdfString.h"

namespace folvane {

class PdfFieldManager;

// One terminal field of the interactive form, seen through its widget: reads inherit from the
// widget up its Parent chain (and AcroForm), the field node is the nearest dictionary at or
// above the widget with its own FT.
class PdfField {
public:
    // FT: 0 none or another name, 1 Btn, 2 Ch, 3 Sig, 4 Tx.
    enum Type { kNone = 0, kButton = 1, kChoice = 2, kSignature = 3, kText = 4 };

    PdfField(const FzObject& widget, PdfFieldManager* manager);
    PdfField(const PdfField&) = delete;
    PdfField& operator=(const PdfField&) = delete;
    virtual ~PdfField();

    PdfFieldManager* GetManager() const { return m_manager; }
    FzObject GetWidgetObject() const { return m_widget; }
    FzObject GetFieldObject() const { return m_fieldNode; }
    // Number | generation << 32.
    uint64_t GetWidgetObjectId() const;
    uint64_t GetFieldObjectId() const;
    // The widget's own P; empty when absent.
    FzObject GetPageObject() const;
    // The widget's own Rect, normalised; all zero when absent.
    PdfRect GetRect() const;
    FzObject GetValue() const;
    Type GetFieldType() const;
    // Inherited T as raw bytes.
    PdfString GetPartialName() const;
    // Inherited Ff; 0 when absent.
    int GetFlags() const;

private:
    FzObject m_widget;
    FzObject m_fieldNode;
    PdfFieldManager* m_manager = nullptr;
};

} // namespace folvane
