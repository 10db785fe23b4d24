#pragma once

#include "FolvaneRecords.h"
#include "render/PdfRenderClient.h"

namespace folvane {

// The interface caller's stop callback as the renderer asks it, between page objects.
class SdkRenderClient : public PdfRenderClient {
public:
    // The record is the caller's and must outlive the rendering.
    explicit SdkRenderClient(FOLVANE_RENDER_CLIENT_s* client) : m_client(client) {}

    bool ShouldStopBeforeObject(PdfPage* page) override;
    // The record's needToStop with the record's own address; a missing function never stops.
    bool NeedToStop() override;

private:
    FOLVANE_RENDER_CLIENT_s* m_client;
};

} // namespace folvane
