// A student or the service hands the class a picture far too large to
// decode (20000 x 20000 pixels in a few hundred KB of PNG), a picture that is
// no JPEG or PNG (an SVG that draws a file of the teacher's disk), a PNG
// named .svg, or one whose decoder costs far more than its picture (16 bits
// a channel, a big progressive JPEG, a scan repeated 100,000 times), on
// every path a picture comes in by; or floods it with picture addresses on a
// server that never answers. What the teacher feels is checked: the longest
// stall of the window, the memory the process takes meanwhile, the notice she
// gets where she asked for the picture, what she sees, what the students
// receive, and the connections the addresses open.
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
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/live/videoprocess/TQPreviewView.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/network/CDownloadQueue.h"
#include "utils/network/CFileDownloader.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/storage/FileUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kStudent = 20001;
constexpr int kWaitMs = kHangGuardMs;
constexpr int kHugeSide = 20000;
constexpr qint64 kMB = 1024 * 1024;
// Bounds that hold on a loaded machine under the sanitizers, yet far below
// what a full decode costs (seconds of stall, gigabytes).
constexpr qint64 kStallBoundMs = 1500;
constexpr qint64 kGrowthBoundBytes = 200 * kMB;

QString figures(const char *what, const GuiStallProbe &probe)
{
    return QStringLiteral("%1: longest stall %2, memory +%3 MB (peak +%4 MB)")
        .arg(QLatin1String(what))
        .arg(probe.longestStallText())
        .arg(probe.residentGrowthBytes() / kMB)
        .arg(probe.peakResidentGrowthBytes() / kMB);
}

// The refusal's log line, and its notice where there is one.
void awaitRefusal(const TestLogCapture &log, const QString &refusal, const QString &notice)
{
    QTRY_VERIFY_WITH_TIMEOUT(!log.messages().filter(refusal).isEmpty(), kWaitMs);
    if (!notice.isEmpty())
        QTRY_VERIFY(allToastTexts().contains(notice));
}

// Once whatever decoding was started has ended, the window's longest stall
// and the memory taken meanwhile, printed and held to their bounds.
void stopWithinBounds(GuiStallProbe &probe)
{
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    probe.stop();
    const QString said = figures(QTest::currentDataTag(), probe);
    std::fprintf(stderr, "%s\n", qPrintable(said));
    QVERIFY2(probe.longestStallMs() < kStallBoundMs, qPrintable(said));
    QVERIFY2(probe.residentGrowthBytes() < kGrowthBoundBytes, qPrintable(said));
    QVERIFY2(probe.peakResidentGrowthBytes() < kGrowthBoundBytes, qPrintable(said));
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

// Whether every picture the window shows of its own accord has come and
// been decoded: the assistant's page previews are fetched one by one after
// the class opens and decoded by the view's own reader, so a count of the
// pictures held taken before they settle counts one of them against a row.
bool windowPicturesSettled(TQLiveBroadCastActivity *window)
{
    const TQTeachingAssistant *assistant = window->getTeachingAssistant();
    QQuickItem *root = window->quickView()->rootObject();
    QQuickItem *previews = root ? root->findChild<QQuickItem *>(QStringLiteral("previewView")) : nullptr;
    if (!assistant || !previews || previews->property("count").toInt() == 0 || assistant->isDownloading()
        || !assistant->downloadQueue().empty())
        return false;
    std::vector<QQuickItem *> items{window->quickView()->contentItem()};
    while (!items.empty()) {
        QQuickItem *item = items.back();
        items.pop_back();
        // Image.Loading: its reader is still at work.
        if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2)
            return false;
        const QList<QQuickItem *> children = item->childItems();
        items.insert(items.end(), children.begin(), children.end());
    }
    CPictureLoader::waitForDone();
    return true;
}

// The picture an SVG of an attacker draws from the teacher's disk, and the
// picture of a PNG named .svg: colours found nowhere else in the class.
const QColor kSecretColour(255, 0, 255);
const QColor kJadeColour(0, 168, 107);
const QColor kAmberColour(230, 150, 20);
const QColor kSlateColour(40, 120, 200);

// A camera picture named `name` from the student, sent from a thread of its
// own as it would come from the network, while this thread runs the window;
// answers how many of its sends were refused.
int sendCameraPicture(SimStudent &student, const QString &name, const QByteArray &bytes)
{
    std::atomic<int> refused{-1};
    std::thread sender([&] {
        refused = student.sendImage(QStringLiteral("user/image/%1/%2").arg(kStudent).arg(name), bytes, 1, true);
    });
    (void)QTest::qWaitFor([&] { return refused >= 0; }, kWaitMs);
    sender.join();
    return refused;
}

// progressiveJpeg(size, scans) made by repeating its last scan's bytes: the
// same file, where appending millions of scans one at a time took some 25 s
// of processor time under the sanitizers.
QByteArray manyScanJpeg(QSize size, int scans)
{
    const QByteArray one = progressiveJpeg(size, 1);
    // The scan's header segment (10 bytes), then its 3 bytes of coded data;
    // the file's end marker after them.
    constexpr int kScanBytes = 13;
    const int end = one.size() - 2;
    return one.left(end - kScanBytes) + one.mid(end - kScanBytes, kScanBytes).repeated(scans) + one.mid(end);
}

// How many pixels of `image` are within a few steps of `colour`.
int pixelsNear(const QImage &picture, const QColor &colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += qAbs(qRed(line[x]) - colour.red()) < 12 && qAbs(qGreen(line[x]) - colour.green()) < 12
                     && qAbs(qBlue(line[x]) - colour.blue()) < 12;
    }
    return count;
}

// Whether any picture the student received shows the teacher's file.
bool studentSawSecret(const SimStudent &student)
{
    for (const SimStudent::Image &image : student.images())
        if (pixelsNear(QImage::fromData(image.bytes), kSecretColour) > 0)
            return true;
    return false;
}

// How many pictures the student received with these bytes (the teacher's
// own camera pictures come meanwhile).
int received(const SimStudent &student, const QByteArray &bytes)
{
    int count = 0;
    for (const SimStudent::Image &image : student.images())
        count += image.bytes == bytes;
    return count;
}

} // namespace

class TestHostilePictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void foreignAndCostlyPictures_data();
    void foreignAndCostlyPictures();
    void addressFlood();
    void teacherPageNeverWaits_data();
    void teacherPageNeverWaits();
    void longHeadersOffTheWindow_data();
    void longHeadersOffTheWindow();
    void cleanupTestCase();

private:
    // An honest course page: A4 scanned at 300 dpi, progressive, jade.
    QByteArray m_page;
    // A student's picture among the slowest the loader takes.
    QByteArray m_slowPicture;
    // A picture sent on every path, and what the class says of it.
    struct Attack
    {
        const char *name;
        QByteArray bytes;
        const char *suffix;
        QString refusal; // the log line's words; none when it is shown
        bool tooLarge;   // refused for its cost, else for its format
    };

    // The class of the rows of one path, kept from row to row where a
    // path's rows can share it; `refusal`: the row expects its picture
    // refused.
    bool classFor(const QString &path, const QString &suffix, bool refusal);

    std::vector<Attack> m_attacks;
    QTemporaryDir m_folder;
    QString m_secretPath;
    std::unique_ptr<ClassHarness> m_class;
    QString m_classPath;
    TQLiveBroadCastActivity *m_window = nullptr;
    SimStudent *m_student = nullptr;
    // The class has refused a camera picture of the student.
    bool m_cameraRefused = false;
};

void TestHostilePictures::initTestCase()
{
    // 20000 x 20000 pixels in a few hundred KB.
    const QByteArray huge = hugeGreyPng(kHugeSide);
    QVERIFY(huge.size() < 1024 * 1024);
    QCOMPARE(CPictureLoader::headerSize(QString()), QSize());
    QImage secret(64, 64, QImage::Format_RGB32);
    secret.fill(kSecretColour);
    m_secretPath = m_folder.filePath(QStringLiteral("secret.png"));
    QVERIFY(secret.save(m_secretPath, "PNG"));
    {
        QImage page(2480, 3508, QImage::Format_RGB32);
        page.fill(kJadeColour);
        QBuffer buffer(&m_page);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(page));
    }
    m_slowPicture = progressiveJpeg(QSize(1400, 1400), 250);
    m_attacks = {
        {"png 20000x20000", huge, "png", QStringLiteral("too large 20000x20000"), true},
        {"svg drawing a file", svgDrawingFile(m_secretPath), "svg", QStringLiteral("refused for its format: svg"), false},
        {"16-bit png 8000x8000", constantPng(QSize(8000, 8000), 16, 6), "png",
         QStringLiteral("too large png 8000x8000: decoding it takes"), true},
        {"progressive jpeg 16000x4000", progressiveJpeg(QSize(16000, 4000)), "jpg",
         QStringLiteral("too large jpeg 16000x4000: its decoder keeps"), true},
        {"jpeg scanned 100,000 times", manyScanJpeg(QSize(1000, 1000), 100000), "jpg",
         QStringLiteral("too large jpeg 1000x1000: its scans go through"), true},
        // Seconds of a decoding thread at any size it is shown at, its kept
        // blocks past what even the costly pictures' lane takes.
        {"progressive jpeg 6000x6000 in 5 KB", progressiveJpeg(QSize(6000, 6000), 390), "jpg",
         QStringLiteral("too large jpeg 6000x6000: its decoder keeps"), true},
        // Last: where a path's rows share a class, what is shown stays shown.
        {"png named .svg", solidPng(QSize(600, 400), kJadeColour), "svg", QString(), false},
    };
}

void TestHostilePictures::cleanup()
{
    // A row that failed midway leaves no short time limit to the next.
    CPictureLoader::setTimeLimitForTesting(0);
}

void TestHostilePictures::cleanupTestCase()
{
    m_class.reset();
}

void TestHostilePictures::foreignAndCostlyPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("attack");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("refusal"); // the log line's words; none when it is shown
    QTest::addColumn<bool>("tooLarge");   // refused for its cost, else for its format

    for (const char *path : {"camera frame", "photo answer", "homework picture", "note image", "board page"})
        for (size_t i = 0; i < m_attacks.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(path), QLatin1String(m_attacks[i].name))))
                << QString::fromLatin1(path) << int(i) << m_attacks[i].bytes << QString::fromLatin1(m_attacks[i].suffix)
                << m_attacks[i].refusal << m_attacks[i].tooLarge;
}

bool TestHostilePictures::classFor(const QString &path, const QString &suffix, bool refusal)
{
    // A camera frame's refusals are logged once per student and class: a
    // row that expects one takes a class that has refused none of his. A
    // board page is served by the course the class starts with: a class of
    // its own each.
    const bool camera = path == QLatin1String("camera frame");
    const bool shared = path != QLatin1String("board page") && !(camera && refusal && m_cameraRefused);
    if (m_class && shared && path == m_classPath) {
        m_cameraRefused = m_cameraRefused || (camera && refusal);
        return true;
    }
    m_class.reset();
    m_cameraRefused = camera && refusal;
    m_class = std::make_unique<ClassHarness>();
    m_classPath = path;
    const QString base = m_class->service().baseUrl();
    QJsonObject course = m_class->fixtureCourseDetail();
    QJsonArray materials = course.value(QStringLiteral("course_materials")).toArray();
    QJsonObject material = materials.at(0).toObject();
    QJsonArray pages = material.value(QStringLiteral("file_items")).toArray();
    if (path == QLatin1String("note image")) {
        // The first page's notes: one for each row, at addresses ending in
        // .svg whatever they hold.
        QJsonObject page = pages.at(0).toObject();
        QJsonObject note = page.value(QStringLiteral("correlations")).toArray().at(0).toObject();
        QJsonArray notes;
        for (size_t i = 0; i < m_attacks.size(); ++i) {
            QJsonObject data = note.value(QStringLiteral("data")).toObject();
            data.insert(QStringLiteral("file_url"), base + QStringLiteral("/files/hostile/note-%1.svg").arg(i));
            note.insert(QStringLiteral("data"), data);
            notes.append(note);
        }
        page.insert(QStringLiteral("correlations"), notes);
        pages.replace(0, page);
    } else if (path == QLatin1String("board page")) {
        QJsonObject page = pages.at(1).toObject();
        page.insert(QStringLiteral("file_url"), base + QStringLiteral("/files/hostile/page.") + suffix);
        // The listed size is the fixture page's, not the row's: without one,
        // the download is bounded by the class's limit for unsized pages.
        page.remove(QStringLiteral("file_size"));
        pages.replace(1, page);
    }
    material.insert(QStringLiteral("file_items"), pages);
    materials.replace(0, material);
    course.insert(QStringLiteral("course_materials"), materials);
    m_class->setCourseDetail(course);
    if (!openWithStudent(*m_class, &m_window, &m_student))
        return false;
    if (path == QLatin1String("homework picture")
        && !clickShown(m_window->quickView(), QStringLiteral("pictureAnswerItem"), kWaitMs))
        return false;
    return path != QLatin1String("homework picture") || m_window->context()->m_pRunningOnsiteHomework;
}

void TestHostilePictures::foreignAndCostlyPictures()
{
    QFETCH(QString, path);
    QFETCH(int, attack);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(QString, refusal);
    QFETCH(bool, tooLarge);

    const bool shown = refusal.isEmpty();
    const bool camera = path == QLatin1String("camera frame");
    const bool photo = path == QLatin1String("photo answer");
    const bool homework = path == QLatin1String("homework picture");
    const bool note = path == QLatin1String("note image");
    const bool board = path == QLatin1String("board page");
    // Where she asked for the picture, she is told why it is not shown.
    const QString place = photo ? QStringLiteral("学生的图片") : homework ? QStringLiteral("作业图片")
                          : note ? QStringLiteral("备注图片") : QStringLiteral("图片");
    const QString notice = shown || camera ? QString()
                                           : place + (tooLarge ? QStringLiteral("太大，无法显示")
                                                               : QStringLiteral("格式不支持，无法显示"));
    QVERIFY(classFor(path, suffix, !shown));
    ClassHarness &harness = *m_class;
    QQuickView *view = m_window->quickView();
    const QString served = note    ? QStringLiteral("/files/hostile/note-%1.svg").arg(attack)
                           : board ? QStringLiteral("/files/hostile/page.") + suffix
                                   : QStringLiteral("/files/hostile/%1-%2.%3").arg(path.left(4)).arg(attack).arg(suffix);
    const QString url = harness.service().baseUrl() + served;
    QFile::remove(FileUtils::getResourceFileFromUrl(url));
    QFile::remove(CStudentFileCache::filePath(url));
    harness.service().setReply(served, StandInService::Reply::raw(bytes, 200, "application/octet-stream"));
    if (camera)
        QVERIFY(studentTile(view, kStudent, kWaitMs));
    if (photo && !m_window->context()->m_pRunningTakePicture)
        QVERIFY(askForPhoto(m_window, kStudent, kWaitMs));
    TQMaterialComments *notes = m_window->getMaterialComments();
    clearAllToasts();
    QVERIFY(QTest::qWaitFor([this] { return windowPicturesSettled(m_window); }, kWaitMs));
    const qint64 heldBefore = CPictureLoader::heldBytes();
    TestLogCapture log;
    GuiStallProbe probe;
    probe.start();

    if (camera) {
        QCOMPARE(sendCameraPicture(*m_student, QString::number(attack), bytes), 0);
    } else if (photo || homework) {
        sendPhotoNotice(*m_student, kStudent, url);
    } else if (note) {
        notes->showComments(7001, 0, attack, 0, 0);
        notes->show();
    } else {
        QVERIFY(clickShown(view, QStringLiteral("nextPageButton"), kWaitMs));
    }
    // What the teacher sees: the picture, or the refusal and its notice. A
    // student's snapshot is what his tile holds (his camera's mute mark may
    // cover it).
    const auto shownPicture = [&] {
        if (note)
            return notes->grab().toImage();
        if (camera) {
            QQuickItem *tile = studentTile(view, kStudent, kWaitMs);
            auto *snapshot = tile ? tile->findChild<TQPreviewView *>(QStringLiteral("videoBitmapWidget")) : nullptr;
            return snapshot ? snapshot->currentPicture() : QImage();
        }
        return grabQuickView(view);
    };
    const auto teacherSees = [&](const QColor &colour) { return pixelsNear(shownPicture(), colour); };
    if (shown) {
        if (homework) {
            QTRY_VERIFY_WITH_TIMEOUT(m_window->context()->m_pRunningOnsiteHomework->findRecord(kStudent)
                                         && QString::fromStdString(m_window->context()->m_pRunningOnsiteHomework
                                                                       ->findRecord(kStudent)->currentImageUrl) == url,
                                     kWaitMs);
            QVERIFY(clickShown(view, QStringLiteral("homeworkStudentRow%1").arg(kStudent), kWaitMs));
        }
        const bool seen = QTest::qWaitFor([&] { return teacherSees(kJadeColour) > 1000; }, kWaitMs);
        QVERIFY(!saveTestPicture(shownPicture(),
                                 QStringLiteral("hostile_png_named_svg_%1").arg(path.left(path.indexOf(' '))))
                     .isEmpty());
        QVERIFY(seen);
    } else {
        awaitRefusal(log, refusal, notice);
    }
    stopWithinBounds(probe);
    if (QTest::currentTestFailed())
        return;
    // One notice, only where she asked; nothing of a refused picture held.
    QCOMPARE(allToastTexts().filter(QStringLiteral("无法显示")).size(), notice.isEmpty() ? 0 : 1);
    if (!shown) {
        QVERIFY(QTest::qWaitFor([this] { return windowPicturesSettled(m_window); }, kWaitMs));
        QCOMPARE(CPictureLoader::heldBytes(), heldBefore);
    }
    // The file an SVG names is never drawn for her.
    QCOMPARE(teacherSees(kSecretColour), 0);
    QCOMPARE(pixelsNear(grabQuickView(view), kSecretColour), 0);

    // What the students receive when she passes it on: the picture as it
    // came, or nothing.
    if (homework) {
        m_student->forgetReceived();
        harness.answerDialogs(ModalAnswerer::PressFirst);
        const int notSubmitted = harness.dialogTexts().filter(QStringLiteral("同学还没有提交作业")).size();
        QVERIFY(clickShown(view, QStringLiteral("homeworkStudentRow%1").arg(kStudent), kWaitMs));
        QVERIFY(clickShown(view, QStringLiteral("homeworkPasteToggle"), kWaitMs));
        if (shown)
            QTRY_COMPARE_WITH_TIMEOUT(received(*m_student, bytes), 1, kWaitMs);
        else
            QTRY_COMPARE(harness.dialogTexts().filter(QStringLiteral("同学还没有提交作业")).size(), notSubmitted + 1);
    } else if (photo) {
        m_student->forgetReceived();
        clearAllToasts();
        QVERIFY(clickShown(view, QStringLiteral("takePictureComplete"), kWaitMs));
        const auto named = [&] {
            for (const SimStudent::Envelope &envelope : m_student->envelopes())
                if (envelope.tqMsg.contains(url))
                    return true;
            return false;
        };
        if (shown)
            QTRY_VERIFY_WITH_TIMEOUT(named(), kWaitMs);
        else
            QTRY_VERIFY(allToastTexts().contains(QStringLiteral("还没有照片可以贴到讲义区")));
        QCOMPARE(named(), shown);
    } else if (board) {
        // A page goes to the students by itself once it is downloaded. A
        // picture the teacher's client sends after it reaches them after it:
        // once that one is there, the page came as it was or never will.
        const QString after = harness.service().baseUrl() + QStringLiteral("/files/hostile/after-page.png");
        const QByteArray afterBytes = solidPng(QSize(8, 8), Qt::white);
        QFile file(FileUtils::getResourceFileFromUrl(after));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(afterBytes) == afterBytes.size());
        file.close();
        m_window->context()->m_pBinaryTransporter->sendImageFileForUrl(after.toStdString(), 1, -1, false, true);
        QTRY_COMPARE_WITH_TIMEOUT(received(*m_student, afterBytes), 1, kWaitMs);
        QCOMPARE(received(*m_student, bytes), shown ? 1 : 0);
        // Back on the page later, nothing is on its way to the students:
        // she is not told they are downloading it.
        const QString downloading = QStringLiteral("学生正在下载本页讲义");
        TQDrawManager *drawing = m_window->drawManager();
        QVERIFY(drawing);
        QVERIFY(clickShown(view, QStringLiteral("previousPageButton"), kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(drawing->pageIndex(), 0, kWaitMs);
        clearAllToasts();
        QVERIFY(clickShown(view, QStringLiteral("nextPageButton"), kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(drawing->pageIndex(), 1, kWaitMs);
        QCOMPARE(allToastTexts().filter(downloading), QStringList());
    }
    QVERIFY(!studentSawSecret(*m_student));
    if (!shown)
        QCOMPARE(received(*m_student, bytes), 0);
    if (notes)
        notes->hide();
}

namespace {

QtMessageHandler s_beforeSlowMoment = nullptr;

// A machine busy for a moment: decodes run out of time until the first is
// told "not shown this time", then get their normal time again, before the
// page's own retry is queued (the line is written on the thread that queues
// it, just before).
void endSlowMoment(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("not shown this time")))
        CPictureLoader::setTimeLimitForTesting(0);
    s_beforeSlowMoment(type, context, message);
}

// Held for the slow moment; its end gives decodes their time back.
class SlowMoment
{
public:
    SlowMoment()
    {
        CPictureLoader::setTimeLimitForTesting(1);
        s_beforeSlowMoment = qInstallMessageHandler(endSlowMoment);
    }
    ~SlowMoment()
    {
        qInstallMessageHandler(s_beforeSlowMoment);
        s_beforeSlowMoment = nullptr;
        CPictureLoader::setTimeLimitForTesting(0);
    }
    SlowMoment(const SlowMoment &) = delete;
    SlowMoment &operator=(const SlowMoment &) = delete;
};

} // namespace

void TestHostilePictures::teacherPageNeverWaits_data()
{
    QTest::addColumn<QString>("load");
    // Both decoding threads held by other work until the page is shown (the
    // homework's marked copies and turns use them).
    QTest::newRow("queued while homework copies hold the threads") << "held";
    // A queue of students' pictures that take their time each.
    QTest::newRow("beside students' slow pictures") << "slow";
    // Not decoded within the limit once (a busy machine): shown when tried
    // again, or when the page is turned to again.
    QTest::newRow("timed out once, turned to again") << "timed out";
    QTest::newRow("an honest big page alone") << "none";
}

void TestHostilePictures::teacherPageNeverWaits()
{
    QFETCH(QString, load);
    constexpr int kStudentPictures = 24;
    QVERIFY(classFor(QStringLiteral("board page"), QStringLiteral("jpg"), false));
    QQuickView *view = m_window->quickView();
    const QString served = QStringLiteral("/files/hostile/page.jpg");
    const QString url = m_class->service().baseUrl() + served;
    const QString local = FileUtils::getResourceFileFromUrl(url);
    QFile::remove(local);
    m_class->service().setReply(served, StandInService::Reply::raw(m_page, 200, "image/jpeg"));
    clearAllToasts();
    TestLogCapture log;
    std::optional<SlowMoment> slowMoment;

    QObject students;
    int studentsAnswered = 0;
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    auto held = std::make_shared<std::atomic<int>>(0);
    bool released = false;
    const auto release = [&] {
        if (!released)
            gate.set_value();
        released = true;
    };
    if (load == QLatin1String("held")) {
        for (int i = 0; i < CPictureLoader::kThreads; ++i)
            CPictureLoader::runLater(
                [opened, held] {
                    ++*held;
                    opened.wait();
                },
                &students, [] {});
        QTRY_COMPARE(held->load(), CPictureLoader::kThreads);
    } else if (load == QLatin1String("slow")) {
        for (int i = 0; i < kStudentPictures; ++i)
            CPictureLoader::decodeBytesLater(m_slowPicture, QSize(), &students,
                                             [&](const CPictureLoader::Result &) { ++studentsAnswered; });
    } else if (load == QLatin1String("timed out")) {
        slowMoment.emplace();
    }
    const auto pageShown = [&] { return pixelsNear(grabQuickView(view), kJadeColour) > 1000; };

    QVERIFY(clickShown(view, QStringLiteral("nextPageButton"), kWaitMs));
    if (load == QLatin1String("timed out")) {
        QTRY_VERIFY_WITH_TIMEOUT(!log.messages().filter(QStringLiteral("not shown this time")).isEmpty(), kWaitMs);
        slowMoment.reset();
        // A decode out of time is tried again at once; a header not read in
        // time waits for the page to be built again.
        if (log.messages().filter(QStringLiteral("decoded again")).isEmpty()) {
            QVERIFY(!pageShown());
            QVERIFY(clickShown(view, QStringLiteral("previousPageButton"), kWaitMs));
            QVERIFY(clickShown(view, QStringLiteral("nextPageButton"), kWaitMs));
        }
    }
    const bool shown = QTest::qWaitFor(pageShown, kWaitMs);
    // The page came while the other work still held the threads, or before
    // the students' pictures were done.
    const int heldThen = held->load();
    const int studentsThen = studentsAnswered;
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("teacher_page_%1").arg(QString(load).replace(' ', '_')))
                 .isEmpty());
    release();
    CPictureLoader::waitForDone();
    CPictureLoader::setTimeLimitForTesting(0);
    QCoreApplication::processEvents();
    QVERIFY(shown);
    if (load == QLatin1String("held"))
        QCOMPARE(heldThen, CPictureLoader::kThreads);
    if (load == QLatin1String("slow")) {
        QVERIFY2(studentsThen < kStudentPictures, qPrintable(QString::number(studentsThen)));
        QCOMPARE(studentsAnswered, kStudentPictures);
    }
    // No notice: nothing was wrong with the page. Its file stays.
    QCOMPARE(allToastTexts().filter(QStringLiteral("无法显示")), QStringList());
    QCOMPARE(allToastTexts().filter(QStringLiteral("超时")), QStringList());
    QVERIFY(log.messages().filter(QStringLiteral("refused")).isEmpty());
    QVERIFY(QFile::exists(local));
}

void TestHostilePictures::longHeadersOffTheWindow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // the log line's words; none when it is shown
    QTest::addColumn<QString>("notice");  // what she is told, where she asked
    QTest::addColumn<QColor>("colour");   // the picture's, where it is shown

    // A download takes 32 MB of a student's picture, a camera picture 8 MB.
    const qint64 downloaded = 32 * kMB - 64 * 1024;
    const qint64 sent = 8 * kMB - 64 * 1024;
    const QByteArray jade = solidPng(QSize(600, 400), kJadeColour);
    // A phone's photo whose extended XMP (a depth map, the first take) comes
    // before its frame header: 1.5 MB of header, then 1200 x 900 of jade.
    QByteArray xmp("http://ns.adobe.com/xmp/extension/\0", 35);
    xmp.append(QByteArray(65000, 'x'));
    const QByteArray honest = withJpegSegments(solidJpeg(QSize(1200, 900), kJadeColour), 0xe1, xmp, 24);
    // A scan is 13 bytes of file; of 64 x 64 pixels, millions of them go
    // through far more blocks than the loader takes.
    const auto manyScans = [](qint64 bytes) { return manyScanJpeg(QSize(64, 64), int(bytes / 13) - 20); };
    for (const char *path : {"photo answer", "homework picture", "camera frame"}) {
        // An ordinary photo first, in a colour of its own: the first picture
        // a class shows in a place pays for the place's first showing (the
        // review board's page-sized layers painted for the first time, some
        // 50 ms, whichever picture it is), and the rows after it measure
        // what their pictures cost.
        QTest::newRow(qPrintable(QStringLiteral("%1, ordinary photo").arg(QLatin1String(path))))
            << QString::fromLatin1(path) << solidJpeg(QSize(1200, 900), kAmberColour) << QString() << QString()
            << kAmberColour;
        const bool camera = QLatin1String(path) == QLatin1String("camera frame");
        const qint64 most = camera ? sent : downloaded;
        const QString place = QLatin1String(path) == QLatin1String("photo answer") ? QStringLiteral("学生的图片")
                                                                                  : QStringLiteral("作业图片");
        const QString unreadable = camera ? QStringLiteral("snapshot of %1 refused").arg(kStudent)
                                          : QStringLiteral("refused: not a readable png");
        QTest::newRow(qPrintable(QStringLiteral("%1, png of empty chunks").arg(QLatin1String(path))))
            << QString::fromLatin1(path) << withEmptyPngChunks(jade, most) << unreadable
            << (camera ? QString() : place + QStringLiteral("无法打开")) << kJadeColour;
        QTest::newRow(qPrintable(QStringLiteral("%1, jpeg of scans without end").arg(QLatin1String(path))))
            << QString::fromLatin1(path) << manyScans(most)
            << (camera ? unreadable : QStringLiteral("too large jpeg 64x64: its scans go through"))
            << (camera ? QString() : place + QStringLiteral("太大，无法显示")) << kJadeColour;
        QTest::newRow(qPrintable(QStringLiteral("%1, honest photo of a long header").arg(QLatin1String(path))))
            << QString::fromLatin1(path) << honest << QString() << QString() << kJadeColour;
        // Its frames after its image data are never read: an animation
        // shows its first frame.
        QTest::newRow(qPrintable(QStringLiteral("%1, animated png of 300 frames").arg(QLatin1String(path))))
            << QString::fromLatin1(path) << ffmpegAnimatedPng(QSize(160, 120), 300, kSlateColour) << QString()
            << QString() << kSlateColour;
    }
}

// Pictures whose header goes on for megabytes (millions of empty chunks, an
// honest phone's metadata) or whose scans do: the window reads no more of
// them than a header's first bytes, whatever the machine, and shows or
// refuses them as before.
void TestHostilePictures::longHeadersOffTheWindow()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    QFETCH(QString, notice);
    QFETCH(QColor, colour);
    const bool camera = path == QLatin1String("camera frame");
    const bool homework = path == QLatin1String("homework picture");
    const bool shown = refusal.isEmpty();
    QVERIFY(classFor(path, QStringLiteral("png"), !shown));
    ClassHarness &harness = *m_class;
    QQuickView *view = m_window->quickView();
    const QString served = QStringLiteral("/files/hostile/long-%1.%2")
                               .arg(qHash(QLatin1String(QTest::currentDataTag())))
                               .arg(bytes.startsWith("\x89PNG") ? QStringLiteral("png") : QStringLiteral("jpg"));
    const QString url = harness.service().baseUrl() + served;
    StandInService::Reply reply = StandInService::Reply::raw(bytes, 200, "application/octet-stream");
    // Packed, a body of empty chunks is some 65 KB on the line.
    reply.gzip = true;
    harness.service().setReply(served, reply);
    if (camera)
        QVERIFY(studentTile(view, kStudent, kWaitMs));
    if (path == QLatin1String("photo answer") && !m_window->context()->m_pRunningTakePicture)
        QVERIFY(askForPhoto(m_window, kStudent, kWaitMs));
    clearAllToasts();
    QVERIFY(QTest::qWaitFor([this] { return windowPicturesSettled(m_window); }, kWaitMs));
    TestLogCapture log;
    GuiStallProbe probe;
    probe.start();
    QElapsedTimer sent;
    sent.start();
    if (camera) {
        // A name of the row's own: a class takes a transfer's name once.
        QCOMPARE(sendCameraPicture(*m_student, QStringLiteral("long-%1").arg(qHash(QLatin1String(QTest::currentDataTag()))),
                                   bytes),
                 0);
    } else {
        sendPhotoNotice(*m_student, kStudent, url);
    }
    const auto shownPicture = [&] {
        if (camera) {
            QQuickItem *tile = studentTile(view, kStudent, kWaitMs);
            auto *snapshot = tile ? tile->findChild<TQPreviewView *>(QStringLiteral("videoBitmapWidget")) : nullptr;
            return snapshot ? snapshot->currentPicture() : QImage();
        }
        return grabQuickView(view);
    };
    const QString expected = shown ? QStringLiteral("refused") : refusal;
    const auto refused = [&] { return !log.messages().filter(expected).isEmpty(); };
    const auto seen = [&] { return pixelsNear(shownPicture(), colour) > 1000; };
    if (homework) {
        const auto current = [&] {
            const TQSingleOnsiteData *record = m_window->context()->m_pRunningOnsiteHomework->findRecord(kStudent);
            return record && QString::fromStdString(record->currentImageUrl) == url;
        };
        QVERIFY(QTest::qWaitFor([&] { return current() || refused(); }, kWaitMs));
        if (current())
            QVERIFY(clickShown(view, QStringLiteral("homeworkStudentRow%1").arg(kStudent), kWaitMs));
    }
    QVERIFY(QTest::qWaitFor([&] { return refused() || seen(); }, kWaitMs));
    const qint64 answeredMs = sent.elapsed();
    if (shown)
        QVERIFY(!saveTestPicture(shownPicture(), QStringLiteral("long_header_%1")
                                                     .arg(QString::fromLatin1(QTest::currentDataTag())
                                                              .replace(QRegularExpression(QStringLiteral("\\W+")),
                                                                       QStringLiteral("_"))))
                     .isEmpty());
    const bool told = notice.isEmpty() || QTest::qWaitFor([&] { return allToastTexts().contains(notice); }, 5000);
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    probe.stop();
    const QString said = QStringLiteral("%1, the window read %2 KB of files and sockets, %3 after %4 ms")
                             .arg(figures(QTest::currentDataTag(), probe))
                             .arg(probe.threadReadBytes() / 1024)
                             .arg(shown ? QStringLiteral("shown") : QStringLiteral("refused"))
                             .arg(answeredMs);
    std::fprintf(stderr, "%s\n", qPrintable(said));
    QVERIFY2(told, qPrintable(allToastTexts().join('\n')));
    // Shown, or refused and told, as any other picture.
    QVERIFY2(shown ? seen() && !refused() : refused(), qPrintable(log.messages().filter(QStringLiteral("refused")).join('\n')));
    // The window read a few headers' first bytes, never a file through:
    // what holds on any machine. The stall is printed for the report.
    QVERIFY(probe.threadReadBytes() >= 0);
    QVERIFY2(probe.threadReadBytes() < 3 * CPictureLoader::kHeaderReadBytes, qPrintable(said));
    QVERIFY2(probe.longestStallMs() < kStallBoundMs, qPrintable(said));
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
            mostRunning = qMax(mostRunning, CDownloadQueue::runningCountOf(QString::number(kStudent)));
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
    QVERIFY2(silent.mostOpenAtOnce() <= CDownloadQueue::kMaxRunningPerOwner,
             qPrintable(QString::number(silent.mostOpenAtOnce())));
    QVERIFY(mostRunning <= CDownloadQueue::kMaxRunningPerOwner);
    QCOMPARE(CDownloadQueue::runningCountOf(QString::number(kStudent)), 1);
    QCOMPARE(CDownloadQueue::queuedCount(), 0);
    // The window's stall here is the handling of 600 messages from one
    // student, which the bounds on a student's floods govern; what the
    // addresses themselves cost is the connections and the memory.
    QVERIFY2(probe.residentGrowthBytes() < kGrowthBoundBytes, qPrintable(figures("address flood", probe)));
    QVERIFY2(probe.peakResidentGrowthBytes() < kGrowthBoundBytes, qPrintable(figures("address flood", probe)));
    // His last download would be tried again at a server that has gone, into
    // the next row's log.
    CFileDownloader::endAll();
}

QTEST_MAIN(TestHostilePictures)
#include "tst_hostilepictures.moc"
