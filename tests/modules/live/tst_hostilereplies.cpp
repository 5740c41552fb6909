// What a broken or hostile service may answer a live class, against the real
// class window of the class harness and the stand-in service on 127.0.0.1:
// upload replies whose address holds the delimiters of the action records,
// an add reply that lists 5,000 materials for the one the teacher chose, and
// folder replies of 120,000 rows, or of wrong types, to a page of 10, and
// material replies whose page carries 120,000 notes, or notes of wrong
// types, folder replies that never end: an endless body, a header that
// announces 2 GB, a body that trickles past the deadline, and a course detail
// whose students' names turn text around or run to 100,000 characters. Each
// row checks what the teacher or a student gets: the records a simulated
// student receives, the toasts, the requests the service received, the rows
// the chooser shows, and the GUI thread's longest stall and the memory taken
// meanwhile (printed, for comparing builds). The writer's check of the words
// it writes raw is a pure function with its own golden table, and every
// record it lets through must come back from an envelope as one record.
#include "BusyProcessors.h"
#include "ClassHarness.h"
#include "GuiStallProbe.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "VisibleQuickItem.h"

#include "actions/TQActionTextWriter.h"
#include "actions/TQActionsFromNet.h"
#include "actions/TQMessagePackagingService.h"
#include "actions/control/TQControlRandomSelectIDsAndRolls.h"
#include "actions/control/TQControlReloadHomeworkImage.h"
#include "actions/control/TQControlStudentPermissionInfo.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/message/TQPublicMessageAction.h"
#include "actions/status/TQSessionStatus.h"
#include "base/dialog/CToast.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/randomselect/TQRandomSelectInterface.h"
#include "modules/live/material/TQLiveMaterialListLayout.h"
#include "modules/live/material/TQMaterialDirContentModel.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "platform/http/ApiPaths.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CHttpClient.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QTextLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QJSValue>
#include <QTemporaryDir>
#include <QtTest>

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(StandInService::Reply)

namespace {

// What a name text draws of `shown`: all of it, or, where its room is too
// narrow, its start and "…" (within the isolates of a right-to-left name).
bool drawsNameOf(const QString &text, const QString &shown)
{
    if (text == shown)
        return true;
    const auto inner = [](const QString &t) {
        return t.startsWith(QChar(0x2068)) && t.endsWith(QChar(0x2069)) ? t.mid(1, t.size() - 2) : t;
    };
    const QString drawn = inner(text);
    return drawn.size() > 1 && drawn.endsWith(QChar(0x2026)) && inner(shown).startsWith(drawn.chopped(1));
}

constexpr qint64 kStudent = 20001;
const QString kUploadFailed = QStringLiteral("上传文件失败");
const QString kPhotoFailure = QStringLiteral("由于网络问题，拍摄/照片的内容没有传输给学生。");

// The records a student reads out of a message, as the receivers cut them:
// at every "]", then after the last "[" of each piece.
QStringList recordsOf(const QString &tqMsg)
{
    QStringList records;
    for (const QString &piece : tqMsg.split(QLatin1Char(']')))
        if (!piece.isEmpty())
            records << piece.section(QLatin1Char('['), -1);
    return records;
}

#ifdef VELTRO_SLOW_BUILD
// The sanitizers make everything several times slower and keep freed memory
// in quarantine: the bounds only catch a class that froze or flooded.
constexpr qint64 kStallBoundMs = 5000;
constexpr qint64 kGrowthBoundMb = 128;
#else
constexpr qint64 kStallBoundMs = 250;
constexpr qint64 kGrowthBoundMb = 64;
#endif

// Students of the course detail whose names come from a hostile service,
// and the names the class shows for them.
// `titled`: the name over his chat line, cut to eight whole characters.
struct HostileName
{
    qint64 uid;
    QString given;
    QString shown;
    QString titled;
};

QList<HostileName> hostileStudentNames()
{
    const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    const QString ji = QString::fromUtf8("\xf0\xa0\xae\xb7"); // two UTF-16 units
    return {
        {20011, QChar(0x202E) + QStringLiteral("阿强"), QStringLiteral("阿强"), QStringLiteral("阿强")},
        {20012, QChar(0x202B) + QStringLiteral("小丽") + QChar(0x202C), QStringLiteral("小丽"), QStringLiteral("小丽")},
        {20013, QChar(0x200F) + QStringLiteral("小") + QChar(0x200E) + QStringLiteral("刚") + QChar(0x200B),
         QStringLiteral("小刚"), QStringLiteral("小刚")},
        {20014, QString(100000, QChar(0x957F)), QString(64, QChar(0x957F)) + QChar(0x2026),
         QString(8, QChar(0x957F)) + QStringLiteral("...")},
        {20015, hebrew, QChar(0x2068) + hebrew + QChar(0x2069), QChar(0x2068) + hebrew + QChar(0x2069)},
        // Not 小刚 again: two students whose names look alike are shown
        // with their numbers.
        {20016, QStringLiteral("小") + QChar(0x2060) + QStringLiteral("芳") + QChar(0xFE0F), QStringLiteral("小芳"),
         QStringLiteral("小芳")},
        {20017, QStringLiteral("王") + ji.repeated(8), QStringLiteral("王") + ji.repeated(8),
         QStringLiteral("王") + ji.repeated(7) + QStringLiteral("...")},
    };
}

// Whether a text holds half of a pair of UTF-16 units.
bool halfACharacter(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

// The sender of the chat line a title of the discussion list stands over.
QString chatSender(const QQuickItem *title)
{
    const QVariant message = title->parentItem() ? title->parentItem()->property("message") : QVariant();
    if (message.canConvert<QJSValue>())
        return message.value<QJSValue>().property(QStringLiteral("userID")).toString();
    return message.toMap().value(QStringLiteral("userID")).toString();
}

// Whether the class's own `words` that end a label's text are laid out as
// written: one after the other, left to right, line by line.
bool readsAsWritten(const QLabel *label, const QString &words)
{
    const QString text = label->text();
    if (!text.endsWith(words))
        return false;
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(label->width());
    layout.endLayout();
    int lastLine = -1;
    qreal lastX = 0;
    for (int i = text.size() - words.size(); i < text.size(); ++i) {
        const QTextLine line = layout.lineForTextPosition(i);
        const qreal x = line.cursorToX(i);
        if (line.lineNumber() < lastLine || (line.lineNumber() == lastLine && x <= lastX))
            return false;
        lastLine = line.lineNumber();
        lastX = x;
    }
    return true;
}

struct Figures
{
    qint64 stallMs = 0;
    qint64 growthMb = 0;
};

// Prints what a teacher felt while `what` ran, for comparing builds (past
// any log capture).
Figures measure(const char *what, GuiStallProbe &probe)
{
    probe.stop();
    const Figures figures{probe.longestStallMs(), probe.peakResidentGrowthBytes() >> 20};
    std::fprintf(stderr, "%s: longest GUI stall %s, peak memory growth %lld MB\n", what,
                 qPrintable(probe.longestStallText()), figures.growthMb);
    return figures;
}

// The JSON text of a value. The list of 120,000 notes below is written as
// text into room made once: under ASan every allocation records its stack,
// and building it as JSON values took a third of this program's time.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

// Writes `n` in decimal at the end of `text`, allocating nothing when the
// room is there.
void appendNumber(QByteArray &text, int n)
{
    char digits[16];
    text.append(digits, int(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

// `count` entries, the text of entry i written by `entry` into `list`.
template<typename Entry>
QByteArray jsonList(int count, Entry entry)
{
    QByteArray list;
    list.reserve(count * 64);
    list += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            list += ',';
        entry(list, i);
    }
    list += ']';
    return list;
}

} // namespace

class TestHostileReplies : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClassHarness> m_harness;
    TQLiveBroadCastActivity *m_window = nullptr;
    SimStudent *m_student = nullptr;
    int m_sound = 0; // sound uploads sent so far

    StandInService &service() { return m_harness->service(); }
    // Whether a message holds the injected 4242 as a value of its own
    // anywhere but in the stand-in's own address, whose port may hold it.
    // Digits around it make another number (a snapshot's clock reading
    // 432442421 is not the injection).
    bool holdsInjectedValue(const QString &tqMsg)
    {
        static const QRegularExpression injected(QStringLiteral("(?<![0-9])4242(?![0-9])"));
        return QString(tqMsg).remove(service().baseUrl()).contains(injected);
    }
    tempView *view() const { return m_window->quickView(); }
    TQLiveMaterialListLayout *chooser() const
    {
        return qobject_cast<TQLiveMaterialListLayout *>(
            view()->rootContext()->contextProperty(QStringLiteral("materialListLayout")).value<QObject *>());
    }
    TQMaterialDirContentModel *folder() const { return chooser()->topFolder(); }
    void click(QQuickItem *item) { QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, quickItemCentre(item)); }

    // "添加资料" in the assistant's materials tab, shown; null if it is not.
    QQuickItem *addMaterialButton()
    {
        if (!ClassHarness::chooseAssistantTab(view(), 3))
            return nullptr;
        QQuickItem *add = view()->rootObject()->findChild<QQuickItem *>(QStringLiteral("addMaterialButton"));
        return add && QTest::qWaitFor([add] { return add->isVisible(); }, 5000) ? add : nullptr;
    }

    // "添加资料" clicked, then the top level's reply handled; the page of
    // the top folder view.
    QQuickItem *openChooser()
    {
        QQuickItem *page = view()->rootObject();
        QQuickItem *add = addMaterialButton();
        if (!add)
            return nullptr;
        const int asked = service().requestsTo(ApiPaths::kGetDirContents).size();
        click(add);
        if (!QTest::qWaitFor([&] { return service().requestsTo(ApiPaths::kGetDirContents).size() > asked; }, 10000)
            || !ClassHarness::waitForReplies())
            return nullptr;
        QQuickItem *layer = page->findChild<QQuickItem *>(QStringLiteral("materialListLayout"));
        return layer && layer->isVisible() ? visibleQuickItem(layer, QStringLiteral("dirContent")) : nullptr;
    }

    // A homework picture of the student uploaded while homework 9 runs, the
    // service answering with `fileUrl`.
    void uploadHomeworkPicture(const QString &fileUrl)
    {
        service().queueReply(ApiPaths::kPushParticipantCourseScheduleBinaryRecord,
                             StandInService::Reply::ok(QJsonObject{{"file_url", fileUrl}}));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("corrected.jpg"));
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(file));
        const int asked = service().requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).size();
        m_window->getBroadcastViewModel()->sendCourseSchedulePicture(new SendCourseSchedulePictureBean{
            2001, ClassHarness::kCourseScheduleID, 5001, 2, file.toStdString(), file.toStdString(), 9,
            std::to_string(kStudent), "", false, int(kStudent)});
        QVERIFY(QTest::qWaitFor(
            [&] { return service().requestsTo(ApiPaths::kPushParticipantCourseScheduleBinaryRecord).size() > asked; },
            10000));
        QVERIFY(ClassHarness::waitForReplies());
    }

    // Sends the control queue on the product clock until the student has a
    // record holding `text`.
    bool studentReceives(const QString &text)
    {
        TQRealTimeManager *manager = m_window->context()->m_pRealTimeManager;
        return QTest::qWaitFor(
            [&] {
                m_harness->clock().advance(500);
                manager->sendPendingControlActions();
                for (const SimStudent::Envelope &e : m_student->envelopes())
                    if (e.tqMsg.contains(text))
                        return true;
                return false;
            },
            10000);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void writerCheck_data();
    void writerCheck();
    void recordsFromOutside_data();
    void recordsFromOutside();
    void injectedUploadAddress_data();
    void injectedUploadAddress();
    void injectedCandidateId();
    void addReplyListingThousands();
    void folderReplyBeyondThePage();
    void folderReplyShapes_data();
    void folderReplyShapes();
    void materialNotes_data();
    void materialNotes();
    void endlessReplies_data();
    void endlessReplies();
    void hostileNames_data();
    void hostileNames();
};

void TestHostileReplies::initTestCase()
{
    m_harness = std::make_unique<ClassHarness>();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    // The course lists students whose names the service made hostile.
    QJsonObject detail = m_harness->fixtureCourseDetail();
    QJsonArray participants = detail.value(QLatin1String("participants")).toArray();
    QJsonObject pattern = participants.at(2).toObject();
    for (const HostileName &name : hostileStudentNames()) {
        QJsonObject brief = pattern.value(QLatin1String("user_brief_info")).toObject();
        brief.insert(QStringLiteral("user_id"), QString::number(name.uid));
        brief.insert(QStringLiteral("user_nick_name"), name.given);
        pattern.insert(QStringLiteral("user_brief_info"), brief);
        pattern.insert(QStringLiteral("participant_user_id"), QString::number(name.uid + 60000));
        participants.append(pattern);
    }
    detail.insert(QStringLiteral("participants"), participants);
    m_harness->setCourseDetail(detail);
    m_window = m_harness->openTeaching(TQLiveBroadCastActivity::kLiveClass);
    QVERIFY(m_window);
    m_student = m_harness->addStudent(kStudent);
    QVERIFY(m_student);
    QVERIFY(chooser());
}

void TestHostileReplies::cleanupTestCase()
{
    m_harness.reset();
}

void TestHostileReplies::cleanup()
{
    CHttpClient::setDeadlineForTesting(0);
    if (m_window && chooser())
        chooser()->closeChooser();
    if (m_harness)
        service().clearReplies();
}

void TestHostileReplies::writerCheck_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<bool>("last"); // the record's last element
    QTest::addColumn<int>("at");    // the first character refused; -1 none

    QTest::newRow("address") << QByteArray("https://cdn.example/a/b.png?x=1&y=%5D") << false << -1;
    QTest::newRow("empty") << QByteArray() << false << -1;
    QTest::newRow("UTF-8 name") << QByteArray("作业_1.png") << false << -1;
    QTest::newRow("]") << QByteArray("a.png],[-1,106,1,2") << false << 5;
    QTest::newRow("[") << QByteArray("[a") << true << 0;
    QTest::newRow(">") << QByteArray("a>b") << true << 1;
    QTest::newRow("line feed") << QByteArray("a\n[-1,117,1,1]") << true << 1;
    QTest::newRow("carriage return") << QByteArray("ab\r") << true << 2;
    QTest::newRow("tab") << QByteArray("a\tb") << true << 1;
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << true << 1;
    QTest::newRow("DEL") << QByteArray("a\x7f") << true << 1;
    QTest::newRow(", inside") << QByteArray("a,b") << false << 1;
    QTest::newRow(", last") << QByteArray("a,b") << true << -1;
    QTest::newRow(", then ]") << QByteArray("a,b]") << true << 3;
}

void TestHostileReplies::writerCheck()
{
    QFETCH(QByteArray, word);
    QFETCH(bool, last);
    QFETCH(int, at);
    const std::string_view view(word.constData(), size_t(word.size()));
    const size_t found = TQActionTextWriter::delimiterIn(view, last);
    QCOMPARE(found == std::string_view::npos ? -1 : int(found), at);
    QCOMPARE(TQActionTextWriter::isRecordWord(view), TQActionTextWriter::delimiterIn(view, false) == std::string_view::npos);
}

void TestHostileReplies::recordsFromOutside_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("text"); // "" when the record is refused

    const QByteArray injected("a.png],[-1,106,20002,4242],[-1,117,20002,1");
    QTest::newRow("reload, sound") << 151 << QByteArray("http://h/a.png") << QByteArray("[-1,151,20001,http://h/a.png,9]");
    QTest::newRow("reload, ]") << 151 << injected << QByteArray();
    QTest::newRow("reload, ,") << 151 << QByteArray("a.png,77") << QByteArray();
    QTest::newRow("reload, >") << 151 << QByteArray("a>b") << QByteArray();
    QTest::newRow("reload, line feed") << 151 << QByteArray("a\n[-1,117,20002,1]") << QByteArray();
    // Its address is the record's last element: a "," stays inside it.
    QTest::newRow("image, , last") << 10 << QByteArray("http://h/a.png?s=1,2") << QByteArray("kept");
    QTest::newRow("image, ]") << 10 << injected << QByteArray();
    QTest::newRow("image, line feed") << 10 << QByteArray("http://h/a.png\n") << QByteArray();
    // The student is still told, with the default picture.
    QTest::newRow("head picture, [") << 156 << QByteArray("http://h/[x") << QByteArray("[-1,156,20001,default]");
    QTest::newRow("head picture, sound") << 156 << QByteArray("http://h/x.png")
                                         << QByteArray("[-1,156,20001,http://h/x.png]");
    // The students on the status's black list: one id breaking the list is
    // left out, the others stay.
    QTest::newRow("status, list delimiter") << 109 << QByteArray("20002)(20003") << QByteArray("(20001)");
    QTest::newRow("status, ]") << 109 << QByteArray("20002],[-1,106,1,2") << QByteArray("(20001)");
    QTest::newRow("pick candidates, ]") << 123 << QByteArray("20001]") << QByteArray();
    QTest::newRow("pick candidates, sound") << 123 << QByteArray("20001") << QByteArray("[-1,123,20001]");
}

void TestHostileReplies::recordsFromOutside()
{
    QFETCH(int, code);
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, text);

    std::unique_ptr<TQAction> action;
    if (code == 151) {
        auto *reload = new TQControlReloadHomeworkImage;
        reload->targetUserId = int(kStudent);
        reload->mImageUrl = word.toStdString();
        reload->mHomeworkID = 9;
        action.reset(reload);
    } else if (code == 10) {
        auto *image = new TQDrawActionDrawImage;
        image->url = word.toStdString();
        action.reset(image);
    } else if (code == 156) {
        auto *info = new TQControlStudentPermissionInfo;
        info->targetUserId = int(kStudent);
        info->mHeadImageUrl = word.toStdString();
        action.reset(info);
    } else if (code == 109) {
        auto *status = new TQSessionStatus;
        status->blackRoomUserIDs = {std::to_string(kStudent), word.toStdString()};
        action.reset(status);
    } else {
        auto *roll = new TQControlRandomSelectIDsAndRolls;
        roll->mCandidateIDs.push_back(word.toStdString());
        action.reset(roll);
    }
    TestLogCapture log;
    std::string written;
    action->toString(written);
    const QByteArray out = QByteArray::fromStdString(written);
    if (text == "kept") {
        QVERIFY(out.endsWith("," + word + "]"));
    } else if (text.startsWith('(')) {
        QVERIFY2(out.contains("," + text) && !out.contains(word), out.constData());
    } else {
        QCOMPARE(out, text);
    }
    // A refused record or word says so in the log.
    const bool refused = text.isEmpty() || (text != "kept" && !text.contains(word));
    QCOMPARE(log.messages().filter(QStringLiteral("refused")).isEmpty(), !refused);

    // Whatever goes out comes back as the one record it was.
    TQMessagePackagingService packaging;
    const std::string envelope = packaging.packMessage({action.get()});
    std::unique_ptr<TQActionsFromNet> back(packaging.unpackMessage(envelope, nullptr, 1));
    QVERIFY(back);
    QCOMPARE(int(back->mActionArray.size()), written.empty() ? 0 : 1);
    if (!written.empty())
        QCOMPARE(back->mActionArray.front()->type, code);
}

void TestHostileReplies::injectedUploadAddress_data()
{
    QTest::addColumn<QString>("path");      // which upload: homework or board
    QTest::addColumn<QString>("delimiter");

    const QStringList delimiters{"]", "[", ",", ">", "\n", "\r"};
    const QStringList names{"]", "[", ",", ">", "line feed", "carriage return"};
    for (int i = 0; i < delimiters.size(); ++i) {
        QTest::newRow(qPrintable("homework " + names.at(i))) << "homework" << delimiters.at(i);
        QTest::newRow(qPrintable("board " + names.at(i))) << "board" << delimiters.at(i);
    }
}

void TestHostileReplies::injectedUploadAddress()
{
    QFETCH(QString, path);
    QFETCH(QString, delimiter);

    // What the students took for two records of the teacher's.
    const QString tail = QStringLiteral("%1-1,106,20002,4242%1-1,117,20002,1%1").arg(delimiter);
    const QString hostile = service().baseUrl() + QStringLiteral("/files/marked-%1.png").arg(m_sound) + tail;
    clearAllToasts();
    TestLogCapture log;

    if (path == QLatin1String("homework")) {
        TQLiveBroadCastContext *context = m_window->context();
        TQOnsiteHomeworkLayout homework(nullptr, context);
        homework.initWithRect(QRect(), nullptr, 9, nullptr, QSize());
        homework.setCurrentStudentId(int(kStudent));
        context->m_pRunningOnsiteHomework = &homework;
        uploadHomeworkPicture(hostile);
        if (QTest::currentTestFailed())
            return;
        // Told while her toast stands.
        QTRY_COMPARE(toastTextsOf(m_window).count(kUploadFailed), 1);
        // A sound upload after it: once its notice reached the student, the
        // refused one would have been there before it.
        const QString sound = service().baseUrl() + QStringLiteral("/files/sound-%1.png").arg(++m_sound);
        uploadHomeworkPicture(sound);
        context->m_pRunningOnsiteHomework = nullptr;
        QVERIFY(studentReceives(QStringLiteral("[-1,151,20001,%1,9]").arg(sound)));
        // The teacher's picture of the refused upload is not taken either.
        QCOMPARE(homework.uploadedUrl(), sound);
    } else {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pasted.png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file));
        service().queueReply(ApiPaths::kUploadTempFile, StandInService::Reply::ok(QJsonObject{{"file_url", hostile}}));
        const int asked = service().requestsTo(ApiPaths::kUploadTempFile).size();
        // The board uploads the pasted picture and waits for its address.
        m_window->pasteImageFile(file);
        QVERIFY(QTest::qWaitFor([&] { return service().requestsTo(ApiPaths::kUploadTempFile).size() > asked; },
                                10000));
        QVERIFY(ClassHarness::waitForReplies());
        // Told as an upload that delivered nothing; the picture is kept under
        // no address of the reply's.
        QTRY_COMPARE(toastTextsOf(m_window).count(kPhotoFailure), 1);
        QVERIFY(CFileDownloader::getDownloadedFile(hostile).isEmpty());
        // The control queue as a barrier for anything queued meanwhile.
        const QString sound = service().baseUrl() + QStringLiteral("/files/sound-%1.png").arg(++m_sound);
        TQLiveBroadCastContext *context = m_window->context();
        TQOnsiteHomeworkLayout homework(nullptr, context);
        homework.initWithRect(QRect(), nullptr, 9, nullptr, QSize());
        homework.setCurrentStudentId(int(kStudent));
        context->m_pRunningOnsiteHomework = &homework;
        uploadHomeworkPicture(sound);
        context->m_pRunningOnsiteHomework = nullptr;
        QVERIFY(studentReceives(QStringLiteral("[-1,151,20001,%1,9]").arg(sound)));
    }
    QVERIFY(!log.messages().filter(QStringLiteral("file_url holds a record delimiter")).isEmpty());

    // Nothing of the address reached the student, and no record the teacher
    // never sent.
    for (const SimStudent::Envelope &e : m_student->envelopes()) {
        QVERIFY2(!holdsInjectedValue(e.tqMsg), qPrintable(e.tqMsg));
        for (const QString &record : recordsOf(e.tqMsg)) {
            const QString code = record.section(QLatin1Char(','), 1, 1);
            QVERIFY2(code != QLatin1String("106") && code != QLatin1String("117"), qPrintable(e.tqMsg));
        }
    }
}

void TestHostileReplies::injectedCandidateId()
{
    // The random pick rolls over the ids of the service's participant records.
    TestLogCapture log;
    m_window->context()->m_pRandomSelectInterface->startRandomSelect({"20001", "20002],[-1,106,20002,4242", "20003"});
    QVERIFY(studentReceives(QStringLiteral("[-1,123,20001,20003]")));
    QVERIFY(!log.messages().filter(QStringLiteral("candidate id refused")).isEmpty());
    for (const SimStudent::Envelope &e : m_student->envelopes())
        QVERIFY2(!holdsInjectedValue(e.tqMsg), qPrintable(e.tqMsg));
}

void TestHostileReplies::addReplyListingThousands()
{
    QQuickItem *top = openChooser();
    QVERIFY(top);
    // The one material the teacher ticks; the reply lists it last, after
    // 4,999 she never chose.
    QQuickItem *rows = visibleQuickItem(top, QStringLiteral("folderRows"));
    QVERIFY(rows);
    QQuickItem *row = visibleQuickItem(rows, QStringLiteral("material_5001"));
    QVERIFY(row);
    click(row);
    QTRY_COMPARE(folder()->selectedCount(), 1);

    QJsonArray listed;
    for (int i = 0; i < 4999; ++i)
        listed.append(QJsonObject{{"material_id", QString::number(900000 + i)},
                                  {"raw_material_id", QString::number(900000 + i)},
                                  {"material_name", QStringLiteral("资料 %1").arg(i)}});
    listed.append(QJsonObject{{"material_id", "5001"}, {"raw_material_id", "5000"}});
    service().queueReply(ApiPaths::kPrepareCourseSchedule,
                         StandInService::Reply::ok(QJsonObject{{"course_materials", listed}}));
    service().clearRequests();

    GuiStallProbe probe;
    probe.start();
    click(visibleQuickItem(top, QStringLiteral("finishButton")));
    QVERIFY(QTest::qWaitFor([&] { return service().requestsTo(ApiPaths::kPrepareCourseSchedule).size() == 1; }, 10000));
    QVERIFY(ClassHarness::waitForReplies());
    const Figures figures = measure("5,000 materials listed", probe);

    // One detail request: the chosen material's.
    const auto details = service().requestsTo(ApiPaths::kGetCourseMaterialDetail);
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.first().formValue("materialID"), QStringLiteral("5001"));
    // Far below the seconds thousands of requests at once hold the window
    // (bounded loosely: a sanitizer build on a loaded machine is slow).
    QVERIFY2(figures.stallMs < 2500, qPrintable(QString::number(figures.stallMs)));
}

void TestHostileReplies::folderReplyBeyondThePage()
{
    QJsonArray materials;
    for (int i = 0; i < 120000; ++i)
        materials.append(QJsonObject{{"material_id", QString::number(100000 + i)}, {"material_name", "m"}});
    service().queueReply(ApiPaths::kGetDirContents,
                         StandInService::Reply::ok(QJsonObject{{"dir_id", "0"}, {"dir_type", 1}, {"dir_name", ""},
                                                               {"dirs", QJsonArray()}, {"materials", materials}}));
    materials = QJsonArray();

    GuiStallProbe probe;
    probe.start();
    QVERIFY(openChooser());
    const Figures figures = measure("120,000 rows for a page of 10", probe);
    // The page asked for, in the reply's order.
    QCOMPARE(folder()->rowCount(), TQMaterialDirContentModel::kPageSize);
    QCOMPARE(folder()->data(folder()->index(0), TQMaterialDirContentModel::IdRole).toLongLong(), 100000);
    QCOMPARE(folder()->data(folder()->index(9), TQMaterialDirContentModel::IdRole).toLongLong(), 100009);
    QVERIFY(folder()->hasMore());
    // Rows inserted one by one took far more, and so did parsing the reply
    // on this thread.
    QVERIFY2(figures.stallMs < kStallBoundMs, qPrintable(QString::number(figures.stallMs)));
    QVERIFY2(figures.growthMb < kGrowthBoundMb, qPrintable(QString::number(figures.growthMb)));
}

void TestHostileReplies::folderReplyShapes_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QList<qint64>>("ids"); // the rows shown after it
    QTest::addColumn<bool>("hasMore");

    const QJsonObject root{{"dir_id", "0"}, {"dir_type", 1}, {"dir_name", ""}};
    auto with = [root](const QString &key, const QJsonValue &value) {
        QJsonObject reply = root;
        reply.insert(key, value);
        return reply;
    };
    QTest::newRow("materials no list") << with("materials", "5001") << QList<qint64>{} << true;
    QTest::newRow("materials an object") << with("materials", QJsonObject{{"material_id", "5001"}})
                                         << QList<qint64>{} << true;
    QTest::newRow("dirs a number") << with("dirs", 7) << QList<qint64>{} << true;
    QTest::newRow("dir_id a list") << QJsonObject{{"dir_id", QJsonArray{0}}, {"dir_type", 1},
                                                  {"materials", QJsonArray{QJsonObject{{"material_id", "5001"}}}}}
                                   << QList<qint64>{} << true;
    // Entries without a usable id are left out; the others stay, either
    // way an id is written.
    QTest::newRow("entries without ids")
        << with("materials", QJsonArray{QJsonObject{{"material_name", "x"}}, 7, QJsonObject{{"material_id", true}},
                                        QJsonObject{{"material_id", "abc"}}, QJsonObject{{"material_id", 1.5}},
                                        QJsonObject{{"material_id", "5001"}}, QJsonObject{{"material_id", 5002}}})
        << QList<qint64>{5001, 5002} << true;
    QTest::newRow("dirs without ids")
        << QJsonObject{{"dir_id", "0"}, {"dir_type", 1},
                       {"dirs", QJsonArray{QJsonObject{{"dir_name", "x"}}, QJsonObject{{"dir_id", "7"}}}},
                       {"materials", QJsonArray{QJsonObject{{"material_id", "5001"}}}}}
        << QList<qint64>{7, 5001} << true;
    QTest::newRow("no materials key") << root << QList<qint64>{} << false;
}

void TestHostileReplies::folderReplyShapes()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QList<qint64>, ids);
    QFETCH(bool, hasMore);

    service().queueReply(ApiPaths::kGetDirContents, StandInService::Reply::ok(reply));
    TestLogCapture log;
    QVERIFY(openChooser());
    QList<qint64> shown;
    for (int r = 0; r < folder()->rowCount(); ++r)
        shown << folder()->data(folder()->index(r), TQMaterialDirContentModel::IdRole).toLongLong();
    QCOMPARE(shown, ids);
    QCOMPARE(folder()->hasMore(), hasMore);
    const bool refusedSomething = QByteArray(QTest::currentDataTag()) != "no materials key";
    QCOMPARE(!log.messages().filter(QStringLiteral("refused")).isEmpty(), refusedSomething);
}

void TestHostileReplies::materialNotes_data()
{
    QTest::addColumn<QByteArray>("notes"); // the JSON text of the "correlations" of the material's first page
    QTest::addColumn<int>("kept");         // notes on the board's page and in the notes panel
    QTest::addColumn<bool>("refused");

    auto note = [](const QJsonValue &data) { return QJsonObject{{"type", 1}, {"data", data}}; };
    const QJsonObject sound = note(QJsonObject{{"file_url", "http://n/ok.png"}, {"width", 200}, {"height", 100}});
    const QByteArray many = jsonList(120000, [](QByteArray &list, int i) {
        list += R"({"type":1,"data":{"file_url":"http://n/)";
        appendNumber(list, i);
        list += R"(.png"}})";
    });
    QTest::newRow("120,000 notes on a page") << many << int(MaterialDetailBean::kMaxNotesPerPage) << true;
    QTest::newRow("notes no list") << jsonText("http://n/ok.png") << 0 << true;
    QTest::newRow("notes an object") << jsonText(sound) << 0 << true;
    QTest::newRow("notes of wrong types")
        << jsonText(QJsonArray{7, QJsonObject{{"type", 1}}, note("http://n/x.png"), note(QJsonObject{{"file_url", 12}}),
                               sound})
        << 1 << true;
    QTest::newRow("sound notes") << jsonText(QJsonArray{sound, sound}) << 2 << false;
}

void TestHostileReplies::materialNotes()
{
    QFETCH(QByteArray, notes);
    QFETCH(int, kept);
    QFETCH(bool, refused);

    // Each row a material of its own: a material the class has is not
    // taken again.
    static int row = 0;
    const int materialID = 7100 + 2 * ++row;
    const QString page = service().baseUrl() + QStringLiteral("/files/pages/page1.png");
    QJsonObject material{{"material_id", QString::number(materialID)},
                         {"raw_material_id", QString::number(materialID - 1)},
                         {"material_name", QStringLiteral("讲义 %1").arg(materialID)},
                         {"number_of_page", 2},
                         {"file_items", QJsonArray{QJsonObject{{"file_url", page}, {"correlations", "@notes@"}},
                                                   QJsonObject{{"file_url", page}}}}};
    StandInService::Reply reply = StandInService::Reply::ok(material);
    reply.body.replace(QByteArray("\"@notes@\""), notes);
    notes = QByteArray();
    service().queueReply(ApiPaths::kGetCourseMaterialDetail, reply);
    reply = StandInService::Reply();
    material = QJsonObject();
    TestLogCapture log;
    GuiStallProbe probe;
    probe.start();
    chooser()->requestMaterialDetail(materialID, materialID - 1);
    QVERIFY(QTest::qWaitFor([&] { return !service().requestsTo(ApiPaths::kGetCourseMaterialDetail).isEmpty(); }, 10000));
    QVERIFY(ClassHarness::waitForReplies());
    const MaterialDetailBean *added = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const MaterialDetailBean *m : TQDataModelBean::m_pOngoingCourse->course_materials)
                if (m->materialId == materialID)
                    added = m;
            return added != nullptr;
        },
        10000));
    // The teacher turns to it: the notes panel lists its first page's notes.
    m_window->changeMaterial(materialID, materialID - 1, 0);
    QQuickItem *panel = view()->rootObject()->findChild<QQuickItem *>(QStringLiteral("commentsView"));
    QVERIFY(panel);
    QTRY_COMPARE(panel->property("materialID").toString(), QString::number(materialID));
    const Figures figures = measure(QTest::currentDataTag(), probe);
    service().clearRequests();

    QCOMPARE(int(added->mFileItems.at(0).correlations.size()), kept);
    QCOMPARE(panel->property("count").toInt(), kept);
    QCOMPARE(!log.messages().filter(QStringLiteral("notes refused")).isEmpty(), refused);
    QVERIFY2(figures.stallMs < kStallBoundMs, qPrintable(QString::number(figures.stallMs)));
    // The 6 MB reply is received, parsed and cut: some tens of megabytes for
    // a moment, where the panel listing every note took over 200.
    QVERIFY2(figures.growthMb < 2 * kGrowthBoundMb, qPrintable(QString::number(figures.growthMb)));
}

void TestHostileReplies::endlessReplies_data()
{
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<bool>("late"); // fails at the deadline rather than as it arrives
    QTest::addColumn<bool>("loaded"); // every processor busy with other work meanwhile

    StandInService::Reply endless = StandInService::Reply::raw(R"({"statusCode":0,"returnResult":{"materials":[)",
                                                               200, "application/json;charset=UTF-8");
    endless.endless = true;
    QTest::newRow("endless chunked body") << endless << false << false;
    // Qt's network thread reads as long as it has no bound: once handed over
    // only when the service lane had run the header's handler, which a busy
    // machine put off while a fast link poured the body in.
    StandInService::Reply fast = endless;
    fast.unpaced = true;
    QTest::newRow("endless chunked body over a fast link") << fast << false << false;
    QTest::newRow("endless chunked body over a fast link, processors busy") << fast << false << true;
    StandInService::Reply lying = StandInService::Reply::ok();
    lying.announcedLength = 2147483648LL;
    QTest::newRow("announces 2 GB") << lying << false << false;
    // One byte every 200 ms: never silent long enough for the transfer
    // time-out.
    StandInService::Reply trickle = StandInService::Reply::ok(QJsonObject{{"dir_id", "0"}, {"materials", QJsonArray()}});
    trickle.trickleMs = 200;
    QTest::newRow("trickle") << trickle << true << false;
}

void TestHostileReplies::endlessReplies()
{
    QFETCH(StandInService::Reply, reply);
    QFETCH(bool, late);
    QFETCH(bool, loaded);

    // A short deadline for the row that meets it; the others keep the
    // product's, so that only their bound can end them.
    constexpr int kDeadlineMs = 3000;
    CHttpClient::setDeadlineForTesting(late ? kDeadlineMs : 0);
    service().queueReply(ApiPaths::kGetDirContents, reply);
    clearAllToasts();
    TestLogCapture log;
    QQuickItem *add = addMaterialButton();
    QVERIFY(add);
    const int asked = service().requestsTo(ApiPaths::kGetDirContents).size();
    const qint64 sentBefore = service().bytesSent();
    std::optional<BusyProcessors> busy;
    if (loaded) {
        busy.emplace();
        QVERIFY(busy->count() > 0);
    }
    GuiStallProbe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    click(add);
    QTRY_VERIFY_WITH_TIMEOUT(service().requestsTo(ApiPaths::kGetDirContents).size() > asked, 10000);
    // The teacher is told as for any network failure.
    QTRY_COMPARE_WITH_TIMEOUT(toastTextsOf(m_window).count(QStringLiteral("网络错误")), 1, 60000);
    const qint64 tookMs = clock.elapsed();
    const Figures figures = measure(QTest::currentDataTag(), probe);
    busy.reset();
    const qint64 sentMb = (service().bytesSent() - sentBefore) >> 20;
    std::fprintf(stderr, "%s: told after %lld ms, %lld MB sent\n", QTest::currentDataTag(), tookMs, sentMb);

    QVERIFY(ClassHarness::waitForReplies());
    QCOMPARE(folder()->rowCount(), 0);
    const QStringList gaveUp = log.messages().filter(QStringLiteral("CHttpClient::giveUp"));
    QCOMPARE(gaveUp.size(), 1);
    // What ended it, as the client says: the deadline for a trickle, the
    // bound as the bytes arrived for the others (not the time it took, which
    // a loaded machine can stretch past the deadline).
    QVERIFY2(gaveUp.first().contains(QStringLiteral("no whole reply within")) == late, qPrintable(gaveUp.first()));
    if (late)
        QVERIFY2(tookMs >= kDeadlineMs, qPrintable(QString::number(tookMs)));
    // Nothing beyond the limit came in, whatever the service had to send.
    QVERIFY2(sentMb < 40, qPrintable(QString::number(sentMb)));
    QVERIFY2(figures.stallMs < kStallBoundMs, qPrintable(QString::number(figures.stallMs)));
#ifndef VELTRO_SLOW_BUILD
    // The sanitizers keep what was freed meanwhile.
    QVERIFY2(figures.growthMb < kGrowthBoundMb, qPrintable(QString::number(figures.growthMb)));
#endif
}

// A student whose name the service made hostile joins, raises his hand
// and writes to the teacher: the notices say so in the class's own words,
// as written, within the screen; his tile or list row, his notices in the
// assistant and his card show his name as kept, each within its place.
void TestHostileReplies::hostileNames_data()
{
    QTest::addColumn<qint64>("uid");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("titled");
    const char *const rows[] = {"right-to-left override", "right-to-left embedding", "zero-width marks",
                                "100,000 characters", "right-to-left letters",
                                "a word joiner and a variation selector", "characters of two units"};
    const QList<HostileName> names = hostileStudentNames();
    for (int i = 0; i < names.size(); ++i)
        QTest::newRow(rows[i]) << names.at(i).uid << names.at(i).shown << names.at(i).titled;
}

void TestHostileReplies::hostileNames()
{
    QFETCH(qint64, uid);
    QFETCH(QString, shown);
    QFETCH(QString, titled);
    clearAllToasts();
    const CParticipantBean *participant = TQDataModelBean::m_pOngoingCourse->getParticipant(int(uid));
    QVERIFY(participant);
    QCOMPARE(QString::fromStdString(participant->remarkName), shown);

    GuiStallProbe probe;
    probe.start();
    SimStudent *student = m_harness->addStudent(uid);
    QVERIFY(student);
    QTRY_VERIFY_WITH_TIMEOUT(participant->mClassJoinedInData, 10000);
    QCOMPARE(student->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(uid), 3), 0);
    QCOMPARE(student->sendEnvelope(QStringLiteral("老师，这道题我不会"), 2), 0);

    // The notices: the class's words after his name, as written.
    const QStringList words{QStringLiteral("举手了"), QStringLiteral("发来一条私信")};
    QTRY_VERIFY_WITH_TIMEOUT(toastTextsOf(m_window).contains(shown + words.at(0))
                                 && toastTextsOf(m_window).contains(shown + words.at(1)),
                             10000);
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    QList<CToast *> his;
    for (CToast *toast : m_window->findChildren<CToast *>()) {
        const QLabel *label = toast->findChild<QLabel *>();
        for (const QString &said : words) {
            if (!label || label->text() != shown + said)
                continue;
            his << toast;
            QVERIFY2(readsAsWritten(label, said), qPrintable(label->text().left(80)));
            QVERIFY2(toast->height() <= screenHeight, qPrintable(QString::number(toast->height())));
        }
    }
    QCOMPARE(his.size(), 2);

    // His tile or his row in the student list.
    QQuickItem *page = view()->rootObject();
    QQuickItem *place = nullptr;
    QQuickItem *nameItem = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const auto his = [&](QQuickItem *item) { return item->property("userID").toLongLong() == uid; };
            place = visibleQuickItem(page, QStringLiteral("studentVideo"), his);
            nameItem = place ? visibleQuickItem(place, QStringLiteral("tileName")) : nullptr;
            if (!place) {
                place = visibleQuickItem(page, QStringLiteral("listenRow"), his);
                nameItem = place ? visibleQuickItem(place, QStringLiteral("rowName")) : nullptr;
            }
            return nameItem != nullptr;
        },
        10000));
    QVERIFY2(drawsNameOf(nameItem->property("text").toString(), shown), qPrintable(nameItem->property("text").toString()));
    QVERIFY(nameItem->mapRectToItem(place, QRectF(0, 0, nameItem->width(), nameItem->height())).right()
            <= place->width() + 0.5);

    // His notices in the assistant: his name, then what he did, in the row.
    QVERIFY(ClassHarness::chooseAssistantTab(view(), 2));
    QQuickItem *handTip = nullptr;
    for (const char *tipName : {"raiseHandTip", "privateMessageTip"}) {
        QQuickItem *tip = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                tip = visibleQuickItem(page, QLatin1String(tipName), [&](QQuickItem *item) {
                    return item->property("userID").toString() == QString::number(uid);
                });
                return tip != nullptr;
            },
            10000));
        QQuickItem *name = visibleQuickItem(tip, QStringLiteral("tipName"));
        QQuickItem *action = visibleQuickItem(tip, QStringLiteral("tipAction"));
        QQuickItem *view = visibleQuickItem(tip, QStringLiteral("tipView"));
        QVERIFY(name && action && view);
        QVERIFY2(drawsNameOf(name->property("text").toString(), shown), qPrintable(name->property("text").toString()));
        // What he did stands before "查看 >", never under it.
        const QRectF actionInTip = action->mapRectToItem(tip, QRectF(0, 0, action->width(), action->height()));
        QVERIFY2(actionInTip.left() > 0 && actionInTip.right() <= view->x(),
                 qPrintable(QStringLiteral("%1 before %2").arg(actionInTip.right()).arg(view->x())));
        if (!handTip)
            handTip = tip;
    }
    probe.stop();
    std::fprintf(stderr, "FIGURES %s: longest GUI stall %lld ms\n", QTest::currentDataTag(),
                 static_cast<long long>(probe.longestStallMs()));
    QVERIFY2(probe.longestStallMs() <= kStallBoundMs, qPrintable(probe.longestStallText()));

    // The notices and the assistant as the teacher sees them.
    QImage picture = grabQuickView(view());
    {
        QPainter painter(&picture);
        int y = 0;
        for (CToast *toast : qAsConst(his)) {
            const QImage toastPicture = toast->grab().toImage();
            painter.fillRect(QRect(0, y, toastPicture.width(), toastPicture.height()), Qt::darkGray);
            painter.drawImage(0, y, toastPicture);
            y += toastPicture.height() + 4;
        }
    }
    QVERIFY(!saveTestPicture(picture, QStringLiteral("hostile_name_%1").arg(uid)).isEmpty());

    // His card, opened from his raised hand's notice.
    QSignalSpy frame(view(), &QQuickWindow::afterRendering);
    view()->update();
    QVERIFY(frame.wait());
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, quickItemCentre(handTip));
    TQLivePopoverManager *popovers = m_window->context()->m_pPopoverManager;
    QTRY_VERIFY(popovers->studentDialog() && popovers->studentDialog()->isVisible());
    QPointer<TQStudentControlDialog> card = popovers->studentDialog();
    QCOMPARE(card->userId(), int(uid));
    auto *panel = card->findChild<QQuickWidget *>();
    QVERIFY(panel && panel->rootObject());
    QQuickItem *name = panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("studentName"));
    QTRY_VERIFY2(drawsNameOf(name->property("text").toString(), shown), qPrintable(name->property("text").toString()));
    QVERIFY2(name->x() + name->width() <= panel->rootObject()->width(),
             qPrintable(QStringLiteral("%1 in %2").arg(name->x() + name->width()).arg(panel->rootObject()->width())));
    card->close();
    QTRY_VERIFY(card.isNull());

    // His chat line in the discussion: his name over it, cut to whole
    // characters.
    std::unique_ptr<TQPublicMessageAction> chat(
        TQPublicMessageAction::publicMessageFromText("大家好", int(uid), ""));
    std::string chatText;
    chat->toString(chatText);
    chat->deleteMessages();
    QCOMPARE(student->sendEnvelope(QString::fromStdString(chatText), 5), 0);
    QVERIFY(ClassHarness::chooseAssistantTab(view(), 1));
    QQuickItem *title = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            title = visibleQuickItem(page, QStringLiteral("messageTitle"), [&](QQuickItem *item) {
                return chatSender(item) == QString::number(uid);
            });
            return title != nullptr;
        },
        10000));
    const QString titleText = title->property("text").toString();
    QVERIFY2(titleText.startsWith(titled + QLatin1Char(' ')), qPrintable(titleText));
    QVERIFY2(!halfACharacter(titleText), qPrintable(titleText));
}

QTEST_MAIN(TestHostileReplies)
#include "tst_hostilereplies.moc"
