#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneCommentListApi.h"
#include "FolvaneRecords.h"

// Backgrounds: a colour or an image behind the page's content. A settings handle describes one
// background; adding it to several pages places one shared form on each. Page functions return
// 1 on success and 0 on failure; add, update, delete and restore clear the undo history after a
// success (not the two that take an image handle).
FOLVANE_EXPORT folvane_background_settings FOLVANE_CreateBackgroundSettings(const FOLVANE_BACKGROUND_INFO_s* info);
FOLVANE_EXPORT void FOLVANE_DestroyBackgroundSettings(folvane_background_settings settings);
FOLVANE_EXPORT int32_t FOLVANE_GetBackgroundSettingsInfo(folvane_background_settings settings,
                                                         FOLVANE_BACKGROUND_INFO_s* info);
// The path's byte length; the bytes (no terminating zero) only when capacity is at least that.
FOLVANE_EXPORT uint64_t FOLVANE_GetBackgroundSettingsFilePath(folvane_background_settings settings, char* buffer,
                                                              uint32_t capacity);
// flag 1: the image is to be loaded from the path at the next add or update.
FOLVANE_EXPORT int32_t FOLVANE_SetBackgroundSettingsFilePath(folvane_background_settings settings, const char* path,
                                                             int32_t flag);
FOLVANE_EXPORT folvane_background_settings FOLVANE_LoadFirstBackgroundSettings(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_DeleteBackground(folvane_document doc, int32_t page, int32_t backup);
FOLVANE_EXPORT int32_t FOLVANE_RestoreBackupBackground(folvane_document doc, int32_t page);
FOLVANE_EXPORT int32_t FOLVANE_AddBackground(folvane_document doc, int32_t page, folvane_background_settings settings,
                                             int32_t replace);
FOLVANE_EXPORT int32_t FOLVANE_UpdateBackground(folvane_document doc, int32_t page,
                                                folvane_background_settings settings);
FOLVANE_EXPORT int32_t FOLVANE_DeleteBackgroundWithSettings(folvane_document doc, int32_t page,
                                                            folvane_background_settings settings, int32_t deleteObjects);
FOLVANE_EXPORT int32_t FOLVANE_AddBackgroundVYImage(folvane_document doc, int32_t page,
                                                    folvane_background_settings settings, int32_t replace,
                                                    folvane_vy_image image);
FOLVANE_EXPORT int32_t FOLVANE_UpdateBackgroundVYImage(folvane_document doc, int32_t page,
                                                       folvane_background_settings settings, folvane_vy_image image);
