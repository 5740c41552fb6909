// The log and dump upload pack: collecting, naming, the LZMA zip archive (read
// back by Python's zipfile) and the clean-up around it.
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"
#include "TestClock.h"
#include "TestLogCapture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

// 50 * 1024 * 1024 bytes, and an exclusive bound: the collectBySize rows expect 52428799 bytes to
// be collected and 52428800 to stay where it is.
constexpr qint64 kLimit = 52428800;

// True only when the whole array was accepted. The file is closed, and so flushed, when `file`
// leaves scope, so a test may read or pack the path as soon as this returns.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Lets tests name nested paths such as "/sub/inner.log" directly. A folder that can't be made
    // shows up as a failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A sparse file: sizes around the 50 MiB limit without writing them.
bool writeSparse(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

// The same seed gives the same bytes on each run, while different seeds keep two files of equal
// size apart. Bytes this random hardly compress, which makes them a stand-alone case beside
// logText.
QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator random(seed);
    // The array starts with undefined contents, so the loop must write each byte; a size of 0
    // gives an empty array.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Text shaped like the program's log, varied enough that LZMA has work to do.
QByteArray logText(qint64 size)
{
    // The fixed seed makes the text repeatable. It also makes a shorter text the beginning of a
    // longer one: logText(1000) equals the first 1000 bytes of logText(50000).
    QRandomGenerator random(7);
    QByteArray text;
    // The loop may run past `size` by part of a line, and a line is well under 200 bytes, so the
    // text grows without reallocating.
    text.reserve(int(size) + 200);
    while (text.size() < size) {
        text += "[2019-10-12 09:41:";
        text += QByteArray::number(random.bounded(10, 60));
        text += ".";
        text += QByteArray::number(random.bounded(100, 1000));
        text += "] TQRealTimeManager::onMessage [LOG] uid=";
        text += QByteArray::number(random.bounded(100000, 999999));
        text += " x=";
        text += QByteArray::number(random.bounded(1920));
        text += " y=";
        text += QByteArray::number(random.bounded(1080));
        text += random.bounded(4) == 0 ? " 课堂消息 ok\r\n" : " seq\r\n";
    }
    // Gives exactly `size` bytes. The cut may fall inside a line or a multi-byte character, which
    // does no harm because archives are compared byte for byte.
    text.truncate(int(size));
    return text;
}

// Leaves an empty real folder at `path`, whatever was there before: nothing, a folder with
// contents, a plain file or a link.
void emptyFolder(const QString &path)
{
    QFileInfo info(path);
    // A plain file would make mkpath fail, and packFailureKeepsFiles puts one at "/tmp". A link
    // goes itself, so that removeRecursively can't empty the folder it points to.
    if (info.isFile() || info.isSymLink())
        QFile::remove(path);
    QDir dir(path);
    dir.removeRecursively();
    // removeRecursively deletes the folder as well as its contents, so it has to be made again.
    dir.mkpath(QStringLiteral("."));
}

struct ZipCheck
{
    // The entry names in the order the script reports them. They are filled in even when `error`
    // is set, but stay empty if python3 didn't finish.
    QStringList names;
    QString error; // empty when the archive passed
};

// Reads the archive with Python's zipfile: exact entry names (or at least them
// with `subset`), method 14, CRCs, and every named entry byte for byte.
ZipCheck pythonCheck(const QString &archive, const QMap<QString, QString> &manifest, bool subset = false)
{
    ZipCheck result;
    QTemporaryDir dir;
    QJsonObject object;
    // Maps an entry name to the path of a file holding the bytes expected under that name. QMap
    // sorts its keys, so the manifest says nothing about entry order; a caller who cares compares
    // `names`.
    for (auto it = manifest.cbegin(); it != manifest.cend(); ++it)
        object.insert(it.key(), it.value());
    const QString manifestPath = dir.filePath(QStringLiteral("manifest.json"));
    writeFile(manifestPath, QJsonDocument(object).toJson());

    QStringList arguments{QStringLiteral(CHECK_ZIP_SCRIPT), archive, manifestPath};
    if (subset)
        arguments << QStringLiteral("--subset");
    QProcess python;
    python.start(QStringLiteral("python3"), arguments);
    // Also false when python3 could not be started, so both cases end in this error. The second
    // wait lets the killed process end before `python` is destroyed.
    if (!python.waitForFinished(60000)) {
        python.kill();
        python.waitForFinished();
        result.error = QStringLiteral("python3 did not finish");
        return result;
    }
    // Output that is no JSON gives an empty object, hence no names and no errors. The exit code
    // tested below is then what reveals a script that broke down.
    const QJsonObject answer = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const QJsonValue &name : answer.value(QStringLiteral("names")).toArray())
        result.names << name.toString();
    QStringList errors;
    for (const QJsonValue &error : answer.value(QStringLiteral("errors")).toArray())
        errors << error.toString();
    // The two texts go in through one arg() call, so a "%3" inside an error message is not taken
    // for a placeholder.
    if (python.exitCode() != 0 || !errors.isEmpty())
        result.error = QStringLiteral("exit %1: %2 %3")
                           .arg(python.exitCode())
                           .arg(errors.join(QStringLiteral("; ")), QString::fromUtf8(python.readAllStandardError()));
    return result;
}

// Python's own command-line test of an archive.
QString zipfileTool(const QString &archive)
{
    // A check without the project's own script. An empty result means it passed; otherwise the
    // text holds both output streams, so a Python traceback reaches the test's failure message.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-t"), archive});
    if (!python.waitForFinished(60000)) {
        python.kill();
        python.waitForFinished();
        return QStringLiteral("python3 -m zipfile did not finish");
    }
    const QString output = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    if (python.exitCode() != 0 || !output.contains(QStringLiteral("Done testing")))
        return QStringLiteral("exit %1: %2").arg(python.exitCode()).arg(output);
    return QString();
}

// Full paths, hidden files included, so a forgotten partial file can't escape a comparison with an
// empty list. A folder that doesn't exist also gives an empty list. Sorted, because QDirIterator
// promises no order.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Built from local time, so the "2019_10_12_09_41_30" in the expected pack names holds in whatever
// time zone the test runs. The milliseconds are 0, which packSameSecondKeepsEarlierPack relies on.
qint64 packClock()
{
    return QDateTime(QDate(2019, 10, 12), QTime(9, 41, 30)).toMSecsSinceEpoch();
}

} // namespace

// The tests share the program's data folders, its current log file and m_work, so they can't run
// side by side. Qt Test calls init() before each test function and each data row, which is what
// keeps one row's files out of the next.
class TestLogPack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileName_data();
    void fileName();
    void uniqueName_data();
    void uniqueName();

    void compressFiles_data();
    void compressFiles();
    void compressFilesFailure_data();
    void compressFilesFailure();
    void compressFilesReplacesOldArchive();

    void collectBySize_data();
    void collectBySize();
    void collectSkipsAndKeepsWaitingDumps();

    void packNothing();
    void packLogAndDump();
    void packBigLog();
    void packFailureKeepsFiles();
    void packSameSecondKeepsEarlierPack();
    void concurrentPacksLoseNothing();

private:
    // Lies apart from the folders the packer collects from, so a reference copy survives a pack
    // that removes its source.
    QTemporaryDir m_work; // sources for compressFiles and reference copies
};

// A failure here stops the whole run, so a machine without python3 gives one clear message instead
// of a failure in each archive test.
void TestLogPack::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(), "python3 is needed");
    QVERIFY(m_work.isValid());
}

// Leftovers would change results: a log still waiting would be collected into the next pack, and
// an earlier pack of the same second would turn the expected name into "...(1).zip".
void TestLogPack::init()
{
    const QString root = FileUtils::getAppDataDir();
    for (const char *name : {"/xlog", "/dmp", "/tempUpload", "/tmp"})
        emptyFolder(root + QLatin1String(name));
    // QTemporaryDir holds on to the path only, so the folder can be removed and made again under
    // it, and is still deleted at the end.
    QDir(m_work.path()).removeRecursively();
    QDir().mkpath(m_work.path());
}

// The name is the last part that isn't blank, with both kinds of slash as separators. "/a/ b c /
// /" splits into "", "a", " b c ", "  " and ""; the last two are passed over and " b c " is
// trimmed to "b c".
void TestLogPack::fileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "/a/b/c.log" << "c.log";
    QTest::newRow("backslashes") << "C:\\data\\dmp\\x.dmp" << "x.dmp";
    QTest::newRow("trailing slash gives the folder") << "/a/b/" << "b";
    QTest::newRow("blank parts skipped, result trimmed") << "/a/ b c /  /" << "b c";
    QTest::newRow("bare name") << "name.txt" << "name.txt";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only separators") << "//\\ /" << "";
}

void TestLogPack::fileName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(FileUtils::getFileName(path), name);
}

// The number goes before the last dot and counts up from 1 to the first free name, so a gap is
// filled: with "a.log" and "a(2).log" taken, the answer is "a(1).log". A dot in first place starts
// no extension, so the number then goes at the end.
void TestLogPack::uniqueName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QString>("unique");
    QTest::newRow("free") << "a.log" << QStringList{"b.log"} << "a.log";
    QTest::newRow("first clash") << "a.log" << QStringList{"a.log"} << "a(1).log";
    QTest::newRow("second clash") << "a.log" << QStringList{"a.log", "a(1).log"} << "a(2).log";
    QTest::newRow("smallest free number") << "a.log" << QStringList{"a.log", "a(2).log"} << "a(1).log";
    QTest::newRow("letter case differs") << "A.log" << QStringList{"a.log"} << "A.log";
    QTest::newRow("last dot splits") << "x.tar.gz" << QStringList{"x.tar.gz"} << "x.tar(1).gz";
    QTest::newRow("leading dot is no extension") << ".profile" << QStringList{".profile"} << ".profile(1)";
    QTest::newRow("no extension") << "core" << QStringList{"core"} << "core(1)";
}

void TestLogPack::uniqueName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, used);
    QFETCH(QString, unique);
    QCOMPARE(FileUtils::makeUniqueName(name, used), unique);
    // Ties isNameInList to an exact, case-sensitive match: "A.log" is not in a list holding
    // "a.log", which is why it stays unnumbered above.
    QCOMPARE(FileUtils::isNameInList(name, used), used.contains(name));
}

void TestLogPack::compressFiles_data()
{
    // Sources are paths below the work folder with their size; a size of -1
    // names a file that does not exist.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QStringList>("entries");
    // Nothing to pack is still a success, and the result must be a valid archive without entries.
    QTest::newRow("empty set") << QStringList() << QList<int>() << QStringList();
    // Entry names drop the folders, so three files named a.log meet. They are numbered in list
    // order, and the empty one keeps its place as a(2).log.
    QTest::newRow("colliding names")
        << QStringList{"a/a.log", "b/a.log", "c/a.log", "d/core", "e/core", "f/b.dmp"}
        << QList<int>{1000, 5000, 0, 10, 10, 300000}
        << QStringList{"a.log", "a(1).log", "a(2).log", "core", "core(1)", "b.dmp"};
    QTest::newRow("missing file skipped") << QStringList{"a.log", "gone.log", "b.log"} << QList<int>{100, -1, 200}
                                          << QStringList{"a.log", "b.log"};
    QTest::newRow("chinese name, incompressible dump")
        << QStringList{"课堂日志.log", "crash.DMP"} << QList<int>{70000, 2 * 1024 * 1024}
        << QStringList{"课堂日志.log", "crash.DMP"};
}

void TestLogPack::compressFiles()
{
    QFETCH(QStringList, sources);
    QFETCH(QList<int>, sizes);
    QFETCH(QStringList, entries);
    QStringList paths;
    QStringList existing;
    for (int i = 0; i < sources.size(); ++i) {
        const QString path = m_work.filePath(sources.at(i));
        paths << path;
        if (sizes.at(i) >= 0) {
            // A seed for each source lets the byte comparison catch swapped entries: d/core and
            // e/core are both 10 bytes long, but are filled from seeds 4 and 5.
            QVERIFY(writeFile(path, randomBytes(quint32(i + 1), sizes.at(i))));
            existing << path;
        }
    }
    const QString archive = m_work.filePath(QStringLiteral("out.zip"));
    QVERIFY(FileUtils::compressFiles(paths, archive));
    QVERIFY(!QFile::exists(archive + QStringLiteral(".part")));

    QMap<QString, QString> manifest;
    // Entries pair with the sources that exist, not with all of them: when gone.log is skipped,
    // entry 1 is b.log, which is source 2.
    for (int i = 0; i < entries.size(); ++i)
        manifest.insert(entries.at(i), existing.at(i));
    const ZipCheck check = pythonCheck(archive, manifest);
    QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
    QCOMPARE(check.names, entries); // in list order
    const QString tool = zipfileTool(archive);
    QVERIFY2(tool.isEmpty(), qPrintable(tool));
    for (const QString &path : existing)
        QVERIFY(QFile::exists(path)); // compressFiles itself never removes sources
}

// Each row breaks a different step: reading a source after an earlier one was added, creating the
// archive, and clearing the old archive out of the way.
void TestLogPack::compressFilesFailure_data()
{
    QTest::addColumn<QString>("archiveName");
    QTest::addColumn<bool>("directoryInList");
    QTest::addColumn<QString>("logged");
    QTest::newRow("unreadable source mid-way") << "out.zip" << true << "add file sub to zip get error";
    QTest::newRow("archive folder missing") << "no/such/folder/out.zip" << false << "add file a.log to zip get error";
    QTest::newRow("old archive cannot be removed") << "busy.zip" << false << "error for exist zip file path";
}

void TestLogPack::compressFilesFailure()
{
    QFETCH(QString, archiveName);
    QFETCH(bool, directoryInList);
    QFETCH(QString, logged);
    const QString a = m_work.filePath(QStringLiteral("a.log"));
    const QString b = m_work.filePath(QStringLiteral("b.log"));
    QVERIFY(writeFile(a, logText(50000)));
    QVERIFY(writeFile(b, logText(1000)));
    QStringList files{a, b};
    if (directoryInList) {
        QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("sub"))));
        // Placed between the two logs, so a.log is already in the archive when the folder fails to
        // be read.
        files.insert(1, m_work.filePath(QStringLiteral("sub")));
    }
    const QString archive = m_work.filePath(archiveName);
    // A folder with a file in it can't be deleted as a file, so the old archive can't be cleared.
    if (archiveName == QLatin1String("busy.zip"))
        QVERIFY(writeFile(archive + QStringLiteral("/inside"), "x")); // a folder in the archive's place

    TestLogCapture capture;
    QVERIFY(!FileUtils::compressFiles(files, archive));
    QVERIFY2(capture.messages().join(QLatin1Char('\n')).contains(logged), qPrintable(logged));
    // No half archive: neither the archive nor its partial file is left.
    QVERIFY(!QFileInfo(archive).isFile());
    QVERIFY(!QFile::exists(archive + QStringLiteral(".part")));
    // A failed call must leave its sources alone, or the logs would be lost along with the
    // archive.
    QVERIFY(QFile::exists(a));
    QVERIFY(QFile::exists(b));
}

void TestLogPack::compressFilesReplacesOldArchive()
{
    const QString a = m_work.filePath(QStringLiteral("a.log"));
    QVERIFY(writeFile(a, logText(4000)));
    const QString archive = m_work.filePath(QStringLiteral("out.zip"));
    // Far longer than the new archive, so writing over its start alone would leave a long tail of
    // z behind the zip data.
    QVERIFY(writeFile(archive, QByteArray(100000, 'z')));
    QVERIFY(FileUtils::compressFiles({a}, archive));
    const ZipCheck check = pythonCheck(archive, {{QStringLiteral("a.log"), a}});
    QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
}

void TestLogPack::collectBySize_data()
{
    QTest::addColumn<bool>("dump");
    QTest::addColumn<qint64>("size");
    // "collected": moved to the upload folder and listed. "kept": left in place and reported as
    // too large. "deleted": gone from both places and not listed.
    QTest::addColumn<QString>("outcome");
    QTest::newRow("log empty") << false << qint64(0) << "deleted";
    QTest::newRow("log 1 byte") << false << qint64(1) << "collected";
    QTest::newRow("log just below the limit") << false << kLimit - 1 << "collected";
    QTest::newRow("log at the limit") << false << kLimit << "kept";
    QTest::newRow("log 60 MiB") << false << qint64(60) * 1024 * 1024 << "kept";
    QTest::newRow("dump empty") << true << qint64(0) << "deleted";
    QTest::newRow("dump just below the limit") << true << kLimit - 1 << "collected";
    QTest::newRow("dump at the limit") << true << kLimit << "kept";
}

void TestLogPack::collectBySize()
{
    QFETCH(bool, dump);
    QFETCH(qint64, size);
    QFETCH(QString, outcome);
    const QString name = dump ? QStringLiteral("x.dmp") : QStringLiteral("x.log");
    const QString source = (dump ? FileUtils::getDmpDir() : FileUtils::getLogDir()) + QLatin1Char('/') + name;
    const QString target = FileUtils::getTempUploadDir() + QLatin1Char('/') + name;
    QVERIFY(writeSparse(source, size));

    TestLogCapture capture;
    const QStringList collected = FileUtils::getFileListNeedUpload();
    // Source and target together tell the three outcomes apart; "deleted" is the one where neither
    // file exists.
    QCOMPARE(collected.contains(target), outcome == QLatin1String("collected"));
    QCOMPARE(QFile::exists(target), outcome == QLatin1String("collected"));
    QCOMPARE(QFile::exists(source), outcome == QLatin1String("kept"));
    if (outcome == QLatin1String("collected"))
        QCOMPARE(QFileInfo(target).size(), size);
    const QString tooLarge = QStringLiteral("get %1 file need compress file %2 size error %3")
                                 .arg(dump ? QStringLiteral("dmp") : QStringLiteral("log"), source)
                                 .arg(size);
    // Checked in both directions: the message must appear for a file that is too large and must
    // not appear for the others.
    QCOMPARE(capture.messages().join(QLatin1Char('\n')).contains(tooLarge), outcome == QLatin1String("kept"));
}

// Logs are taken from the top of their folder only, dumps from subfolders too, and both land
// directly in the upload folder: "deep/er/y.dmp" becomes "y.dmp". Hidden files and links are
// passed over in both.
void TestLogPack::collectSkipsAndKeepsWaitingDumps()
{
    const QString logs = FileUtils::getLogDir();
    const QString dumps = FileUtils::getDmpDir();
    const QString staging = FileUtils::getTempUploadDir();
    QVERIFY(writeFile(logs + "/b.log", "b"));
    QVERIFY(writeFile(logs + "/a.log", "new a"));
    QVERIFY(writeFile(logs + "/.hidden.log", "h"));
    QVERIFY(writeFile(logs + "/sub/inner.log", "i"));
    QVERIFY(writeFile(m_work.filePath("outside.log"), "o"));
    QVERIFY(QFile::link(m_work.filePath("outside.log"), logs + "/link.log"));
    QVERIFY(writeFile(dumps + "/deep/er/y.dmp", "y"));
    QVERIFY(writeFile(dumps + "/z.dmp", "new z"));
    QVERIFY(writeFile(dumps + "/.h.dmp", "h"));
    QVERIFY(QFile::link(m_work.filePath("outside.log"), dumps + "/l.dmp"));
    // Left over from a failed pack: a log of the same name is replaced, a dump is not.
    QVERIFY(writeFile(staging + "/a.log", "old a"));
    QVERIFY(writeFile(staging + "/z.dmp", "old z"));

    TestLogCapture capture;
    const QStringList collected = FileUtils::getFileListNeedUpload();
    // indexOf gives -1 for a missing path, so the chain of comparisons below proves presence and
    // order at once. b.log was written first, yet a.log must come first.
    const int a = collected.indexOf(staging + "/a.log");
    const int b = collected.indexOf(staging + "/b.log");
    const int y = collected.indexOf(staging + "/y.dmp");
    QVERIFY(a >= 0 && b > a && y > b); // logs first, then dumps
    // The waiting dump is neither listed nor overwritten; the new z.dmp stays in the dump folder,
    // as checked below, so both crashes survive.
    QVERIFY(!collected.contains(staging + "/z.dmp"));
    QCOMPARE(FileUtils::getFileContent(staging + "/a.log"), QByteArray("new a"));
    QCOMPARE(FileUtils::getFileContent(staging + "/z.dmp"), QByteArray("old z"));
    QVERIFY(capture.messages().join('\n').contains(QStringLiteral("check exist %1/a.log, remove %2/a.log").arg(logs, staging)));
    QVERIFY(capture.messages().join('\n').contains(QStringLiteral("rename %1/b.log=>%2/b.log").arg(logs, staging)));
    for (const QString &stays : {logs + "/.hidden.log", logs + "/sub/inner.log", logs + "/link.log", dumps + "/z.dmp",
                                 dumps + "/.h.dmp", dumps + "/l.dmp"})
        QVERIFY2(QFileInfo(stays).exists(), qPrintable(stays));
    QVERIFY(!QFile::exists(dumps + "/deep/er/y.dmp"));
    // The link's target is empty when nothing is there, so this fails only if the link itself was
    // moved.
    QVERIFY(QFileInfo(staging + "/link.log").symLinkTarget().isEmpty());
    QVERIFY(!QFile::exists(staging + "/inner.log"));
}

// With nothing to pack the result is an empty list and no archive, but the log is still switched.
// The "begin compress" line is looked for in the file that is current after the call.
void TestLogPack::packNothing()
{
    TestClock clock(packClock());
    const QString before = CLog::currentLogPath();
    QCOMPARE(FileUtils::getCompressedLogFile(), QStringList());
    QVERIFY(CLog::currentLogPath() != before); // a new log file all the same
    QVERIFY(TestLogCapture::currentLogFileText().contains(QStringLiteral("begin compress logFile ")));
    QCOMPARE(filesUnder(FileUtils::getTmpDir()), QStringList());
}

void TestLogPack::packLogAndDump()
{
    TestClock clock(packClock());
    const QString log = FileUtils::getLogDir() + "/VeltroLecture_1.log";
    const QString dump = FileUtils::getDmpDir() + "/sub/2019_10_12_09_40_00.dmp";
    QVERIFY(writeFile(log, logText(1024)));
    QVERIFY(writeFile(dump, randomBytes(3, 1024)));
    // A successful pack removes its sources, so the bytes to compare with must be saved
    // beforehand.
    QVERIFY(QFile::copy(log, m_work.filePath("log.ref")));
    QVERIFY(QFile::copy(dump, m_work.filePath("dump.ref")));
    const QString before = CLog::currentLogPath();

    const QStringList result = FileUtils::getCompressedLogFile();
    // The time comes from the test clock. "_with_crash" belongs to a pack that holds a dump;
    // packBigLog, with a log alone, expects the name without it.
    const QString pack = FileUtils::getTmpDir() + "/ZiraverUroruvo2019_10_12_09_41_30_with_crash.zip";
    QCOMPARE(result, QStringList{pack});
    const ZipCheck check = pythonCheck(pack, {{"VeltroLecture_1.log", m_work.filePath("log.ref")},
                                              {"2019_10_12_09_40_00.dmp", m_work.filePath("dump.ref")}});
    QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
    const QString tool = zipfileTool(pack);
    QVERIFY2(tool.isEmpty(), qPrintable(tool));

    QVERIFY(!QFile::exists(log));
    QVERIFY(!QFile::exists(dump));
    // Once the archive is written, the moved files must go from the upload folder too, or the next
    // pack would find them again.
    QCOMPARE(filesUnder(FileUtils::getTempUploadDir()), QStringList());
    QCOMPARE(filesUnder(FileUtils::getTmpDir()), QStringList{pack}); // no partial file left
    QVERIFY(CLog::currentLogPath() != before);
    const QString text = TestLogCapture::currentLogFileText();
    QVERIFY(text.contains("FileUtils::getCompressedLogFile begin compress logFile " + pack));
    QVERIFY(text.contains("FileUtils::getCompressedLogFile remove logFile " + FileUtils::getTempUploadDir()
                          + "/2019_10_12_09_40_00.dmp"));
    QVERIFY(text.contains("FileUtils::compressFiles compress all files done"));
}

void TestLogPack::packBigLog()
{
    TestClock clock(packClock());
    const QString log = FileUtils::getLogDir() + "/VeltroLecture_big.log";
    // 20,000,000 bytes: large, yet below kLimit, so the log is collected and not left behind as
    // too large.
    QVERIFY(writeFile(log, logText(20 * 1000 * 1000)));
    QVERIFY(QFile::copy(log, m_work.filePath("big.ref")));

    const QStringList result = FileUtils::getCompressedLogFile();
    const QString pack = FileUtils::getTmpDir() + "/ZiraverUroruvo2019_10_12_09_41_30.zip";
    QCOMPARE(result, QStringList{pack});
    const ZipCheck check = pythonCheck(pack, {{"VeltroLecture_big.log", m_work.filePath("big.ref")}});
    QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
    const QString tool = zipfileTool(pack);
    QVERIFY2(tool.isEmpty(), qPrintable(tool));
    // Under 6,666,666 bytes, a third of the source, which an archive that merely stored the log
    // could not reach.
    QVERIFY(QFileInfo(pack).size() < 20 * 1000 * 1000 / 3);
}

void TestLogPack::packFailureKeepsFiles()
{
    TestClock clock(packClock());
    // The temporary folder is a plain file, so no pack can be written there.
    const QString tmp = FileUtils::getAppDataDir() + "/tmp";
    // init() has made this a folder, which must go before a plain file can take its name.
    QDir(tmp).removeRecursively();
    QVERIFY(writeFile(tmp, "not a folder"));
    QVERIFY(writeFile(FileUtils::getLogDir() + "/a.log", "log a"));
    QVERIFY(writeFile(FileUtils::getDmpDir() + "/b.dmp", "dump b"));

    const QStringList result = FileUtils::getCompressedLogFile();
    const QString staging = FileUtils::getTempUploadDir();
    // When the archive can't be written, the caller gets the collected files themselves, logs
    // before dumps, from the upload folder. Nothing is deleted.
    QCOMPARE(result, (QStringList{staging + "/a.log", staging + "/b.dmp"}));
    QCOMPARE(FileUtils::getFileContent(staging + "/a.log"), QByteArray("log a"));
    QCOMPARE(FileUtils::getFileContent(staging + "/b.dmp"), QByteArray("dump b"));
    // The filter matches ".zip" anywhere in the path, so a ".zip.part" left behind would fail this
    // as well.
    QCOMPARE(filesUnder(FileUtils::getAppDataDir()).filter(".zip"), QStringList());
    // A failed check above returns before this line; emptyFolder() in init() then clears the file
    // for the next test.
    QFile::remove(tmp);
}

void TestLogPack::packSameSecondKeepsEarlierPack()
{
    TestClock clock(packClock());
    QVERIFY(writeFile(FileUtils::getLogDir() + "/first.log", "first"));
    QVERIFY(writeFile(m_work.filePath("first.ref"), "first"));
    const QStringList first = FileUtils::getCompressedLogFile();
    // From 09:41:30.000 to 09:41:30.400, so the time in the name doesn't change and the second
    // pack needs the "(1)".
    clock.advance(400); // the same second: the name would be the same
    QVERIFY(writeFile(FileUtils::getLogDir() + "/second.log", "second"));
    QVERIFY(writeFile(m_work.filePath("second.ref"), "second"));
    const QStringList second = FileUtils::getCompressedLogFile();

    const QString name = FileUtils::getTmpDir() + "/ZiraverUroruvo2019_10_12_09_41_30";
    QCOMPARE(first, QStringList{name + ".zip"});
    QCOMPARE(second, QStringList{name + "(1).zip"});
    // The first pack may still wait for its upload: it is intact.
    ZipCheck check = pythonCheck(first.at(0), {{"first.log", m_work.filePath("first.ref")}}, true);
    QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
    check = pythonCheck(second.at(0), {{"second.log", m_work.filePath("second.ref")}}, true);
    QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
}

// Two threads pack the same 40 logs at once. How the files are shared out is left open, and one
// thread may get nothing; what counts is that the packs together hold each log once.
void TestLogPack::concurrentPacksLoseNothing()
{
    TestClock clock(packClock());
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("log%1.log").arg(i);
        QVERIFY(writeFile(FileUtils::getLogDir() + '/' + names.last(), logText(20000 + i)));
    }
    QStringList results[2];
    // Each thread writes only its own element, and the joins come before the results are read, so
    // the array needs no lock.
    std::thread one([&] { results[0] = FileUtils::getCompressedLogFile(); });
    std::thread two([&] { results[1] = FileUtils::getCompressedLogFile(); });
    one.join();
    two.join();

    QStringList packed;
    for (const QStringList &result : results) {
        for (const QString &pack : result) {
            // A pack that failed would return the collected files instead, as in
            // packFailureKeepsFiles, so the ending tells the two apart.
            QVERIFY2(pack.endsWith(".zip"), qPrintable(pack));
            // Which logs are in this pack isn't known, so the manifest is empty; the names read
            // back are gathered and judged together below.
            const ZipCheck check = pythonCheck(pack, {}, true);
            QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
            packed += check.names;
        }
    }
    // Each file in exactly one pack; the program's own log files may join them.
    packed = packed.filter(QRegularExpression("^log\\d+\\.log$"));
    // Sorting both lists the same way makes the comparison count: a log packed twice gives 41
    // names, a lost one 39.
    packed.sort();
    names.sort();
    QCOMPARE(packed, names);
    QCOMPARE(filesUnder(FileUtils::getTempUploadDir()), QStringList());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestLogPack)
#include "tst_logpack.moc"
