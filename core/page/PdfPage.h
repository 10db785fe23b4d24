#pragma once

#include "page/PdfPageObjectHolder.h"

namespace folvane {

class FzPage;

// One loaded page of a document, as the holder of its content objects.
class PdfPage : public PdfPageObjectHolder {
public:
    // The library page is borrowed: the library document wrapper owns it.
    PdfPage(PdfDocument* document, FzPage* page);
    ~PdfPage() override;

    FzPage* GetFzPage() const { return m_page; }

    uint64_t GetObjectId() const override;
    FzObject GetDictionary() const override;
    FzObject GetContents() const override;
    int WriteContentStream(const char* bytes, size_t length) override;
    // Inherited through Parent.
    FzObject GetResources() const override;
    void SetResources(const FzObject& resources) override;
    void DumpContent() override;
    bool IsPage() const override { return true; }
    PdfPage* AsPage() override { return this; }
    PdfForm* AsForm() override { return nullptr; }
    using PdfPageObjectHolder::AsForm;
    using PdfPageObjectHolder::AsPage;

private:
    FzPage* m_page = nullptr;
};

} // namespace folvane
