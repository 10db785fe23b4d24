#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "resources/PdfFont.h"

namespace folvane {

class PdfDocContext;
class PdfForm;
class PdfPageObject;
class PdfTextState;

// The transparency group the holder's Group dictionary declares; a page is isolated by default.
struct PdfTransparencyGroup {
    bool isGroup = false;
    bool isolated = false;
    bool knockout = false;
};

// Common base of the things that own page content: pages and form XObjects. Keeps the painting
// sequence of its objects, names and registers resources, keeps the fonts made usable in it and
// knows whether its content must be regenerated.
class PdfPageObjectHolder {
public:
    using ObjectList = std::deque<PdfPageObject*>;
    using Iterator = ObjectList::iterator;
    using ConstIterator = ObjectList::const_iterator;

    // `libDoc` is the document's library document and context.
    PdfPageObjectHolder(PdfDocContext* document, FzLibDoc libDoc);
    PdfPageObjectHolder(const PdfPageObjectHolder&) = delete;
    PdfPageObjectHolder& operator=(const PdfPageObjectHolder&) = delete;
    // Destroys the font list and deletes every object.
    virtual ~PdfPageObjectHolder();

    // Object number of the holder's dictionary in the low 32 bits, generation in the high ones.
    virtual uint64_t GetObjectId() const = 0;
    virtual FzObject GetDictionary() const = 0;
    virtual FzObject GetContents() const = 0;
    // Stores new content-stream bytes (compressed); 1, or 0 when the buffer cannot be made.
    virtual int WriteContentStream(const char* bytes, size_t length) = 0;
    // The Resources dictionary in force.
    virtual FzObject GetResources() const = 0;
    virtual void SetResources(const FzObject& resources) = 0;
    // Debug dump of the decoded content into the dump folder of PdfDumpFile.
    virtual void DumpContent() = 0;
    // Regenerates the content when modified or forced, then visits the form objects; 1, or 0
    // when the holder's own content or that of a nested form could not be stored.
    virtual int WriteBack(bool force);
    virtual bool IsPage() const = 0;
    virtual PdfForm* AsForm() = 0;
    const PdfForm* AsForm() const { return const_cast<PdfPageObjectHolder*>(this)->AsForm(); }

    PdfDocContext* GetDocument() const { return m_document; }
    FzLibDoc GetLibDoc() const { return m_libDoc; }
    fz_context* GetLibraryContext() const { return m_libDoc.ctx; }

    // The id for a new object of this holder: the counter's value, which then moves on.
    int32_t TakeObjectId() { return m_nextObjectId++; }

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    // After its content was stored: clears the flag of this holder and of the forms inside it,
    // so that the next edit marks the whole chain again.
    void ClearModifiedTree();
    const PdfTransparencyGroup& GetTransparencyGroup() const { return m_group; }
    void SetTransparencyGroup(const PdfTransparencyGroup& group) { m_group = group; }
    const std::vector<PdfFont>& GetFonts() const { return m_fonts; }
    // Before the content is written: the Font resources an edit added that no text of this
    // holder shows any more go, and one such font that text shows again (a redone step) comes
    // back under a free name.
    void SettleAddedFonts();

    // Object sequence. Searches run in sequence order and take the first match. None of these
    // changes an object's id or holder, nor the modified flag.
    Iterator Begin() { return m_objects.begin(); }
    Iterator End() { return m_objects.end(); }
    ConstIterator Begin() const { return m_objects.begin(); }
    ConstIterator End() const { return m_objects.end(); }
    Iterator ObjectsBegin() { return m_objects.begin(); }
    Iterator ObjectsEnd() { return m_objects.end(); }
    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    // About how much memory the parsed objects take, forms inside included (each form once).
    size_t EstimateParsedBytes() const;
    PdfPageObject* GetObject(int index) const;
    PdfPageObject* FindObjectById(int32_t id) const;
    int IndexOfObject(const PdfPageObject* object) const;
    // The first form object whose form dictionary has that object number (low 32 bits).
    PdfPageObject* FindXObjectById(uint64_t objectId) const;
    // Deletes every object; the id counter keeps its value.
    void DeleteAllObjects();
    // The removal operations hand the object to the caller; the insertions take ownership.
    PdfPageObject* RemoveObject(PdfPageObject* object);
    PdfPageObject* RemoveObjectAt(int index);
    void AppendObject(PdfPageObject* object);
    void InsertObjectBefore(const PdfPageObject* reference, PdfPageObject* object);
    void InsertObjectAfter(const PdfPageObject* reference, PdfPageObject* object);
    // Appends when the index is negative or not below the count.
    void InsertObjectAt(int index, PdfPageObject* object);
    // Many objects in one pass over the list, as the one-object calls would place them: the
    // objects at the ascending indices, detached and returned in that order; and objects put
    // at ascending indices (appended past the end).
    std::vector<PdfPageObject*> RemoveObjectsAt(const std::vector<int>& ascendingIndices);
    void InsertObjectsAt(const std::vector<std::pair<int, PdfPageObject*>>& ascending);
    // 0 when the object is absent, else 1; the index counts after the removal.
    int MoveObject(PdfPageObject* object, int index);

    // Resources, read from GetResources() at the time of each call.
    FzObject GetResource(const char* category, const char* name) const;
    FzObject GetFontResource(const char* name) const { return GetResource("Font", name); }
    FzObject GetExtGState(const char* name) const { return GetResource("ExtGState", name); }
    FzObject GetXObject(const char* name) const { return GetResource("XObject", name); }
    void RemoveResource(const char* category, const char* name);
    void RemoveFontResource(const char* name) { RemoveResource("Font", name); }
    void RemoveExtGState(const char* name) { RemoveResource("ExtGState", name); }
    void RemoveXObject(const char* name) { RemoveResource("XObject", name); }
    void RemoveXObjectResource(const char* name) { RemoveResource("XObject", name); }
    // Creates Resources and the category dictionary when missing.
    void AddResource(const char* category, const char* name, const FzObject& object);
    void AddFontResource(const char* name, const FzObject& object) { AddResource("Font", name, object); }
    void AddExtGStateResource(const char* name, const FzObject& object) { AddResource("ExtGState", name, object); }
    void AddFormResource(const char* name, const FzObject& object) { AddResource("XObject", name, object); }
    void AddImageResource(const char* name, const FzObject& object) { AddResource("XObject", name, object); }
    // The XObject key whose value has the object's number; empty when none.
    std::string FindXObjectResourceName(const FzObject& object) const;
    // The first of prefix0, prefix1, ... not in use in the category; not reserved.
    std::string NewResourceName(const char* category, const char* prefix) const;
    std::string NewFontName() const { return NewResourceName("Font", "VYF"); }
    std::string NewExtGStateName() const { return NewResourceName("ExtGState", "VYGS"); }
    std::string NewFormName() const { return NewResourceName("XObject", "VYX"); }
    std::string NewImageName() const { return NewResourceName("XObject", "VYIMG"); }

    // Fonts. A font that cannot be loaded comes back empty (PdfFont::IsLoaded false).
    PdfFont LoadFontResource(const std::string& name) const;
    // The Font key under which the text state's font is registered here; empty when none.
    std::string FindFontResourceName(const PdfTextState& state) const;
    // A font for the dictionary under an existing or a new font name.
    PdfFont RegisterFontDictionary(const FzObject& fontDict);
    // The font another holder uses under that name, made usable here.
    PdfFont ImportFont(uint64_t sourceId, const std::string& name);
    // A font for new text from the document's font cache, of that name (GetFont) or the default
    // one, able to show the code point and registered in this holder's resources; an empty font
    // when the document has none that can.
    PdfFont GetFont(const std::string& fontName, uint32_t codePoint);
    PdfFont GetDefaultFont(uint32_t codePoint);
    // The first of the named font, the default font and a face of the machine that shows the
    // code point (PdfFontCache::GetFontEntryShowing), registered here; empty when none does.
    PdfFont GetFontShowing(const std::string& fontName, uint32_t codePoint);
    // A face of the machine in the look of `like` (serif, sans or fixed pitch; bold; italic)
    // that shows the code point, embedded (PdfFontCache::GetEmbeddedFaceEntry: a simple font,
    // else a CID font, of another face when the look has none) and registered here; empty when
    // none does.
    PdfFont GetFontLike(const PdfFont& like, uint32_t codePoint);
    // Whether the font is one of those faces.
    bool IsFontLikeAnother(const PdfFont& font) const;
    // Embedded fonts for a text whose characters beyond WinAnsi are `wanted`: of the face the
    // font service finds for the name (PdfFontCache::GetEmbeddedFontEntry), or of a face that
    // shows what it lacks (GetEmbeddedDefaultFontEntry); registered here, empty when none shows
    // the code point.
    PdfFont GetEmbeddedFont(const std::string& fontName, uint32_t codePoint, const std::vector<uint32_t>& wanted);
    PdfFont GetEmbeddedDefaultFont(uint32_t codePoint, const std::vector<uint32_t>& wanted);
    // By the key a font was imported under: the own Font resource when the number is this
    // holder's, else the font list's entry with that source number and name.
    PdfFont FindFontByKey(int32_t number, const std::string& name) const;

    // Writes every object in order, regenerating modified nested forms on the way; false when
    // a nested form's content could not be stored (the text written here is complete).
    bool WriteObjects(std::ostream& out) const;

    // Page placement. Appends to the matrix the placements (form Matrix, then the placing
    // object's matrix) from the holder up to the page, the innermost first.
    static void ConcatPageMatrix(const PdfPageObjectHolder* holder, PdfMatrix& matrix);
    // The same walk, also through an annotation's appearance form, which ends it with the
    // annotation's appearance matrix.
    static void ConcatPageMatrixWithAnnot(const PdfPageObjectHolder* holder, PdfMatrix& matrix);
    // Reads the Group entry into the group flags (ReadTransparencyGroup): a page without a
    // group counts as isolated, a group's own I decides otherwise.
    void ReadGroupAttributes();

private:
    PdfFont FontForDictionary(const FzObject& fontDict);

    PdfDocContext* m_document = nullptr;
    FzLibDoc m_libDoc;
    int32_t m_nextObjectId = 1;
    ObjectList m_objects;
    bool m_modified = false;
    std::vector<PdfFont> m_fonts;
    // The font dictionaries put into the Font resources by edits, by object number.
    std::map<int, FzObject> m_addedFonts;
    PdfTransparencyGroup m_group;
};

} // namespace folvane
