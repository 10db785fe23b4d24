/*
 * Reads and edits the form field behind one widget annotation, working directly on its PDF
 * dictionaries. Construction walks up the Parent chain once to find the node that holds FT, and
 * the type setter later writes to that node. Reads of value, type, name and flags start at the
 * widget and take inherited entries, while name and flag edits go to the terminal object, looked
 * up afresh on each call. Two static functions map between a field type with its flags and a kind
 * number from 1 to 7.
 */
#include "annot/PdfField.h"

#include <algorithm>
#include <cstring>

namespace folvane {

namespace {

// Bounds the walk up a Parent chain that a broken file may make circular.
constexpr int kMaxParentDepth = 64;

// Packs the object number into the low 32 bits and the generation into the high 32: object 12,
// generation 1 gives 0x10000000C. The casts through uint32_t keep a negative number from
// sign-extending into the other half.
uint64_t ObjectIdOf(const FzObject& object)
{
    return static_cast<uint32_t>(object.GetObjectNumber()) |
           (static_cast<uint64_t>(static_cast<uint32_t>(object.GetGeneration())) << 32);
}

// A deletion of an absent key would still mark the document changed.
void RemoveEntry(const FzObject& dict, const char* key)
{
    if (!dict.DictGet(key).IsEmpty())
        dict.DictDelete(key);
}

} // namespace

bool PdfField::FindKind(int32_t kind, KindEntry& entry)
{
    static const KindEntry kKinds[] = {
        {kButton, kFlagPushButton, "VY_PushButton"},
        {kButton, 0, "VY_CheckBox"},
        {kButton, kFlagRadio, "VY_Radio"},
        {kSignature, 0, "VY_Signature"},
        {kChoice, 0, "VY_ListBox"},
        {kChoice, kFlagCombo, "VY_ComboBox"},
        {kText, 0, "VY_Text"},
    };
    // Row order is a contract with KindOf: kind 6 reads row 5, the combo box, and KindOf returns 6
    // for it. The 0 KindOf gives for other types is rejected here, leaving entry untouched.
    if (kind < 1 || kind > 7)
        return false;
    entry = kKinds[kind - 1];
    return true;
}

int32_t PdfField::KindOf(Type type, int flags)
{
    switch (type) {
    case kButton:
        // Tested before the radio flag, so a button with both flags set counts as a push button.
        if (flags & kFlagPushButton)
            return 1;
        return (flags & kFlagRadio) ? 3 : 2;
    case kChoice:
        return (flags & kFlagCombo) ? 6 : 5;
    case kSignature:
        return 4;
    case kText:
        return 7;
    default:
        return 0;
    }
}

// The nearest node with a name-valued FT wins; when none turns up, m_fieldNode stays the widget
// itself.
PdfField::PdfField(const FzObject& widget, PdfFieldManager* manager)
    : m_widget(widget), m_fieldNode(widget), m_manager(manager)
{
    FzObject node = widget;
    for (int depth = 0; depth < kMaxParentDepth && node.IsDict(); ++depth) {
        if (node.DictGet("FT").IsName()) {
            m_fieldNode = node;
            return;
        }
        node = node.DictGet("Parent");
    }
}

PdfField::~PdfField() = default;

uint64_t PdfField::GetWidgetObjectId() const
{
    return ObjectIdOf(m_widget);
}

uint64_t PdfField::GetFieldObjectId() const
{
    return ObjectIdOf(m_fieldNode);
}

FzObject PdfField::GetTerminalObject() const
{
    // A widget without its own T is treated as one appearance of its parent field, so edits land
    // on the parent.
    if (m_widget.DictGet("T").IsEmpty()) {
        const FzObject parent = m_widget.DictGet("Parent");
        if (parent.IsDict())
            return parent;
    }
    return m_widget;
}

FzObject PdfField::GetPageObject() const
{
    return m_widget.DictGet("P");
}

PdfRect PdfField::GetRect() const
{
    const FzObject rect = m_widget.DictGet("Rect");
    if (!rect.IsArray() || rect.ArrayLength() != 4)
        return PdfRect();
    PdfRect r = rect.ToRect();
    r.Normalize();
    return r;
}

FzObject PdfField::GetValue() const
{
    return m_widget.GetInheritableField("V");
}

PdfField::Type PdfField::GetFieldType() const
{
    const FzObject ft = m_widget.GetInheritableField("FT");
    if (!ft.IsName())
        return kNone;
    const std::string name = ft.ToName();
    if (name == "Btn")
        return kButton;
    if (name == "Ch")
        return kChoice;
    if (name == "Sig")
        return kSignature;
    if (name == "Tx")
        return kText;
    return kNone;
}

PdfString PdfField::GetPartialName() const
{
    return m_widget.GetInheritableField("T").ToPdfString();
}

int PdfField::GetFlags() const
{
    const FzObject ff = m_widget.GetInheritableField("Ff");
    return ff.IsNumber() ? ff.ToInt() : 0;
}

void PdfField::SetFieldType(Type type)
{
    static const char* const kNames[] = {nullptr, "Btn", "Ch", "Sig", "Tx"};
    // The range check also keeps the null slot 0 of kNames from being used as a name.
    if (type < kButton || type > kText || !m_fieldNode.IsDict())
        return;
    m_fieldNode.DictPut("FT", FzObject::NewName(m_fieldNode.GetDocument(), kNames[type]));
}

void PdfField::SetPartialName(const PdfString& name)
{
    const FzObject node = GetTerminalObject();
    if (!node.IsDict())
        return;
    if (name.GetSize() == 0) {
        RemoveEntry(node, "T");
        return;
    }
    const FzLibDoc doc = node.GetDocument();
    FzObject value;
    if (!name.GetBytes().empty()) {
        value = FzObject::NewString(doc, name);
    } else {
        // ASCII stays readable bytes; other text goes as UTF-16BE, which every reader decodes
        // (bare UTF-8 would read as PDFDocEncoding).
        const std::string& text = name.GetText();
        // Where char is signed, byte 0xE9 is -23 and would pass as below 0x80 without the cast.
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        value = ascii ? FzObject::NewString(doc, text.data(), static_cast<int>(text.size()))
                      : FzObject::NewTextString(doc, name);
    }
    // If no string could be created, the old T stays.
    if (!value.IsEmpty())
        node.DictPut("T", value);
}

void PdfField::SetFlags(int flags)
{
    const FzObject node = GetTerminalObject();
    if (!node.IsDict())
        return;
    if (flags == 0)
        RemoveEntry(node, "Ff");
    else
        node.DictPut("Ff", FzObject::NewInt(node.GetDocument(), flags));
}

} // namespace folvane
