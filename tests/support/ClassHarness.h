#pragma once

#include "ModalAnswerer.h"
#include "StandInService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

class QQuickWindow;

class SimStudent;
class TestClock;
class TQLiveBroadCastActivity;

// A live class in the test process, as a teacher gets it from "进入课堂":
// the stand-in service on 127.0.0.1 answering from the fixtures (a course
// detail with students, a bystander and a supervisor, and materials whose
// pages are real images) and giving every upload an address of its own
// (StandInService::keepClientUploads()), the signed-in fixture teacher, the
// stand-in real-time SDK (reset; its media channel admits the tokens the
// service hands out, of the current entry only where RTSDK_TOKEN_ENTRIES names
// a folder to count them in) with simulated students, a hook that answers every
// modal box and file chooser and keeps their texts, the settable product
// clock, and the test program's own data folder (never the user's home).
// One harness per test function; the window it opens is closed with it.
class ClassHarness
{
public:
    static constexpr int kCourseID = 3001;
    static constexpr int kCourseScheduleID = 30001;

    ClassHarness();
    ~ClassHarness();
    ClassHarness(const ClassHarness &) = delete;
    ClassHarness &operator=(const ClassHarness &) = delete;

    // The service listens and the data folder is the test program's own.
    bool isReady() const;
    StandInService &service() { return m_service; }
    QString dataFolder() const;

    // The course detail of the fixtures ("returnResult", "${base}" filled in,
    // the signed-in teacher's media token as its "dynamic_key").
    QJsonObject fixtureCourseDetail() const;
    // The same course as a class with a stream record (a recorded lesson's
    // or a big class's), of `durationSec` seconds starting `secondsToStart`
    // from now.
    QJsonObject courseDetailWithStream(int secondsToStart = 0, int durationSec = 2700) const;
    // The service answers every course-detail request with this instead.
    void setCourseDetail(const QJsonObject &returnResult);
    int courseDetailRequests() const;
    // The service answers each participant look-up as the real one does:
    // with the record of that user among `participants` (the course detail's
    // "participants" entries), and with a refusal for anybody else.
    void answerParticipantLookups(const QJsonArray &participants);
    static constexpr int kNoSuchParticipant = 1404;

    // A class window for the fixture schedule, made and started as the main
    // window does, through the class code's entry (type: 0 live class ... 3
    // big class), sized to `size` and shown unless told otherwise (a window
    // never shown has no board area). A window opened again by the same
    // harness soon after the last one closed is the class entered again: its
    // first interaction waits for the last one's late touches (the
    // harness's first is entered for the first time in a while).
    TQLiveBroadCastActivity *open(int type = 0, const QSize &size = QSize(), bool shown = true);
    TQLiveBroadCastActivity *window() const { return m_window; }
    // A class window another owner opened (the main window's "进入课堂"),
    // from now on waited for and closed by the harness like its own.
    void adopt(TQLiveBroadCastActivity *window);
    // Closes the window and waits until it is gone; true when it said
    // closed() on the way. The close question is answered "退出" and left
    // out of dialogTexts().
    bool close();

    // A simulated student who entered the class's channels; null when the
    // stand-in SDK did not let it in. The harness owns it.
    SimStudent *addStudent(qint64 uid);

    // Every modal box and file chooser answers this way from now on.
    void answerDialogs(ModalAnswerer::Answer answer) { m_dialogs.setAnswer(answer); }
    ModalAnswerer::Answer dialogAnswer() const { return m_dialogs.answer(); }
    // A file chooser picks this file; an empty path cancels it.
    void answerFileChoosers(const QString &path) { m_dialogs.setChosenFile(path); }
    // "title|text|button,button" of every box seen, in order.
    QStringList dialogTexts() const { return m_dialogTexts; }
    // "title|text" of the non-modal boxes (notices, warnings) open now.
    static QStringList openNotices();
    // open, then waitForTeaching: the teaching window, or null.
    TQLiveBroadCastActivity *openTeaching(int type = 0, const QSize &size = QSize(1350, 800));
    // Waits until the open window teaches (both networks up) and its start's
    // own board work is done, then forgets the start's boxes and closes its
    // notices, so a test sees only what it caused. False on time-out.
    bool waitForTeaching();
    // Waits until no request is in flight (a request's client leaves the
    // pool once its reply's handlers ran), then runs what they posted.
    // False on time-out.
    static bool waitForReplies();
    // The teaching assistant's tab of `value` (1 讨论区, 2 私信, 3 课件) in
    // the class page of `view`, chosen by a click on it as the teacher
    // chooses it; false when it is not there or not chosen.
    static bool chooseAssistantTab(QQuickWindow *view, int value);
    // The fixture's course detail with `students` students (the lecturer,
    // whom the server lists among them, stays first).
    QJsonObject courseDetailWithStudents(int students) const;

    // The product's clock, fixed at the current time on first use.
    TestClock &clock();
    // The product's clock runs on from the current time again.
    void releaseClock();

    // Frees what Qt Quick keeps process-wide after its windows are gone (the
    // image cache, the scene graph's textures), so that a leak check at the
    // end of the test sees only what the product left.
    static void releaseQuickCaches();

private:
    StandInService m_service;
    QByteArray m_mediaSecret;
    ModalAnswerer m_dialogs;
    QStringList m_dialogTexts;
    QPointer<TQLiveBroadCastActivity> m_window;
    // Hears the window's closed().
    QObject m_closedWatch;
    bool m_openedBefore = false;
    bool m_closedSeen = false;
    std::vector<std::unique_ptr<SimStudent>> m_students;
    std::unique_ptr<TestClock> m_clock;
};
