/*
 * Turns typed arguments into unsent requests in two steps: CourseRequestParams builds the
 * parameters, then CourseRequestFactory makes the request from them. The shortcuts for new and
 * past lists add their fixed numbers and end in the general list methods, so a change there
 * reaches them too. The two methods that take a record by pointer check it before reading any
 * field. No reply is handled here; that is left to whoever runs the request.
 */
#include "modules/coach/course/CourseService.h"

#include "modules/coach/course/CourseRequestFactory.h"
#include "modules/coach/course/CourseRequestParams.h"
#include "modules/live/bean/CourseScheduleFeedback.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "platform/http/ApiPaths.h"
#include "utils/log/CLog.h"

namespace {

// Logs the refused call and returns null, so that a guard can refuse and leave in a single return
// statement. The name is read as Latin-1, which suits the plain literals passed in.
httpRequest *refuseNullRecord(const char *function)
{
    // The second argument is the caller's name with a trailing space, for example
    // "CourseService::pushCourseScheduleFeedback ".
    CLog::error(QStringLiteral("no record given"), QStringLiteral("%1 ").arg(QLatin1String(function)));
    return nullptr;
}

} // namespace

// The service never hands itself to the factory, so the requests it returns are not its Qt
// children and do not go away with it.
CourseService::CourseService(QObject *parent) : QObject(parent) {}

// The new and past shortcuts below all end here. The first four arguments are plain ints, so the
// compiler does not notice when two of them change places.
httpRequest *CourseService::getCourseSchedulesForLecturer(int page, int sortOrder, int courseScheduleStatus,
                                                          int pageSize, const QString &periodStart,
                                                          const QString &periodEnd)
{
    return CourseRequestFactory::getCourseSchedulesForLecturer(CourseRequestParams::getCourseSchedulesForLecturer(
        page, sortOrder, courseScheduleStatus, pageSize, periodStart, periodEnd));
}

// The caller chooses the page and its size; only the sort order (2) and the status (3) come from
// kNewSchedules.
httpRequest *CourseService::getNewCourseSchedules(int page, int pageSize, const QString &periodStart,
                                                  const QString &periodEnd)
{
    // The argument order differs from the field order of ScheduleList: pageSize is the second
    // field there but the fourth argument here.
    return getCourseSchedulesForLecturer(page, kNewSchedules.sortOrder, kNewSchedules.courseScheduleStatus, pageSize,
                                         periodStart, periodEnd);
}

// Fills in the page and size, then goes through the longer overload. With kNewSchedules the call
// ends as page 1, sort order 2, status 3, page size 20.
httpRequest *CourseService::getNewCourseSchedules(const QString &periodStart, const QString &periodEnd)
{
    return getNewCourseSchedules(kNewSchedules.page, kNewSchedules.pageSize, periodStart, periodEnd);
}

// Same path as the new list, but with sort order 3 and status 20 from kPastSchedules.
httpRequest *CourseService::getPastCourseSchedules(int page, int pageSize, const QString &periodStart,
                                                   const QString &periodEnd)
{
    return getCourseSchedulesForLecturer(page, kPastSchedules.sortOrder, kPastSchedules.courseScheduleStatus,
                                         pageSize, periodStart, periodEnd);
}

// Ends as page 1, sort order 3, status 20, page size 5. The 20 is the status here, while in the
// new list it is the page size.
httpRequest *CourseService::getPastCourseSchedules(const QString &periodStart, const QString &periodEnd)
{
    return getPastCourseSchedules(kPastSchedules.page, kPastSchedules.pageSize, periodStart, periodEnd);
}

// The student's list has its own parameter builder and factory method, so a change to the
// lecturer's call above does not carry over.
httpRequest *CourseService::schedulesForStudent(int page, int sortOrder, int courseScheduleStatus, int pageSize,
                                                const QString &periodStart, const QString &periodEnd)
{
    return CourseRequestFactory::schedulesForStudent(CourseRequestParams::schedulesForStudent(
        page, sortOrder, courseScheduleStatus, pageSize, periodStart, periodEnd));
}

// Unpacks the list by field name into the argument order of the longer overload:
// kPastSchedulesForStudent {1, 10, 3, 20} becomes page 1, sort order 3, status 20, page size 10.
httpRequest *CourseService::schedulesForStudent(const ScheduleList &list, const QString &periodStart,
                                                const QString &periodEnd)
{
    return schedulesForStudent(list.page, list.sortOrder, list.courseScheduleStatus, list.pageSize, periodStart,
                               periodEnd);
}

// startType is handed on unchecked; the parameter builder decides what it means for the request.
httpRequest *CourseService::getCourseScheduleDetailForLecturer(int courseScheduleID, int startType)
{
    return CourseRequestFactory::getCourseScheduleDetailForLecturer(
        CourseRequestParams::getCourseScheduleDetailForLecturer(courseScheduleID, startType));
}

httpRequest *CourseService::getCourseScheduleDetailForStudent(int courseScheduleID)
{
    return CourseRequestFactory::getCourseScheduleDetailForStudent(
        CourseRequestParams::getCourseScheduleDetailForStudent(courseScheduleID));
}

httpRequest *CourseService::getCourseScheduleParticipant(int courseScheduleID, const QString &studentID)
{
    return CourseRequestFactory::getCourseScheduleParticipant(
        CourseRequestParams::getCourseScheduleParticipant(courseScheduleID, studentID));
}

httpRequest *CourseService::prepareCourseSchedule(int courseID, int scheduleID, const QString &prepareData,
                                                  bool alternateAssign)
{
    return CourseRequestFactory::prepareCourseSchedule(
        CourseRequestParams::prepareCourseSchedule(courseID, scheduleID, prepareData, alternateAssign));
}

// The two std::string fields become QByteArray, which copies their bytes without decoding them, so
// the text is passed on exactly as the record holds it.
httpRequest *CourseService::pushCourseScheduleFeedback(const CourseScheduleFeedback *feedback)
{
    // This has to come before the field reads below. A caller that may pass null must also check
    // the result before connecting to it.
    if (!feedback)
        return refuseNullRecord("CourseService::pushCourseScheduleFeedback");
    return CourseRequestFactory::pushCourseScheduleFeedback(CourseRequestParams::pushCourseScheduleFeedback(
        feedback->courseID, feedback->courseScheduleID, feedback->materialID, feedback->pageNum,
        QByteArray::fromStdString(feedback->targetUserID), feedback->feedbackType,
        QByteArray::fromStdString(feedback->feedbackStr), feedback->timeIntervalSinceClassStart,
        feedback->maxVideoIndex));
}

// The path is decoded from UTF-8 into a QString, while targetUserID stays raw bytes, as in the
// feedback call.
httpRequest *CourseService::pushParticipantCourseScheduleBinaryRecord(const SendCourseSchedulePictureBean *picture)
{
    if (!picture)
        return refuseNullRecord("CourseService::pushParticipantCourseScheduleBinaryRecord");
    // An upload has two parts, the form parameters and the files. They are built together once and
    // then handed to the factory as separate arguments.
    const UploadParams upload = CourseRequestParams::pushParticipantCourseScheduleBinaryRecord(
        picture->courseID, picture->courseScheduleID, picture->materialID, picture->pageNum,
        QString::fromStdString(picture->filePath), picture->homeworkID,
        QByteArray::fromStdString(picture->targetUserID));
    return CourseRequestFactory::pushParticipantCourseScheduleBinaryRecord(upload.params, upload.files);
}

httpRequest *CourseService::updateLiveConfig(int cameraOn, const QString &liveProfileURL, int profileFilter)
{
    return CourseRequestFactory::updateLiveConfig(
        CourseRequestParams::updateLiveConfig(cameraOn, liveProfileURL, profileFilter));
}

// Uses the same two-part upload as the picture call, but the path is the only input and no member
// is touched.
httpRequest *CourseService::pushCourseScheduleStudentLog(const QString &filePath)
{
    const UploadParams upload = CourseRequestParams::pushCourseScheduleStudentLog(filePath);
    return CourseRequestFactory::pushCourseScheduleStudentLog(upload.params, upload.files);
}

httpRequest *CourseService::pushLiveStatistics(int courseScheduleID, const QString &data, const QString &lecturerData)
{
    return CourseRequestFactory::pushLiveStatistics(
        CourseRequestParams::pushLiveStatistics(courseScheduleID, data, lecturerData));
}

// Shares the factory's pushScheduleStatistics with the sign-in statistics; only the parameters
// tell the two kinds apart.
httpRequest *CourseService::pushStageStatistics(int courseScheduleID, const QString &data)
{
    return CourseRequestFactory::pushScheduleStatistics(
        CourseRequestParams::pushStageStatistics(courseScheduleID, data));
}

// Differs from the stage statistics only in the parameter builder, so a change to the shared
// factory method affects both.
httpRequest *CourseService::pushSignInStatistics(int courseScheduleID, const QString &data)
{
    return CourseRequestFactory::pushScheduleStatistics(
        CourseRequestParams::pushSignInStatistics(courseScheduleID, data));
}

httpRequest *CourseService::pushScheduleMoments(const QString &courseScheduleID, const QString &moments)
{
    return CourseRequestFactory::pushScheduleMoments(
        CourseRequestParams::pushScheduleMoments(courseScheduleID, moments));
}

httpRequest *CourseService::getScheduleLiveStream(const QString &courseScheduleID)
{
    return CourseRequestFactory::getScheduleLiveStream(CourseRequestParams::getScheduleLiveStream(courseScheduleID));
}

httpRequest *CourseService::getScheduleUpStream(int courseScheduleID)
{
    return CourseRequestFactory::getScheduleUpStream(CourseRequestParams::getScheduleUpStream(courseScheduleID));
}

// Names the endpoint path here and uses the general createRequest instead of a factory method of
// its own; pubScheduleMessage and searchProductList do the same.
httpRequest *CourseService::getScheduleMessages(int courseScheduleID, const QString &offset)
{
    return CourseRequestFactory::createRequest(ApiPaths::kGetScheduleMessages,
                                               CourseRequestParams::getScheduleMessages(courseScheduleID, offset));
}

httpRequest *CourseService::pubScheduleMessage(int courseScheduleID, const QString &body)
{
    return CourseRequestFactory::createRequest(ApiPaths::kPubScheduleMessage,
                                               CourseRequestParams::pubScheduleMessage(courseScheduleID, body));
}

httpRequest *CourseService::getTestLiveStream()
{
    return CourseRequestFactory::getTestLiveStream(CourseRequestParams::getTestLiveStream());
}

httpRequest *CourseService::participateInCourse(const QString &courseScheduleID, int bystander)
{
    return CourseRequestFactory::participateInCourse(
        CourseRequestParams::participateInCourse(courseScheduleID, bystander));
}

httpRequest *CourseService::searchProductList(const QString &nameOrID)
{
    return CourseRequestFactory::createRequest(ApiPaths::kSearchProductList,
                                               CourseRequestParams::searchProductList(nameOrID));
}

httpRequest *CourseService::getProductDetail(const QString &orgID, const QString &productIDs)
{
    return CourseRequestFactory::getProductDetail(CourseRequestParams::getProductDetail(orgID, productIDs));
}

// Calling this orders nothing by itself, since the request still has to be run by the caller.
httpRequest *CourseService::getPurchaseOrder(const QString &productID, const QString &skuID)
{
    return CourseRequestFactory::getPurchaseOrder(CourseRequestParams::getPurchaseOrder(productID, skuID));
}
