#include "FolvaneXObjectApi.h"

folvane_xobj_categories FOLVANE_CreateXObjCategories(void)
{
    return nullptr;
}

void FOLVANE_DestroyXObjCategories(folvane_xobj_categories) {}

int32_t FOLVANE_GetXObjCategoryCount(folvane_xobj_categories)
{
    return 0;
}

int32_t FOLVANE_GetXObjCategoryXObjType(folvane_xobj_categories, int32_t)
{
    return 0;
}

int32_t FOLVANE_GetXObjCategoryXObjCount(folvane_xobj_categories, int32_t)
{
    return 0;
}

int32_t FOLVANE_GetXObjCategoryXObjInfo(folvane_xobj_categories, int32_t, int32_t, FOLVANE_XOBJECT_INFO_s*)
{
    return 0;
}

int32_t FOLVANE_GetXObjCategoryXObjPageIdCount(folvane_xobj_categories, int32_t)
{
    return 0;
}

int32_t FOLVANE_GetXObjCategoryXObjPageIdList(folvane_xobj_categories, int32_t, FOLVANE_OBJECT_ID_s*, unsigned)
{
    return 0;
}

int32_t FOLVANE_ClassifyXObjects(folvane_document, int32_t, folvane_xobj_categories)
{
    return 0;
}

int32_t FOLVANE_DeleteXObjects(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*, unsigned)
{
    return 0;
}

folvane_bitmap FOLVANE_CreateXObjectThumbnail(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*,
                                              const FOLVANE_DEVICE_SIZE_s*)
{
    return nullptr;
}
