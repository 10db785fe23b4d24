#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Form fields of a document and the signing state of its signature fields. Fields and widgets
// are named by a pointer to their object number (the objNum of a FOLVANE_OBJECT_ID_s serves).
// A page is the loaded one, else a temporary one for the call; 0 when there is neither.
// Lists: the result is the record count; the records are written only when the array is given
// and its capacity holds them all. Texts: the result is the length in bytes of the UTF-8 value,
// copied without a terminating zero only when the buffer is given and holds it all.

// Field records of every page that holds a registered widget, page by page.
FOLVANE_EXPORT int32_t FOLVANE_GetFieldCount(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_GetFieldInfoList(folvane_document doc, FOLVANE_FIELD_INFO_s* list, uint32_t capacity);
// Records of the widgets of one field.
FOLVANE_EXPORT int32_t FOLVANE_GetTerminalFieldCount(folvane_document doc, const int32_t* fieldNumber);
FOLVANE_EXPORT int32_t FOLVANE_GetTerminalFieldInfoList(folvane_document doc, const int32_t* fieldNumber,
                                                        FOLVANE_FIELD_INFO_s* list, uint32_t capacity);
// Records of one page.
FOLVANE_EXPORT int32_t FOLVANE_GetPageFieldCount(folvane_document doc, int32_t index);
FOLVANE_EXPORT int32_t FOLVANE_GetPageFieldInfoList(folvane_document doc, int32_t index, FOLVANE_FIELD_INFO_s* list,
                                                    uint32_t capacity);
// The page's record of the widget (written when info is given); 0 when it has none.
FOLVANE_EXPORT int32_t FOLVANE_GetPageFieldInfo(folvane_document doc, int32_t index, const int32_t* widgetNumber,
                                                FOLVANE_FIELD_INFO_s* info);
// The record of the widget's field, through the widget's page; 0 when it has none.
FOLVANE_EXPORT int32_t FOLVANE_GetWidgetParentFieldInfo(folvane_document doc, const int32_t* widgetNumber,
                                                        FOLVANE_FIELD_INFO_s* info);
// The partial name of the page's record of the widget.
FOLVANE_EXPORT uint32_t FOLVANE_GetPageFieldName(folvane_document doc, int32_t index, const int32_t* widgetNumber,
                                                 char* buffer, uint32_t size);
// Adds the field as one undo step; writes the new field and widget ids and the rectangle back
// into the record (the page id and the name pointer stay as given).
FOLVANE_EXPORT int32_t FOLVANE_AddPageField(folvane_document doc, int32_t index, FOLVANE_FIELD_INFO_s* info);
// Changes the field of info->widgetId as one undo step; `reserved` is not read.
FOLVANE_EXPORT int32_t FOLVANE_UpdatePageField(folvane_document doc, int32_t index, const void* reserved,
                                               const FOLVANE_FIELD_INFO_s* info);
// Deletes the widget's field as one undo step.
FOLVANE_EXPORT int32_t FOLVANE_DeletePageField(folvane_document doc, int32_t index, const int32_t* widgetNumber);

// Signing state of every signature field, by ascending field number. Per element only the id
// and the five flags (signed, spare, digest valid, visible, modified since signing) are written.
FOLVANE_EXPORT int32_t FOLVANE_GetFieldSignCount(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_GetFieldSignInfoList(folvane_document doc, FOLVANE_FIELD_SIGN_INFO_s* list,
                                                    uint32_t capacity);
// The same fields for one field; 1, with id 0 and visible 1 for a number that names no
// signature field.
FOLVANE_EXPORT int32_t FOLVANE_GetFieldSignInfo(folvane_document doc, const int32_t* fieldNumber,
                                                FOLVANE_FIELD_SIGN_INFO_s* info);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignName(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                                 uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignContactInfo(folvane_document doc, const int32_t* fieldNumber,
                                                        char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignLocation(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                                     uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignReason(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                                   uint32_t size);
// The signing time as PDF date text.
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignDate(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                                 uint32_t size);
// Bytes, not text.
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignCertificateData(folvane_document doc, const int32_t* fieldNumber,
                                                            char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignDNCommonName(folvane_document doc, const int32_t* fieldNumber,
                                                         char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignDNOrganizationName(folvane_document doc, const int32_t* fieldNumber,
                                                               char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignDNOrganizationalUnitName(folvane_document doc,
                                                                     const int32_t* fieldNumber, char* buffer,
                                                                     uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignDNEmail(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                                    uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetFieldSignDNCountryName(folvane_document doc, const int32_t* fieldNumber,
                                                          char* buffer, uint32_t size);

// 0 no AcroForm, 1 AcroForm without XFA, 2 XFA, 3 XFA whose catalog says NeedsRendering true.
FOLVANE_EXPORT int32_t FOLVANE_GetInteractiveFormType(folvane_document doc);
