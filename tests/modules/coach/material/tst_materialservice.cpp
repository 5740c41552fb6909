// The material service and the live material view model against the local
// stand-in: the library, a material's pages and adding materials to the
// running schedule, each reply's "returnResult" passed on.
#include "ServiceCheck.h"
#include "StandInService.h"

#include "modules/coach/course/CourseService.h"
#include "modules/coach/material/MaterialService.h"
#include "modules/coach/material/TQLiveMaterialViewModel.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "platform/http/ApiRequestParams.h"
#include "platform/http/AppInfo.h"
#include "utils/storage/GlobalConfig.h"

#include <QJsonArray>
#include <QtTest>

#include <vector>

namespace {

// Adds the three login parameters to a case's own. The literals repeat what initTestCase() stores
// as user id, token and organisation id, so a change there has to be made here too.
ParamMap common(const ParamMap &own = {})
{
    return ServiceCheck::withCommon(own, {{"userID", "10001"}, {"userToken", "tk"}, {"orgID", "101"}});
}

// Logs each signal of the view model in order of arrival and keeps its payload. The connected
// lambdas hold this object's address, so it must stay in place for as long as the model can emit.
struct MaterialResults
{
    explicit MaterialResults(TQLiveMaterialViewModel &model)
    {
        using M = TQLiveMaterialViewModel;
        record(model, &M::requestDirContentSuccess_signal, "dir");
        record(model, &M::requestMaterialDetailSuccess_signal, "detail");
        record(model, &M::requestAddCourseMaterialsSuccess_signal, "add");
        // One failure signal serves all three requests, so "failure" in events does not tell which
        // of them failed.
        QObject::connect(&model, &M::failure_signal, [this](Failure &f) {
            events << "failure";
            // The signal passes a reference; the copy lets a test read the failure after the
            // emission has ended.
            failure = f;
        });
    }
    void record(TQLiveMaterialViewModel &model, void (TQLiveMaterialViewModel::*signal)(QJsonObject &),
                const QString &name)
    {
        // The name is captured by value because the reference parameter ends with this call. A
        // signal that comes twice adds two events but leaves only the later result in the hash.
        QObject::connect(&model, signal, [this, name](QJsonObject &result) {
            events << name;
            results.insert(name, result);
        });
    }
    // Failures count as events too, so a refused request ends the wait at once instead of running
    // into the 10 seconds. It returns as soon as the count is reached and does not notice events
    // that follow.
    bool waitFor(int count) { return QTest::qWaitFor([&] { return events.size() >= count; }, 10000); }

    QStringList events;
    QHash<QString, QJsonObject> results;
    Failure failure;
};

} // namespace

class TestMaterialService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void operation_data();
    void operation();
    void viewModel_data();
    void viewModel();
    void overlappingRequests();

private:
    StandInService m_service;
    MaterialService m_materials;
    CourseService m_courses;
    // Filled in initTestCase(), which QtTest runs before the data functions. The cases hold a
    // pointer to m_materials, which is declared earlier and so is destroyed after them.
    std::vector<ServiceCheck::Case> m_cases;
};

void TestMaterialService::initTestCase()
{
    QVERIFY(m_service.listen());
    // The address is read once listen() has succeeded, and stored before a test sends its first
    // request.
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "tk"}}},
                                            {"accountDetails", QJsonObject{{"user_id", "10001"}}}});
    AppInfo::setOrgId(QStringLiteral("101"));

    MaterialService *s = &m_materials;
    const QString base = m_service.baseUrl();
    // The expected parameters show when an id is sent: directory 7 gives dirID=7, while 0 and -3
    // give no dirID at all. A raw material id of 0 is likewise left out, and 5000 is sent.
    m_cases = {
        {"library top level", [=] { return s->getDirContents(0, 1, 20, 1); }, ApiPaths::kGetDirContents,
         common({{"materialType", "1"}, {"page", "1"}, {"pageSize", "20"}}), {}, "returnResult/dirs/0/dir_name",
         QStringLiteral("初一数学")},
        {"negative values sent as they are", [=] { return s->getDirContents(-3, -1, -20, -1); },
         ApiPaths::kGetDirContents, common({{"materialType", "-1"}, {"page", "-1"}, {"pageSize", "-20"}}), {},
         "returnResult/dir_id", "0"},
        {"directory", [=] { return s->getDirContents(7, 2, 10, 1); }, ApiPaths::kGetDirContents,
         common({{"dirID", "7"}, {"materialType", "1"}, {"page", "2"}, {"pageSize", "10"}}), {},
         "returnResult/materials/1/material_id", "5002"},
        {"material", [=] { return s->getCourseMaterialDetail(5001, 0); }, ApiPaths::kGetCourseMaterialDetail,
         common({{"materialID", "5001"}}), {}, "returnResult/file_items/1/file_url", base + "/files/pages/page2.png"},
        {"material with its raw material", [=] { return s->getCourseMaterialDetail(5001, 5000); },
         ApiPaths::kGetCourseMaterialDetail, common({{"materialID", "5001"}, {"rawMaterialID", "5000"}}), {},
         "returnResult/raw_material_id", "5000"},
    };
}

void TestMaterialService::init()
{
    // QtTest calls init() before every data row, so a reply set for one row does not answer the
    // next, and the first recorded request belongs to the current row.
    m_service.clearReplies();
    m_service.clearRequests();
}

void TestMaterialService::operation_data()
{
    // The rows come from the same vector that verifyRow() is given, so both must see it unchanged.
    ServiceCheck::addRows(m_cases);
}

void TestMaterialService::operation()
{
    ServiceCheck::verifyRow(m_service, m_cases);
}

void TestMaterialService::viewModel_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply"); // empty: the fixture answers
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("resultPath"); // in the result passed on
    QTest::addColumn<QString>("resultText");

    QTest::newRow("library") << "dir" << ApiPaths::kGetDirContents << QByteArray() << "dir"
                             << "materials/0/material_name" << QStringLiteral("一元一次方程");
    QTest::newRow("material pages") << "detail" << ApiPaths::kGetCourseMaterialDetail << QByteArray() << "detail"
                                    << "file_items/0/file_id" << "f-5001-1";
    QTest::newRow("add to the schedule") << "add" << ApiPaths::kPrepareCourseSchedule << QByteArray() << "add"
                                         << "course_materials/0/material_id" << "5001";
    // Nothing is checked beyond the request layer: no result is an empty one.
    QTest::newRow("no returnResult") << "detail" << ApiPaths::kGetCourseMaterialDetail
                                     << QByteArray(R"({"statusCode":0,"errorMsg":""})") << "detail" << "" << "{}";
    // An array under returnResult still counts as success and arrives as an empty object, hence
    // "{}".
    QTest::newRow("returnResult no object") << "dir" << ApiPaths::kGetDirContents
                                            << QByteArray(R"({"statusCode":0,"returnResult":[1,2]})") << "dir" << ""
                                            << "{}";
    // The refusal travels with HTTP status 200; the statusCode of 30004 in the body is what makes
    // it a failure. The two result columns stay empty because the test returns before it reads
    // them.
    QTest::newRow("refused") << "add" << ApiPaths::kPrepareCourseSchedule
                             << QByteArray(R"({"statusCode":30004,"errorMsg":"课件已添加"})") << "failure" << ""
                             << "";
}

void TestMaterialService::viewModel()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, event);
    QFETCH(QString, resultPath);
    QFETCH(QString, resultText);
    if (!reply.isEmpty())
        m_service.setReply(path, StandInService::Reply::raw(reply, 200, "application/json"));

    // The configuration service is not used by these requests.
    TQLiveMaterialViewModel model(&m_materials, &m_courses, nullptr);
    MaterialResults results(model);
    if (operation == "dir")
        model.requestDirContent(0, 1, 20, 1);
    else if (operation == "detail")
        model.requestMaterialDetail(5001, 0);
    else
        model.requestAddCourseMaterials(2001, 30001, R"([{"material_id":"5001"}])", false);
    QVERIFY(results.waitFor(1));
    // A further 30 ms gives a surplus signal time to arrive; two "dir" events would then fail the
    // comparison with a list of one.
    QTest::qWait(30);
    QCOMPARE(results.events, QStringList{event});
    // value(0) yields a default request when none was recorded, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(m_service.requests().value(0).path, path);
    if (event == "failure") {
        QCOMPARE(results.failure.getCode(), 30004);
        QCOMPARE(results.failure.getMessageForUser(), QStringLiteral("课件已添加"));
        return;
    }
    QCOMPARE(ServiceCheck::textAt(results.results.value(event), resultPath), resultText);
}

void TestMaterialService::overlappingRequests()
{
    // The adding list asks for the detail of what it added; answers come in
    // any order, each as its own signal.
    StandInService::Reply slow = StandInService::Reply::ok({{"course_materials", QJsonArray()}});
    // The delay lets the detail reply, asked for later, overtake this one.
    slow.delayMs = 300;
    m_service.queueReply(ApiPaths::kPrepareCourseSchedule, slow);
    TQLiveMaterialViewModel model(&m_materials, &m_courses, nullptr);
    MaterialResults results(model);
    model.requestAddCourseMaterials(2001, 30001, "[]", false);
    // The add request must have reached the service before the detail request is sent; otherwise
    // the order of the events would not show that a later request was answered first.
    QVERIFY(m_service.waitForRequests(1));
    model.requestMaterialDetail(5001, 5000);
    QVERIFY(results.waitFor(2));
    // The parentheses keep the macro from splitting the braced list at its comma.
    QCOMPARE(results.events, (QStringList{"detail", "add"}));
    // The false passed as last argument above goes with an assignType of 1 in the form.
    QCOMPARE(m_service.requestsTo(ApiPaths::kPrepareCourseSchedule).value(0).formValue("assignType"),
             QStringLiteral("1"));
}

// A core application without a GUI is enough here, as the tests need an event loop but no window.
QTEST_GUILESS_MAIN(TestMaterialService)
#include "tst_materialservice.moc"
