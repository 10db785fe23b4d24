#pragma once

#include <cstdint>
#include <vector>

#include "annot/PdfPageLink.h"
#include "undo/PdfLinkActionState.h"

namespace folvane {

class PdfAnnot;
class PdfAnnotPage;
class PdfPageAnnotManager;

// The links of one page as the annotation manager changes them: new Link annotations, their
// records written into the dictionaries, their action entries captured and put back, and every
// change as one undo step. The manager files the annotations and holds the link elements.
class PdfLinkEditor {
    // The manager's insert goes through the annotation side below.
    friend class PdfPageAnnotManager;

public:
    PdfLinkEditor(PdfPageAnnotManager* manager, PdfAnnotPage* page);
    PdfLinkEditor(const PdfLinkEditor&) = delete;
    PdfLinkEditor& operator=(const PdfLinkEditor&) = delete;

    // A new Link annotation at the record's rect (F 0), filed but not listed in Annots; its id
    // goes into the record. Null when it cannot be made.
    PdfAnnot* CreateLinkAnnot(PdfPageLink::Data& data);
    // Border, colour, M, Rect and appearance from the record; A only when the record's action
    // differs from the one the link gives now (an action the record cannot carry stays whole).
    bool WriteLink(const PdfPageLink::Data& data);
    // Copies of the link's A, Dest and AA; not captured when the number names no link.
    PdfLinkActionState GetLinkActionState(int objectNumber) const;
    // Puts the entries of a captured state back as they were (an empty one removes its key) and
    // reads the link's action and destination again; false when the number names no link.
    bool SetLinkActionState(int objectNumber, const PdfLinkActionState& state);

    // Each one undo step.
    bool AddLink(PdfPageLink::Data& data);
    bool UpdateLink(const PdfPageLink::Data& data);
    bool DeleteLink(int linkId);

private:
    // A record without id becomes a new link, one with id puts that Link object back; listed in
    // Annots, written from the record. Null when nothing was added (also for a link on the page
    // already, or an object that is no Link).
    PdfPageLink* AddLinkAnnot(PdfPageLink::Data& data);

    PdfPageAnnotManager* m_manager = nullptr;
    PdfAnnotPage* m_page = nullptr;
};

} // namespace folvane
