#pragma once

#include <cstdint>
#include <vector>

#include "fz/FzLibDoc.h"
#include "types/PdfMatrix.h"
#include "types/PdfRefCounted.h"
#include "types/PdfCowRef.h"

namespace folvane {

class PdfTextObject;

// Clip of a page object: library paths in the holder's space with their fill rules, and the
// text shown with a clipping render mode. Shared and copy-on-write.
class PdfClipPath {
public:
    struct Entry {
        fz_path* path = nullptr; // owned
        int32_t fillRule = 0;    // 0 nonzero winding, 1 even-odd
    };

    class Data : public PdfRefCounted {
    public:
        explicit Data(fz_context* ctx) : context(ctx) {}
        // Deep: paths are cloned through the library, text clips copied.
        Data(const Data& other);
        Data& operator=(const Data&) = delete;
        ~Data() override;

        // Frees every path and deletes every text clip.
        void Clear();

        fz_context* context = nullptr;
        std::vector<Entry> paths;
        std::vector<PdfTextObject*> textClips; // owned
    };

    explicit PdfClipPath(fz_context* ctx = nullptr) : m_context(ctx) {}
    PdfClipPath(const PdfClipPath& other) = default;
    PdfClipPath& operator=(const PdfClipPath& other) = default;
    ~PdfClipPath();

    const Data* GetData() const { return m_data.Get(); }
    fz_context* GetContext() const { return m_context; }

    const std::vector<Entry>* GetPaths() const { return m_data ? &m_data.Get()->paths : nullptr; }
    bool HasPaths() const { return m_data && !m_data.Get()->paths.empty(); }
    const std::vector<PdfTextObject*>* GetTextClips() const { return m_data ? &m_data.Get()->textClips : nullptr; }
    bool HasTextClips() const { return m_data && !m_data.Get()->textClips.empty(); }
    // The text clips as every object sharing this clip sees them, for a change all of them
    // must get (text erased under a redaction); null without a clip.
    std::vector<PdfTextObject*>* GetSharedTextClips()
    {
        return m_data ? &const_cast<Data*>(m_data.Get())->textClips : nullptr;
    }

    // Takes ownership of the path.
    void AddPath(fz_path* path, int32_t fillRule);
    // Moves every text object of the list to the end of the text clips, leaving null behind.
    void AddTextClips(std::vector<PdfTextObject*>* textObjects);
    // Transforms every clip path in place.
    void Transform(const PdfMatrix& matrix);
    // Moves paths and text clips by (dx, dy) in their own space, with the text they clip.
    void Translate(float dx, float dy);

private:
    fz_context* m_context = nullptr;
    PdfCowRef<Data> m_data;
};

} // namespace folvane
