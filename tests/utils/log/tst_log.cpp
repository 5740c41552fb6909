#include "TestClock.h"
#include "TestLogCapture.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"
#include "utils/log/LogPace.h"
#include "utils/text/OutsideText.h"
#include "utils/log/SenderLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString lastLine()
{
    const QStringList lines = fileLines(CLog::currentLogPath());
    return lines.isEmpty() ? QString() : lines.last();
}

const qint64 kInstant = QDateTime(QDate(2019, 10, 12), QTime(9, 41, 5, 123)).toMSecsSinceEpoch();

} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void firstFileAndReset();
    void lineFormat_data();
    void lineFormat();
    void explicitPathLeavesCurrentFile();
    void consolePieces_data();
    void consolePieces();
    void printfCutsAtLimit_data();
    void printfCutsAtLimit();
    void threadsNeverMixLines();
    void senderLinesMergedPerMinute();
    void senderTracesHaveABudget();
    void linesASenderCausesArePaced();
    void oneSenderCostsTheLogLittle();
    void crowdNeverHidesAFirstLine_data();
    void crowdNeverHidesAFirstLine();
    void crowdOnThreads();
    void senderSamples_data();
    void senderSamples();
    void outsideTextQuoted_data();
    void outsideTextQuoted();
    void recordNeverStartsALine_data();
    void recordNeverStartsALine();
    void sendersOnManyThreads();
    void mergedLinePace_data();
    void mergedLinePace();
    void folderCapRemovesOldestFirst();
    void currentFileIsNeverRemoved();
};

void TestLog::firstFileAndReset()
{
    // The first file of the process was named while the program loaded.
    const QString first = CLog::currentLogPath();
    QVERIFY2(first.startsWith(FileUtils::getAppDataDir() + QStringLiteral("/xlog/VeltroLecture_Windows_0_")), qPrintable(first));
    QVERIFY(first.endsWith(QStringLiteral("_1.log")));
    QVERIFY(QDir(FileUtils::getAppDataDir() + QStringLiteral("/xlog")).exists());

    TestClock clock(kInstant);
    CLog::resetLogFile();
    // The name says when the file was started, to the second.
    QCOMPARE(QFileInfo(CLog::currentLogPath()).fileName(),
             QStringLiteral("VeltroLecture_Windows_0_2019_10_12_09_41_05_2.log"));
    CLog::log(QStringLiteral("after reset"));
    QVERIFY(QFile::exists(CLog::currentLogPath()));
    QVERIFY(lastLine().endsWith(QStringLiteral("[LOG] after reset")));
}

void TestLog::lineFormat_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    QTest::newRow("error with tag") << 2 << "KV::set " << "boom" << "[2019-10-12 09:41:05.123] KV::set [ERROR] boom";
    QTest::newRow("log") << 1 << "a.cpp f (12) " << "x=1" << "[2019-10-12 09:41:05.123] a.cpp f (12) [LOG] x=1";
    QTest::newRow("empty print") << -1 << "" << "" << "[2019-10-12 09:41:05.123] [DEBUG] ";
    QTest::newRow("chinese") << 0 << "标签 " << "中文测试，好" << "[2019-10-12 09:41:05.123] 标签 [DEBUG] 中文测试，好";
    // The stamp's time is the row's: the milliseconds padded, and a later
    // second or day never shows the one written before.
    QTest::newRow("milliseconds padded") << 1 << "" << "a" << "[2019-10-12 09:41:05.007] [LOG] a";
    QTest::newRow("next second") << 1 << "" << "b" << "[2019-10-12 09:41:06.050] [LOG] b";
    QTest::newRow("next day") << 1 << "" << "c" << "[2019-10-13 00:00:00.000] [LOG] c";
}

void TestLog::lineFormat()
{
    QFETCH(int, level);
    QFETCH(QString, tag);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    // The instant of the row's stamp.
    TestClock clock(
        QDateTime::fromString(expected.mid(1, 23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toMSecsSinceEpoch());
    switch (level) {
    case -1: CLog::print(message); break;
    case 0: CLog::debug(message, tag); break;
    case 1: CLog::log(message, tag); break;
    default: CLog::error(message, tag); break;
    }
    QCOMPARE(lastLine(), expected);

    QFile file(CLog::currentLogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith(expected.toUtf8() + "\r\n"));
}

void TestLog::explicitPathLeavesCurrentFile()
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.log"));
    const QString current = CLog::currentLogPath();
    CLog::error(QStringLiteral("elsewhere"), QString(), other);
    QCOMPARE(CLog::currentLogPath(), current);
    QCOMPARE(fileLines(other).size(), 1);
    QVERIFY(fileLines(other).first().endsWith(QStringLiteral("[ERROR] elsewhere")));
    QVERIFY(!lastLine().endsWith(QStringLiteral("elsewhere")));

    // A folder that does not exist: nothing is written, nothing breaks.
    CLog::log(QStringLiteral("lost"), QString(), dir.filePath(QStringLiteral("missing/x.log")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/x.log"))));
}

void TestLog::consolePieces_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<QList<int>>("pieces");

    QTest::newRow("debug 2047") << 0 << 2047 << QList<int>{2047};
    QTest::newRow("debug 2048") << 0 << 2048 << QList<int>{2048};
    QTest::newRow("debug 2049") << 0 << 2049 << QList<int>{2048, 1};
    QTest::newRow("debug 5000") << 0 << 5000 << QList<int>{2048, 2048, 904};
    QTest::newRow("error 10000 whole") << 2 << 10000 << QList<int>{10000};
    QTest::newRow("log 10000 whole") << 1 << 10000 << QList<int>{10000};
}

void TestLog::consolePieces()
{
    QFETCH(int, level);
    QFETCH(int, lineLength);
    QFETCH(QList<int>, pieces);

    // The console line is the stamp, the level tag, the tag and the message.
    const QString levelTag = level == 0 ? "[DEBUG] " : level == 1 ? "[LOG] " : "[ERROR] ";
    const int overhead = QStringLiteral("[2019-10-12 09:41:05.123] ").size() + levelTag.size();
    const QString message(lineLength - overhead, QLatin1Char('m'));

    TestClock clock(kInstant);
    TestLogCapture capture;
    if (level == 0)
        CLog::debug(message);
    else if (level == 1)
        CLog::log(message);
    else
        CLog::error(message);

    QList<int> sizes;
    for (const QString &piece : capture.messages())
        sizes.append(piece.size());
    QCOMPARE(sizes, pieces);
    const QtMsgType expectedType = level == 0 ? QtDebugMsg : QtWarningMsg;
    for (QtMsgType type : capture.types())
        QCOMPARE(type, expectedType);
    QCOMPARE(capture.messages().join(QString()), QStringLiteral("[2019-10-12 09:41:05.123] ") + levelTag + message);
}

void TestLog::printfCutsAtLimit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("logged");

    const QByteArray big(50000, 'p');
    QTest::newRow("50000 bytes") << big << big.left(CLog::kPrintfBufferSize - 1);
    const QByteArray exact(CLog::kPrintfBufferSize - 1, 'q');
    QTest::newRow("exactly the limit") << exact << exact;
    // A three-byte character that would straddle the limit is left out whole.
    const QByteArray straddle = QByteArray(CLog::kPrintfBufferSize - 2, 'r') + "中文";
    QTest::newRow("utf8 boundary") << straddle << QByteArray(CLog::kPrintfBufferSize - 2, 'r');
    QTest::newRow("chinese format") << QByteArray("课程 42 开始") << QByteArray("课程 42 开始");
}

void TestLog::printfCutsAtLimit()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, logged);
    CLog::printf("%s", text.constData());
    const QString line = lastLine();
    QVERIFY(line.endsWith(QStringLiteral("[DEBUG] ") + QString::fromUtf8(logged)));
    QVERIFY(!line.endsWith(QStringLiteral("[DEBUG] ") + QString::fromUtf8(logged) + QLatin1Char('p')));
}

void TestLog::threadsNeverMixLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("threads.log"));
    TestLogCapture quiet; // keeps thousands of console lines out of the test output
    constexpr int kThreads = 8;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, path] {
            for (int i = 0; i < kLines; ++i) {
                // Alternate the two entry points: printf formats on this thread.
                if (i % 2)
                    CLog::log(QStringLiteral("t%1 i%2 %3").arg(t).arg(i).arg(QString(200, QChar(u'汉'))), QString(), path);
                else
                    CLog::printf("t%d i%d %s", t, i, QByteArray(300, char('a' + t)).constData());
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    // printf lines go to the current file; the others to `path`.
    const QRegularExpression logShape(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[LOG\] t(\d) i(\d+) 汉{200}$)"));
    QSet<QString> seen;
    for (const QString &line : fileLines(path)) {
        const QRegularExpressionMatch match = logShape.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line.left(120)));
        seen.insert(match.captured(1) + QLatin1Char('/') + match.captured(2));
    }
    QCOMPARE(seen.size(), kThreads * kLines / 2);

    const QRegularExpression printfShape(QStringLiteral(R"(^\[[^\]]+\] \[DEBUG\] t(\d) i(\d+) ([a-h])\3{299}$)"));
    int printfLines = 0;
    for (const QString &line : fileLines(CLog::currentLogPath())) {
        if (!line.contains(QStringLiteral("[DEBUG] t")))
            continue;
        const QRegularExpressionMatch match = printfShape.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line.left(120)));
        QCOMPARE(match.captured(3).at(0).toLatin1(), char('a' + match.captured(1).toInt()));
        ++printfLines;
    }
    QCOMPARE(printfLines, kThreads * kLines / 2);
}

namespace {

// The lines captured that hold `text`.
int linesWith(const TestLogCapture &capture, const QString &text)
{
    return capture.messages().filter(text).size();
}

void refuse(qint64 sender, const QString &kind, int bytes)
{
    SenderLog::write(CLog::LEVEL_ERROR, QStringLiteral("T "), sender, kind, bytes,
                     QStringLiteral("refused %1 bytes from %2").arg(bytes).arg(sender));
}

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        total += file.size();
    return total;
}

// A file in the log folder of `bytes` bytes, last written `ageSecs` ago.
QString oldLogFile(const QString &name, int bytes, int ageSecs)
{
    const QString path = FileUtils::getLogDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(bytes, 'o')) != bytes)
        return QString();
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime);
    return path;
}

} // namespace

void TestLog::senderLinesMergedPerMinute()
{
    TestClock clock(kInstant);
    SenderLog::flush();
    TestLogCapture capture;
    // One sender's refusals of a kind: the first is written, the rest counted.
    for (int i = 0; i < 5; ++i)
        refuse(7, QStringLiteral("envelopes refused"), 100);
    refuse(8, QStringLiteral("envelopes refused"), 10);
    refuse(7, QStringLiteral("records refused"), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("refused 100 bytes from 7")), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("from 8")), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("refused 1 bytes from 7")), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("more")), 0);

    // Within the minute nothing more; once it is over the count is told,
    // with the next line in full.
    clock.advance(SenderLog::kMinuteMs - 1);
    refuse(7, QStringLiteral("envelopes refused"), 100);
    QCOMPARE(linesWith(capture, QStringLiteral("from 7")), 2);
    clock.advance(1);
    refuse(7, QStringLiteral("envelopes refused"), 100);
    QCOMPARE(capture.messages().filter(QStringLiteral("more")),
             QStringList{QStringLiteral("[2019-10-12 09:42:05.123] [ERROR] T student 7: 5 more envelopes refused "
                                        "within a minute (500 bytes)")});
    QCOMPARE(linesWith(capture, QStringLiteral("refused 100 bytes from 7")), 2);
    // A clock set back starts the minute afresh.
    clock.set(kInstant - 1000);
    refuse(7, QStringLiteral("envelopes refused"), 3);
    QCOMPARE(linesWith(capture, QStringLiteral("refused 3 bytes from 7")), 1);

    // What is counted when the class ends is told then.
    refuse(7, QStringLiteral("envelopes refused"), 4);
    SenderLog::flush();
    QCOMPARE(linesWith(capture, QStringLiteral("student 7: 1 more envelopes refused within a minute (4 bytes)")), 1);
}

void TestLog::senderTracesHaveABudget()
{
    TestClock clock(kInstant);
    SenderLog::flush();
    TestLogCapture capture;
    for (int i = 0; i < SenderLog::kTracedPerMinute + 5; ++i)
        SenderLog::write(CLog::LEVEL_LOG, QString(), 42, QStringLiteral("actions handled"), 10,
                         QStringLiteral("handle action %1").arg(i), SenderLog::kTracedPerMinute);
    QCOMPARE(linesWith(capture, QStringLiteral("handle action")), SenderLog::kTracedPerMinute);
    SenderLog::flush();
    QCOMPARE(linesWith(capture, QStringLiteral("student 42: 5 more actions handled within a minute (50 bytes)")), 1);

    // Lines of a scope's sender; without a scope a line is written as it is.
    {
        const SenderLog::Scope scope(43);
        for (int i = 0; i < 3; ++i)
            SenderLog::writeInScope(CLog::LEVEL_DEBUG, QString(), QStringLiteral("words"), 2, QStringLiteral("scoped"));
    }
    for (int i = 0; i < 3; ++i)
        SenderLog::writeInScope(CLog::LEVEL_DEBUG, QString(), QStringLiteral("words"), 2, QStringLiteral("unscoped"));
    SenderLog::flush();
    QCOMPARE(linesWith(capture, QStringLiteral("scoped")), 1 + 3);
    QCOMPARE(linesWith(capture, QStringLiteral("student 43: 2 more words within a minute (4 bytes)")), 1);

    // Beyond the senders kept apart, one count stands for all the others.
    for (int sender = 1000; sender < 1000 + SenderLog::kMostSenders + 10; ++sender)
        refuse(sender, QStringLiteral("spread"), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("refused 1 bytes from")), SenderLog::kMostSenders + 1);
    SenderLog::flush();
    QCOMPARE(linesWith(capture, QStringLiteral("9 more lines of further senders within a minute (9 bytes)")), 1);
}

// Whatever code writes a line while a sender's message is handled, the line
// is his: so many of a kind a minute (lines alike up to their first number
// or quoted text), the rest counted; lines written through SenderLog keep
// their own budget, and lines outside the scope are written as they are.
void TestLog::linesASenderCausesArePaced()
{
    TestClock clock(kInstant);
    SenderLog::flush();
    TestLogCapture capture;
    {
        const SenderLog::PacedScope paced(77);
        for (int i = 0; i < 50; ++i) {
            CLog::printf("user %d joined", 77);
            CLog::log(QStringLiteral("name \"x%1\" seen").arg(i), QStringLiteral("T "));
            refuse(77, QStringLiteral("own kind"), 1);
        }
        // A scope within keeps its own sender, and gives the outer one back.
        {
            const SenderLog::PacedScope inner(78);
            for (int i = 0; i < 10; ++i)
                CLog::printf("user %d joined", 78);
        }
        CLog::printf("user %d joined", 77);
    }
    for (int i = 0; i < 10; ++i)
        CLog::printf("user %d left", 79);
    QCOMPARE(linesWith(capture, QStringLiteral("user 77 joined")), SenderLog::kCausedPerMinute);
    QCOMPARE(linesWith(capture, QStringLiteral("name \"x")), SenderLog::kCausedPerMinute);
    QCOMPARE(linesWith(capture, QStringLiteral("refused 1 bytes from 77")), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("user 78 joined")), SenderLog::kCausedPerMinute);
    QCOMPARE(linesWith(capture, QStringLiteral("user 79 left")), 10);
    SenderLog::flush();
    QCOMPARE(linesWith(capture, QStringLiteral("student 77: %1 more lines like \"user\"").arg(51 - SenderLog::kCausedPerMinute)), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("student 77: %1 more lines like \"T name\"").arg(50 - SenderLog::kCausedPerMinute)), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("student 77: 49 more own kind")), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("student 78: %1 more").arg(10 - SenderLog::kCausedPerMinute)), 1);

    // A minute later he has his lines again.
    clock.advance(SenderLog::kMinuteMs);
    {
        const SenderLog::PacedScope paced(77);
        CLog::printf("user %d joined", 77);
    }
    QCOMPARE(linesWith(capture, QStringLiteral("user 77 joined")), SenderLog::kCausedPerMinute + 1);
}

void TestLog::oneSenderCostsTheLogLittle()
{
    // A student refused 1,000 times a minute for an hour, in ten ways: the
    // log grows by his first lines and one count a minute and kind.
    TestClock clock(kInstant);
    SenderLog::flush();
    TestLogCapture quiet;
    const QString path = CLog::currentLogPath();
    const qint64 before = QFileInfo(path).size();
    const std::string envelope(29 * 1024, 'x');
    for (int minute = 0; minute < 60; ++minute) {
        for (int i = 0; i < 1000; ++i) {
            SenderLog::write(CLog::LEVEL_DEBUG, QString(), 20001, QStringLiteral("kind %1").arg(i % 10),
                             qint64(envelope.size()),
                             QStringLiteral("refused %1").arg(SenderLog::sample(envelope)), i % 10 == 0 ? 20 : 1);
        }
        clock.advance(SenderLog::kMinuteMs);
    }
    SenderLog::flush();
    const qint64 grown = QFileInfo(path).size() - before;
    std::fprintf(stderr, "FIGURES one sender, 60,000 refusals of 29 KB in an hour: the log grew %lld KB\n",
                 static_cast<long long>(grown >> 10));
    QVERIFY2(grown < (1 << 20), qPrintable(QString::number(grown)));
}

namespace {

// The product's traced kinds a student's messages cause, and how many full
// lines a minute each gets.
const QList<QPair<QString, int>> &tracedKinds()
{
    static const QList<QPair<QString, int>> kinds{
        {QStringLiteral("actions handled"), SenderLog::kTracedPerMinute},
        {QStringLiteral("actions done"), SenderLog::kTracedPerMinute},
        {QStringLiteral("chat messages"), SenderLog::kTracedPerMinute},
        {QStringLiteral("private messages"), SenderLog::kTracedPerMinute},
        {QStringLiteral("raised hands"), SenderLog::kTracedPerMinute},
        {QStringLiteral("pictures"), SenderLog::kTracedPerMinute},
        {QStringLiteral("history requests"), SenderLog::kTracedPerMinute},
        {QStringLiteral("writing actions"), SenderLog::kTracedPerMinute},
        {QStringLiteral("partitions received"), SenderLog::kTracedPerMinute},
        {QStringLiteral("partitions refused"), 1},
        {QStringLiteral("presence notices"), SenderLog::kTracedPerMinute},
    };
    return kinds;
}

// A student of the crowd sends one more of `kind` (its index in tracedKinds()).
void crowdLine(qint64 sender, int kind, int round, int padding)
{
    static const std::string payload(29 * 1024, 'x');
    const QPair<QString, int> &k = tracedKinds().at(kind);
    SenderLog::write(CLog::LEVEL_LOG, QStringLiteral("TQBinaryTransporterManager "), sender, k.first,
                     qint64(payload.size()),
                     QStringLiteral("crowd %1 of %2 round %3 url=%4%5")
                         .arg(k.first)
                         .arg(sender)
                         .arg(round)
                         .arg(SenderLog::sample(payload), QString(padding, QLatin1Char('p'))),
                     k.second);
}

const qint64 kHonest = 20001;

QString honestLine(int minute)
{
    return QStringLiteral("refused envelope of %1: 29696 bytes, minute %2").arg(kHonest).arg(minute);
}

// `listed`: the class's handling of him knows him as a listed student.
void honestRefusal(int minute, bool listed = false)
{
    const SenderLog::Scope scope(kHonest, listed);
    SenderLog::write(CLog::LEVEL_ERROR, QStringLiteral("TQMessagePackagingService "), kHonest,
                     QStringLiteral("envelopes refused as too large"), 29696, honestLine(minute));
}

// His actions handled, a few a minute.
constexpr int kHonestTraces = 3;
void honestTraces(int minute)
{
    for (int i = 0; i < kHonestTraces; ++i)
        SenderLog::write(CLog::LEVEL_LOG, QString(), kHonest, QStringLiteral("actions handled"), 20,
                         QStringLiteral("honest trace %1 of minute %2").arg(i).arg(minute),
                         SenderLog::kTracedPerMinute);
}

// The log file's bytes from `offset` on.
QByteArray logFileFrom(qint64 offset)
{
    QFile file(CLog::currentLogPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.readAll();
}

// Lines of the crowd in `text`: those written in full, and those the merged
// lines count.
QPair<qint64, qint64> crowdWrittenAndCounted(const QByteArray &text)
{
    static const QRegularExpression merged(QStringLiteral(" (\\d+) more (.+) within a minute \\(\\d+ bytes\\)$"));
    qint64 written = 0;
    qint64 counted = 0;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.contains(QLatin1String("] TQBinaryTransporterManager [LOG] crowd ")))
            ++written;
        const QRegularExpressionMatch m = merged.match(line);
        if (m.hasMatch() && !line.contains(QStringLiteral("student %1:").arg(kHonest)))
            counted += m.captured(1).toLongLong();
    }
    return {written, counted};
}

// The log may grow by 10 MB an hour at most.
constexpr qint64 kMostBytesAMinute = (10ll << 20) / 60;

} // namespace

// A crowd of students sending as fast as they can, each in many of the
// product's traced kinds: an honest student's first refusal of each minute
// is still in the log file in full (and, beside one crowding sender, his
// few traces too), the file grows by less than 10 MB an hour, and every
// line of the crowd is either written or counted.
void TestLog::crowdNeverHidesAFirstLine_data()
{
    QTest::addColumn<int>("senders");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("rounds"); // lines of each kind a sender sends a minute
    QTest::addColumn<int>("padding"); // characters a line carries beyond the usual
    QTest::addColumn<bool>("honestKeptApart");
    QTest::addColumn<bool>("honestTracesKept");
    QTest::addColumn<bool>("honestListed"); // the caller names him a listed student
    QTest::newRow("one sender, eleven kinds") << 1 << 11 << 300 << 0 << true << true << false;
    QTest::newRow("fifty senders, eleven kinds") << 50 << 11 << 40 << 0 << true << false << false;
    QTest::newRow("as many senders as are kept apart")
        << SenderLog::kMostSenders - 1 << 11 << 8 << 0 << true << false << false;
    QTest::newRow("long lines") << 120 << 4 << 10 << 2000 << true << false << false;
    // Beyond the senders kept apart an unlisted one's line may be counted,
    // but the bound holds.
    QTest::newRow("more senders than are kept apart")
        << 3 * SenderLog::kMostSenders << 2 << 6 << 0 << false << false << false;
    // Made-up ids that took every unlisted place first never hide a student
    // of the class's list.
    QTest::newRow("made-up ids in every place, a listed student")
        << SenderLog::kMostSenders << 2 << 6 << 0 << true << false << true;
    QTest::newRow("three times the places, a listed student")
        << 3 * SenderLog::kMostSenders << 2 << 6 << 0 << true << false << true;
}

void TestLog::crowdNeverHidesAFirstLine()
{
    QFETCH(int, senders);
    QFETCH(int, kinds);
    QFETCH(int, rounds);
    QFETCH(int, padding);
    QFETCH(bool, honestKeptApart);
    QFETCH(bool, honestTracesKept);
    QFETCH(bool, honestListed);
    TestClock clock(kInstant);
    SenderLog::flush();
    TestLogCapture quiet;
    const qint64 start = QFileInfo(CLog::currentLogPath()).size();
    constexpr int kMinutes = 3;
    qint64 mostInAMinute = 0;
    qint64 sent = 0;
    for (int minute = 0; minute < kMinutes; ++minute) {
        const qint64 before = QFileInfo(CLog::currentLogPath()).size();
        for (int round = 0; round < rounds; ++round) {
            // Half-way through the minute's flood, his one refusal.
            if (round == rounds / 2) {
                honestRefusal(minute, honestListed);
                honestTraces(minute);
            }
            for (int s = 0; s < senders; ++s) {
                for (int k = 0; k < kinds; ++k)
                    crowdLine(30000 + s, k, round, padding);
            }
            sent += qint64(senders) * kinds;
        }
        clock.advance(SenderLog::kMinuteMs);
        if (minute == kMinutes - 1) {
            SenderLog::flush();
        } else {
            // The minute's merged lines are told with the next one's first.
            crowdLine(30000, 0, rounds, padding);
            ++sent;
        }
        mostInAMinute = qMax(mostInAMinute, QFileInfo(CLog::currentLogPath()).size() - before);
    }
    const QByteArray text = logFileFrom(start);
    int honestShown = 0;
    for (int minute = 0; minute < kMinutes; ++minute)
        honestShown += text.contains(QByteArrayLiteral("[ERROR] ") + honestLine(minute).toUtf8() + "\r\n") ? 1 : 0;
    std::fprintf(stderr,
                 "FIGURES %s: %d senders, %d kinds, %lld lines a minute: at most %lld KB a minute, %.1f MB an hour; "
                 "the honest first line written in %d of %d minutes\n",
                 QTest::currentDataTag(), senders, kinds, static_cast<long long>(sent / kMinutes),
                 static_cast<long long>(mostInAMinute >> 10), double(mostInAMinute) * 60 / (1 << 20), honestShown,
                 kMinutes);
    if (honestKeptApart)
        QCOMPARE(honestShown, kMinutes);
    const int tracesShown = text.count("] [LOG] honest trace ");
    if (honestTracesKept)
        QCOMPARE(tracesShown, kMinutes * kHonestTraces);
    // Beyond the senders kept apart, each of his lines not written is one
    // of the further senders' count.
    const QPair<qint64, qint64> crowd = crowdWrittenAndCounted(text);
    const int honestInCrowd = honestKeptApart ? 0 : kMinutes * (1 + kHonestTraces) - honestShown - tracesShown;
    QCOMPARE(crowd.first + crowd.second, sent + honestInCrowd);
    QVERIFY2(mostInAMinute < kMostBytesAMinute, qPrintable(QString::number(mostInAMinute)));
}

// The crowd on threads of its own, the honest student on another, all in
// one minute: his line is written, the minute stays within its bytes, and
// every line is written or counted once.
void TestLog::crowdOnThreads()
{
    TestClock clock(kInstant);
    SenderLog::flush();
    TestLogCapture quiet;
    const qint64 start = QFileInfo(CLog::currentLogPath()).size();
    constexpr int kThreads = 8;
    constexpr int kSendersEach = 20;
    constexpr int kRounds = 10;
    const int kinds = tracedKinds().size();
    std::atomic<int> lines{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, kinds, &lines] {
            for (int round = 0; round < kRounds; ++round) {
                for (int s = 0; s < kSendersEach; ++s) {
                    for (int k = 0; k < kinds; ++k) {
                        crowdLine(30000 + t * kSendersEach + s, k, round, 0);
                        ++lines;
                    }
                }
            }
        });
    }
    // He is refused while the crowd floods.
    const int total = kThreads * kSendersEach * kRounds * kinds;
    std::thread honest([&lines, total] {
        while (lines.load() < total / 2)
            std::this_thread::yield();
        honestRefusal(0);
    });
    for (std::thread &thread : threads)
        thread.join();
    honest.join();
    SenderLog::flush();
    const QByteArray text = logFileFrom(start);
    QVERIFY(text.contains(QByteArrayLiteral("[ERROR] ") + honestLine(0).toUtf8() + "\r\n"));
    const QPair<qint64, qint64> crowd = crowdWrittenAndCounted(text);
    QCOMPARE(crowd.first + crowd.second, qint64(total));
    QVERIFY2(text.size() < kMostBytesAMinute, qPrintable(QString::number(text.size())));
}

void TestLog::senderSamples_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("sample");
    QTest::newRow("short") << QByteArray("[-1,110,20001]") << "[-1,110,20001]";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("long") << QByteArray(29 * 1024, 'x') << QString(SenderLog::kSampleChars, QLatin1Char('x')) + QChar(0x2026);
    QTest::newRow("exactly the sample") << QByteArray(SenderLog::kSampleChars, 'y')
                                        << QString(SenderLog::kSampleChars, QLatin1Char('y'));
    // A line break or a direction control cannot shape the log.
    QTest::newRow("forged line") << QByteArray("a\r\n[2019-10-12 09:41:05.123] [ERROR] b") << "a??[2019-10-12 09:41:05.123] [ERROR] b";
    QTest::newRow("override") << QByteArray("\xe2\x80\xae\xe5\xb0\x8f\xe6\x98\x8e") << "?小明";
    QTest::newRow("characters, not bytes") << QByteArray("\xe8\xaf\xb4").repeated(100)
                                           << QString(SenderLog::kSampleChars, QChar(0x8BF4)) + QChar(0x2026);
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfeok") << QString(QChar(0xFFFD)) + QChar(0xFFFD) + "ok";
}

void TestLog::senderSamples()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, sample);
    QCOMPARE(SenderLog::sample(std::string_view(text.constData(), size_t(text.size()))), sample);
}

// What a log line quotes of a sender's text: it cannot end the line, start
// another, turn the line around or hide, and it is cut at a bound. The same
// from UTF-8 bytes and from text.
void TestLog::outsideTextQuoted_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain id") << QByteArray("20001_rtm") << "\"20001_rtm\"";
    QTest::newRow("empty") << QByteArray() << "\"\"";
    QTest::newRow("forged line") << QByteArray("20001_rtm\r\n[2019-10-12 09:41:05.123] [ERROR] b")
                                 << "\"20001_rtm\\r\\n[2019-10-12 09:41:05.123] [ERROR] b\"";
    QTest::newRow("quote, backslash, tab") << QByteArray("a\"b\\c\td") << "\"a\\\"b\\\\c\\td\"";
    QTest::newRow("escape and delete") << QByteArray("\x1b[2K\x7f") << "\"\\x1b[2K\\x7f\"";
    QTest::newRow("next line") << QByteArray("a\xc2\x85" "b") << "\"a\\u0085b\"";
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b") << "\"a\\u2028b\"";
    QTest::newRow("override") << QByteArray("\xe2\x80\xae\xe5\xb0\x8f\xe6\x98\x8e") << "\"\\u202e小明\"";
    QTest::newRow("zero width") << QByteArray("\xe5\xb0\x8f\xe2\x80\x8b") << "\"小\\u200b\"";
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << "\"" + QString::fromUtf8("\xf0\x9f\x98\x80") + "\"";
    QTest::newRow("long") << QByteArray(1000, 'x') << "\"" + QString(OutsideText::kQuotedChars, QLatin1Char('x')) + "\"" + QChar(0x2026);
    QTest::newRow("exactly the bound") << QByteArray(OutsideText::kQuotedChars, 'y')
                                       << "\"" + QString(OutsideText::kQuotedChars, QLatin1Char('y')) + "\"";
}

void TestLog::outsideTextQuoted()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, quoted);
    QCOMPARE(OutsideText::quoted(utf8), quoted);
    QCOMPARE(OutsideText::quoted(QString::fromUtf8(utf8)), quoted);
    QCOMPARE(OutsideText::quoted(std::string_view(utf8.constData(), size_t(utf8.size()))), quoted);

    // Bytes that are no UTF-8 character are written as bytes; half a
    // character of text as its unit.
    QCOMPARE(OutsideText::quoted(QByteArray("a\xff\xc0\xaf" "b\xe5\xb0")), QStringLiteral("\"a\\xff\\xc0\\xafb\\xe5\\xb0\""));
    QCOMPARE(OutsideText::quoted(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")), QStringLiteral("\"a\\ud800b\""));
}

// Whatever a record's text holds, every line of the file starts with a
// record's stamp or, where one of its records goes on, with a tab; other
// control characters are written as escapes.
void TestLog::recordNeverStartsALine_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines"); // after the stamp

    const QString forged = QStringLiteral("[2019-10-12 09:41:05.123] [ERROR] forged");
    QTest::newRow("CR LF") << "" << "a\r\n" + forged << QStringList{"[LOG] a", "\t" + forged};
    QTest::newRow("lone LF") << "" << "a\n" + forged << QStringList{"[LOG] a", "\t" + forged};
    QTest::newRow("lone CR") << "" << "a\r" + forged << QStringList{"[LOG] a", "\t" + forged};
    QTest::newRow("next line, separators") << "" << "a" + QString(QChar(0x85)) + "b" + QChar(0x2028) + "c" + QChar(0x2029)
                                           << QStringList{"[LOG] a", "\tb", "\tc", "\t"};
    QTest::newRow("in the tag") << "T\n" + forged + " " << "m" << QStringList{"T", "\t" + forged + " [LOG] m"};
    QTest::newRow("escape sequence") << "" << "a\x1b[2Kb\x7f" << QStringList{"[LOG] a\\x1b[2Kb\\x7f"};
    QTest::newRow("tab kept") << "" << "a\tb" << QStringList{"[LOG] a\tb"};
}

void TestLog::recordNeverStartsALine()
{
    QFETCH(QString, tag);
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    TestClock clock(kInstant);
    TestLogCapture quiet;
    CLog::resetLogFile();
    quiet.clear();
    CLog::log(message, tag);
    QFile file(CLog::currentLogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // No line break but the log's own.
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QStringList expected = lines;
    expected.first().prepend(QStringLiteral("[2019-10-12 09:41:05.123] "));
    QCOMPARE(fileLines(CLog::currentLogPath()), expected);
    // The console's copy is shaped alike.
    QCOMPARE(quiet.messages().size(), 1);
    const QStringList pieces = quiet.messages().first().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QCOMPARE(pieces.size(), lines.size());
    for (int i = 1; i < pieces.size(); ++i)
        QVERIFY(pieces.at(i).startsWith(QLatin1Char('\t')));
}

void TestLog::sendersOnManyThreads()
{
    SenderLog::flush();
    TestLogCapture capture;
    constexpr int kThreads = 6;
    constexpr int kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const SenderLog::Scope scope(500 + t);
            for (int i = 0; i < kLines; ++i) {
                // Half of them under one sender shared by all threads.
                if (i % 2)
                    refuse(499, QStringLiteral("shared"), 1);
                else
                    SenderLog::writeInScope(CLog::LEVEL_LOG, QString(), QStringLiteral("own"), 1,
                                            QStringLiteral("own %1").arg(500 + t));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    SenderLog::flush();
    // Every line is either written or counted once.
    QCOMPARE(linesWith(capture, QStringLiteral("refused 1 bytes from 499")), 1);
    QCOMPARE(linesWith(capture, QStringLiteral("student 499: %1 more shared").arg(kThreads * kLines / 2 - 1)), 1);
    for (int t = 0; t < kThreads; ++t) {
        QCOMPARE(linesWith(capture, QStringLiteral("own %1").arg(500 + t)), 1);
        QCOMPARE(linesWith(capture, QStringLiteral("student %1: %2 more own").arg(500 + t).arg(kLines / 2 - 1)), 1);
    }
}

void TestLog::folderCapRemovesOldestFirst()
{
    const QString folder = FileUtils::getLogDir();
    TestLogCapture quiet;
    CLog::resetLogFile();
    const QString first = oldLogFile(QStringLiteral("old_a.log"), 40000, 3000);
    const QString second = oldLogFile(QStringLiteral("old_b.log"), 40000, 2000);
    const QString third = oldLogFile(QStringLiteral("old_c.log"), 40000, 1000);
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());
    // Whatever else the folder held goes first: it is older still.
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        QFile older(file.absoluteFilePath());
        if (older.fileName() != first && older.fileName() != second && older.fileName() != third
            && older.open(QIODevice::Append))
            older.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    }

    // Room for the current file and two of the others.
    CLog::setCapsForTesting(100000, 64000);
    const QString current = CLog::currentLogPath();
    CLog::log(QStringLiteral("checked"));
    QVERIFY2(folderBytes(folder) <= 100000, qPrintable(QString::number(folderBytes(folder))));
    QVERIFY(!QFile::exists(first));
    QVERIFY(QFile::exists(second) && QFile::exists(third));
    QCOMPARE(CLog::currentLogPath(), current);

    // Lines past the file's cap go to a new file, and the oldest go on.
    const QString line(1000, QLatin1Char('l'));
    for (int i = 0; i < 100; ++i)
        CLog::log(line);
    QVERIFY(CLog::currentLogPath() != current);
    QVERIFY(QFile::exists(CLog::currentLogPath()));
    QVERIFY(!QFile::exists(second));
    QVERIFY2(folderBytes(folder) <= 100000 + 16000 + 2000, qPrintable(QString::number(folderBytes(folder))));
    CLog::setCapsForTesting(0, 0);
}

void TestLog::currentFileIsNeverRemoved()
{
    TestLogCapture quiet;
    CLog::resetLogFile();
    const QString current = CLog::currentLogPath();
    // A file that alone holds more than the folder may: the others go, it stays.
    CLog::log(QString(50000, QLatin1Char('c')));
    const QString other = oldLogFile(QStringLiteral("old_d.log"), 1000, 100);
    CLog::setCapsForTesting(20000, 1 << 20);
    CLog::log(QStringLiteral("after"));
    QCOMPARE(CLog::currentLogPath(), current);
    QVERIFY(lastLine().endsWith(QStringLiteral("after")));
    QVERIFY(!QFile::exists(other));
    QCOMPARE(QDir(FileUtils::getLogDir()).entryList(QDir::Files), QStringList{QFileInfo(current).fileName()});
    CLog::setCapsForTesting(0, 0);
}

QTEST_GUILESS_MAIN(TestLog)
// A merged line is due at once, then once a minute; a clock that went back
// (the product clock set anew) makes it due rather than silent for good.
void TestLog::mergedLinePace_data()
{
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<QVector<bool>>("due");
    QTest::newRow("first at once, then a minute later")
        << QVector<qint64>{1000, 1001, 60999, 61000, 61001} << QVector<bool>{true, false, false, true, false};
    QTest::newRow("clock went back") << QVector<qint64>{5000000, 1000, 1001} << QVector<bool>{true, true, false};
    QTest::newRow("from time 0") << QVector<qint64>{0, 1, 60000} << QVector<bool>{true, false, true};
}

void TestLog::mergedLinePace()
{
    QFETCH(QVector<qint64>, times);
    QFETCH(QVector<bool>, due);
    LogPace pace;
    for (int i = 0; i < times.size(); ++i)
        QVERIFY2(pace.due(times[i]) == due[i], qPrintable(QString::number(times[i])));
}

#include "tst_log.moc"
