/*
 * Takes a path out of its holder and returns it in front of an anchor object, owning it in
 * between.
 */
#include "page/PdfPagePath.h"

#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

PdfPagePath::~PdfPagePath()
{
    delete m_detached;
}

void PdfPagePath::Attach()
{
    if (!m_detached || !m_detached->GetHolder())
        return;
    // Detach records no position, so SetAnchor has to be called before this for the path to regain
    // its place.
    m_detached->GetHolder()->InsertObjectBefore(m_anchor, m_detached);
    m_detached = nullptr;
}

void PdfPagePath::Detach()
{
    PdfPageObject* object = GetPageObject();
    if (m_detached || !object || !object->GetHolder())
        return;
    m_detached = object->GetHolder()->RemoveObject(object);
}

} // namespace folvane
