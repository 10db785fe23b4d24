#pragma once

#include "FolvaneActionApi.h"
#include "FolvaneBitmapApi.h"
#include "FolvaneHandleHolder.h"
#include "FolvanePageTextApi.h"
#include "FolvaneUndoApi.h"

// The owning holders the facade returns engine handles in. Holders of the decoration settings
// join them once the engine exports their destroy functions.
using BitmapHolder = FolvaneHandleHolder<folvane_bitmap, &FOLVANE_DestroyBitmap>;
using ActionHolder = FolvaneHandleHolder<folvane_action, &FOLVANE_DestroyAction>;
using PageTextHolder = FolvaneHandleHolder<folvane_page_text, &FOLVANE_DestroyPageText>;
using UndoInfoHolder = FolvaneHandleHolder<folvane_undo_info, &FOLVANE_DestroyUndoInfo>;
