#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// The document's outline. Items are named by the ids of their dictionaries; an id whose objNum
// is 0 or less names none. Every successful change is one undo step; a refused one is none.

// 1 when the outline has a first top-level item.
FOLVANE_EXPORT int32_t FOLVANE_HasOutlines(folvane_document doc);
// Writes the first top-level item's id (objNum 0 for an empty outline) when id is not null;
// 1 for every document.
FOLVANE_EXPORT int32_t FOLVANE_GetFirstOutlineItemId(folvane_document doc, FOLVANE_OBJECT_ID_s* id);
// The item and its parent (objNum 0 at the top level), siblings and first and last children.
FOLVANE_EXPORT int32_t FOLVANE_GetOutlineItemFamily(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                    FOLVANE_OUTLINE_FAMILY_s* family);
// Size-then-fill: the title's length in bytes of UTF-8, copied (without a terminating zero)
// only when buffer is not null and size is at least that length; 0 for no item.
FOLVANE_EXPORT uint32_t FOLVANE_GetOutlineItemTitle(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                    char* buffer, uint32_t size);
// A new handle the caller releases with FOLVANE_DestroyAction (kind 0 when the item has no
// target); null for no item.
FOLVANE_EXPORT folvane_action FOLVANE_GetOutlineItemAction(folvane_document doc, const FOLVANE_OBJECT_ID_s* id);
FOLVANE_EXPORT int32_t FOLVANE_GetOutlineItemStyle(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                   FOLVANE_OUTLINE_STYLE_s* style);
// 1 when the item's Count is an integer of 0 or more.
FOLVANE_EXPORT int32_t FOLVANE_IsOutlineItemOpen(folvane_document doc, const FOLVANE_OBJECT_ID_s* id);

// A new item under place->parent (objNum 0: the top level) after place->prev and before
// place->next; with neither sibling it becomes the parent's last child. Siblings that are not
// children of the parent, or not next to each other, are refused. The new id is written into
// place->item. The title is zero-terminated UTF-8 (a malformed sequence becomes U+FFFD); the
// style is optional.
FOLVANE_EXPORT int32_t FOLVANE_AddOutlineItem(folvane_document doc, FOLVANE_OUTLINE_FAMILY_s* place,
                                              const char* title, folvane_action action,
                                              const FOLVANE_OUTLINE_STYLE_s* style);
// Takes the item's subtree with it.
FOLVANE_EXPORT int32_t FOLVANE_DeleteOutlineItem(folvane_document doc, const FOLVANE_OBJECT_ID_s* id);
// 0 when the outline has no items.
FOLVANE_EXPORT int32_t FOLVANE_DeleteAllOutlineItems(folvane_document doc);
// Moves the item with its subtree to the place's parent, prev and next (as for an add); a place
// inside the item's own subtree is refused. The item keeps its title, target and style.
FOLVANE_EXPORT int32_t FOLVANE_MoveOutlineItem(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                               const FOLVANE_OUTLINE_FAMILY_s* place);
// An empty title changes nothing but still counts as a step.
FOLVANE_EXPORT int32_t FOLVANE_UpdateOutlineItemTitle(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                      const char* title);
// 0 for a handle of kind 0. A handle equal to the item's own action writes nothing.
FOLVANE_EXPORT int32_t FOLVANE_UpdateOutlineItemAction(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                       folvane_action action);
// C from the colour, F from bold and italic (each counts only when exactly 1); the
// default-colour flag is not read.
FOLVANE_EXPORT int32_t FOLVANE_UpdateOutlineItemStyle(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                      const FOLVANE_OUTLINE_STYLE_s* style);
// Top-level items from the contents links of the first pages (at most pageLimit), as one undo
// step; 0 when none was found or the outline already has items.
FOLVANE_EXPORT int32_t FOLVANE_ExtractOutlines(folvane_document doc, int32_t pageLimit);
