/*
 * Keeps the ordered object list of a page or form, looks up and extends its resources, and drives
 * the writing of the list back to content operators. Objects in the list are deleted with the
 * holder; one that is taken out belongs to the caller. Fonts come from the document's cache or
 * from another object's resources, get an entry in the Font dictionary here and are remembered in
 * m_fonts, which later requests search first. Entries added for numbered dictionaries are also
 * noted in m_addedFonts, so that they can be matched later against the fonts the text shows.
 * Writing passes once over the list, keeps marked sequences open across neighbours and stores
 * modified forms on the way.
 */
#include "content/PdfPageObjectHolder.h"

#include <algorithm>
#include <set>

#include "content/PdfFormOwner.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "content/PdfAllStates.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "model/PdfDocContext.h"
#include "resources/PdfFontCache.h"
#include "resources/PdfFontLook.h"

namespace folvane {

namespace {

// An object id packs the generation into the upper 32 bits and the object number into the lower
// 32: 0x0000000200000011 is number 17, generation 2.
int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id & 0xFFFFFFFFu));
}

int32_t GenerationOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id >> 32));
}

// Font equality of a Font resource entry {key, value} with a font, loading the entry's font only
// when the comparison needs its library font.
bool EntryIsFont(const std::string& key, const FzObject& value, const FzObject& resources, const PdfFont& font)
{
    // As soon as one side is indirect the object numbers decide alone; names are not consulted,
    // because the same font may stand under different names in different resources.
    const FzObject& dict = font.GetFontDict();
    if (value.IsIndirect() || dict.IsIndirect())
        return value.GetObjectNumber() == dict.GetObjectNumber();
    // Both are direct here, so there is no number to compare and two known names settle it without
    // loading anything.
    if (!key.empty() && !font.GetFontResourceName().empty())
        return key == font.GetFontResourceName();
    return PdfFont::IsSameFont(PdfFont(FzFont(value, resources, key)), font);
}

} // namespace

PdfPageObjectHolder::PdfPageObjectHolder(PdfDocContext* document, FzLibDoc libDoc)
    : m_document(document), m_libDoc(libDoc)
{
}

PdfPageObjectHolder::~PdfPageObjectHolder()
{
    m_fonts.clear();
    // Only objects still in the list are deleted; one handed out by a Remove method is no longer
    // reachable from here.
    for (PdfPageObject* object : m_objects)
        delete object;
    m_objects.clear();
}

// ---------------------------------------------------------------------------------------------
// Object sequence

PdfPageObject* PdfPageObjectHolder::GetObject(int index) const
{
    if (index < 0 || index >= GetObjectCount())
        return nullptr;
    return m_objects[static_cast<size_t>(index)];
}

PdfPageObject* PdfPageObjectHolder::FindObjectById(int32_t id) const
{
    // Ids start above zero for this search: zero or a negative id counts as no id and finds
    // nothing.
    if (id <= 0)
        return nullptr;
    for (PdfPageObject* object : m_objects) {
        if (object && object->GetId() == id)
            return object;
    }
    return nullptr;
}

int PdfPageObjectHolder::IndexOfObject(const PdfPageObject* object) const
{
    if (!object)
        return -1;
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    return it == m_objects.end() ? -1 : static_cast<int>(it - m_objects.begin());
}

// Finds the first image or form object that draws the given XObject. Only the number half of the
// id is compared, the generation is ignored, and when the same XObject is drawn several times the
// earliest object in the list is returned.
PdfPageObject* PdfPageObjectHolder::FindXObjectById(uint64_t objectId) const
{
    const int32_t number = NumberOf(objectId);
    for (PdfPageObject* object : m_objects) {
        if (!object)
            continue;
        if (PdfImageObject* imageObject = object->AsImage()) {
            const FzImage* image = imageObject->GetFzImage();
            if (image && image->HasXObject() && image->GetXObject().GetObjectNumber() == number)
                return object;
        } else if (const PdfFormObject* formObject = object->AsForm()) {
            const PdfForm* form = formObject->GetForm();
            if (form && form->GetDictionary().GetObjectNumber() == number)
                return object;
        }
    }
    return nullptr;
}

// A rough size made of fixed amounts per object, not a measurement. Two path objects, for example,
// count 2 x (384 + 256) = 1280 bytes on top of the holder itself. Nested forms are added through a
// work list, and a form drawn by several objects is counted once.
size_t PdfPageObjectHolder::EstimateParsedBytes() const
{
    // An object with its states and list entry; a path's segments live in the library.
    constexpr size_t kPerObject = 384;
    constexpr size_t kPerPath = 256;
    size_t bytes = 0;
    // The start holder is in the set from the beginning, so a form chain that leads back to it
    // does not count it again.
    std::set<const PdfPageObjectHolder*> seen{this};
    std::vector<const PdfPageObjectHolder*> pending{this};
    while (!pending.empty()) {
        const PdfPageObjectHolder* holder = pending.back();
        pending.pop_back();
        bytes += sizeof(PdfPageObjectHolder) + holder->m_fonts.size() * sizeof(PdfFont);
        for (PdfPageObject* object : holder->m_objects) {
            bytes += kPerObject;
            if (PdfTextObject* text = object->AsText())
                bytes += (static_cast<size_t>(text->GetCharCount()) + text->GetHeldBlanks().size()) * sizeof(PdfTextChar);
            else if (object->IsPath())
                bytes += kPerPath;
            else if (PdfFormObject* form = object->AsForm()) {
                if (form->GetForm() && seen.insert(form->GetForm()).second)
                    pending.push_back(form->GetForm());
            }
        }
    }
    return bytes;
}

// Frees the objects as well as emptying the list, so pointers to them kept elsewhere are dangling
// afterwards. Resources and remembered fonts stay.
void PdfPageObjectHolder::DeleteAllObjects()
{
    for (PdfPageObject* object : m_objects)
        delete object;
    m_objects.clear();
}

// Takes the object out without deleting it, and the caller owns it from then on. A null result
// means it was not in this list and ownership has not moved. The object's own holder pointer is
// left as it was.
PdfPageObject* PdfPageObjectHolder::RemoveObject(PdfPageObject* object)
{
    if (!object)
        return nullptr;
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end())
        return nullptr;
    m_objects.erase(it);
    return object;
}

PdfPageObject* PdfPageObjectHolder::RemoveObjectAt(int index)
{
    if (index < 0 || index >= GetObjectCount())
        return nullptr;
    auto it = m_objects.begin() + index;
    PdfPageObject* object = *it;
    m_objects.erase(it);
    return object;
}

// The list takes ownership. Nothing checks for duplicates, so the caller must not add an object
// that is already in a list: the destructor deletes each entry.
void PdfPageObjectHolder::AppendObject(PdfPageObject* object)
{
    if (object)
        m_objects.push_back(object);
}

void PdfPageObjectHolder::InsertObjectBefore(const PdfPageObject* reference, PdfPageObject* object)
{
    if (!object)
        return;
    // A null reference, or one that is not in the list, gives the end position, so the object is
    // appended instead of being refused.
    auto it = reference ? std::find(m_objects.begin(), m_objects.end(), reference) : m_objects.end();
    m_objects.insert(it, object);
}

void PdfPageObjectHolder::InsertObjectAfter(const PdfPageObject* reference, PdfPageObject* object)
{
    if (!object)
        return;
    // From the end: text is mostly appended after the last object, and a search from the
    // front would make a long run of appends quadratic.
    auto found = reference ? std::find(m_objects.rbegin(), m_objects.rend(), reference) : m_objects.rend();
    // The base of a reverse iterator is the element after the one found, which is exactly the
    // place behind the reference. The not-found case needs its own branch, since the base of
    // rend() is the front of the list and not its end.
    m_objects.insert(found == m_objects.rend() ? m_objects.end() : found.base(), object);
}

void PdfPageObjectHolder::InsertObjectAt(int index, PdfPageObject* object)
{
    if (!object)
        return;
    // An index equal to the count, beyond it or below zero appends.
    if (index < 0 || index >= GetObjectCount())
        m_objects.push_back(object);
    else
        m_objects.insert(m_objects.begin() + index, object);
}

// Removes many objects in one pass by moving the kept ones forward, which avoids an erase per
// object. The indices must ascend and refer to the list as it is before the call: {1, 3} on A B C
// D returns B D and leaves A C. The caller owns the returned objects.
std::vector<PdfPageObject*> PdfPageObjectHolder::RemoveObjectsAt(const std::vector<int>& ascendingIndices)
{
    std::vector<PdfPageObject*> removed;
    removed.reserve(ascendingIndices.size());
    size_t next = 0;
    size_t kept = 0;
    const int count = GetObjectCount();
    for (int i = 0; i < count; ++i) {
        // Steps over negative and repeated indices: with {1, 1} the first takes the object at 1
        // and the second is passed over when i is 2.
        while (next < ascendingIndices.size() && ascendingIndices[next] < i)
            ++next;
        if (next < ascendingIndices.size() && ascendingIndices[next] == i) {
            removed.push_back(m_objects[static_cast<size_t>(i)]);
            ++next;
        } else {
            m_objects[kept++] = m_objects[static_cast<size_t>(i)];
        }
    }
    m_objects.resize(kept);
    return removed;
}

// The counterpart of RemoveObjectsAt: each index is the position the object has in the finished
// list, not in the present one. Putting (1, B) and (3, D) into A C first copies A, then places B,
// copies C and places D, giving A B C D. The entries must ascend by index.
void PdfPageObjectHolder::InsertObjectsAt(const std::vector<std::pair<int, PdfPageObject*>>& ascending)
{
    ObjectList merged;
    size_t old = 0;
    for (const auto& entry : ascending) {
        if (!entry.second)
            continue;
        // Old objects fill up the merged list until it has reached the wanted position. A negative
        // index counts as 0, and one past the end simply uses up all old objects first.
        while (old < m_objects.size() && merged.size() < static_cast<size_t>(std::max(entry.first, 0)))
            merged.push_back(m_objects[old++]);
        merged.push_back(entry.second);
    }
    while (old < m_objects.size())
        merged.push_back(m_objects[old++]);
    m_objects.swap(merged);
}

// The index counts in the list without the object: moving A to 1 in A B C gives B A C, and moving
// it to 2 gives B C A. Returns 0 and changes nothing when the object is not in the list.
int PdfPageObjectHolder::MoveObject(PdfPageObject* object, int index)
{
    if (!RemoveObject(object))
        return 0;
    InsertObjectAt(index, object);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Resources

FzObject PdfPageObjectHolder::GetResource(const char* category, const char* name) const
{
    if (!category || !name)
        return FzObject();
    return GetResources().DictGet(category).DictGet(name);
}

void PdfPageObjectHolder::RemoveResource(const char* category, const char* name)
{
    if (!category || !name || !*name)
        return;
    FzObject dict = GetResources().DictGet(category);
    if (dict.IsDict())
        dict.DictDelete(name);
}

void PdfPageObjectHolder::AddResource(const char* category, const char* name, const FzObject& object)
{
    if (!category || !name)
        return;
    // Missing levels are created from the top down, first the resource dictionary and then the
    // category, so the entry can also be added to a holder that had no resources.
    if (!GetResources().IsDict())
        SetResources(FzObject::NewDict(m_libDoc, 4));
    FzObject resources = GetResources();
    FzObject dict = resources.DictGet(category);
    if (!dict.IsDict()) {
        dict = FzObject::NewDict(m_libDoc, 4);
        resources.DictPut(category, dict);
    }
    dict.DictPut(name, object);
}

std::string PdfPageObjectHolder::FindXObjectResourceName(const FzObject& object) const
{
    // Identity is the object number, so a direct object cannot be found and gives an empty name.
    const int number = object.GetObjectNumber();
    if (number < 1)
        return std::string();
    FzObject xobjects = GetResources().DictGet("XObject");
    const int count = xobjects.DictLength();
    for (int i = 0; i < count; ++i) {
        if (xobjects.GetDictValue(i).GetObjectNumber() == number) {
            const char* key = xobjects.GetDictKeyName(i);
            return key ? std::string(key) : std::string();
        }
    }
    return std::string();
}

// Counts up from 0 to the first free name: with X0 and X1 taken, the prefix X gives X2. The name
// is not reserved, so the entry must be added before the next name is asked for, or both calls
// return the same one.
std::string PdfPageObjectHolder::NewResourceName(const char* category, const char* prefix) const
{
    const std::string base = prefix ? prefix : "";
    std::string name = base + "0";
    FzObject dict = GetResources().DictGet(category ? category : "");
    if (!dict.IsDict())
        return name;
    for (long long n = 1; !dict.DictGet(name.c_str()).IsEmpty(); ++n)
        name = base + std::to_string(n);
    return name;
}

// ---------------------------------------------------------------------------------------------
// Fonts

PdfFont PdfPageObjectHolder::LoadFontResource(const std::string& name) const
{
    FzObject resources = GetResources();
    FzObject dict = resources.DictGet("Font").DictGet(name.c_str());
    // Each call builds a new font from the entry; m_fonts is neither searched nor extended. A name
    // without an entry gives an unloaded font.
    if (dict.IsEmpty())
        return PdfFont();
    return PdfFont(FzFont(dict, resources, name));
}

std::string PdfPageObjectHolder::FindFontResourceName(const PdfTextState& state) const
{
    FzObject resources = GetResources();
    FzObject fonts = resources.DictGet("Font");
    const int count = fonts.DictLength();
    if (count <= 0)
        return std::string();
    const PdfFont& font = state.GetFontRef();
    // The first matching entry in dictionary order wins, so a font listed under two names is
    // reported under the earlier one.
    for (int i = 0; i < count; ++i) {
        const char* key = fonts.GetDictKeyName(i);
        std::string name = key ? std::string(key) : std::string();
        if (EntryIsFont(name, fonts.GetDictValue(i), resources, font))
            return name;
    }
    return std::string();
}

PdfFont PdfPageObjectHolder::RegisterFontDictionary(const FzObject& fontDict)
{
    // Loaded before the resources are touched, so a dictionary that gives no usable font leaves no
    // entry behind.
    PdfFont font(FzFont(fontDict, FzObject(), std::string()));
    if (!font.IsLoaded())
        return PdfFont();
    std::string name;
    bool found = false;
    const int number = fontDict.GetObjectNumber();
    // The same object may already be listed in the Font dictionary; its name is then reused
    // instead of listing the font a second time.
    if (number > 0) {
        FzObject fonts = GetResources().DictGet("Font");
        const int count = fonts.DictLength();
        for (int i = 0; i < count && !found; ++i) {
            if (fonts.GetDictValue(i).GetObjectNumber() == number) {
                const char* key = fonts.GetDictKeyName(i);
                name = key ? key : "";
                found = true;
            }
        }
    }
    if (!found) {
        name = NewFontName();
        AddFontResource(name.c_str(), fontDict);
        // SettleAddedFonts matches by object number, so only numbered dictionaries are noted. A
        // font found under an existing entry is not noted here, which keeps entries that came with
        // the content from being dropped later.
        if (number > 0)
            m_addedFonts.emplace(number, fontDict);
    }
    font.SetFontResourceName(name);
    return font;
}

// The pattern of the font getters below: the document's cache picks a dictionary and
// FontForDictionary makes it usable in this holder, which may add a Font resource. Without a
// document or a cache the result is an unloaded font, so callers must check IsLoaded.
PdfFont PdfPageObjectHolder::GetFont(const std::string& fontName, uint32_t codePoint)
{
    PdfFontCache* cache = m_document ? m_document->GetFontCache() : nullptr;
    if (!cache)
        return PdfFont();
    return FontForDictionary(cache->GetFontEntry(fontName, codePoint).dictionary);
}

PdfFont PdfPageObjectHolder::GetDefaultFont(uint32_t codePoint)
{
    PdfFontCache* cache = m_document ? m_document->GetFontCache() : nullptr;
    if (!cache)
        return PdfFont();
    return FontForDictionary(cache->GetDefaultFontEntry(codePoint).dictionary);
}

PdfFont PdfPageObjectHolder::GetFontShowing(const std::string& fontName, uint32_t codePoint)
{
    PdfFontCache* cache = m_document ? m_document->GetFontCache() : nullptr;
    if (!cache)
        return PdfFont();
    return FontForDictionary(cache->GetFontEntryShowing(fontName, codePoint).dictionary);
}

PdfFont PdfPageObjectHolder::GetFontLike(const PdfFont& like, uint32_t codePoint)
{
    PdfFontCache* cache = m_document ? m_document->GetFontCache() : nullptr;
    // The look is derived from the given font, so that font has to be loaded.
    if (!cache || !like.IsLoaded())
        return PdfFont();
    return FontForDictionary(cache->GetEmbeddedFaceEntry(PdfFontLook::Of(like), codePoint).dictionary);
}

bool PdfPageObjectHolder::IsFontLikeAnother(const PdfFont& font) const
{
    const PdfFontCache* cache = m_document ? m_document->GetFontCache() : nullptr;
    return cache && font.IsLoaded() && cache->IsLookFace(font.GetFontDict());
}

PdfFont PdfPageObjectHolder::GetEmbeddedFont(const std::string& fontName, uint32_t codePoint,
                                             const std::vector<uint32_t>& wanted)
{
    PdfFontCache* cache = m_document ? m_document->GetFontCache() : nullptr;
    if (!cache)
        return PdfFont();
    return FontForDictionary(cache->GetEmbeddedFontEntry(fontName, codePoint, wanted).dictionary);
}

PdfFont PdfPageObjectHolder::GetEmbeddedDefaultFont(uint32_t codePoint, const std::vector<uint32_t>& wanted)
{
    PdfFontCache* cache = m_document ? m_document->GetFontCache() : nullptr;
    if (!cache)
        return PdfFont();
    return FontForDictionary(cache->GetEmbeddedDefaultFontEntry(codePoint, wanted).dictionary);
}

PdfFont PdfPageObjectHolder::FontForDictionary(const FzObject& fontDict)
{
    if (fontDict.IsEmpty())
        return PdfFont();
    const int number = fontDict.GetObjectNumber();
    // Repeated requests for one indirect dictionary end here and return the font with the resource
    // name it got the first time.
    for (const PdfFont& font : m_fonts) {
        if (font.GetFontDict().GetObjectNumber() == number)
            return font;
    }
    PdfFont font = RegisterFontDictionary(fontDict);
    // A font that failed to load is not remembered, so the next request tries it again.
    if (font.IsLoaded())
        m_fonts.push_back(font);
    return font;
}

// Makes a font from another object's resources usable here, for content that is moved between
// holders. The source's number and the font's name there form the key: asking twice for F1 of
// object 12 copies it once and returns the remembered font the second time.
PdfFont PdfPageObjectHolder::ImportFont(uint64_t sourceId, const std::string& name)
{
    const int32_t number = NumberOf(sourceId);
    // The source is this holder itself, so its own entry is used and nothing is copied.
    if (number == NumberOf(GetObjectId()))
        return LoadFontResource(name);
    for (const PdfFont& font : m_fonts) {
        if (font.GetSourceNumber() == number && font.GetSourceName() == name)
            return font;
    }
    FzObject source = FzObject::LoadObject(m_libDoc, number, GenerationOf(sourceId));
    FzObject sourceFont = source.DictGet("Resources").DictGet("Font").DictGet(name.c_str());
    if (sourceFont.IsEmpty())
        return PdfFont();
    FzObject copy = FzObject::CopyDict(m_libDoc, sourceFont);
    if (copy.IsEmpty())
        return PdfFont();
    // The name used in the source may already stand for a different font in these resources, so
    // the copy gets a name of its own and the source name is kept only in the key.
    const std::string newName = NewFontName();
    AddFontResource(newName.c_str(), copy);
    if (copy.GetObjectNumber() > 0)
        m_addedFonts.emplace(copy.GetObjectNumber(), copy);
    PdfFont font(FzFont(copy, GetResources(), newName));
    if (!font.IsLoaded())
        return PdfFont();
    // The key has to be set before the font is stored, since the search above and FindFontByKey
    // compare it.
    font.SetSource(number, name);
    m_fonts.push_back(font);
    return font;
}

PdfFont PdfPageObjectHolder::FindFontByKey(int32_t number, const std::string& name) const
{
    // Same key as ImportFont, but this one only looks: a font not imported yet gives an unloaded
    // font and the resources stay unchanged.
    if (number == NumberOf(GetObjectId()))
        return LoadFontResource(name);
    for (const PdfFont& font : m_fonts) {
        if (font.GetSourceNumber() == number && font.GetSourceName() == name)
            return font;
    }
    return PdfFont();
}

// ---------------------------------------------------------------------------------------------
// Writing

void PdfPageObjectHolder::SettleAddedFonts()
{
    // Brings the Font dictionary in line with the text for fonts this holder added; other entries
    // are never touched. With fonts 21 and 22 added and text showing only 22, the entry of 21 is
    // deleted, and 22 is entered again if its entry has gone.
    if (m_addedFonts.empty())
        return;
    std::set<int> shown;
    auto note = [&](const PdfTextState& state) {
        const FzObject& dict = state.GetFontRef().GetFontDict();
        if (dict.IsIndirect())
            shown.insert(dict.GetObjectNumber());
    };
    for (const PdfPageObject* object : m_objects) {
        if (!object)
            continue;
        if (const PdfTextObject* text = object->AsText())
            note(text->GetTextState());
        // Text used as a clip needs its font as much as painted text does, though it is not in the
        // object list itself.
        if (const std::vector<PdfTextObject*>* clips = object->GetClipPath().GetTextClips()) {
            for (const PdfTextObject* clip : *clips) {
                if (clip)
                    note(clip->GetTextState());
            }
        }
    }
    FzObject fonts = GetResources().DictGet("Font");
    std::set<int> present;
    // The names are collected first and deleted after the loop, because deleting during it would
    // shift the indices being walked.
    std::vector<std::string> unused;
    for (int i = 0, count = fonts.DictLength(); i < count; ++i) {
        const int number = fonts.GetDictValue(i).GetObjectNumber();
        const char* key = fonts.GetDictKeyName(i);
        if (!key || m_addedFonts.count(number) == 0)
            continue;
        if (shown.count(number))
            present.insert(number);
        else
            unused.emplace_back(key);
    }
    for (const std::string& name : unused)
        fonts.DictDelete(name.c_str());
    for (const auto& added : m_addedFonts) {
        // The dictionary was kept in m_addedFonts for this case: text shows the font again, or
        // still, while its entry is missing.
        if (shown.count(added.first) && !present.count(added.first))
            AddFontResource(NewFontName().c_str(), added.second);
    }
}

namespace {

const std::vector<PdfContentMark>* MarksOf(const PdfPageObject* object)
{
    return object ? object->GetMarks().GetMarks() : nullptr;
}

bool HasSequence(const std::vector<PdfContentMark>* marks, uint64_t sequence)
{
    return marks && std::any_of(marks->begin(), marks->end(),
                                [&](const PdfContentMark& m) { return m.sequence == sequence; });
}

// How many of the object's marks, outermost first, open outside it: all but the innermost
// ones the content opened inside BT around this text object alone.
size_t MarksOutside(const PdfPageObject& object, const std::vector<PdfContentMark>& marks,
                    const std::vector<PdfContentMark>* before, const std::vector<PdfContentMark>* after)
{
    size_t outside = marks.size();
    if (!object.AsText())
        return outside;
    // Goes from the innermost mark outwards and stops at the first that must open outside: one not
    // opened in text, one with sequence 0, or one a neighbour shares. For marks 4 (not in text)
    // and 7 (in text) the result is 1 when no neighbour has 7, and 2 when one does.
    while (outside > 0) {
        const PdfContentMark& mark = marks[outside - 1];
        if (!mark.inText || mark.sequence == 0 || HasSequence(before, mark.sequence) ||
            HasSequence(after, mark.sequence))
            break;
        --outside;
    }
    return outside;
}

} // namespace

// Writes the objects in list order. The result is false when a modified form could not be stored,
// but the remaining objects are still written.
bool PdfPageObjectHolder::WriteObjects(std::ostream& out) const
{
    bool stored = true;
    // The sequences open in the written text: one BDC around every run of objects that the
    // content marked with it, so that a sequence and its MCID stand once, as they did.
    std::vector<const PdfContentMark*> open;
    // EMC ends the sequence opened last, so closing pops from the inner end until the wanted
    // number is left.
    auto close = [&](size_t keep) {
        for (; open.size() > keep; open.pop_back())
            out << " EMC ";
    };
    const PdfPageObject* before = nullptr;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        PdfPageObject* object = m_objects[i];
        if (!object)
            continue;
        const PdfPageObject* after = nullptr;
        // Empty entries are skipped, so the neighbour is the next object that is really written.
        for (size_t j = i + 1; j < m_objects.size() && !after; ++j)
            after = m_objects[j];
        const std::vector<PdfContentMark>* marks = MarksOf(object);
        const size_t outside = marks ? MarksOutside(*object, *marks, MarksOf(before), MarksOf(after)) : 0;
        size_t common = 0;
        // Sequences nest, so only a shared run starting at the outermost may stay open. With 4 and
        // 7 open and an object marked 4 and 9, common is 1: 7 is closed and 9 opened inside 4.
        // Sequence 0 never matches, so such a mark is opened anew for each object.
        while (common < open.size() && common < outside && open[common]->sequence != 0 &&
               open[common]->sequence == (*marks)[common].sequence)
            ++common;
        close(common);
        for (size_t k = common; k < outside; ++k) {
            object->WriteBeginMark(out, (*marks)[k]);
            // The pointer leads into the object's own mark list, so marks must not change while
            // writing is under way.
            open.push_back(&(*marks)[k]);
        }
        // Has to come before WriteContent, which relies on this count to leave out the marks
        // opened here; a stale count would write a mark twice or drop it.
        object->SetMarksOpenedOutside(outside);
        before = object;
        object->WriteContent(out);
        if (PdfFormObject* formObject = object->AsForm()) {
            PdfForm* form = formObject->GetForm();
            if (form && form->IsModified()) {
                // The box is updated before the form is stored, so that what is written carries
                // the current one.
                form->UpdateBBox(true);
                if (!PdfContentWriter(form).Write(false))
                    stored = false;
            }
        }
    }
    // Closes what the last object left open, so each BDC written here has its EMC.
    close(0);
    return stored;
}

// Stores this holder and then, recursively, the forms it draws. An unmodified holder returns
// before its forms are looked at, so a change deep inside is reached only when the holders above
// it are modified too or force is set. A failure does not stop the rest; it only turns the result
// to 0.
int PdfPageObjectHolder::WriteBack(bool force)
{
    if (!m_modified && !force)
        return 1;
    int written = PdfContentWriter(this).Write(force);
    for (PdfPageObject* object : m_objects) {
        if (!object)
            continue;
        if (PdfFormObject* formObject = object->AsForm()) {
            PdfForm* form = formObject->GetForm();
            if (form && !form->WriteBack(force))
                written = 0;
        }
    }
    return written;
}

void PdfPageObjectHolder::ClearModifiedTree()
{
    // Forms nest through their objects: walk them with a list, not the call stack.
    std::vector<PdfPageObjectHolder*> pending{this};
    std::set<PdfPageObjectHolder*> seen;
    while (!pending.empty()) {
        PdfPageObjectHolder* holder = pending.back();
        pending.pop_back();
        // A form drawn by several objects is handled once, and a form that contains itself cannot
        // keep the loop going.
        if (!seen.insert(holder).second)
            continue;
        holder->m_modified = false;
        for (PdfPageObject* object : holder->m_objects) {
            PdfFormObject* formObject = object ? object->AsForm() : nullptr;
            if (PdfForm* form = formObject ? formObject->GetForm() : nullptr)
                pending.push_back(form);
        }
    }
}

// Page placement.

namespace {

// Climbs from a holder to the page and appends the placement of each form passed to the matrix,
// which the caller must have set to its starting value. The walk ends at a holder that is not a
// form, or at a form without an owning form object.
void ConcatPlacements(const PdfPageObjectHolder* holder, PdfMatrix& matrix, bool throughAnnots)
{
    while (holder) {
        const PdfForm* form = holder->AsForm();
        if (!form)
            return;
        if (const PdfFormObject* owner = form->GetOwner()) {
            // The order matters: the form's own matrix applies first, then that of the object
            // drawing it. With a form matrix scaling by 2 and an object matrix moving by (10, 0),
            // the point (1, 1) becomes (2, 2) and then (12, 2).
            const PdfMatrix placement = FzGeometryMath::Concat(form->GetMatrix(), owner->GetMatrix());
            matrix = FzGeometryMath::Concat(matrix, placement);
            holder = owner->GetHolder();
            continue;
        }
        // An annotation's appearance ends the walk at the annotation's Rect.
        const PdfFormOwner* annot = throughAnnots ? form->GetOwnerAnnot() : nullptr;
        if (annot) {
            const PdfMatrix placement = FzGeometryMath::Concat(form->GetMatrix(), annot->GetAppearanceMatrix());
            matrix = FzGeometryMath::Concat(matrix, placement);
        }
        return;
    }
}

} // namespace

// Stops at an annotation's appearance without its placement, so the result there is in the space
// of the outermost form's content.
void PdfPageObjectHolder::ConcatPageMatrix(const PdfPageObjectHolder* holder, PdfMatrix& matrix)
{
    ConcatPlacements(holder, matrix, false);
}

// Also adds the form matrix and appearance matrix of an owning annotation, which carries the
// result on to the page the annotation sits on.
void PdfPageObjectHolder::ConcatPageMatrixWithAnnot(const PdfPageObjectHolder* holder, PdfMatrix& matrix)
{
    ConcatPlacements(holder, matrix, true);
}

void PdfPageObjectHolder::ReadGroupAttributes()
{
    // Read into a fresh group and then assigned, so no value of an earlier read survives when the
    // dictionary no longer has it.
    PdfTransparencyGroup group;
    ReadTransparencyGroup(group, *this);
    m_group = group;
}

} // namespace folvane
