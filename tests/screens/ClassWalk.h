#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class ChildProgram;
class ModalAnswerer;
class QJsonArray;
class QQuickItem;
class QQuickView;
class QWidget;
class StandInService;
class TQLiveBroadCastActivity;

// The live class of the screens walk, as its steps share it: the class
// window the course list opened, and the relay and the simulated students
// running as child processes.
//
// Each area of the class adds its steps in a file of its own
// (ClassWalk<Area>.cpp) and registers them in classWalkSteps()
// (ClassWalkSteps.cpp); the walk runs them in that order on one class, so a
// step leaves the class as it found it (tools closed, sharing stopped).
struct ClassWalk
{
    static constexpr int kStudents = 3;
    static constexpr int kFirstStudent = 20001;
    static constexpr int kCourse = 3001;
    static constexpr int kSchedule = 30001;

    QPointer<TQLiveBroadCastActivity> live;
    ChildProgram *relay = nullptr;
    // host:port of the relay, kept when it is restarted.
    QString relayAddress;
    ChildProgram *students = nullptr;
    // Answers the class's modal boxes; a step may change the answer and puts
    // it back.
    ModalAnswerer *boxes = nullptr;

    QQuickView *view() const;
    QQuickItem *page() const;
    QQuickItem *item(const QString &name) const;
    // A click on a named item of the class page.
    bool click(const QString &name) const;
    // Waits for the class page's next frame: its positioners have placed
    // what changed.
    void settle() const;
    // Turns the mouse wheel over the student list until `item` lies inside
    // it, as the teacher scrolls; false when it stays out of sight.
    bool scrollIntoList(QQuickItem *item) const;
    // The student's card opened from his tile, as the teacher does it: the
    // list is scrolled back to the tile first, since an earlier step may
    // have left it down at the black room and a click where a scrolled-out
    // tile would be lands on whatever shows there. False (and a failure)
    // when no card opens.
    bool openStudentCard(int userId) const;
    // The class page as drawn, saved under `name`.
    void savePage(const QString &name) const;
    // The whole screen, once the class page has drawn its last change,
    // saved under `name`: for what lies beside or over the class window.
    void saveScreen(const QString &name) const;
    // Runs `open`, which brings up a modal box; the box is pictured under
    // `name` and answered with its first button. False when none came.
    bool pictureBox(const QString &name, const std::function<void()> &open) const;
};

// The classroom dialogs (a QML panel in a window of its own) as the steps
// drive them: a click on a named visible item of the panel, as the mouse
// does it, and a picture of the panel once the dialog is up. A missing item
// or dialog is a failure.
bool clickOnDialog(QWidget *dialog, const char *name);
bool saveDialog(QWidget *dialog, const QString &name);

struct ClassWalkStep
{
    const char *name;
    void (*run)(ClassWalk &walk);
};

// The steps in the order they run.
const std::vector<ClassWalkStep> &classWalkSteps();

// The steps, each defined in its area's file.
void walkStudents(ClassWalk &walk);          // ClassWalkStudents.cpp
void walkWritingTools(ClassWalk &walk);      // ClassWalkTools.cpp
void walkBrushMenu(ClassWalk &walk);         // ClassWalkTools.cpp
void walkShapeMenu(ClassWalk &walk);         // ClassWalkTools.cpp
void walkTyping(ClassWalk &walk);            // ClassWalkTools.cpp
void walkScreenShot(ClassWalk &walk);        // ClassWalkScreenShot.cpp
void walkShareScreen(ClassWalk &walk);       // ClassWalkShare.cpp
void walkRecord(ClassWalk &walk);            // ClassWalkRecord.cpp
void walkRelayRestart(ClassWalk &walk);      // ClassWalkRelay.cpp
void walkClassroomControls(ClassWalk &walk); // ClassWalkControls.cpp
void walkSeating(ClassWalk &walk);           // ClassWalkControls.cpp
void walkCameraControls(ClassWalk &walk);    // ClassWalkCamera.cpp
void walkHomework(ClassWalk &walk);          // ClassWalkHomework.cpp
void walkPhotoAnswer(ClassWalk &walk);       // ClassWalkHomework.cpp
void walkTimedDialogs(ClassWalk &walk);      // ClassWalkTimedDialogs.cpp
void walkContestAndPick(ClassWalk &walk);    // ClassWalkContest.cpp
void walkMediaPlayers(ClassWalk &walk);      // ClassWalkMedia.cpp
void walkAudioAndLiveStream(ClassWalk &walk); // ClassWalkAudio.cpp
void walkMaterials(ClassWalk &walk);         // ClassWalkMaterials.cpp

// The walk course's media on the stand-in service (ClassWalkMedia.cpp).
void serveWalkMedia(StandInService &service);
// Serves the WAV of the walk course's audio material; its address
// (ClassWalkAudio.cpp).
QString serveWalkAudio(StandInService &service);
