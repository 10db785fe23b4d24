/*
 * Brackets one holder walk on the renderer's depth stack, closing device entries down to the
 * pushed depth before the saved clip returns.
 */
#include "render/PdfClipScope.h"

#include "render/PdfObjectRenderer.h"

namespace folvane {

PdfClipScope::PdfClipScope(PdfObjectRenderer& renderer) : m_renderer(renderer), m_saved(renderer.m_currentClip)
{
    renderer.PushClipDepth();
}

PdfClipScope::~PdfClipScope()
{
    const int depth = m_renderer.m_depthStack.back();
    m_renderer.m_depthStack.pop_back();
    m_renderer.PopClipsTo(depth);
    m_renderer.m_currentClip = m_saved;
}

} // namespace folvane
