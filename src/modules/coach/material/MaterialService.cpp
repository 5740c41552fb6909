/*
 * Builds course material requests in two steps: MaterialRequestParams collects the arguments into
 * a parameter map, and MaterialRequestFactory turns that map into the request handed back to the
 * caller.
 */
#include "modules/coach/material/MaterialService.h"

#include "modules/coach/material/MaterialRequestFactory.h"
#include "modules/coach/material/MaterialRequestParams.h"

httpRequest *MaterialService::getDirContents(qint64 dirID, int page, int pageSize, int materialType)
{
    return MaterialRequestFactory::getDirContents(
        MaterialRequestParams::getDirContents(dirID, page, pageSize, materialType));
}

httpRequest *MaterialService::getCourseMaterialDetail(qint64 materialID, qint64 rawMaterialID)
{
    return MaterialRequestFactory::getCourseMaterialDetail(
        MaterialRequestParams::getCourseMaterialDetail(materialID, rawMaterialID));
}
