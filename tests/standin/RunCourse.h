#pragma once

#include "PlayerMaterials.h"
#include "StandInService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <mutex>
#include <optional>

class QTextStream;

// The course of the run script's class as the service keeps it while the
// program runs: the fixture's course detail, read afresh for each request
// (an edit of the fixture shows at the next class entry), with the media
// players' materials when given generated media, with each material the
// teacher adds from her library, and with the simulated class's students
// the fixture does not list. Adding (prepareCourseSchedule) answers with what
// she chose, and the course detail lists it from then on.
class RunCourse
{
public:
    // Call once the service listens (the addresses in the course detail name
    // its port).
    RunCourse(StandInService &service, QString fixtureRoot);
    // Whether `fixtureRoot` has a course detail now.
    bool isValid() const { return !detail().isEmpty(); }

    // Serves the generated media of `dir` under /files/run/ and adds the
    // players' materials. False (and a line on `err`) when a file is missing.
    bool addPlayerMedia(const QString &dir, QTextStream &err);
    // The course lists the students first .. first + count - 1 (the
    // simulated class), each the fixture does not list under a name of his
    // own, so that the service takes them for the class's own.
    void enrol(qint64 first, int count);
    // From now on the service answers the course detail and the adding of
    // materials from this course.
    void serve();

private:
    // The whole reply (statusCode, errorMsg, returnResult) as it stands now;
    // empty when the fixture has none.
    QJsonObject detail() const;
    StandInService::Reply prepare(const StandInService::Request &request);
    // A library material's detail from the fixtures, empty when unknown.
    QJsonObject libraryMaterial(const QString &materialId) const;

    StandInService &mService;
    const QString mFixtures;
    mutable std::mutex mMutex; // the handlers run on the service's thread
    std::optional<PlayerMaterials> mPlayers; // the media players' materials
    QJsonArray mAdded; // what the teacher added, in order
    qint64 mFirstStudent = 0;
    int mStudents = 0;
};
