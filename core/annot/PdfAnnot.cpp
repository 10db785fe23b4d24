#include "annot/PdfAnnot.h"

#include "fz/FzGeometryMath.h"
#include "content/PdfForm.h"
#include "page/PdfPage.h"

namespace folvane {

namespace {

// Indexed by PdfAnnot::Type.
const char* const kTypeNames[] = {
    "",          "Caret",      "Circle",   "FileAttachment", "FreeText", "Highlight", "Ink",
    "Line",      "Link",       "Movie",    "Polygon",        "PolyLine", "Popup",     "PrinterMark",
    "Projection", "Redact",    "RichMedia", "Screen",        "Sound",    "Square",    "Squiggly",
    "Stamp",     "StrikeOut",  "Text",     "3D",             "TrapNet",  "Underline", "Watermark",
    "Widget",
};
constexpr int kTypeCount = sizeof(kTypeNames) / sizeof(kTypeNames[0]);

const char* ModeKey(PdfAnnot::APMode mode)
{
    switch (mode) {
    case PdfAnnot::kRollover:
        return "R";
    case PdfAnnot::kDown:
        return "D";
    default:
        return "N";
    }
}

} // namespace

PdfAnnot::Type AnnotTypeFromName(const std::string& name)
{
    if (name.empty())
        return PdfAnnot::kUnknown;
    for (int i = 1; i < kTypeCount; ++i) {
        if (name == kTypeNames[i])
            return static_cast<PdfAnnot::Type>(i);
    }
    return PdfAnnot::kUnknown;
}

const char* AnnotTypeToName(int type)
{
    return type > 0 && type < kTypeCount ? kTypeNames[type] : "";
}

PdfAnnot::PdfAnnot(PdfPage* page, const FzObject& dict) : m_dict(dict), m_page(page)
{
    const FzObject subtype = m_dict.DictGet("Subtype");
    m_type = subtype.IsName() ? AnnotTypeFromName(subtype.ToName()) : kUnknown;
}

PdfAnnot::~PdfAnnot() = default;

PdfRect PdfAnnot::GetRect() const
{
    const FzObject rect = m_dict.DictGet("Rect");
    if (!rect.IsArray())
        return PdfRect();
    PdfRect r = rect.ToRect();
    r.Normalize();
    return r;
}

void PdfAnnot::SetAppearanceForm(PdfForm* form)
{
    if (m_appearance && m_appearance.get() != form)
        m_appearance->SetOwnerAnnot(nullptr);
    m_appearance.reset(form);
    if (form)
        form->SetOwnerAnnot(this);
}

PdfMatrix PdfAnnot::GetAppearanceMatrix() const
{
    const PdfForm* form = m_appearance.get();
    return form ? GetAppearanceMatrix(*form) : PdfMatrix();
}

PdfMatrix PdfAnnot::GetAppearanceMatrix(const PdfForm& form) const
{
    const PdfRect r = GetRect();
    const PdfRect b = FzGeometryMath::TransformRect(form.GetBBox(), form.GetMatrix());
    const float sx = b.x1 != b.x0 ? (r.x1 - r.x0) / (b.x1 - b.x0) : 0.0f;
    const float sy = b.y1 != b.y0 ? (r.y1 - r.y0) / (b.y1 - b.y0) : 0.0f;
    PdfMatrix m;
    m.a = sx;
    m.b = 0;
    m.c = 0;
    m.d = sy;
    m.e = r.x0 - b.x0 * sx;
    m.f = r.y0 - b.y0 * sy;
    return m;
}

PdfForm* PdfAnnot::LoadAppearanceForm() const
{
    const FzObject ap = m_dict.DictGet("AP");
    if (!ap.IsDict() || !m_page)
        return nullptr;
    FzObject entry = ap.DictGet(ModeKey(currentMode));
    if (!entry.IsStream()) {
        if (!entry.IsDict())
            return nullptr;
        const std::string state = GetAppearanceState();
        if (state.empty())
            return nullptr;
        entry = entry.DictGet(state.c_str());
        if (!entry.IsStream())
            return nullptr;
    }
    PdfForm* form = PdfForm::CreateFromObject(m_page, entry);
    if (form)
        form->ParseContent(nullptr, 0);
    return form;
}

std::string PdfAnnot::GetAppearanceState() const
{
    const FzObject as = m_dict.DictGet("AS");
    return as.IsName() ? as.ToName() : std::string();
}

int PdfAnnot::GetFlags() const
{
    const FzObject f = m_dict.DictGet("F");
    return f.IsNumber() ? f.ToInt() : 0;
}

uint64_t PdfAnnot::GetInReplyTo() const
{
    const FzObject irt = m_dict.DictGet("IRT");
    if (!irt.IsIndirect())
        return 0;
    return static_cast<uint32_t>(irt.GetObjectNumber()) |
           (static_cast<uint64_t>(static_cast<uint32_t>(irt.GetGeneration())) << 32);
}

int PdfAnnot::GetReplyType() const
{
    const FzObject rt = m_dict.DictGet("RT");
    return rt.IsName() && rt.ToName() == "Group" ? 1 : 0;
}

} // namespace folvane
