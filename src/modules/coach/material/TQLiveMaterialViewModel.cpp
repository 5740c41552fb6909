/*
 * Connects callers that want course material data with the services that build the requests. Each
 * request method gets a request from a service and passes it to send(), which pairs it with that
 * operation's success slot and the common failure slot. The success slot then relays the reply
 * through its own signal. Nothing is kept between calls, so replies of overlapping requests are
 * not matched to their callers here.
 */
#include "modules/coach/material/TQLiveMaterialViewModel.h"

#include "modules/coach/course/CourseService.h"
#include "modules/coach/material/MaterialService.h"
#include "platform/http/ApiCall.h"

TQLiveMaterialViewModel::TQLiveMaterialViewModel(MaterialService *materialService, CourseService *courseService,
                                                 CommonService *commonService)
    : m_materialService(materialService), m_courseService(courseService), m_commonService(commonService)
{
}

// Sending through one place gives every request the same failure slot; only the success slot
// differs.
void TQLiveMaterialViewModel::send(httpRequest *request, void (TQLiveMaterialViewModel::*onSuccess)(QJsonObject &))
{
    ApiCall::send(request, this, onSuccess, &TQLiveMaterialViewModel::handleFailure_slot);
}

void TQLiveMaterialViewModel::requestDirContent(qint64 dirID, int page, int pageSize, int materialType)
{
    send(m_materialService->getDirContents(dirID, page, pageSize, materialType),
         &TQLiveMaterialViewModel::requestDirContentSuccess_slot);
}

void TQLiveMaterialViewModel::requestMaterialDetail(qint64 materialID, qint64 rawMaterialID)
{
    send(m_materialService->getCourseMaterialDetail(materialID, rawMaterialID),
         &TQLiveMaterialViewModel::requestMaterialDetailSuccess_slot);
}

// Adding materials is a change to the course schedule, so this request comes from the course
// service and not from the material service.
void TQLiveMaterialViewModel::requestAddCourseMaterials(int courseID, int scheduleID, const QString &prepareData,
                                                        bool alternateAssign)
{
    send(m_courseService->prepareCourseSchedule(courseID, scheduleID, prepareData, alternateAssign),
         &TQLiveMaterialViewModel::requestAddCourseMaterialsSuccess_slot);
}

void TQLiveMaterialViewModel::requestDirContentSuccess_slot(QJsonObject &reply)
{
    ApiCall::relayResult(this, &TQLiveMaterialViewModel::requestDirContentSuccess_signal, reply);
}

void TQLiveMaterialViewModel::requestMaterialDetailSuccess_slot(QJsonObject &reply)
{
    ApiCall::relayResult(this, &TQLiveMaterialViewModel::requestMaterialDetailSuccess_signal, reply);
}

void TQLiveMaterialViewModel::requestAddCourseMaterialsSuccess_slot(QJsonObject &reply)
{
    ApiCall::relayResult(this, &TQLiveMaterialViewModel::requestAddCourseMaterialsSuccess_signal, reply);
}

// The signal does not say which of the three requests failed.
void TQLiveMaterialViewModel::handleFailure_slot(Failure &f)
{
    emit failure_signal(f);
}
