#include "annot/PdfFieldManager.h"

#include <set>

#include "annot/PdfField.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"
#include "fz/FzSignature.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

// A field tree deeper than this is malformed; its deeper nodes are skipped.
constexpr int kMaxTreeDepth = 64;

} // namespace

PdfFieldManager::PdfFieldManager(PdfDocument* document) : m_document(document)
{
    if (document)
        m_signature = std::make_unique<FzSignature>(document->GetLibraryDocument());
}

PdfFieldManager::~PdfFieldManager()
{
    for (auto& entry : m_widgets)
        delete entry.second;
}

void PdfFieldManager::LoadFields()
{
    for (auto& entry : m_widgets)
        delete entry.second;
    m_widgets.clear();
    if (!m_document)
        return;
    const FzObject form = m_document->GetCatalog().DictGet("AcroForm");
    if (!form.IsDict())
        return;
    const FzObject fields = form.DictGet("Fields");
    if (!fields.IsArray())
        return;
    std::unordered_set<int> visited;
    for (int i = 0; i < fields.ArrayLength(); ++i)
        LoadNode(fields.ArrayGet(i), 0, visited);
}

void PdfFieldManager::LoadNode(const FzObject& node, int depth, std::unordered_set<int>& visited)
{
    if (!node.IsDict() || depth > kMaxTreeDepth)
        return;
    // A node met again adds nothing new: its widgets are registered already.
    const int number = node.GetObjectNumber();
    if (node.IsIndirect() && !visited.insert(number).second)
        return;
    const FzObject kids = node.DictGet("Kids");
    if (kids.IsArray()) {
        for (int i = 0; i < kids.ArrayLength(); ++i)
            LoadNode(kids.ArrayGet(i), depth + 1, visited);
        return;
    }
    PdfField*& slot = m_widgets[number];
    delete slot;
    slot = new PdfField(node, this);
}

PdfField* PdfFieldManager::FindField(int widgetNumber) const
{
    const auto it = m_widgets.find(widgetNumber);
    return it == m_widgets.end() ? nullptr : it->second;
}

std::vector<PdfField*> PdfFieldManager::GetWidgetsOfField(int fieldNumber) const
{
    std::vector<PdfField*> result;
    for (const auto& entry : m_widgets) {
        if (static_cast<int>(entry.second->GetFieldObjectId() & 0xffffffffu) == fieldNumber)
            result.push_back(entry.second);
    }
    return result;
}

std::vector<PdfField*> PdfFieldManager::GetAllFields() const
{
    std::vector<PdfField*> result;
    result.reserve(m_widgets.size());
    for (const auto& entry : m_widgets)
        result.push_back(entry.second);
    return result;
}

PdfFieldInfo PdfFieldManager::GetSignatureInfo(int fieldNumber)
{
    const auto it = m_signatures.find(fieldNumber);
    if (it != m_signatures.end())
        return it->second;
    for (PdfField* field : GetWidgetsOfField(fieldNumber)) {
        if (field->GetFieldType() != PdfField::kSignature)
            continue;
        PdfFieldInfo info = ReadSignatureInfo(*field);
        m_signatures[fieldNumber] = info;
        return info;
    }
    return PdfFieldInfo();
}

PdfFieldInfo PdfFieldManager::ReadSignatureInfo(const PdfField& field) const
{
    PdfFieldInfo info;
    const uint64_t id = field.GetFieldObjectId();
    info.fieldObjectNumber = static_cast<int32_t>(id & 0xffffffffu);
    info.fieldGeneration = static_cast<int32_t>(id >> 32);
    const FzObject widget = field.GetWidgetObject();
    info.isSigned = m_signature && m_signature->IsSigned(widget);
    if (!info.isSigned)
        return info;
    const PdfRect r = field.GetRect();
    info.visible = r.x0 != r.x1 && r.y0 != r.y1;
    const FzObject value = field.GetValue();
    if (value.IsDict()) {
        info.name = PdfString(value.DictGet("Name")).ToUtf8();
        info.contactInfo = PdfString(value.DictGet("ContactInfo")).ToUtf8();
        info.location = PdfString(value.DictGet("Location")).ToUtf8();
        info.reason = PdfString(value.DictGet("Reason")).ToUtf8();
        info.date = PdfString(value.DictGet("M")).ToUtf8();
    }
    m_signature->GetSignatory(widget, info.commonName, info.organization, info.organizationalUnit,
                           info.email, info.country);
    m_signature->GetSignatureData(widget, info.certificateData);
    return info;
}

std::vector<PdfFieldInfo> PdfFieldManager::GetSignatureInfoList()
{
    // Several widgets may share one field: each field once.
    std::set<int> numbers;
    for (const auto& entry : m_widgets) {
        if (entry.second->GetFieldType() == PdfField::kSignature)
            numbers.insert(static_cast<int>(entry.second->GetFieldObjectId() & 0xffffffffu));
    }
    std::vector<PdfFieldInfo> list;
    list.reserve(numbers.size());
    for (int number : numbers)
        list.push_back(GetSignatureInfo(number));
    return list;
}

} // namespace folvane
