/*
 * Checks FileUtils against the real file system: the folders of the data root, the cache path
 * derived from a URL, plain file access, saved pictures and the JSON settings file. The data root
 * is expected below XDG_DATA_HOME, so that variable must be set for the process before the tests
 * start. The resource, tmp and config folders there are shared by the tests and may outlive a run,
 * while the other files live in a temporary folder per test. Tests that depend on refused
 * permissions skip themselves when the user can write anyway.
 */
#include "utils/storage/FileUtils.h"
#include "utils/TimeUtils.h"
#include "TestClock.h"
#include "TestLogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestFileUtils : public QObject
{
    Q_OBJECT

private slots:
    void dataRootAndFolders_data();
    void dataRootAndFolders();
    void cachePath_data();
    void cachePath();
    void copyFileToResource();
    void sizeAndDelete_data();
    void sizeAndDelete();
    void putAndGetContent();
    void unreadContent_data();
    void unreadContent();
    void readOnlyFile();
    void saveBitmapToLocal();
    void configRoundTrip();
};

void TestFileUtils::dataRootAndFolders_data()
{
    QTest::addColumn<QString>("folder");
    // Each name is both the row's title and the key into the getter map in dataRootAndFolders(),
    // so the two lists have to be changed together.
    const char *names[] = {"/Resource", "/xlog", "/tempUpload", "/dmp", "/db", "/tmp", "/record",
                           "/upgrade", "/record_cache", "/qml_cache", "/config", "/recording", "/record_temp"};
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestFileUtils::dataRootAndFolders()
{
    QFETCH(QString, folder);
    const QString root = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/VeltroTeacher");
    QCOMPARE(FileUtils::getAppDataDir(), root);

    using Getter = QString (*)();
    // A folder missing from this map would make value() return a null function pointer, and the
    // call below would crash instead of failing a comparison.
    const QMap<QString, Getter> getters = {
        {"/Resource", &FileUtils::getResourceDir},     {"/xlog", &FileUtils::getLogDir},
        {"/tempUpload", &FileUtils::getTempUploadDir}, {"/dmp", &FileUtils::getDmpDir},
        {"/db", &FileUtils::getDbDir},                 {"/tmp", &FileUtils::getTmpDir},
        {"/record", &FileUtils::getRecordDir},         {"/upgrade", &FileUtils::getUpgradeDir},
        {"/record_cache", &FileUtils::getRecordCacheDir}, {"/qml_cache", &FileUtils::getQmlCacheDir},
        {"/config", &FileUtils::getConfigDir},         {"/recording", &FileUtils::getRecordingDir},
        {"/record_temp", &FileUtils::getRecordTempDir},
    };
    // The folder is removed with its content so that the getter has to create it; an existing one
    // would prove nothing. XDG_DATA_HOME must therefore point at a place whose data may be lost.
    QDir(root + folder).removeRecursively();
    QVERIFY(!QDir(root + folder).exists());
    QCOMPARE(getters.value(folder)(), root + folder);
    QVERIFY(QDir(root + folder).exists()); // created on first use
}

void TestFileUtils::cachePath_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "https://cdn.example.com/a.png";
    QTest::newRow("one char differs") << "https://cdn.example.com/b.png";
    QTest::newRow("query and chinese") << "http://127.0.0.1:8080/课件/p1.jpg?x=1&y=2";
    // An empty URL is not a special case: it is hashed like the others and gets a path of the same
    // form.
    QTest::newRow("empty") << "";
}

void TestFileUtils::cachePath()
{
    QFETCH(QString, url);
    // The digest is taken over the UTF-8 bytes, which matters for the Chinese URL. Its first three
    // pairs of characters become nested folders: a digest starting with "abcdef" is stored under
    // Resource/ab/cd/ef, with the full digest as the file name.
    const QString digest = md5Hex(url.toUtf8());
    const QString expected = FileUtils::getAppDataDir() + QStringLiteral("/Resource/%1/%2/%3/%4")
                                                              .arg(digest.mid(0, 2), digest.mid(2, 2), digest.mid(4, 2), digest);
    const QString path = FileUtils::getResourceFileFromUrl(url);
    QCOMPARE(path, expected);
    QCOMPARE(FileUtils::getResourceFileFromUrl(url), path);
    QVERIFY(QFileInfo(path).dir().exists());
    QVERIFY(!QFile::exists(path)); // only the folders are made
}

void TestFileUtils::copyFileToResource()
{
    QTemporaryDir dir;
    // The time makes the URL new for each run. The cache stays on disk and is not overwritten, so
    // with a fixed URL the first copy would fail from the second run on.
    const QString url = QStringLiteral("https://example.com/copy-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // This call already creates the folders for the URL, which is why the check for "creates
    // nothing" needs a second URL.
    const QString target = FileUtils::getResourceFileFromUrl(url);

    // A missing source fails and creates nothing for a fresh URL.
    const QString freshUrl = url + QStringLiteral("-fresh");
    // The folder is worked out by hand here, because asking getResourceFileFromUrl() for it would
    // create the very folders that must not exist.
    const QString freshDigest = md5Hex(freshUrl.toUtf8());
    QVERIFY(!FileUtils::copyFileToResource(dir.filePath(QStringLiteral("missing")), freshUrl));
    QVERIFY(!QDir(FileUtils::getResourceDir() + QLatin1Char('/') + freshDigest.left(2) + QLatin1Char('/')
                  + freshDigest.mid(2, 2) + QLatin1Char('/') + freshDigest.mid(4, 2))
                 .exists());

    const QString source = dir.filePath(QStringLiteral("src.bin"));
    QVERIFY(FileUtils::putFileContent(source, "first"));
    QVERIFY(FileUtils::copyFileToResource(source, url));
    QCOMPARE(FileUtils::getFileContent(target), QByteArray("first"));

    // The cache file is never overwritten.
    QVERIFY(FileUtils::putFileContent(source, "second"));
    // The refused copy has to report false as well as leave the old content, so a caller can tell
    // that its file was not taken.
    QVERIFY(!FileUtils::copyFileToResource(source, url));
    QCOMPARE(FileUtils::getFileContent(target), QByteArray("first"));

    // Already in place.
    QVERIFY(FileUtils::copyFileToResource(target, url));
    // Linux paths are case-sensitive: another case is another file.
    QVERIFY(!FileUtils::copyFileToResource(target.toUpper(), url));
}

void TestFileUtils::sizeAndDelete_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("existing") << "existing" << qint64(5) << true;
    // Deleting what is not there counts as success: the result tells whether the path is free
    // afterwards, not whether something was removed.
    QTest::newRow("missing") << "missing" << qint64(0) << true;
    QTest::newRow("empty path") << "empty" << qint64(0) << true;
    // A file in a read-only folder cannot be removed (skipped as root).
    QTest::newRow("read-only folder") << "readonly" << qint64(3) << false;
    QTest::newRow("folder in the way") << "busy" << qint64(-1) << false;
}

void TestFileUtils::sizeAndDelete()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(bool, deleted);

    // The path stays empty for the kind "empty", which no branch below handles.
    QTemporaryDir dir;
    QString path;
    if (kind == QLatin1String("existing")) {
        path = dir.filePath(QStringLiteral("f"));
        QVERIFY(FileUtils::putFileContent(path, "12345"));
    } else if (kind == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("nothing"));
    } else if (kind == QLatin1String("readonly")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
        path = dir.filePath(QStringLiteral("ro/f"));
        QVERIFY(FileUtils::putFileContent(path, "abc"));
        // Removing a file needs write permission on its folder, not on the file, so the folder
        // loses it. Execute permission stays, or the file's size could not be read.
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
    }
    if (kind == QLatin1String("readonly") && QFileInfo(dir.filePath(QStringLiteral("ro"))).isWritable())
        QSKIP("running as root: permissions do not stop removal");
    if (kind == QLatin1String("busy")) {
        // A non-empty folder at the path cannot be removed as a file, even by root.
        path = dir.filePath(QStringLiteral("busy"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("busy/inner")));
    }

    if (size >= 0) // -1: a folder's size depends on the file system
        QCOMPARE(FileUtils::getFileSize(path), size);
    QCOMPARE(FileUtils::deleteFile(path), deleted);
    // A refused deletion must leave things in place: for "busy" deleteFile() gives false and the
    // folder still exists.
    QCOMPARE(QFile::exists(path), !deleted && !path.isEmpty());
    FileUtils::removeFile(path); // never throws or complains
    // The folder gets its write permission back so that QTemporaryDir can clear it away. In the
    // other rows there is no "ro" folder and the call has no effect.
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFileUtils::putAndGetContent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.txt"));
    QVERIFY(FileUtils::putFileContent(path, "longer content"));
    // The second text is shorter on purpose: written over the first without truncating, it would
    // leave "shortr content".
    QVERIFY(FileUtils::putFileContent(path, "short"));
    QCOMPARE(FileUtils::getFileContent(path), QByteArray("short")); // truncated, not overlaid
    // Writing nothing empties the file and counts as a failure.
    QVERIFY(!FileUtils::putFileContent(path, QByteArray()));
    // The size shows that the old content is gone even though the call returned false.
    QCOMPARE(FileUtils::getFileSize(path), qint64(0));
}

void TestFileUtils::unreadContent_data()
{
    QTest::addColumn<bool>("there"); // something stands at the path
    QTest::addColumn<int>("errors"); // error lines naming the path
    // A cache or settings file not written yet: nothing to read, no fault.
    QTest::newRow("missing") << false << 0;
    // There, but no file to read: the disk is not as the program left it.
    QTest::newRow("a folder in its place") << true << 1;
}

// What cannot be read is empty; only what stands there unread is an error.
void TestFileUtils::unreadContent()
{
    QFETCH(bool, there);
    QFETCH(int, errors);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("students.list"));
    if (there)
        QVERIFY(QDir().mkpath(path));
    // The capture starts after the folder is made, so that it holds the messages of the read and
    // not those of the setup.
    TestLogCapture log;
    QCOMPARE(FileUtils::getFileContent(path), QByteArray());
    // Filtering by the temporary path leaves out messages about other files.
    const QStringList lines = log.messages().filter(path);
    QCOMPARE(lines.filter(QStringLiteral("[ERROR] FileUtils::getFileContent open file ")).size(), errors);
    // The first count checks the wording of the error; this one makes sure that no further line,
    // of whatever level, names the path.
    QCOMPARE(lines.size(), errors);
}

void TestFileUtils::readOnlyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ro.txt"));
    QVERIFY(FileUtils::putFileContent(path, "keep"));
    QFile::setPermissions(path, QFile::ReadOwner);
    if (QFileInfo(path).isWritable())
        QSKIP("running as root: permissions do not stop writing");
    // Both halves matter: the failure must be reported, and the attempt must not have truncated
    // the file first.
    QVERIFY(!FileUtils::putFileContent(path, "replace"));
    QCOMPARE(FileUtils::getFileContent(path), QByteArray("keep"));
}

void TestFileUtils::saveBitmapToLocal()
{
    // The file name is built from the clock's milliseconds, so a fixed clock makes it predictable
    // and puts both pictures in the same millisecond.
    TestClock clock(1570844465123);
    QPixmap picture(8, 6);
    picture.fill(Qt::red);
    // The format is passed in capitals here, yet the file name ends in lowercase ".png". When the
    // whole class runs in order, dataRootAndFolders() has emptied the tmp folder by now, so no
    // picture from an earlier run is in the way.
    const QString first = FileUtils::saveBitmapToLocal(picture, QStringLiteral("PNG"));
    QCOMPARE(first, FileUtils::getTmpDir() + QStringLiteral("/1570844465123.png"));
    QCOMPARE(QImage(first).size(), QSize(8, 6));

    // Same millisecond: the second picture gets a name of its own and the
    // first, which may still wait for its upload, stays as it was.
    QPixmap other(4, 4);
    other.fill(Qt::blue);
    const QString second = FileUtils::saveBitmapToLocal(other, QStringLiteral("png"));
    QCOMPARE(second, FileUtils::getTmpDir() + QStringLiteral("/1570844465123_1.png"));
    QCOMPARE(QImage(second).size(), QSize(4, 4));
    QCOMPARE(QImage(first).size(), QSize(8, 6));

    // A null picture cannot be saved, and the caller learns it from the empty path.
    QCOMPARE(FileUtils::saveBitmapToLocal(QPixmap(), QStringLiteral("png")), QString());
}

void TestFileUtils::configRoundTrip()
{
    // The values cover what a JSON round trip could damage: non-ASCII text, quotes inside a
    // string, digits that must stay text, and a nested array.
    QJsonObject object{{"init", true}, {"org_name", QStringLiteral("机构 \"A\"")}, {"org_id", "1024"},
                       {"list", QJsonArray{1, 2}}};
    QVERIFY(FileUtils::saveConfigData(object));
    QCOMPARE(FileUtils::readConfigData(), object);
    // The four spaces show that the file is written indented, so it can be read and edited by
    // hand.
    QVERIFY(FileUtils::getFileContent(FileUtils::getConfigFilePath()).contains("    \"init\": true"));

    // This is valid JSON but not an object, so reading gives an empty object, just as for the
    // missing file below.
    QVERIFY(FileUtils::putFileContent(FileUtils::getConfigFilePath(), "[1,2]"));
    QCOMPARE(FileUtils::readConfigData(), QJsonObject());
    QFile::remove(FileUtils::getConfigFilePath());
    QCOMPARE(FileUtils::readConfigData(), QJsonObject());
}

QTEST_MAIN(TestFileUtils)
#include "tst_fileutils.moc"
