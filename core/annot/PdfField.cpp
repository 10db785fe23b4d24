#include "annot/PdfField.h"

#include <cstring>

namespace folvane {

namespace {

// Bounds the walk up a Parent chain that a broken file may make circular.
constexpr int kMaxParentDepth = 64;

uint64_t ObjectIdOf(const FzObject& object)
{
    return static_cast<uint32_t>(object.GetObjectNumber()) |
           (static_cast<uint64_t>(static_cast<uint32_t>(object.GetGeneration())) << 32);
}

} // namespace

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

} // namespace folvane
