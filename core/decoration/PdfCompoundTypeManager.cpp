#include "decoration/PdfCompoundTypeManager.h"

#include <vector>

#include "content/PdfContentMarks.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "fz/FzObject.h"

namespace folvane {

namespace {

// The value is a name with exactly these bytes; ToName alone gives "" for a missing entry too.
bool IsNamed(const FzObject& value, const std::string& name)
{
    return value.IsName() && value.ToName() == name;
}

// Only inline properties count: the marks keep a Properties resource name unresolved.
bool IsPaginationMark(const PdfContentMark& mark, const std::string& typeName)
{
    return mark.tag == "Artifact" && mark.properties.IsDict() && IsNamed(mark.properties.DictGet("Type"), "Pagination") &&
           IsNamed(mark.properties.DictGet("Subtype"), typeName);
}

bool PieceInfoNames(const PdfForm& form, const std::string& typeName)
{
    const FzObject pieceInfo = form.GetPieceInfo();
    if (!pieceInfo.IsDict())
        return false;
    const FzObject compound = pieceInfo.DictGet("ADBE_CompoundType");
    return compound.IsDict() && IsNamed(compound.DictGet("Private"), typeName);
}

} // namespace

PdfCompoundTypeManager::PdfCompoundTypeManager(PdfDocument* document) : m_document(document) {}

PdfCompoundTypeManager::~PdfCompoundTypeManager() = default;

bool PdfCompoundTypeManager::IsCompoundObject(PdfPageObject* object, const std::string& typeName, bool markOnly) const
{
    const PdfFormObject* formObject = object ? object->AsForm() : nullptr;
    const PdfForm* form = formObject ? formObject->GetForm() : nullptr;
    const std::vector<PdfContentMark>* marks = form ? object->GetMarks().GetMarks() : nullptr;
    if (!marks)
        return false;
    for (const PdfContentMark& mark : *marks) {
        if (!IsPaginationMark(mark, typeName))
            continue;
        if (markOnly || PieceInfoNames(*form, typeName))
            return true;
    }
    return false;
}

} // namespace folvane
