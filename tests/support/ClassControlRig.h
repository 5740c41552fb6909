#pragma once

#include <QStringList>

#include <functional>
#include <map>
#include <memory>

#include "RecordingWindow.h"
#include "SimStudent.h"
#include "TestClock.h"

class CourseDetailBean;
class TQBroadCastMethodService;
class TQLiveBroadCastActivity;
class TQLiveBroadCastContext;

// The class as the tests of the teacher's control of students need it: the
// class context with its real-time manager logged in to the stand-in SDK
// (the calls it makes noted by a recording window), a class window that
// never started (it parents the boxes and keeps the suspended writers, and
// has no student list), the window's service object, and SimStudents in the
// class's channels and the course's list. The control queue is paced on the
// settable clock: pump() lets simulated time pass as the window's tick would.
//
// The course stays the test's; the rig owns the rest and takes it down, the
// students leaving first, when destroyed.
class ClassControlRig
{
public:
    ClassControlRig(CourseDetailBean &course, long teacherId, long scheduleId, qint64 startMillis);
    ~ClassControlRig();
    ClassControlRig(const ClassControlRig &) = delete;
    ClassControlRig &operator=(const ClassControlRig &) = delete;

    // Signs the teacher in, connects the context's data channel and makes the
    // window, the service and the clock. False when the channel never came.
    bool open();
    // Students 1..count join the class's channels and enter the course's
    // list (online, not bystanders). False when one could not join or the
    // class did not see them all come online.
    bool addStudents(int count);

    // Simulated time passes in 100 ms steps, the control queue and the
    // private messages sending as the class window's tick makes them;
    // `each` runs after every step with the time since the start.
    void pump(int ms, const std::function<void(qint64)> &each = nullptr);
    // "text>receiver" of every control envelope a student decoded, in order.
    static QStringList controlTexts(const SimStudent &student);

    TQLiveBroadCastContext *context() const { return m_context.get(); }
    TQLiveBroadCastActivity *window() const { return m_window.get(); }
    TQBroadCastMethodService *service() const { return m_service.get(); }
    RecordingWindow &delegate() { return m_delegate; }
    SimStudent &student(int id) const { return *m_students.at(id); }
    const std::map<int, std::unique_ptr<SimStudent>> &students() const { return m_students; }
    TestClock &clock() const { return *m_clock; }

private:
    CourseDetailBean &m_course;
    const long m_teacherId;
    const long m_scheduleId;
    const qint64 m_startMillis;
    RecordingWindow m_delegate;
    std::unique_ptr<TQLiveBroadCastContext> m_context;
    std::unique_ptr<TQLiveBroadCastActivity> m_window;
    std::unique_ptr<TQBroadCastMethodService> m_service;
    std::map<int, std::unique_ptr<SimStudent>> m_students;
    std::unique_ptr<TestClock> m_clock;
};
