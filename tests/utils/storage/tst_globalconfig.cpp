/*
 * Checks how GlobalConfig loads, keeps and saves the settings file "v.json". Loading happens once
 * per process, so the tests of start conditions prepare a data folder, start this program again as
 * a child and compare the report it prints, the log and the files it left. Another child rewrites
 * the file without end until it is killed, to show that readers see whole content. The remaining
 * tests run in the test process itself and share its settings, so a value set by one is still
 * there for the next.
 */
#include "HangGuard.h"
#include "TestChildProcess.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// A missing or unreadable file, or a folder at the path, gives empty data, the same as an empty
// file. The comparison of "fileAtStart" counts on this for the rows without a file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here is recorded but returns from this helper only; the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// Text that is not a JSON object gives an empty object, so looking up a key is possible at any
// time, even before the file exists.
QJsonObject fileObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Joins the log files in the folder, so a test need not know which one holds a line. It is called
// after the child has ended, when its log is complete.
QString logText(const QString &dataRoot)
{
    QString text;
    const QDir logDir(dataRoot + QStringLiteral("/xlog"));
    for (const QString &name : logDir.entryList({"*.log"}, QDir::Files))
        text += QString::fromUtf8(readFile(logDir.filePath(name)));
    return text;
}

// Asks through a new instance and through the static functions alike, which works because the
// instances share one set of values. The keys are names for the report, not those of the settings
// file.
QJsonObject readings()
{
    GlobalConfig config;
    return QJsonObject{
        {"autoRecord", config.autoRecord()},
        {"renderNative", config.renderNative()},
        {"orgID", config.orgID()},
        {"defaultCamera", GlobalConfig::getDefaultCamera()},
        {"apiHost", GlobalConfig::apiHost()},
        {"webHost", GlobalConfig::webHost()},
        {"allowHttpFallback", GlobalConfig::allowHttpFallback()},
    };
}

// One start of the program over the data folder the parent prepared.
int childMain(const QString &mode)
{
    // The order is the point of this mode: the values as loaded, then the bytes on disk, and only
    // then the first save. Reading the file later would hide a write done while loading.
    if (mode == QLatin1String("start")) {
        // First the values as loaded, and the file as the start left it.
        QJsonObject report{{"atStart", readings()}};
        // Base64 carries the bytes through the JSON report unchanged; the "binary" row contains a
        // NUL and a control character.
        report.insert("fileAtStart", QString::fromLatin1(readFile(FileUtils::getConfigFilePath()).toBase64()));
        GlobalConfig config;
        report.insert("saved", config.switchAutoRecord(true));
        report.insert("afterSwitch", readings());
        TestChildProcess::report(report);
        return 0;
    }
    if (mode == QLatin1String("hammer")) {
        // Rewrites the settings until it is killed; the parent kills it mid-write.
        GlobalConfig config;
        // The 16 KiB of padding make each write longer, so that a read or a kill is more likely to
        // fall into one. The value also ends in "x", which the parent checks for.
        const QString padding(16 * 1024, QLatin1Char('x'));
        for (int i = 0;; ++i)
            config.setValue(QStringLiteral("counter"), QString::number(i) + padding);
    }
    // An unknown mode ends with a code other than 0, which the parent's check of the exit code
    // turns into a failure.
    return 2;
}

// What readings() must give when there is no file or it cannot be used. The data rows start from
// this object and change single entries.
const QJsonObject kDefaultReadings{
    {"autoRecord", false},          {"renderNative", false},          {"orgID", ""},
    {"defaultCamera", 0},           {"apiHost", "api.veltro.example"}, {"webHost", "www.veltro.example"},
    {"allowHttpFallback", false},
};

// Takes its argument by value, so the expected start values of the row stay as they are.
QJsonObject withAutoRecord(QJsonObject readings)
{
    readings.insert("autoRecord", true);
    return readings;
}

} // namespace

class TestGlobalConfig : public QObject
{
    Q_OBJECT

private slots:
    void startConditions_data();
    void startConditions();
    void unsavedSwitchKeepsStoredValue_data();
    void unsavedSwitchKeepsStoredValue();
    void fileStaysWholeDuringRewritesAndKill();
    void instancesShareOneObject();
    void switchesReadExactlyOne_data();
    void switchesReadExactlyOne();
    void qmlSeesConfig();
};

// The rows fall into three groups: no file, something unusable at the path, and a usable file with
// unusual value types. The "binary" row states its length, 20, because a QByteArray made from a
// plain literal would end at the leading NUL. An empty log line means that the log text is not
// compared.
void TestGlobalConfig::startConditions_data()
{
    QTest::addColumn<QString>("setup"); // "missing", "file" or "directory"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QJsonObject>("atStart");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("setAside"); // kept as "v.json.bad" at the first save

    QTest::newRow("fresh start") << "missing" << QByteArray() << kDefaultReadings << "not found, using defaults"
                                 << false;
    // The text breaks off inside the host, but "auto_record" before it is complete. It must not be
    // picked up: a damaged file gives defaults throughout. The line break appears in the log as
    // "\x0a".
    QTest::newRow("truncated") << "file" << QByteArray("{\"auto_record\": 1,\n \"api_host\": \"10.0.0")
                               << kDefaultReadings << ".bad: {\"auto_record\": 1,\\x0a \"api_host\"" << true;
    // Valid JSON is not enough: the object inside the array is not used.
    QTest::newRow("array") << "file" << QByteArray("[{\"auto_record\": 1}]") << kDefaultReadings
                           << "(not a JSON object), using defaults" << true;
    // An empty file is there but cannot be used, so it is set aside, unlike the missing one in the
    // first row.
    QTest::newRow("empty") << "file" << QByteArray() << kDefaultReadings << "using defaults" << true;
    // A leading NUL must not hide the rest of the content from the log.
    QTest::newRow("binary") << "file" << QByteArray("\x00\x01{\"default_camera\":", 20) << kDefaultReadings
                            << ".bad: \\x00\\x01{\"default_camera\":" << true;
    QTest::newRow("directory") << "directory" << QByteArray() << kDefaultReadings << "(not a file), using defaults"
                               << true;

    // The expected readings after type conversion: the text "1" and the boolean true both switch
    // on, the numeric org_id becomes text, and the spaces around the host are trimmed.
    QJsonObject edited = kDefaultReadings;
    edited.insert("defaultCamera", 2);
    edited.insert("autoRecord", true);
    edited.insert("renderNative", true);
    edited.insert("orgID", "12345678");
    edited.insert("apiHost", "127.0.0.1:8080");
    edited.insert("allowHttpFallback", true);
    QTest::newRow("hand edited") << "file"
                                 << QByteArray("{\"default_camera\": 2, \"auto_record\": \"1\", \"render_native\": true,"
                                               " \"org_id\": 12345678, \"api_host\": \" 127.0.0.1:8080 \","
                                               " \"allow_http_fallback\": true}")
                                 << edited << "" << false;
    // The text "true" and the number 2 both read as off. The file itself is sound, so it is not
    // set aside.
    QTest::newRow("true as text is off") << "file" << QByteArray("{\"auto_record\": \"true\", \"render_native\": 2}")
                                         << kDefaultReadings << "" << false;
}

void TestGlobalConfig::startConditions()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, content);
    QFETCH(QJsonObject, atStart);
    QFETCH(QString, logLine);
    QFETCH(bool, setAside);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString root = home.path() + QStringLiteral("/VeltroTeacher");
    const QString configPath = root + QStringLiteral("/config/v.json");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/config")));
    // For "missing" neither branch runs and the config folder stays empty. The folder variant gets
    // an inner folder, by which it can be recognised after it has been moved.
    if (setup == QLatin1String("file"))
        writeFile(configPath, content);
    else if (setup == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(configPath + QStringLiteral("/inside")));

    const TestChildProcess::Result run = TestChildProcess::run(QStringLiteral("start"), home.path());
    QVERIFY2(run.finished && run.exitCode == 0, run.err.right(2000).constData());
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(report.value("atStart").toObject(), atStart);
    QCOMPARE(report.value("saved"), QJsonValue(true));
    // The save may change this one switch and nothing else. In the "hand edited" row it was on
    // already, so both reports are equal.
    QCOMPARE(report.value("afterSwitch").toObject(), withAutoRecord(atStart));
    if (!logLine.isEmpty())
        QVERIFY2(logText(root).contains(logLine), qPrintable(logText(root).right(3000)));
    if (!setAside)
        QVERIFY(!logText(root).contains("unusable"));

    // Loading wrote nothing: the file the start found is the one it left.
    const QByteArray fileAtStart = QByteArray::fromBase64(report.value("fileAtStart").toString().toLatin1());
    // For "missing" and "directory" the child could read nothing, so empty data is expected.
    QCOMPARE(fileAtStart, setup == QLatin1String("file") ? content : QByteArray());

    // The first save kept an unreadable file beside the new one.
    const QString bad = configPath + QStringLiteral(".bad");
    // The names are in the order in which entryList() sorts them, with "v.json" before
    // "v.json.bad".
    QStringList expected{QStringLiteral("v.json")};
    if (setAside) {
        expected << QStringLiteral("v.json.bad");
        if (setup == QLatin1String("directory"))
            QVERIFY(QFileInfo::exists(bad + QStringLiteral("/inside")));
        else
            QCOMPARE(readFile(bad), content);
        QVERIFY(logText(root).contains("set aside as " + bad));
    }
    QCOMPARE(QDir(root + "/config").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expected); // no leftovers

    // The saved file: the start's values, the switch, and the deployment keys.
    const QJsonObject finalFile = fileObject(configPath);
    // Switches are stored as the numbers 1 and 0, not as JSON booleans.
    QCOMPARE(finalFile.value("auto_record"), QJsonValue(1));
    QCOMPARE(finalFile.value("init"), QJsonValue(1));
    QVERIFY(finalFile.contains("web_host") && finalFile.contains("allow_http_fallback"));
    if (QTest::currentDataTag() == QByteArray("hand edited")) {
        QCOMPARE(finalFile.value("default_camera"), QJsonValue(2));
        // The spaces are trimmed when the host is read, not in the file: saving one setting leaves
        // the others as the user typed them.
        QCOMPARE(finalFile.value("api_host"), QJsonValue(" 127.0.0.1:8080 "));
    } else {
        QCOMPARE(finalFile.value("api_host"), QJsonValue("api.veltro.example"));
    }
}

void TestGlobalConfig::unsavedSwitchKeepsStoredValue_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::newRow("sound file") << QByteArray("{\"render_native\": 1}");
    // Not even the setting aside can happen: the damaged file stays as it is.
    QTest::newRow("damaged file") << QByteArray("{\"render_native\": 1,");
}

void TestGlobalConfig::unsavedSwitchKeepsStoredValue()
{
    QFETCH(QByteArray, original);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.path() + QStringLiteral("/VeltroTeacher/config");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/v.json"), original);
    // Without write permission on the folder no file can be created, renamed or removed in it, so
    // neither a save nor the setting aside can succeed.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // As root the folder would stay writable: the child runs as another user.
    const TestChildProcess::Result run = TestChildProcess::runUnprivileged(QStringLiteral("start"), home.path());
    // Restored before the first check, because a failing check leaves the test at once and
    // QTemporaryDir could then not empty the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(run.finished && run.exitCode == 0, run.err.right(2000).constData());
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    // The switch said it was not saved, and the setting is what is stored.
    QCOMPARE(report.value("saved"), QJsonValue(false));
    // Covers the other values too: in the row with the sound file "render_native" is 1 and must
    // read as on before and after the failed switch.
    QCOMPARE(report.value("afterSwitch").toObject(), report.value("atStart").toObject());
    QCOMPARE(report.value("afterSwitch").toObject().value("autoRecord"), QJsonValue(false));
    QCOMPARE(readFile(folder + QStringLiteral("/v.json")), original);
    // The list shows that the failed save left neither a partial file nor a ".bad" one.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList("v.json"));
    QVERIFY(logText(home.path() + QStringLiteral("/VeltroTeacher")).contains("config auto_record not saved"));
}

void TestGlobalConfig::fileStaysWholeDuringRewritesAndKill()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString configPath = home.path() + QStringLiteral("/VeltroTeacher/config/v.json");
    const auto wholeObject = [](const QByteArray &text) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        return error.error == QJsonParseError::NoError && document.isObject();
    };
    // The children share one data folder, so the second and third start from the file that a
    // killed one left. The different delays spread the moment of the kill.
    for (int delayMs : {40, 90, 170}) {
        QProcess child;
        TestChildProcess::start(child, QStringLiteral("hammer"), home.path());
        QVERIFY(child.waitForStarted());
        // Waits until a save with the counter can be seen; before that the file may not exist,
        // which would fail the check for a whole object.
        QTRY_VERIFY_WITH_TIMEOUT(fileObject(configPath).contains("counter"), kHangGuardMs);
        // Whoever reads the file while it is being rewritten sees a whole
        // object, old or new; and so does the next start after a kill.
        QElapsedTimer timer;
        timer.start();
        int reads = 0;
        while (timer.elapsed() < delayMs) {
            const QByteArray text = readFile(configPath);
            QVERIFY2(wholeObject(text), text.left(200).constData());
            ++reads;
        }
        // On Unix this cannot be caught, so the child has no chance to finish a write or tidy up.
        child.kill();
        QVERIFY(child.waitForFinished(5000));
        // Guards against a round in which the loop above checked nothing.
        QVERIFY(reads > 0);

        const QByteArray text = readFile(configPath);
        QVERIFY2(wholeObject(text), text.left(200).constData());
        // The file must hold the padded counter up to its end, not some valid object without it,
        // such as the defaults.
        QVERIFY(QJsonDocument::fromJson(text).object().value("counter").toString().endsWith("xxx"));
    }
}

void TestGlobalConfig::instancesShareOneObject()
{
    GlobalConfig first;
    auto *second = new GlobalConfig(&first);
    first.switchAutoRecord(true);
    // Changes go in both directions: made through one instance, they are read through the other.
    QVERIFY(second->autoRecord());
    second->switchAutoRecord(false);
    QVERIFY(!first.autoRecord());
    second->setOrgName("王's 机构");
    QCOMPARE(first.orgName(), QStringLiteral("王's 机构"));
    second->setIsMainTeacher(true);
    QVERIFY(first.isMainTeacher());
    delete second;
    // Deleting an instance leaves the settings alone.
    QVERIFY(GlobalConfig().isMainTeacher());

    // Every change reached the file whole.
    const QJsonObject file = fileObject(FileUtils::getConfigFilePath());
    // The switch was turned on and then off, so the last state, 0, is what the file holds.
    QCOMPARE(file.value("auto_record"), QJsonValue(0));
    QCOMPARE(file.value("org_name"), QJsonValue("王's 机构"));
    QCOMPARE(file.value("is_main_teacher"), QJsonValue(1));
    QCOMPARE(file.value("init"), QJsonValue(1));
}

// On means exactly the text "1"; other texts, including "true" and "2", mean off.
void TestGlobalConfig::switchesReadExactlyOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("empty") << "" << false;
}

void TestGlobalConfig::switchesReadExactlyOne()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    GlobalConfig config;
    config.setValue("auto_record", text);
    QCOMPARE(config.autoRecord(), on);
    // The stored text is kept as given and judged only when the switch is read: "true" reads as
    // off, yet comes back as "true" here and stands so in the file.
    QCOMPARE(config.getValue("auto_record"), text);
    QCOMPARE(fileObject(FileUtils::getConfigFilePath()).value("auto_record"), QJsonValue(text));
}

void TestGlobalConfig::qmlSeesConfig()
{
    QQmlEngine engine;
    GlobalConfig config;
    // The context does not take ownership, so the object has to live for as long as the
    // expressions below use it.
    engine.rootContext()->setContextProperty("config", &config);

    // A number handed over from QML is stored as its text.
    QQmlExpression set(engine.rootContext(), nullptr,
                       "config.setValue('video_widget_render_type', 1); config.getValue('video_widget_render_type')");
    // evaluate() gives the value of the last statement, here the text just stored.
    QCOMPARE(set.evaluate().toString(), QStringLiteral("1"));
    QVERIFY(!set.hasError());
    // Comparing with the text "1" shows that the number did not stay a number in the settings.
    QCOMPARE(GlobalConfig::value("video_widget_render_type"), QJsonValue("1"));

    QQmlExpression read(engine.rootContext(), nullptr,
                        "config.switchNativeRender(true); config.setOrgID('77'); "
                        "[config.renderNative, config.orgID, config.autoRecord === false].join('|')");
    // The expression above has not run yet; evaluate() runs it. Switching off here makes the
    // result independent of what earlier tests left. The strict comparison in QML needs a real
    // boolean: an undefined property would give "false" as the third part.
    config.switchAutoRecord(false);
    QCOMPARE(read.evaluate().toString(), QStringLiteral("true|77|true"));
    QVERIFY(!read.hasError());
}

// Names childMain beside the test class; the modes "start" and "hammer" passed by the tests have
// to match the ones it compares with.
VELTRO_TEST_MAIN_WITH_CHILD(TestGlobalConfig, childMain)
#include "tst_globalconfig.moc"
