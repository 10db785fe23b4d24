/*
 * Lets a caller's C record stop rendering; the per-object query itself never does.
 */
#include "api/SdkRenderClient.h"

namespace folvane {

bool SdkRenderClient::ShouldStopBeforeObject(PdfPage*)
{
    return false;
}

bool SdkRenderClient::NeedToStop()
{
    return m_client && m_client->needToStop && m_client->needToStop(m_client) != 0;
}

} // namespace folvane
