// A student or the service hands the class a picture far too large to
// decode (20000 x 20000 pixels in a few hundred KB of PNG), on every path a
// picture comes in by, or floods it with picture addresses on a server that
// never answers. What the teacher feels is checked: the longest stall of the
// window, the memory the process takes meanwhile, the notice she gets where
// she asked for the picture, and the connections the addresses open.
#include "ClassHarness.h"
#include "GuiStallProbe.h"
#include "HangGuard.h"
#include "SilentServer.h"
#include "SimStudent.h"
#include "StudentPhotoSteps.h"
#include "TestPictures.h"
#include "TestLogCapture.h"
#include "ToastTexts.h"

#include "modules/live/TeachingAssistant/TQMaterialComments.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "utils/CFileDownloader.h"
#include "utils/CPictureLoader.h"
#include "utils/FileUtils.h"

#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kStudent = 20001;
constexpr int kWaitMs = kHangGuardMs;
constexpr int kHugeSide = 20000;
constexpr qint64 kMB = 1024 * 1024;
// Bounds that hold on a loaded machine under the sanitizers, yet far below
// what a full decode costs (seconds of stall, gigabytes).
constexpr qint64 kStallBoundMs = 1500;
constexpr qint64 kGrowthBoundBytes = 200 * kMB;

// The first note of the course's first material: its address.
QString firstNoteUrl()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    for (const MaterialDetailBean *material : course ? course->course_materials : QList<MaterialDetailBean *>())
        for (const FileBean &page : material->mFileItems)
            for (const auto &note : page.correlations)
                if (!note.data.fileUrl.empty())
                    return QString::fromStdString(note.data.fileUrl);
    return QString();
}

// The material and page of a note address.
bool noteAt(const QString &url, qint64 *materialId, int *page, int *index)
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    for (const MaterialDetailBean *material : course ? course->course_materials : QList<MaterialDetailBean *>())
        for (size_t p = 0; p < material->mFileItems.size(); ++p)
            for (size_t n = 0; n < material->mFileItems[p].correlations.size(); ++n)
                if (QString::fromStdString(material->mFileItems[p].correlations[n].data.fileUrl) == url) {
                    *materialId = material->materialId;
                    *page = int(p);
                    *index = int(n);
                    return true;
                }
    return false;
}

QString figures(const char *what, const GuiStallProbe &probe)
{
    return QStringLiteral("%1: longest stall %2 ms, memory +%3 MB (peak +%4 MB)")
        .arg(QLatin1String(what))
        .arg(probe.longestStallMs())
        .arg(probe.residentGrowthBytes() / kMB)
        .arg(probe.peakResidentGrowthBytes() / kMB);
}

// A teaching class with the student in its data channel.
bool openWithStudent(ClassHarness &harness, TQLiveBroadCastActivity **window, SimStudent **student)
{
    *window = harness.openTeaching();
    *student = *window ? harness.addStudent(kStudent) : nullptr;
    return *student && QTest::qWaitFor(
                           [] {
                               const CParticipantBean *p = TQDataModelBean::m_pOngoingCourse->getParticipant(kStudent);
                               return p && p->mClassJoinedInData;
                           },
                           kWaitMs);
}

} // namespace

class TestHostilePictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hugePicture_data();
    void hugePicture();
    void addressFlood();

private:
    QByteArray m_huge;
};

void TestHostilePictures::initTestCase()
{
    m_huge = hugeGreyPng(kHugeSide);
    QVERIFY(m_huge.size() < 1024 * 1024);
    QCOMPARE(CPictureLoader::headerSize(QString()), QSize());
}

void TestHostilePictures::hugePicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal"); // the log line's words
    QTest::addColumn<QString>("notice");  // the toast; none where she did not ask

    QTest::newRow("camera frame") << "camera" << "snapshot of 20001 refused" << "";
    QTest::newRow("photo answer") << "photo" << "refused: 20000x20000" << "学生的图片太大，无法显示";
    QTest::newRow("homework picture") << "homework" << "refused: 20000x20000" << "作业图片太大，无法显示";
    QTest::newRow("note image") << "note" << "too large 20000x20000" << "备注图片太大，无法显示";
}

void TestHostilePictures::hugePicture()
{
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    QFETCH(QString, notice);

    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    SimStudent *student = nullptr;
    QVERIFY(openWithStudent(harness, &window, &student));
    QQuickView *view = window->quickView();
    const QString served = QStringLiteral("/files/hostile/%1.png").arg(path);
    const QString url = harness.service().baseUrl() + served;
    QFile::remove(FileUtils::getResourceFileFromUrl(url));
    harness.service().setReply(served, StandInService::Reply::raw(m_huge, 200, "image/png"));

    // The class as the teacher has it when the picture comes.
    TQMaterialComments *notes = window->getMaterialComments();
    QString noteUrl;
    if (path == QLatin1String("camera")) {
        QVERIFY(studentTile(view, kStudent, kWaitMs));
    } else if (path == QLatin1String("photo")) {
        QVERIFY(askForPhoto(window, kStudent, kWaitMs));
    } else if (path == QLatin1String("homework")) {
        QVERIFY(clickShown(view, QStringLiteral("pictureAnswerItem"), kWaitMs));
        QVERIFY(window->context()->m_pRunningOnsiteHomework);
    } else {
        // The service's note of the first page is the huge picture.
        noteUrl = firstNoteUrl();
        QVERIFY(!noteUrl.isEmpty());
        QFile::remove(FileUtils::getResourceFileFromUrl(noteUrl));
        harness.service().setReply(QUrl(noteUrl).path(), StandInService::Reply::raw(m_huge, 200, "image/png"));
    }
    clearAllToasts();
    const qint64 heldBefore = CPictureLoader::heldBytes();
    TestLogCapture log;
    GuiStallProbe probe;
    probe.start();

    if (path == QLatin1String("camera")) {
        // Sent from a thread of its own, as it would come from the network:
        // the GUI thread's stalls are the class's.
        std::atomic<int> refusedSends{-1};
        std::thread sender([&] {
            refusedSends = student->sendImage(QStringLiteral("user/image/%1/1").arg(kStudent), m_huge, 1, true);
        });
        QTest::qWaitFor([&] { return refusedSends >= 0; }, kWaitMs);
        sender.join();
        QCOMPARE(refusedSends.load(), 0);
    } else if (path == QLatin1String("photo") || path == QLatin1String("homework")) {
        sendPhotoNotice(*student, kStudent, url);
    } else {
        qint64 material = 0;
        int page = 0;
        int index = 0;
        QVERIFY(noteAt(noteUrl, &material, &page, &index));
        notes->showComments(material, page, index, 0, 0);
        notes->show();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!log.messages().filter(refusal).isEmpty(), kWaitMs);
    if (!notice.isEmpty())
        QTRY_VERIFY(allToastTexts().contains(notice));
    // Whatever decoding was started has ended before the figures are read.
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    probe.stop();
    std::fprintf(stderr, "%s\n", qPrintable(figures(QTest::currentDataTag(), probe)));

    QVERIFY2(probe.longestStallMs() < kStallBoundMs, qPrintable(figures(QTest::currentDataTag(), probe)));
    QVERIFY2(probe.residentGrowthBytes() < kGrowthBoundBytes, qPrintable(figures(QTest::currentDataTag(), probe)));
    QVERIFY2(probe.peakResidentGrowthBytes() < kGrowthBoundBytes, qPrintable(figures(QTest::currentDataTag(), probe)));
    // One notice at most, and only where she asked for the picture.
    QCOMPARE(allToastTexts().filter(QStringLiteral("太大")).size(), notice.isEmpty() ? 0 : 1);
    // Nothing of it is held decoded.
    QCOMPARE(CPictureLoader::heldBytes(), heldBefore);
    if (notes)
        notes->hide();
}

void TestHostilePictures::addressFlood()
{
    SilentServer silent;
    QVERIFY(silent.listen());
    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    SimStudent *student = nullptr;
    QVERIFY(openWithStudent(harness, &window, &student));
    QVERIFY(clickShown(window->quickView(), QStringLiteral("pictureAnswerItem"), kWaitMs));
    TQOnsiteHomeworkLayout *review = window->context()->m_pRunningOnsiteHomework;
    QVERIFY(review);

    // 600 picture addresses from one student, on a server that never answers.
    constexpr int kAddresses = 600;
    GuiStallProbe probe;
    probe.start();
    int mostRunning = 0;
    // Sent from a thread of their own, as they would come from the network:
    // the GUI thread's stalls are the class's.
    const QString base = silent.baseUrl();
    std::thread sender([student, base] {
        for (int i = 0; i < kAddresses; ++i)
            sendPhotoNotice(*student, kStudent, base + QStringLiteral("/hw/%1.png").arg(i));
    });
    const QString last = QStringLiteral("GET /hw/%1.png HTTP/1.1").arg(kAddresses - 1);
    const bool lastAsked = QTest::qWaitFor(
        [&] {
            mostRunning = qMax(mostRunning, CFileDownloader::runningCountOf(QString::number(kStudent)));
            return silent.requestLines().contains(last);
        },
        kWaitMs);
    sender.join();
    QVERIFY(lastAsked);
    probe.stop();
    std::fprintf(stderr, "%s, %d downloads and %d connections at once, %d in all, %d requests\n",
                 qPrintable(figures("address flood", probe)), mostRunning, silent.mostOpenAtOnce(),
                 silent.connectionsSeen(), int(silent.requestLines().size()));

    // His share of the queue at most, and each newer address drops the older.
    QVERIFY2(silent.mostOpenAtOnce() <= CFileDownloader::kMaxRunningPerOwner,
             qPrintable(QString::number(silent.mostOpenAtOnce())));
    QVERIFY(mostRunning <= CFileDownloader::kMaxRunningPerOwner);
    QCOMPARE(CFileDownloader::runningCountOf(QString::number(kStudent)), 1);
    QCOMPARE(CFileDownloader::queuedCount(), 0);
    // The window's stall here is the handling of 600 messages from one
    // student, which the bounds on a student's floods govern; what the
    // addresses themselves cost is the connections and the memory.
    QVERIFY2(probe.residentGrowthBytes() < kGrowthBoundBytes, qPrintable(figures("address flood", probe)));
    QVERIFY2(probe.peakResidentGrowthBytes() < kGrowthBoundBytes, qPrintable(figures("address flood", probe)));
}

QTEST_MAIN(TestHostilePictures)
#include "tst_hostilepictures.moc"
