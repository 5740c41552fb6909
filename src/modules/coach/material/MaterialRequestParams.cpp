/*
 * Builds the parameters of the two material endpoints, starting from the common ones and adding an
 * optional ID only when it is above 0.
 */
#include "modules/coach/material/MaterialRequestParams.h"

ParamMap MaterialRequestParams::getDirContents(qint64 dirID, int page, int pageSize, int materialType)
{
    ParamMap params = commonParams();
    // With dirID 0 the condition fails; page and pageSize have no such check.
    insertIf(params, dirID > 0, QStringLiteral("dirID"), number(dirID));
    params.insert(QStringLiteral("materialType"), number(materialType));
    params.insert(QStringLiteral("page"), number(page));
    params.insert(QStringLiteral("pageSize"), number(pageSize));
    return params;
}

ParamMap MaterialRequestParams::getCourseMaterialDetail(qint64 materialID, qint64 rawMaterialID)
{
    ParamMap params = commonParams();
    params.insert(QStringLiteral("materialID"), number(materialID));
    // Unlike materialID, this one is optional.
    insertIf(params, rawMaterialID > 0, QStringLiteral("rawMaterialID"), number(rawMaterialID));
    return params;
}
