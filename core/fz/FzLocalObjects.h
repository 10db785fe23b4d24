#pragma once

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"

namespace folvane {

class FzFont;

// A scope in which objects made or changed in the library document go into its side table of
// local objects, which no save writes and any later edit of the document throws away. Drawing
// builds the appearances a file lacks inside such a scope, so that looking at a document never
// changes it. Scopes nest; one is open from construction to destruction.
class FzLocalObjects {
public:
    explicit FzLocalObjects(FzLibDoc document);
    FzLocalObjects(const FzLocalObjects&) = delete;
    FzLocalObjects& operator=(const FzLocalObjects&) = delete;
    ~FzLocalObjects();

    // False when the side table could not be made: nothing may then be built in the scope.
    bool IsOpen() const { return m_open; }

    // A copy of the object, sub-objects included, that belongs to no numbered object: changing
    // it changes nothing in the document. References inside stay references.
    static FzObject DetachedCopy(const FzObject& object);
    // A small local object made in an open scope; it stays what IsCurrent finds for as long as
    // the side table it went into lives. Empty outside a scope.
    FzObject NewWitness() const;
    // Whether the side table that the witness went into is still the document's.
    static bool IsCurrent(const FzObject& witness);
    // Whether the object lives in the document's current side table.
    static bool IsLocal(const FzObject& object);
    // Objects of the document itself that a scope changed, so that their changed form went
    // into the side table; a build for display must leave it at 0.
    static int CountChangedDocumentObjects(FzLibDoc document);
    // The library's store keeps what it loaded from local objects (the fonts of appearances
    // built for display) until the side table goes, and no later build asks for them again:
    // this lets go of them. What is still in use holds references of its own. One walk of the
    // store; nothing when the document has no side table.
    static void ReleaseStoredItems(FzLibDoc document);
    // Whether the library's store still keeps the font loaded from the font's dictionary.
    static bool IsStored(const FzFont& font);

private:
    FzLibDoc m_doc;
    bool m_open = false;
};

} // namespace folvane
