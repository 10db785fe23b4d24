#pragma once

#include <cstdint>
#include <string>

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

    // Ff bits the field kinds and the record's three flags use.
    enum : int {
        kFlagReadOnly = 1, kFlagRequired = 2, kFlagNoExport = 4,
        kFlagRadio = 0x8000, kFlagPushButton = 0x10000, kFlagCombo = 0x20000,
    };

    // What a field kind of the page's field records (1 push button ... 7 text) writes.
    struct KindEntry {
        Type type = kNone;
        int flag = 0;
        const char* defaultName = nullptr;
    };
    // The entry of kinds 1-7; false for any other kind.
    static bool FindKind(int32_t kind, KindEntry& entry);
    // The kind that FT and Ff describe; 0 for no or another type. Both bits: a push button.
    static int32_t KindOf(Type type, int flags);

    PdfField(const FzObject& widget, PdfFieldManager* manager);
    PdfField(const PdfField&) = delete;
    PdfField& operator=(const PdfField&) = delete;
    virtual ~PdfField();

    PdfFieldManager* GetManager() const { return m_manager; }
    FzObject GetWidgetObject() const { return m_widget; }
    FzObject GetFieldObject() const { return m_fieldNode; }
    // The terminal field the widget belongs to: the widget itself when it carries its own T or
    // has no parent, else its parent (a widget without T is a kid of its field). Name and flag
    // writes go there, so that a parent shared by several fields is never renamed.
    FzObject GetTerminalObject() const;
    // Number | generation << 32.
    uint64_t GetWidgetObjectId() const;
    uint64_t GetFieldObjectId() const;
    // The widget's own P; empty when absent.
    FzObject GetPageObject() const;
    // The widget's own Rect, normalised; all zero when absent.
    PdfRect GetRect() const;
    FzObject GetValue() const;
    Type GetFieldType() const;
    // FT of the field node for types 1-4; other values change nothing.
    void SetFieldType(Type type);
    // Inherited T as raw bytes.
    PdfString GetPartialName() const;
    // T of the terminal field; an empty name removes it. Raw bytes are written as they are; text
    // as its bytes when ASCII, else as UTF-16BE.
    void SetPartialName(const PdfString& name);
    // Inherited Ff; 0 when absent.
    int GetFlags() const;
    // Ff of the terminal field; 0 removes it.
    void SetFlags(int flags);

private:
    FzObject m_widget;
    FzObject m_fieldNode;
    PdfFieldManager* m_manager = nullptr;
};

} // namespace folvane
