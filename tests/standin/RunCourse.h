#pragma once

#include "StandInService.h"

#include <QJsonObject>
#include <QString>

#include <mutex>

class QTextStream;

// The course of the run script's class as the service keeps it while the
// program runs: the fixture's course detail, with the media players'
// materials when given generated media, and with each material the teacher
// adds from her library. Adding (prepareCourseSchedule) answers with what
// she chose, and the course detail lists it from then on.
class RunCourse
{
public:
    // Reads the course detail of `fixtureRoot`; call once the service listens
    // (the addresses in it name its port). False when there is none.
    RunCourse(StandInService &service, QString fixtureRoot);
    bool isValid() const { return !mDetail.isEmpty(); }

    // Serves the generated media of `dir` under /files/run/ and adds the
    // players' materials. False (and a line on `err`) when a file is missing.
    bool addPlayerMedia(const QString &dir, QTextStream &err);
    // From now on the service answers the course detail and the adding of
    // materials from this course.
    void serve();

private:
    StandInService::Reply prepare(const StandInService::Request &request);
    // A library material's detail from the fixtures, empty when unknown.
    QJsonObject libraryMaterial(const QString &materialId) const;

    StandInService &mService;
    const QString mFixtures;
    mutable std::mutex mMutex; // the handlers run on the service's thread
    QJsonObject mDetail; // the whole reply: statusCode, errorMsg, returnResult
};
