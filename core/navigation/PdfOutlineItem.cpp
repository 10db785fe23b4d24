/*
 * Translates between one outline item dictionary and its record. Links travel as packed ids:
 * SetLink unpacks an id into an indirect reference, and DictId packs a reference that resolves to
 * a dictionary. The setters change only this item's own entries, so the caller must keep
 * neighbours, parent and counts in step. ReadInfo gathers the whole record, with Dest taking
 * precedence over A.
 */
#include "navigation/PdfOutlineItem.h"

#include <memory>

#include "model/PdfDocContext.h"
#include "fz/FzColorSpace.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "types/PdfString.h"

namespace folvane {

uint64_t PdfOutlineItem::DictId(const FzObject& object)
{
    // A link to an object that is no dictionary reads as no link, so a walk along the chain ends
    // there.
    if (!object.IsDict())
        return 0;
    const int number = object.GetObjectNumber();
    if (number <= 0)
        return 0;
    return static_cast<uint32_t>(number) | (static_cast<uint64_t>(static_cast<uint32_t>(object.GetGeneration())) << 32);
}

void PdfOutlineItem::SetLink(const char* key, uint64_t id) const
{
    // The id 4294967303 splits into number 7 and generation 1.
    const int number = static_cast<int>(id & 0xFFFFFFFFu);
    if (number > 0)
        m_item.DictPut(key, FzObject::NewIndirect(m_item.GetDocument(), number, static_cast<int>(id >> 32)));
    else
        m_item.DictDelete(key);
}

void PdfOutlineItem::SetTitle(const std::string& title) const
{
    if (title.empty())
        return;
    m_item.DictPut("Title", FzObject::NewString(m_item.GetDocument(), PdfString(title)));
}

void PdfOutlineItem::SetAction(const PdfActionInfo& info) const
{
    PdfAction action(info.kind);
    action.SetFromActionInfo(info);
    const FzObject written = action.WriteToObject(m_document);
    if (!written.IsEmpty())
        m_item.DictPut("A", written);
    // ReadInfo looks at Dest before A, so a Dest left behind would hide the new action.
    m_item.DictDelete("Dest");
}

void PdfOutlineItem::SetStyle(const PdfOutlineItemStyle& style) const
{
    const FzLibDoc doc = m_item.GetDocument();
    // The style an item without C reads as (an undo puts it back): it stays without C.
    if (style.isDefaultColor) {
        m_item.DictDelete("C");
        // Italic is bit 1 and bold is bit 2, so both together give 3. ReadInfo tests the same
        // bits.
        m_item.DictPut("F", FzObject::NewInt(doc, (style.italic ? 1 : 0) + (style.bold ? 2 : 0)));
        return;
    }
    FzObject color = FzObject::NewColor(doc, style.color);
    // A colour that cannot be made becomes an empty array, which reads back as the default colour
    // because it has no components.
    if (color.IsEmpty())
        color = FzObject::NewArray(doc, 0);
    m_item.DictPut("C", color);
    m_item.DictPut("F", FzObject::NewInt(doc, (style.italic ? 1 : 0) + (style.bold ? 2 : 0)));
}

PdfOutlineItemInfo PdfOutlineItem::ReadInfo(int outlinesNumber) const
{
    PdfOutlineItemInfo info;
    if (!m_item.IsDict())
        return info;
    info.id = DictId(m_item);
    info.parent = DictId(m_item.DictGet("Parent"));
    info.prev = DictId(m_item.DictGet("Prev"));
    info.next = DictId(m_item.DictGet("Next"));
    info.first = DictId(m_item.DictGet("First"));
    info.last = DictId(m_item.DictGet("Last"));
    // The record uses parent 0 for the top level, so the root's own number must not appear as if
    // it were an item.
    if (outlinesNumber > 0 && static_cast<int>(info.parent & 0xFFFFFFFFu) == outlinesNumber)
        info.parent = 0;
    const FzObject title = m_item.DictGet("Title");
    if (title.IsString())
        info.title = title.ToPdfString().ToUtf8();
    const FzObject count = m_item.DictGet("Count");
    if (count.IsInt())
        info.open = count.ToInt() >= 0;

    // A is read only when Dest is missing or null. A Dest that cannot be read leaves the action
    // empty and does not fall back to A.
    const FzObject dest = m_item.DictGet("Dest");
    if (!dest.IsEmpty() && !dest.IsNull()) {
        std::unique_ptr<PdfDestination> read(PdfDestination::ReadFromObject(true, m_document, dest));
        if (read) {
            PdfAction action(1);
            // The unique_ptr gives the destination up here; otherwise it would delete it at the
            // end of the block while the action still points to it.
            action.destination = read.release();
            info.action = PdfActionInfo(action);
        }
    } else {
        std::unique_ptr<PdfAction> action(PdfAction::ReadFromObject(m_document, m_item.DictGet("A")));
        if (action)
            info.action = PdfActionInfo(*action);
    }

    const FzLibDoc doc = m_item.GetDocument();
    info.style.color = m_item.DictGet("C").ToColor();
    // The flag tells this black from a black written in C, so that SetStyle can later leave the
    // item without C again.
    if (FzColorSpace::DeviceToRgb(doc.ctx, info.style.color).empty()) {
        info.style.color = PdfColor(0, 0, 0);
        info.style.isDefaultColor = true;
    }
    const FzObject flags = m_item.DictGet("F");
    const int f = flags.IsInt() ? flags.ToInt() : 0;
    info.style.italic = (f & 1) != 0;
    info.style.bold = (f & 2) != 0;
    return info;
}

} // namespace folvane
