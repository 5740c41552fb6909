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
    , mDetail(fixtureReply(QDir(mFixtures).filePath(ApiPaths::kGetCourseScheduleDetailForLecturer.mid(1) + ".json"),
                           service.baseUrl()))
{
}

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
    const QString base = mService.baseUrl();
    PlayerMaterials players;
    players.animation = base + QStringLiteral("/files/run/animation.mp4");
    players.cardIndex = base + QStringLiteral("/files/run/card.csv");
    players.cardCover = base + QStringLiteral("/files/course/page3.png");
    players.audio = base + QStringLiteral("/files/run/listening.wav");
    std::lock_guard<std::mutex> lock(mMutex);
    QJsonObject result = mDetail.value(QStringLiteral("returnResult")).toObject();
    QJsonArray materials = result.value(QStringLiteral("course_materials")).toArray();
    players.addTo(materials);
    result.insert(QStringLiteral("course_materials"), materials);
    mDetail.insert(QStringLiteral("returnResult"), result);
    return true;
}

void RunCourse::serve()
{
    mService.setHandler(ApiPaths::kGetCourseScheduleDetailForLecturer, [this](const StandInService::Request &) {
        std::lock_guard<std::mutex> lock(mMutex);
        return StandInService::Reply::json(mDetail);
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
    const QDir folder(QDir(mFixtures).filePath(ApiPaths::kGetCourseMaterialDetail.mid(1)).section('/', 0, -2));
    const QString name = ApiPaths::kGetCourseMaterialDetail.section('/', -1);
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
    const QJsonArray chosen =
        QJsonDocument::fromJson(request.formValue(QStringLiteral("prepareData")).toUtf8()).array();
    if (chosen.isEmpty() || chosen.size() > kMostChosen)
        return StandInService::Reply::failure(1, QStringLiteral("请选择课件"));
    QJsonArray added;
    std::lock_guard<std::mutex> lock(mMutex);
    QJsonObject result = mDetail.value(QStringLiteral("returnResult")).toObject();
    QJsonArray materials = result.value(QStringLiteral("course_materials")).toArray();
    for (const QJsonValue &entry : chosen) {
        const QJsonValue id = entry.toObject().value(QStringLiteral("prepareID"));
        const QString materialId = id.isString() ? id.toString() : QString::number(id.toVariant().toLongLong());
        const QJsonObject material = libraryMaterial(materialId);
        if (material.isEmpty())
            continue;
        added.append(QJsonObject{ { "material_id", materialId },
                                  { "raw_material_id", material.value(QStringLiteral("raw_material_id")) },
                                  { "material_name", material.value(QStringLiteral("material_name")) } });
        bool already = false;
        for (const QJsonValue &m : materials)
            already = already || m.toObject().value(QStringLiteral("material_id")).toString() == materialId;
        if (already)
            continue;
        const QJsonArray pages = material.value(QStringLiteral("file_items")).toArray();
        materials.append(QJsonObject{ { "material_id", materialId },
                                      { "raw_material_id", material.value(QStringLiteral("raw_material_id")) },
                                      { "material_name", material.value(QStringLiteral("material_name")) },
                                      { "number_of_page", pages.size() },
                                      { "material_type", material.value(QStringLiteral("material_type")) },
                                      { "material_file_process_state",
                                        material.value(QStringLiteral("material_file_process_state")) },
                                      { "file_items", pages },
                                      { "videos", QJsonArray() } });
    }
    if (added.isEmpty())
        return StandInService::Reply::failure(1, QStringLiteral("课件不存在"));
    result.insert(QStringLiteral("course_materials"), materials);
    mDetail.insert(QStringLiteral("returnResult"), result);
    return StandInService::Reply::ok(QJsonObject{ { "course_materials", added } });
}
