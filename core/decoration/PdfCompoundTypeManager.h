#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fz/FzLibDoc.h"
#include "types/PdfColor.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class FzImage;
class FzObject;
class PdfDocSettings;
class PdfDecorationAppender;
class PdfDocContext;
class PdfForm;
class PdfFormObject;
class PdfImage;
class PdfImageObject;
class PdfPageObject;
class PdfPageObjectHolder;
class PdfPathObject;

// The kind-specific part of the shared decoration steps: the type name the marks and the
// form's page-piece data carry, and the step that draws the decoration into its form.
struct PdfDecorationKind {
    std::string typeName;
    // Clears and draws the form, places it on the page (InsertCompoundObject, which takes the
    // form) and stores the settings. False when nothing could be built; it must then not have
    // placed the form, so that the page is left as it was.
    std::function<bool(PdfPageObjectHolder* page, std::unique_ptr<PdfForm>& form)> build;
};

// One of the forms a single add places: its build and the id of the form it reuses (0, or an
// id that no longer names a usable form of the kind: a new one), written after a success.
struct PdfDecorationPart {
    std::function<bool(PdfPageObjectHolder* page, std::unique_ptr<PdfForm>& form)> build;
    uint64_t* formObjectId = nullptr;
};

// Page decorations (watermarks, backgrounds, headers and footers) stored as compound objects: a
// form XObject tagged with /PieceInfo /ADBE_CompoundType, placed on pages through a form object
// in an Artifact mark of type Pagination. This base holds what the kinds share: recognising,
// creating and placing such forms, their drawing helpers, the backup of removed decorations,
// the settings stream, and the add, update and removal steps that take a kind's build.
class PdfCompoundTypeManager {
public:
    explicit PdfCompoundTypeManager(PdfDocContext* document);
    // With the library document the manager frees objects in; without it the library document
    // of the first page handed to it.
    PdfCompoundTypeManager(PdfDocContext* document, const FzLibDoc& libDoc);
    PdfCompoundTypeManager(const PdfCompoundTypeManager&) = delete;
    PdfCompoundTypeManager& operator=(const PdfCompoundTypeManager&) = delete;
    virtual ~PdfCompoundTypeManager();

    PdfDocContext* GetDocument() const { return m_document; }

    // True when a form object stands in an Artifact mark whose properties (inline, or named in
    // the holder's /Properties resources) have /Type /Pagination and /Subtype the type name;
    // without markOnly, the form's /PieceInfo /ADBE_CompoundType /Private must be that name
    // too, for the same mark or a later one. Names compare byte for byte.
    bool IsCompoundObject(PdfPageObject* object, const std::string& typeName, bool markOnly) const;

    // A new form XObject tagged as a decoration of the type, dated now; null when it cannot be
    // made.
    std::unique_ptr<PdfForm> CreateCompoundForm(PdfPageObjectHolder* page, const std::string& typeName,
                                                const PdfRect& bbox, const PdfMatrix& matrix) const;
    // A form over the existing XObject, only when the id names a form XObject of this document
    // tagged with the type; null otherwise (a freed or reused number is never trusted).
    std::unique_ptr<PdfForm> CreateFormObjectForXObject(PdfPageObjectHolder* page, uint64_t objectId,
                                                        const std::string& typeName) const;
    // Places the form (taken) on the page in the decoration's mark, first (behind the content)
    // or last (on top). An empty name takes the page's next "VYX" name, registered here and
    // returned; a given one is used as it stands. Null, the form dropped, for no form or page.
    PdfFormObject* InsertCompoundObject(PdfPageObjectHolder* page, std::unique_ptr<PdfForm> form,
                                        const std::string& typeName, bool onTop, std::string& name) const;

    // A filled rectangle in DeviceRGB between the corners, appended to the holder.
    static bool AddColorRectangle(PdfPageObjectHolder* holder, const PdfColor& color, const PdfPoint& corner1,
                                  const PdfPoint& corner2);
    // A stroked straight line for the caller to append.
    static PdfPathObject* CreateLineObject(PdfPageObjectHolder* holder, const PdfColor& color, float width,
                                           const PdfPoint& from, const PdfPoint& to);
    // The image's XObject under the form's next "VYIMG" name, drawn over (0, 0)-(width, height).
    static PdfImageObject* AddImageObject(PdfForm* form, const FzImage& image);
    // A new /ExtGState entry "VYGSn" with /ca = /CA = the opacity clamped to 0..1; its name.
    std::string AddOpacityExtGState(PdfPageObjectHolder* holder, float opacity) const;
    // The rectangle turned about the origin by the angle, normalised.
    static PdfRect GetRotatedBounds(int angle, const PdfRect& rect);
    // For a form object taken off the page: drops its XObject name from the page's resources
    // and, with deleteXObject, frees the XObject. The object stays the caller's.
    void RemoveCompoundObject(PdfPageObjectHolder* page, PdfPageObject* object, bool deleteXObject) const;
    // Frees the object number in the document: 1 done, 0 not (also before the manager knows
    // its library document).
    int DeleteObject(int number) const;

    // The RGB components of a colour (gray and CMYK converted); false for none.
    static bool ToRgb(const PdfColor& color, float rgb[3]);

    // While set, the page handed to the adds is one whose objects were not read: what an add
    // places is written into streams beside the page's content (the appender's Append) in
    // place of a rewrite of it, and nothing else writes that page. Null ends it.
    void SetAppender(const PdfDecorationAppender* appender)
    {
        m_appender = appender;
        m_appendedBehind = 0;
    }

protected:
    // Removes every decoration of the type from the page (by its mark); with backup they are
    // kept for RestoreBackup, and any earlier backup ends first when endBackup is set. With
    // rewrite the page's content is written now. False when the page had none.
    bool DeleteDecorations(PdfPageObjectHolder* page, const std::string& typeName, bool backup, bool rewrite,
                           bool endBackup = true);
    // Puts the kept objects back at their positions on the page they came from.
    bool RestoreBackup(PdfPageObjectHolder* page);
    // The settings an object carries: false when it is not a decoration of the type (full
    // test). Otherwise `settings` read the settings text when there is one (`*textRead` tells),
    // and `*lastModified` holds the /LastModified text (empty when missing).
    bool ReadCompoundSettings(PdfPageObject* object, const std::string& typeName, PdfDocSettings& settings,
                              bool* textRead, std::string* lastModified) const;
    // ReadCompoundSettings into a kind's record: the settings document of type Settings (whose
    // `data` is the record) replaces it when read, the date is taken, and an image decoration
    // names the image its form draws as the document's own.
    template <class Settings, class Data>
    bool ReadKindSettings(PdfPageObject* object, const std::string& typeName, Data& data) const
    {
        Settings fresh;
        bool read = false;
        std::string date;
        if (!ReadCompoundSettings(object, typeName, fresh, &read, &date))
            return false;
        if (read)
            data = fresh.data;
        if (!date.empty())
            data.lastModified.Assign(date);
        if (data.sourceType == 1) {
            data.documentImageObjectId = FirstImageOfForm(object);
            data.imageObjectId = data.documentImageObjectId;
        }
        return true;
    }
    // The first object of the page for which read() gives true.
    static bool LoadFirstSettings(PdfPageObjectHolder* page, const std::function<bool(PdfPageObject*)>& read);
    // The settings text into /DocSettings of the form's compound dictionary, Flate-compressed;
    // nothing when the form lacks that dictionary.
    void StoreDocSettings(PdfForm* form, const PdfDocSettings& settings) const;
    // Adds the decoration the id names (a new form when it names none usable) and writes the
    // form's id into formObjectId after a successful build. With replace the page's decorations
    // of the kind go first. A failed build leaves the page and the document as they were.
    bool AddDecoration(PdfPageObjectHolder* page, const PdfDecorationKind& kind, uint64_t& formObjectId,
                       bool replace);
    // The same for several forms of the type at once, all or nothing: when one build fails,
    // the forms placed before it leave the page, the forms made for them are freed and the ids
    // stay as they were. With endBackup a replace ends the backup.
    bool AddDecorations(PdfPageObjectHolder* page, const std::string& typeName, std::vector<PdfDecorationPart>& parts,
                        bool replace, bool endBackup);
    // The same, replacing only the page's decorations of the type whose form number `replaced`
    // accepts (all of them without it).
    bool AddDecorations(PdfPageObjectHolder* page, const std::string& typeName, std::vector<PdfDecorationPart>& parts,
                        bool replace, bool endBackup, const std::function<bool(int formNumber)>& replaced);
    // Builds the decoration again in its form and places it on the page in place of the page's
    // placements of it; on a page that places none of it (or for no id) the decoration
    // replaces the page's decorations of the kind. A failed build puts the placements back.
    bool UpdateDecoration(PdfPageObjectHolder* page, const PdfDecorationKind& kind, uint64_t& formObjectId);
    // Takes the page's placements of the form off it, only those that are decorations of the
    // type, with deleteXObject freeing the form once no page places it. The result tells
    // whether one was removed; a failed rewrite puts them back and gives false.
    bool RemovePlacements(PdfPageObjectHolder* page, const std::string& typeName, uint64_t formObjectId,
                          bool deleteXObject, bool rewrite);
    // The same for every form whose number `which` accepts.
    bool RemovePlacementsIf(PdfPageObjectHolder* page, const std::string& typeName,
                            const std::function<bool(int formNumber)>& which, bool deleteXObject, bool rewrite);
    // Whether a page still draws the form: `current` by its objects, every other page of the
    // document by the names of its XObject resources.
    bool IsPlacedAnywhere(int number, PdfPageObjectHolder* current) const;
    // Frees the form when no page draws it, its names on `current` going first; true when freed.
    bool FreeFormIfUnplaced(int number, PdfPageObjectHolder* current) const;

    // Takes the placements off the page and, with deleteObjects, frees the form and the image
    // the build made (never the image the document had when the settings were read); true
    // when a placement went or that image was freed.
    bool DeleteWithSettings(PdfPageObjectHolder* page, const std::string& typeName, uint64_t formObjectId,
                            uint64_t imageObjectId,
                            uint64_t documentImageObjectId, bool deleteObjects, bool rewrite);

    // Number | generation << 32 of an indirect object; 0 for a direct one.
    static uint64_t IdOf(const FzObject& object);
    // The image XObject the id still names; empty when the number was freed or reused.
    static FzObject ImageXObject(const FzLibDoc& lib, uint64_t id);
    // The id of the first /XObject of the object's form when that is an image; 0 otherwise.
    static uint64_t FirstImageOfForm(PdfPageObject* object);
    // The image a build draws: the XObject the id names unless the image changed (or the id
    // names none); else a new XObject over `source`, `*replaced` naming the one it supersedes.
    // False when there is no image of positive size.
    static bool ChooseBuildImage(const FzLibDoc& lib, bool imageChanged, const PdfImage& source,
                                 uint64_t imageObjectId, std::unique_ptr<FzImage>& image, uint64_t* replaced);
    // Draws the chosen image into the form and sets imageObjectId to it; only then the
    // superseded one is freed, unless it is the document's own.
    bool DrawBuildImage(PdfForm* form, const FzImage& image, uint64_t replaced, uint64_t documentImageObjectId,
                        uint64_t& imageObjectId) const;

    int32_t m_backupPageId = 0;
    std::map<int32_t, std::unique_ptr<PdfPageObject>> m_backupObjects;

private:
    using Removed = std::map<int32_t, std::unique_ptr<PdfPageObject>>;
    // Removes the objects at the indices (ascending), highest first.
    static Removed TakeObjects(PdfPageObjectHolder* page, const std::vector<int>& indices);
    static void PutBack(PdfPageObjectHolder* page, Removed& removed);
    // A form for the build: the named one when usable, else a new one (`*made` set).
    std::unique_ptr<PdfForm> FormForBuild(PdfPageObjectHolder* page, const std::string& typeName, uint64_t formObjectId,
                                          bool* made) const;
    // Takes the library document of the first page seen.
    void Learn(PdfPageObjectHolder* page) const;

    // The page's content as it stands: rewritten, or with the added objects beside it.
    bool WriteAdded(PdfPageObjectHolder* page);

    PdfDocContext* m_document = nullptr;
    mutable FzLibDoc m_libDoc;
    const PdfDecorationAppender* m_appender = nullptr;
    // Objects placed behind the content since the appender was set: they lead the page's list.
    mutable int m_appendedBehind = 0;
};

} // namespace folvane
