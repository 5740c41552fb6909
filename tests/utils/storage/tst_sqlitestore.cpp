/*
 * Drives the SQLite store against a real database file: key/value texts and JSON through KV,
 * cookies and raw statements through CSqliteHelper. Values go in through the public calls and are
 * checked twice where the stored form matters, once by reading back through the same interface and
 * once by a direct select on the table. The slots share one process-wide store, so each works on
 * keys and hosts of its own or sets its starting row first. Failure cases also read the log, and
 * the last case runs two threads on two connections to the same file.
 */
#include "TestLogCapture.h"
#include "utils/storage/CSqliteHelper.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/KV.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSqlDatabase>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// How SQLite itself holds the value of a key: its type and text.
QPair<QString, QString> storedValue(const QString &key)
{
    // Asks for typeof(value) because the text alone would not show whether SQLite holds a text, a
    // number or a null. A failed query and a missing key both give a pair of empty strings, which
    // no expected pair here equals, as those begin with "text".
    const auto query =
        CSqliteHelper::executeRead(QStringLiteral("select typeof(value), value from tq_mmkvs where key=?"), {key});
    if (!query || !query->next())
        return {};
    return {query->value(0).toString(), query->value(1).toString()};
}

// Gives -1 when the query fails, so that a broken read is not taken for the 0 of a removed key.
int rowCount(const QString &key)
{
    const auto query = CSqliteHelper::executeRead(QStringLiteral("select count(*) from tq_mmkvs where key=?"), {key});
    return query && query->next() ? query->value(0).toInt() : -1;
}

// Builds a text of at least 1024 * 1024 UTF-16 units, from numbered lines, so a lost or swapped
// piece changes the result. Each line mixes Chinese, both kinds of quotes, a semicolon, a comment
// mark and a backslash.
QString longText()
{
    QString text;
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += QStringLiteral("第%1行 it's \"quoted\" ; -- \\n\n").arg(i);
    return text;
}

} // namespace

// Qt Test runs the slots in the order they are declared, so freshStartCreatesFileAndTables meets
// the store before another slot has written to it. A slot ending in _data feeds its rows to the
// slot of the same name, which runs once per row.
class TestSqliteStore : public QObject
{
    Q_OBJECT

private slots:
    void freshStartCreatesFileAndTables();
    void textRoundTrip_data();
    void textRoundTrip();
    void jsonRoundTrip_data();
    void jsonRoundTrip();
    void overwriteGetMissingAndRemove();
    void failedStatementsReportAndLog();
    void failedKeyValueWritesNameTheKey_data();
    void failedKeyValueWritesNameTheKey();
    void cookies_data();
    void cookies();
    void storedCookieTextIsParsedAtFirstEquals();
    void secondThreadUsesItsOwnConnection();
};

void TestSqliteStore::freshStartCreatesFileAndTables()
{
    const QString path = FileUtils::getAppDataDir() + QStringLiteral("/db/veltro.sqlite");
    QCOMPARE(CSqliteHelper::databasePath(), path);
    QVERIFY(CSqliteHelper::instance());
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(CSqliteHelper::currentConnectionName(), QStringLiteral("veltro_sqlite_connect"));
    // The false tells Qt not to open the connection on lookup. Without it the check could pass on
    // a connection that the store had left closed.
    QVERIFY(QSqlDatabase::database(QStringLiteral("veltro_sqlite_connect"), false).isOpen());

    const auto query = CSqliteHelper::executeRead(
        QStringLiteral("select name, sql from sqlite_master where type='table' order by name"));
    QVERIFY(query);
    QMap<QString, QString> tables;
    while (query->next())
        tables.insert(query->value(0).toString(), query->value(1).toString());
    // The whole list is compared, so an extra table fails as well as a missing one. The names come
    // out sorted because QMap orders its keys.
    QCOMPARE(tables.keys(), QStringList({"tq_cookies", "tq_mmkvs", "tq_user_infos"}));
    // SQLite keeps the column list as it was written, so these comparisons are exact down to the
    // blanks. Only the end is matched, which leaves the wording before the bracket free.
    QVERIFY(tables.value("tq_user_infos")
                .endsWith("('userID' INTERGER primary key, 'token' TEXT, 'mobilePhone' TEXT,  'nickName' TEXT, "
                          "'imageFile' TEXT, 'isMainUser' INTERGER, 'updateTime' DATETIME)"));
    QVERIFY(tables.value("tq_cookies").endsWith("('host' TEXT primary key,'cookie' TEXT)"));
    QVERIFY(tables.value("tq_mmkvs").endsWith("('key' TEXT primary key,'value' TEXT)"));

    // A second "start" of the store in the same process changes nothing.
    QCOMPARE(CSqliteHelper::instance(), CSqliteHelper::instance());
}

void TestSqliteStore::textRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "key_camera_index" << "1";
    QTest::newRow("one apostrophe") << "nick" << "O'Brien";
    // Two apostrophes must stay two: a store that undoes SQL quoting on the way would read back
    // "it's".
    QTest::newRow("two apostrophes") << "two" << "it''s";
    // Pasted into a statement, this text would close its literal at the apostrophe and go on as
    // SQL. It has to come back as plain data, with the table still there for the rows that follow.
    QTest::newRow("statement in value") << "inject" << "x'); drop table tq_mmkvs; --";
    QTest::newRow("apostrophe in key") << "1024key_it's" << "v";
    QTest::newRow("chinese") << "1024key_selected_org_id" << "王老师的机构「一」";
    QTest::newRow("chinese key") << "键" << "值";
    // Qt holds an empty QString equal to a null one, so KV::get alone can't tell this row from a
    // missing key. The type "text" from storedValue shows that the row exists.
    QTest::newRow("empty") << "empty" << "";
    // The %1 and the ? look like a QString::arg marker and a bind placeholder; neither may be
    // filled in or counted when they stand in a value.
    QTest::newRow("controls and quotes") << "ctl" << "a\tb\nc\r\n\"d\" \\e %1 ?";
    QTest::newRow("emoji") << "emoji" << "笑😀";
    QTest::newRow("long") << "long" << longText();
}

void TestSqliteStore::textRoundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY(KV::set(key.toStdString(), value));
    QCOMPARE(KV::get(key.toStdString()), value);
    // Always a text in the table, also when empty.
    QCOMPARE(storedValue(key), qMakePair(QStringLiteral("text"), value));
}

void TestSqliteStore::jsonRoundTrip_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QJsonValue>("readBack");

    const QJsonObject object{{"name", "王's \"课\""}, {"id", "12345678"}, {"n", 1234567}, {"nested", QJsonObject{{"a", QJsonArray{1, true}}}}};
    // The expected text comes from the same object in compact form, so it doesn't depend on the
    // order in which QJsonObject keeps its keys.
    const QString objectText = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QTest::newRow("object") << QJsonValue(object) << objectText << QJsonValue(object);
    const QJsonArray array{"a'b", 2, QJsonObject{{"k", "v"}}};
    QTest::newRow("array") << QJsonValue(array) << QStringLiteral("[\"a'b\",2,{\"k\":\"v\"}]") << QJsonValue(array);
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << "{}" << QJsonValue(QJsonObject());
    // Scalars are kept as their bare text and do not read back as JSON.
    QTest::newRow("string") << QJsonValue("it's") << "it's" << QJsonValue();
    // This number is beyond 32 bits and must be written out in full digits, neither cut nor turned
    // into exponent form.
    QTest::newRow("number") << QJsonValue(1609459200123.0) << "1609459200123" << QJsonValue();
    QTest::newRow("bool") << QJsonValue(true) << "1" << QJsonValue();
    QTest::newRow("null") << QJsonValue() << "" << QJsonValue();
}

void TestSqliteStore::jsonRoundTrip()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, storedText);
    QFETCH(QJsonValue, readBack);
    // Each row gets its own key, such as "json_number", so a value left by an earlier row can't
    // make a later one pass.
    const std::string key = std::string("json_") + QTest::currentDataTag();
    QVERIFY(KV::setJsonValue(key, value));
    QCOMPARE(KV::get(key), storedText);
    QCOMPARE(KV::getJsonValue(key), readBack);
}

void TestSqliteStore::overwriteGetMissingAndRemove()
{
    QVERIFY(KV::set("twice", "first"));
    QVERIFY(KV::set("twice", "second"));
    QCOMPARE(KV::get("twice"), QStringLiteral("second"));
    // Reading "second" would also work with two rows for the key; the count proves that the first
    // was replaced.
    QCOMPARE(rowCount("twice"), 1);

    QCOMPARE(KV::get("never_set"), QString());
    QCOMPARE(KV::getJsonValue("never_set"), QJsonValue());
    // Removing a key that isn't there is a success: the statement ran, it just met no row.
    QVERIFY(KV::remove("never_set"));

    QVERIFY(KV::remove("twice"));
    QCOMPARE(rowCount("twice"), 0);
    QCOMPARE(KV::get("twice"), QString());
}

void TestSqliteStore::failedStatementsReportAndLog()
{
    TestLogCapture capture;
    // The two calls report failure differently: executeQuery returns -1, where 0 or more is
    // success, and executeRead returns a null result, which callers must test before next().
    QCOMPARE(CSqliteHelper::executeQuery(QStringLiteral("insert into no_such_table values (?)"), {1}), -1);
    QVERIFY(!CSqliteHelper::executeRead(QStringLiteral("select * from no_such_table")));
    // More values than placeholders is a failure, not a silently cut statement.
    QCOMPARE(CSqliteHelper::executeQuery(QStringLiteral("delete from tq_mmkvs where key=?"), {"a", "b"}), -1);

    const QString log = TestLogCapture::currentLogFileText();
    QVERIFY(log.contains("[DEBUG] CSqliteHelper::executeQuery [insert into no_such_table values (?)] failed\r\n"));
    QVERIFY(log.contains("CSqliteHelper::executeRead [ERROR] exec select * from no_such_table failed\r\n"));
}

void TestSqliteStore::failedKeyValueWritesNameTheKey_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("set") << "set"
                         << "KV::set [ERROR] replace into tq_mmkvs (key, value) values ('k_token', ?)execure error\r\n";
    QTest::newRow("setJsonValue") << "setJsonValue"
                                  << "KV::setJsonValue [ERROR] replace into tq_mmkvs (key, value) values ('k_token', "
                                     "?)execure error\r\n";
    QTest::newRow("remove") << "remove" << "KV::remove [ERROR] delete from tq_mmkvs where key='k_token'execure error\r\n";
}

// Makes one key refuse writes by triggers, tries the row's operation on it, then checks the
// result, the kept value and the log.
void TestSqliteStore::failedKeyValueWritesNameTheKey()
{
    QFETCH(QString, operation);
    QFETCH(QString, logLine);
    // The old row is needed for more than the later comparison: a delete trigger fires per
    // existing row, so without it KV::remove would meet nothing and succeed.
    QVERIFY(KV::set("k_token", "old"));
    // Every write of this key fails; the table itself stays sound.
    QVERIFY(CSqliteHelper::executeQuery(QStringLiteral(
                "create temp trigger refuse_insert before insert on tq_mmkvs when new.key = 'k_token' "
                "begin select raise(fail, 'refused'); end"))
            >= 0);
    // Removal needs a trigger of its own, as the insert trigger doesn't see it. Both are temp
    // triggers, so they live on this connection alone and are not written to the database file.
    QVERIFY(CSqliteHelper::executeQuery(QStringLiteral(
                "create temp trigger refuse_delete before delete on tq_mmkvs when old.key = 'k_token' "
                "begin select raise(fail, 'refused'); end"))
            >= 0);
    TestLogCapture capture;
    bool done = true;
    if (operation == QLatin1String("set"))
        done = KV::set("k_token", "secret-value");
    else if (operation == QLatin1String("setJsonValue"))
        done = KV::setJsonValue("k_token", QJsonObject{{"t", "secret-value"}});
    else
        done = KV::remove("k_token");
    // The triggers go before the first check, because a failing QVERIFY leaves the function at
    // once and would leave them in place for the next row. The final KV::remove also depends on
    // this.
    CSqliteHelper::executeQuery(QStringLiteral("drop trigger refuse_insert"));
    CSqliteHelper::executeQuery(QStringLiteral("drop trigger refuse_delete"));
    QVERIFY(!done);
    QCOMPARE(KV::get("k_token"), QStringLiteral("old"));
    const QString log = TestLogCapture::currentLogFileText();
    QVERIFY2(log.contains(logLine), qPrintable(log.right(1500)));
    // The log may name the key, but the value must show only as the placeholder.
    QVERIFY(!log.contains("secret-value"));
    QVERIFY(KV::remove("k_token"));
}

void TestSqliteStore::cookies_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QList<QNetworkCookie>>("cookies");
    QTest::addColumn<QString>("storedText");

    QTest::newRow("two") << "api.veltro.example"
                         << QList<QNetworkCookie>{QNetworkCookie("a", "1"), QNetworkCookie("b", "2")} << "a=1;b=2";
    // Only the first equals sign parts name from value, so "sid=YWJj==x=y" gives the name "sid"
    // and the value "YWJj==x=y". A cookie with an empty value is kept as "c=".
    QTest::newRow("value with equals") << "127.0.0.1:8080"
                                       << QList<QNetworkCookie>{QNetworkCookie("sid", "YWJj==x=y"), QNetworkCookie("c", "")}
                                       << "sid=YWJj==x=y;c=";
    QTest::newRow("apostrophe host") << "it's.example"
                                     << QList<QNetworkCookie>{QNetworkCookie("n", "O'Brien")} << "n=O'Brien";
    // Saving no cookies must still leave a row, with an empty text, and must clear what the host
    // had before.
    QTest::newRow("none") << "empty.example" << QList<QNetworkCookie>() << "";
}

void TestSqliteStore::cookies()
{
    QFETCH(QString, host);
    QFETCH(QList<QNetworkCookie>, cookies);
    QFETCH(QString, storedText);

    // Puts a cookie in first, so the checks below show that a second save replaces the host's
    // cookies and doesn't add to them.
    QVERIFY(CSqliteHelper::saveCookies(host, {QNetworkCookie("old", "gone")}));
    QVERIFY(CSqliteHelper::saveCookies(host, cookies));
    const auto query = CSqliteHelper::executeRead(QStringLiteral("select cookie from tq_cookies where host=?"), {host});
    QVERIFY(query && query->next());
    QCOMPARE(query->value(0).toString(), storedText);

    const QList<QNetworkCookie> loaded = CSqliteHelper::loadCookies(host);
    // The sizes are compared before the loop, which then can index both lists by the same i.
    QCOMPARE(loaded.size(), cookies.size());
    for (int i = 0; i < loaded.size(); ++i) {
        QCOMPARE(loaded.at(i).name(), cookies.at(i).name());
        QCOMPARE(loaded.at(i).value(), cookies.at(i).value());
    }
}

// Writes the cookie text by hand, past saveCookies, to reach forms that saving wouldn't produce.
// Of the six pieces between semicolons, the empty one, "junk" without an equals sign and
// "=nameless" without a name are dropped. That leaves a=1 with its blanks trimmed, b with the
// value "x=y", and c=3.
void TestSqliteStore::storedCookieTextIsParsedAtFirstEquals()
{
    QCOMPARE(CSqliteHelper::executeQuery(QStringLiteral("replace into tq_cookies (host, cookie) values (?, ?)"),
                                         {"hand.example", " a=1 ; b=x=y;;junk; =nameless;c=3"}),
             1);
    const QList<QNetworkCookie> loaded = CSqliteHelper::loadCookies("hand.example");
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(loaded.at(0).toRawForm(QNetworkCookie::NameAndValueOnly), QByteArray("a=1"));
    QCOMPARE(loaded.at(1).value(), QByteArray("x=y"));
    QCOMPARE(loaded.at(2).name(), QByteArray("c"));
    QVERIFY(CSqliteHelper::loadCookies("unknown.example").isEmpty());
}

void TestSqliteStore::secondThreadUsesItsOwnConnection()
{
    QVERIFY(KV::set("from_main", "written by the main thread"));
    TestLogCapture capture;

    constexpr int kWrites = 60;
    QString workerConnection;
    QString workerRead;
    // Failures are counted in the thread and compared after the join, since a failed QCOMPARE only
    // returns from the function it stands in. The plain strings beside the counter are likewise
    // read only after the join.
    std::atomic<int> workerFailures{0};
    std::thread worker([&] {
        workerRead = KV::get("from_main");
        for (int i = 0; i < kWrites; ++i) {
            if (!KV::set("worker_" + std::to_string(i), QStringLiteral("w'%1").arg(i)))
                ++workerFailures;
        }
        CSqliteHelper::saveCookies("worker.example", {QNetworkCookie("t", "1=2")});
        // The name has to be asked for inside the thread, as the answer depends on the calling
        // thread.
        workerConnection = CSqliteHelper::currentConnectionName();
    });
    // The main thread writes at the same time over its own connection.
    int mainFailures = 0;
    for (int i = 0; i < kWrites; ++i) {
        if (!KV::set("main_" + std::to_string(i), QStringLiteral("m'%1").arg(i)))
            ++mainFailures;
    }
    // The join comes before the first check: leaving the function early with the thread still
    // joinable would end the whole process.
    worker.join();

    QCOMPARE(workerFailures.load(), 0);
    QCOMPARE(mainFailures, 0);
    QCOMPARE(workerRead, QStringLiteral("written by the main thread"));
    QVERIFY(workerConnection.startsWith(QStringLiteral("veltro_sqlite_connect_")));
    // Reads both sets over the main connection, so the worker's rows must have reached the shared
    // file and not just its own connection.
    for (int i = 0; i < kWrites; ++i) {
        QCOMPARE(KV::get("worker_" + std::to_string(i)), QStringLiteral("w'%1").arg(i));
        QCOMPARE(KV::get("main_" + std::to_string(i)), QStringLiteral("m'%1").arg(i));
    }
    // value(0) gives an empty cookie when the list is empty, so a failed save in the worker, whose
    // result isn't looked at there, shows up here as a plain mismatch.
    QCOMPARE(CSqliteHelper::loadCookies("worker.example").value(0).value(), QByteArray("1=2"));

    // The thread's connection went with the thread; the main one stays.
    QVERIFY(!QSqlDatabase::contains(workerConnection));
    QVERIFY(QSqlDatabase::contains(QStringLiteral("veltro_sqlite_connect")));
    // Qt warns with this text when a connection is used from a thread other than the one that made
    // it, which the return values might not show.
    for (const QString &message : capture.messages())
        QVERIFY2(!message.contains("does not belong to the calling thread"), qPrintable(message));
}

// Qt's SQL drivers need an application object, but nothing here draws, so the variant without a
// GUI is enough and runs without a display.
QTEST_GUILESS_MAIN(TestSqliteStore)
#include "tst_sqlitestore.moc"
