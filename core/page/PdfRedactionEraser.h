#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "content/PdfClipPath.h"
#include "fz/FzObject.h"
#include "types/PdfRect.h"

namespace folvane {

class FzImage;
class PdfForm;
class PdfImageObject;
class PdfPage;
class PdfPageObject;
class PdfPageObjectHolder;
class PdfTextObject;

// Removes what lies under a redaction from the page's content, forms at any depth included:
// every character whose box meets the area, whatever its render mode, clipping text too; the
// covered pixels of images, inline images and their masks (blanked in new image streams);
// images wholly inside the area, and those that cannot be decoded; paths and shadings wholly
// inside it. A form, image or resource dictionary that is changed is copied first, so that
// other pages and other placements keep drawing what they drew.
//
// In two steps: Prepare finds the work and makes the new images and the private copies without
// changing what the page shows; Commit changes the page and cannot fail.
class PdfRedactionEraser {
public:
    explicit PdfRedactionEraser(PdfPage& page);
    PdfRedactionEraser(const PdfRedactionEraser&) = delete;
    PdfRedactionEraser& operator=(const PdfRedactionEraser&) = delete;
    // Drops what was prepared and not committed.
    ~PdfRedactionEraser();

    // The rectangle in page PDF space. False when something under it cannot be dealt with;
    // the page then shows what it showed.
    bool Prepare(const PdfRect& pdfRect);
    // True when Commit will remove or replace page objects (not only erase text): the page's
    // object elements stand over them and are built again around it.
    bool ChangesObjects() const { return !m_images.empty() || !m_removals.empty(); }
    // Objects added to the page after Prepare are left alone. True when anything changed.
    bool Commit();
    void Discard();

private:
    struct ImageChange {
        PdfImageObject* object = nullptr;
        bool remove = false;
        FzObject xobject;            // the new image XObject
        FzImage* inlineImage = nullptr; // the new inline image, owned until committed
    };

    void Plan(PdfPageObjectHolder& holder, int depth);
    void PlanImage(PdfImageObject& image);
    // Forms whose content will change are copied before Commit: false when a copy fails.
    bool MakePrivate(PdfPageObjectHolder& holder, int depth);
    // Points the holder's resource name of the object at the target, under a new name when
    // other objects of the holder use the old one.
    void Repoint(PdfPageObjectHolder& holder, PdfPageObject& object, const FzObject& target);
    // What the holder's objects name, counted on first use.
    struct HolderNames {
        std::map<std::string, int> xobjects; // objects painting each XObject name
        std::map<std::string, int> shadings; // shading objects painting each shading name
        // Names that forms placed here without resources of their own draw with (a form
        // copied already has its own).
        std::set<std::string> inheritedUse;
        bool inheritedUnknown = false; // such a form was not read
        bool InheritedUses(const std::string& name) const { return inheritedUnknown || inheritedUse.count(name) != 0; }
    };
    HolderNames& Names(PdfPageObjectHolder& holder);
    void NoteInheritedUse(PdfForm* form, HolderNames& names, int depth);
    bool EraseIn(PdfPageObjectHolder& holder, int depth);
    bool EraseText(PdfPageObjectHolder& holder, PdfTextObject& text);
    void PrivatizeModified(PdfPageObjectHolder& holder, int depth);

    PdfPage& m_page;
    PdfRect m_rect;
    bool m_prepared = false;
    std::vector<ImageChange> m_images;
    std::vector<PdfPageObject*> m_removals;
    std::unordered_set<const PdfPageObject*> m_known;
    // Holders whose content will change, found by Prepare.
    std::set<PdfPageObjectHolder*> m_changing;
    std::set<PdfPageObjectHolder*> m_private;
    std::map<PdfPageObjectHolder*, HolderNames> m_names;
    std::set<const PdfClipPath::Data*> m_clipsDone;
    bool m_failed = false;
};

} // namespace folvane
