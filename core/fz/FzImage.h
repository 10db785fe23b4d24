#pragma once

#include <iosfwd>

#include "fz/FzBuffer.h"
#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"

namespace folvane {

// Handle on one image of a document: the library's decoded-image object and the image XObject
// that stores it (an indirect reference, or the dictionary itself for an inline image). Either
// may be missing: an image read from a file is loaded on first use, a new image gets its
// XObject written on demand.
class FzImage {
public:
    // Image loaded lazily from the XObject.
    explicit FzImage(const FzObject& xobject);
    // With `keep` a reference of its own is taken, otherwise the caller's is adopted.
    FzImage(FzLibDoc document, fz_image* image, bool keep);
    FzImage(FzLibDoc document, fz_image* image, bool keep, const FzObject& xobject);
    FzImage(const FzImage& other);
    FzImage& operator=(const FzImage& other);
    FzImage(FzImage&& other) noexcept;
    FzImage& operator=(FzImage&& other) noexcept;
    ~FzImage();

    FzLibDoc GetDocument() const { return m_doc; }
    const FzObject& GetXObject() const { return m_xobject; }
    bool HasXObject() const { return m_doc.IsValid() && !m_xobject.IsEmpty(); }
    // The library image as held now, without loading it.
    fz_image* GetHeldImage() const { return m_image; }

    // Loads the image from the XObject when none is held; null when it cannot be decoded.
    fz_image* GetImage();
    // Holds the new image and, when there is an XObject, rewrites that object in place.
    void SetImage(fz_image* image);
    // Writes the image XObject when there is none yet.
    void EnsureXObject();
    // The indirect reference of an image XObject written for `image`: a new object, or with
    // `replace` the object of this handle's XObject rewritten. Empty on failure.
    FzObject CreateImageXObject(FzLibDoc document, fz_image* image, bool replace) const;
    void DeleteXObject();
    // A new object with a shallow copy of the dictionary and the still-encoded data.
    FzObject CloneXObject() const;

    bool IsImageMask() const;
    int GetWidth() const;
    int GetHeight() const;
    // The library image's compressed data, for an inline image (or one without XObject) only.
    FzBuffer GetCompressedData() const;

    // Rewrites an inline image's filter keys to describe the data the library kept.
    bool NormalizeInlineImageFilters();
    // "\nBI\n", the dictionary, "ID\n", the data bytes as they are, "\nEI\n".
    void WriteInlineImage(std::ostream& out) const;

private:
    void DropImage();
    // Takes a written XObject; with a mask the image is read back as the file now holds it.
    void AdoptXObject(FzObject ref);

    FzLibDoc m_doc;
    fz_image* m_image = nullptr;
    FzObject m_xobject;
};

} // namespace folvane
