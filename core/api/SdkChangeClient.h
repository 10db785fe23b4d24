#pragma once

#include "FolvaneDocumentApi.h"
#include "model/PdfDocChange.h"

namespace folvane {

// The interface caller's change callback as an observer of the document.
class SdkChangeClient : public PdfDocObserver {
public:
    // The record is the caller's and must outlive this observer.
    explicit SdkChangeClient(FOLVANE_DOC_CHANGE_CLIENT_s* client) : m_client(client) {}

    // The record's callback with the record's own address; a missing function is told nothing.
    void OnDocumentChanged(const PdfDocChange& change) override;

private:
    FOLVANE_DOC_CHANGE_CLIENT_s* m_client;
};

} // namespace folvane
