#pragma once

namespace folvane {

class PdfPage;

// What a rendering asks its caller before each page object, and every few hundred operators of
// the content it reads while drawing (pattern cells, soft masks; through the engine interface,
// the page itself when it is not loaded yet): it stops as soon as either answers true. `page`
// is the page being rendered, null outside a page rendering.
class PdfRenderClient {
public:
    virtual ~PdfRenderClient() = default;
    virtual bool ShouldStopBeforeObject(PdfPage* page) = 0;
    virtual bool NeedToStop() = 0;
};

} // namespace folvane
