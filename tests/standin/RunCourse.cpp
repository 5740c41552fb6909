/*
 * Builds the course detail reply from the fixture file and from what the run has added to it, and
 * answers the library's add request. State lives in the players' materials, the added materials
 * and the student range, under one mutex. detail() merges these into a fresh copy of the fixture,
 * and prepare() uses that merged copy to see what the course already lists before it appends to
 * mAdded. enrol() and addPlayerMedia() fill the state, and serve() makes the course reachable over
 * HTTP.
 */
#include "RunCourse.h"

#include "PlayerMaterials.h"

#include "platform/http/ApiPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// An unreadable file, malformed JSON and JSON whose top level is no object give the same empty
// object, so callers need one isEmpty() check.
QJsonObject fixtureReply(const QString &path, const QString &baseUrl)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(StandInService::expandFixture(file.readAll(), baseUrl)).object();
}

// A number of materials one request may add: the library's pages are small,
// a longer list is no teacher's choice.
const int kMostChosen = 50;

} // namespace

RunCourse::RunCourse(StandInService &service, QString fixtureRoot)
    : mService(service)
    , mFixtures(std::move(fixtureRoot))
{
}

void RunCourse::enrol(qint64 first, int count)
{
    // Both ends of the range change under one lock, so a detail being built never mixes an old
    // first id with a new count.
    std::lock_guard<std::mutex> lock(mMutex);
    mFirstStudent = first;
    mStudents = count;
}

QJsonObject RunCourse::detail() const
{
    // mid(1) drops the leading slash of the API path: QDir::filePath returns an absolute path as
    // it is, which would leave the fixture folder.
    QJsonObject detail = fixtureReply(
        QDir(mFixtures).filePath(ApiPaths::kGetCourseScheduleDetailForLecturer.mid(1) + ".json"), mService.baseUrl());
    // The empty object is passed on untouched, as isValid() and the 404 in serve() depend on it.
    if (detail.isEmpty())
        return detail;
    QJsonObject result = detail.value(QStringLiteral("returnResult")).toObject();
    QJsonArray materials = result.value(QStringLiteral("course_materials")).toArray();
    QJsonArray participants = result.value(QStringLiteral("participants")).toArray();
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPlayers)
        mPlayers->addTo(materials);
    // The fixture is read anew each time, so it may by now list a material that was added earlier;
    // comparing ids keeps such a material from appearing twice.
    for (const QJsonValue &material : mAdded) {
        const QString id = material.toObject().value(QStringLiteral("material_id")).toString();
        bool listed = false;
        for (const QJsonValue &m : materials)
            listed = listed || m.toObject().value(QStringLiteral("material_id")).toString() == id;
        if (!listed)
            materials.append(material);
    }
    // The range is half open: first 20001 with count 3 gives 20001, 20002 and 20003, and count 0
    // adds nobody.
    for (qint64 uid = mFirstStudent; uid < mFirstStudent + mStudents; ++uid) {
        const QString id = QString::number(uid);
        bool listed = false;
        for (const QJsonValue &p : participants)
            listed = listed
                     || p.toObject().value(QStringLiteral("user_brief_info")).toObject().value(QStringLiteral("user_id")).toString()
                            == id;
        if (listed)
            continue;
        // The participant id is a number apart from the user id: user 20001 becomes participant
        // 90001.
        participants.append(QJsonObject{
            { "participant_user_id", QString::number(uid + 70000) },
            { "course_schedule_id", result.value(QStringLiteral("course_schedule_id")) },
            { "bystander", "0" },
            { "gold_cup_num", 0 },
            { "hand_pick_num", 0 },
            { "hand_raise_num", 0 },
            { "user_brief_info", QJsonObject{ { "user_id", id },
                                              { "user_nick_name", QStringLiteral("学生%1").arg(uid) },
                                              { "mobile_phone", StandInService::studentPhone(uid) },
                                              { "image_file_addr", "" } } } });
    }
    // The arrays and result are copies of what detail holds, so they are put back from the inside
    // out; without these inserts the additions would be lost.
    result.insert(QStringLiteral("course_materials"), materials);
    result.insert(QStringLiteral("participants"), participants);
    detail.insert(QStringLiteral("returnResult"), result);
    return detail;
}

// mPlayers is set last, after every file was read, so a missing file leaves the course without
// player materials, though files read before it already have their replies.
bool RunCourse::addPlayerMedia(const QString &dir, QTextStream &err)
{
    using Reply = StandInService::Reply;
    const struct
    {
        const char *name;
        const char *type;
    } files[] = { { "animation.mp4", "video/mp4" }, { "clip1.mp4", "video/mp4" }, { "clip2.mp4", "video/mp4" },
                  { "listening.wav", "audio/wav" } };
    for (const auto &f : files) {
        QFile file(QDir(dir).filePath(QLatin1String(f.name)));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "no " << file.fileName() << Qt::endl;
            return false;
        }
        mService.setReply(QStringLiteral("/files/run/") + QLatin1String(f.name), Reply::raw(file.readAll(), 200, f.type));
    }
    mService.setReply(QStringLiteral("/files/run/card.csv"),
                      Reply::raw(PlayerMaterials::cardIndexText(QStringLiteral("/files/run/clip1.mp4"),
                                                                QStringLiteral("/files/run/clip2.mp4"), 3)));
    // These addresses carry the service's port, so the service has to be listening by now.
    const QString base = mService.baseUrl();
    PlayerMaterials players;
    players.animation = base + QStringLiteral("/files/run/animation.mp4");
    players.cardIndex = base + QStringLiteral("/files/run/card.csv");
    players.cardCover = base + QStringLiteral("/files/course/page3.png");
    players.audio = base + QStringLiteral("/files/run/listening.wav");
    // The lock is taken just for the assignment; reading the media files does not hold up a
    // handler.
    std::lock_guard<std::mutex> lock(mMutex);
    mPlayers = players;
    return true;
}

// Both handlers capture this, so the course must exist for as long as the service can call them.
void RunCourse::serve()
{
    mService.setHandler(ApiPaths::kGetCourseScheduleDetailForLecturer, [this](const StandInService::Request &) {
        const QJsonObject now = detail();
        return now.isEmpty() ? StandInService::Reply::raw("not found", 404) : StandInService::Reply::json(now);
    });
    mService.setHandler(ApiPaths::kPrepareCourseSchedule,
                        [this](const StandInService::Request &request) { return prepare(request); });
}

QJsonObject RunCourse::libraryMaterial(const QString &materialId) const
{
    // Only digits name a fixture file.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(materialId).hasMatch())
        return QJsonObject();
    // The API path is split at its last slash: "/a/b/name" gives the folder a/b below the fixtures
    // and the file stem "name".
    const QDir folder(QDir(mFixtures).filePath(ApiPaths::kGetCourseMaterialDetail.mid(1)).section('/', 0, -2));
    const QString name = ApiPaths::kGetCourseMaterialDetail.section('/', -1);
    // A file for this very id is tried first, then the general one. The general file holds a
    // single material, so it counts only if its material_id is the one asked for; otherwise any id
    // would be answered with that material.
    for (const QString &file : { name + QStringLiteral("@materialID=") + materialId + QStringLiteral(".json"),
                                 name + QStringLiteral(".json") }) {
        const QJsonObject material =
            fixtureReply(folder.filePath(file), mService.baseUrl()).value(QStringLiteral("returnResult")).toObject();
        if (material.value(QStringLiteral("material_id")).toString() == materialId)
            return material;
    }
    return QJsonObject();
}

StandInService::Reply RunCourse::prepare(const StandInService::Request &request)
{
    // prepareData is a JSON array of objects with a prepareID. Text that does not parse to an
    // array becomes an empty one and is refused below.
    const QJsonArray chosen =
        QJsonDocument::fromJson(request.formValue(QStringLiteral("prepareData")).toUtf8()).array();
    if (chosen.isEmpty() || chosen.size() > kMostChosen)
        return StandInService::Reply::failure(1, QStringLiteral("请选择课件"));
    QJsonArray added;
    // detail() locks mMutex itself and the mutex is not recursive, so this call must stay ahead of
    // the lock below or the handler would deadlock.
    const QJsonArray materials =
        detail().value(QStringLiteral("returnResult")).toObject().value(QStringLiteral("course_materials")).toArray();
    std::lock_guard<std::mutex> lock(mMutex);
    for (const QJsonValue &entry : chosen) {
        const QJsonValue id = entry.toObject().value(QStringLiteral("prepareID"));
        // The id may come as a JSON string or number, "123" or 123, and both become "123". A
        // missing id becomes "0" and is looked up like any other.
        const QString materialId = id.isString() ? id.toString() : QString::number(id.toVariant().toLongLong());
        const QJsonObject material = libraryMaterial(materialId);
        if (material.isEmpty())
            continue;
        // The answer also names a material the course already has, so choosing it again succeeds
        // without a second entry in mAdded.
        added.append(QJsonObject{ { "material_id", materialId },
                                  { "raw_material_id", material.value(QStringLiteral("raw_material_id")) },
                                  { "material_name", material.value(QStringLiteral("material_name")) } });
        bool already = false;
        // mAdded is searched as it stands now, which catches an id sent twice in one request and
        // one added by another request since materials was read. The cast gives both pointers the
        // one type the braced list needs.
        for (const QJsonArray *listed : { &materials, static_cast<const QJsonArray *>(&mAdded) })
            for (const QJsonValue &m : *listed)
                already = already || m.toObject().value(QStringLiteral("material_id")).toString() == materialId;
        if (already)
            continue;
        const QJsonArray pages = material.value(QStringLiteral("file_items")).toArray();
        mAdded.append(QJsonObject{ { "material_id", materialId },
                                      { "raw_material_id", material.value(QStringLiteral("raw_material_id")) },
                                      { "material_name", material.value(QStringLiteral("material_name")) },
                                      { "number_of_page", pages.size() },
                                      { "material_type", material.value(QStringLiteral("material_type")) },
                                      { "material_file_process_state",
                                        material.value(QStringLiteral("material_file_process_state")) },
                                      { "file_items", pages },
                                      { "videos", QJsonArray() } });
    }
    // Unknown ids are skipped silently; the request fails only when none of them was found.
    if (added.isEmpty())
        return StandInService::Reply::failure(1, QStringLiteral("课件不存在"));
    return StandInService::Reply::ok(QJsonObject{ { "course_materials", added } });
}
