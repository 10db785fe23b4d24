#pragma once

#include "FolvaneActionApi.h"
#include "FolvaneBackgroundApi.h"
#include "FolvaneBitmapApi.h"
#include "FolvaneHandleHolder.h"
#include "FolvaneHeaderFooterSettingsApi.h"
#include "FolvanePageTextApi.h"
#include "FolvaneUndoApi.h"
#include "FolvaneWatermarkSettingsApi.h"

// The owning holders the facade returns engine handles in.
using BitmapHolder = FolvaneHandleHolder<folvane_bitmap, &FOLVANE_DestroyBitmap>;
using ActionHolder = FolvaneHandleHolder<folvane_action, &FOLVANE_DestroyAction>;
using PageTextHolder = FolvaneHandleHolder<folvane_page_text, &FOLVANE_DestroyPageText>;
using UndoInfoHolder = FolvaneHandleHolder<folvane_undo_info, &FOLVANE_DestroyUndoInfo>;
using BackgroundSettingsHolder =
    FolvaneHandleHolder<folvane_background_settings, &FOLVANE_DestroyBackgroundSettings>;
using HeaderFooterSettingsHolder =
    FolvaneHandleHolder<folvane_header_footer_settings, &FOLVANE_DestroyHeaderFooterSettings>;
using WatermarkSettingsHolder = FolvaneHandleHolder<folvane_watermark_settings, &FOLVANE_DestroyWatermarkSettings>;
