/*
 * Keeps one current stop per thread; each scope saves the previous one and restores it, so scopes
 * must end in reverse order.
 */
#include "page/PdfPageLoadStop.h"

namespace folvane {

namespace {

thread_local PdfParseStop* t_loadStop = nullptr;

} // namespace

PdfPageLoadStop::PdfPageLoadStop(PdfParseStop* stop) : m_previous(t_loadStop)
{
    t_loadStop = stop;
}

PdfPageLoadStop::~PdfPageLoadStop()
{
    t_loadStop = m_previous;
}

PdfParseStop* PdfPageLoadStop::Current()
{
    return t_loadStop;
}

} // namespace folvane
