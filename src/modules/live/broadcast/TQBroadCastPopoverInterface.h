#pragma once

#include <QJsonArray>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include "base/dialog/CButtonDialog.h"
#include "modules/live/broadcast/TQCameraStateInterface.h"
#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/popover/TQPopoverInterface.h"

class CParticipantBean;
class CourseDetailBean;
class TQAction;
class TQCameraPlayer;

// The class's popover adapter: carries out what the teacher picks in a
// popover, the student card, a classroom dialog or the top menu, each of
// which hands it a response record {popover type, code, user id}. It reaches
// the class's managers through the class context and the window through the
// method service; it owns neither. GUI thread only.
//
// The dispatcher is one table (kRoutes): each response code names its
// handler and the checks that may refuse it first. A family of codes shares
// one handler, which reads the code. The handlers live by concern:
// TQBroadCastPopoverInterface.cpp (the table, messages and the small
// handlers), TQBroadCastPopoverInterfaceMedia.cpp (microphones, cameras and
// free talk), TQBroadCastPopoverInterfaceSeating.cpp (stage and seating
// moves) and TQBroadCastPopoverInterfaceInteractions.cpp (starting the
// classroom interactions).
class TQBroadCastPopoverInterface
    : public QObject
    , public TQPopoverInterface
    , public TQCameraStateInterface
    , public TQLiveClassAccess
{
    Q_OBJECT

public:
    // Texts of the shared refusals.
    static constexpr const char *kRecordedLessonRefusal = "录播课，无法使用语音";
    static constexpr const char *kBusyRefusal = "已经有答题器在工作了";
    static constexpr const char *kNobodyForExercise = "还没有学生来上课，等学生进来之后再开始做练习吧。";
    static constexpr const char *kNobodyForSignIn = "还没有学生来上课，等学生进来之后再开始签到吧。";
    static constexpr const char *kNobodyForContest = "还没有学生来上课，等学生进来之后再开始抢答吧。";
    static constexpr const char *kCountDownRunning = "已经有计时器在工作了";
    static constexpr int kToastMs = 3000;
    // The recorded-lesson notice closes itself after this many seconds.
    static constexpr int kNoticeSeconds = 5;
    // Codes above this one do nothing.
    static constexpr int kLastCode = 77;

    // One response as the handlers see it. The records it points at are the
    // course's: a handler that shows a modal box looks them up again after
    // it, since a course-detail reply may replace them meanwhile.
    struct Response
    {
        int code = 0;
        int userId = 0;
        // The course is there while a handler runs.
        CourseDetailBean *course = nullptr;
        // Null when userId is nobody of the course.
        CParticipantBean *participant = nullptr;
        // userId is the signed-in teacher's own id.
        bool isTeacher = false;
    };
    using Handler = void (TQBroadCastPopoverInterface::*)(const Response &);

    // What may refuse a response before its handler runs; each check answers
    // the teacher itself when it refuses.
    enum class Check {
        None,
        // A minimised running sign-in comes back instead (no answer).
        SignInMinimised,
        // A competitive answer is open (no answer).
        ContestOpen,
        // A count-down exists ("已经有计时器在工作了").
        CountDownOpen,
        // An interaction runs (isInteractionRunning): "已经有答题器在工作了".
        Busy,
        // Nobody is online: the route's text in a box.
        Nobody,
        // Fewer than two online students outside the black room: the route's
        // text in a box.
        TooFewToPick,
    };

    // One row of the table: the code, the handler (null: the code does
    // nothing), its checks in order and the text of the box a check shows.
    struct Route
    {
        int code;
        Handler handler;
        Check checks[3];
        const char *nobodyText;
    };

    TQBroadCastPopoverInterface(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQBroadCastPopoverInterface() override;

    // The row of a code; null for a code that has none (it does nothing).
    static const Route *route(int code);

    // TQPopoverInterface.
    // Logs the response; without a course nothing, in a recorded lesson the
    // notice "录播课，无法使用语音" whatever the code; otherwise the code's
    // route. The popover type is not read.
    void responseFromPopover(TQPopoverResponseData *response, int popoverType) override;
    QWidget *getActivityWidget(int unused) override;
    void teacherHeadClicked(int code, std::string profileImage) override;
    // The text with its white space simplified goes to the student, joins his
    // conversation under the name "老师" and is shown in the teaching
    // assistant. Blanks only, or a user id without a participant: nothing.
    void sendPrivateMessage(std::string text, int userId) override;
    // The simplified text goes to the whole class and into the course's
    // discussion under the name "老师"; blanks only: nothing.
    void sendPublicMessage(std::string text, int unused) override;
    // Opens the conversation with a known student and marks his messages seen.
    void privateMessageClicked(int kind, int userId) override;
    void messagePromptClicked(int userId) override;
    // The icon click of the student list.
    void studentIconClicked(int userId) override;
    void changeCamera() override;

    // Brings the open student card up to date (the class window's status
    // tick, for the student the card shows).
    void refreshStudentPopover(long userId);

    // Starting classroom interactions.
    // True while a homework, a photo, a question, a sign-in or a competitive
    // answer runs; the count-down and the random pick do not count.
    bool isInteractionRunning() const;
    // Opens the homework review for every student who is online and tells
    // the class it started.
    void startHomeworkImmediate();
    // Opens the photo answer awaiting that student's photo.
    void startTakePhoto(CParticipantBean *participant, long userId);
    // Where the cover board number `k` (0 to 5) of a run lies on a board of
    // that size: right of and below the middle, each 12 pixels further than
    // the one before, kept inside the board.
    static QRect coverBoardPlace(int k, const QSize &board);

    // Stage and seating moves.
    void moveStudentToStage(long userId);
    void putTeacherOnStage();
    void takeTeacherOffStage();
    void moveStudentToInteractiveArea(long userId);
    void moveStudentToListenArea(long userId);
    void moveStudentToBlackRoom(long userId);
    // Seats a student in the interactive area (making room when it is full),
    // taking him off the stage first.
    void addStudentToVideoRoom(CParticipantBean *participant, long userId);
    // What the listen-area and black-room confirmations carry out.
    void placeInListenArea(CParticipantBean *participant);
    void placeInBlackRoom(CParticipantBean *participant);

public slots:
    // Nothing connects it; it answers no button.
    void buttonClicked(CustomDialogButtonType type, QString customData);
    // The setting dialogs' start of a question, and the sign-in's start.
    void startMultiChoiceQuestion_slot(int answerMachineType, QJsonArray correctAnswers, int optionsNumber,
                                       int timeSec, bool isNoticeAnswerCount);
    void startSignIn_slot(int timeInMs);

private:
    static const Route kRoutes[];

    // False (with the check's answer to the teacher) when `check` refuses.
    bool passes(Check check, const Route &route, const Response &response);
    // Hands an action to the real-time manager's control queue, which owns
    // it from then on.
    void sendControl(TQAction *action) const;
    // Raises the course's count of snapshots owed to the students.
    static void oweSnapshots(CourseDetailBean *course, int count);
    // The class window; the parent of every box and toast.
    QWidget *window() const;
    void toast(const char *text) const;
    // The class's camera player; null before teaching starts, and then
    // (when asked) the teacher is told the class is not ready yet.
    TQCameraPlayer *cameraPlayer(bool tellWhenMissing) const;
    // The camera refusals: a notice that closes itself.
    void refuseCamera(const char *text) const;

    // Handlers of TQBroadCastPopoverInterface.cpp.
    void grantWriting(const Response &response);     // 6
    void revokeWriting(const Response &response);    // 7
    void award(const Response &response);            // 9
    void goOnStage(const Response &response);        // 11
    void goOffStage(const Response &response);       // 12
    void chatFreeTalk(const Response &response);     // 50, 51

    // Handlers of TQBroadCastPopoverInterfaceMedia.cpp.
    void voiceSwitch(const Response &response);      // 0, 1
    void videoSwitch(const Response &response);      // 2, 3
    void colourProfile(const Response &response);    // 40 to 44
    void fullScreenVideo(const Response &response);  // 46
    void leaveFullScreenVideo(const Response &response); // 47
    void freeTalkOn(const Response &response);       // 60
    void freeTalkOff(const Response &response);      // 61
    void cameraSmoothing(const Response &response);  // 74, 75
    void cameraMirror(const Response &response);     // 76, 77

    // Handlers of TQBroadCastPopoverInterfaceSeating.cpp.
    void toInteractiveArea(const Response &response); // 70
    void toBlackRoom(const Response &response);       // 72
    void toListenArea(const Response &response);      // 73
    // A full stage gives up its first user other than the lecturer, who goes
    // down into the interactive area; his id, or -1 when nobody left.
    int freeStageSeat();
    // addStudentToVideoRoom, except that `spared` never makes room for him.
    void seatInVideoRoom(CParticipantBean *participant, long userId, int spared);
    // Gives a free interactive-area seat to the waiting student who has
    // waited longest.
    void rotateIntoFreeSeat(CourseDetailBean *course);
    // The next status tick refreshes the lists and the students hear of it.
    void markSeatingChanged(CourseDetailBean *course, int snapshots);

    // Handlers of TQBroadCastPopoverInterfaceInteractions.cpp.
    // Opens the random pick over the online students outside the black room
    // (an open one stays as it is) and tells the students it runs.
    void randomPick(const Response &response);            // 15
    // Lays a cover board over the visible part of the board.
    void coverBoard(const Response &response);            // 19
    void competitiveAnswer(const Response &response);     // 23
    void takePhoto(const Response &response);             // 8
    // Takes the writing rights first; the homework starts once nobody held one.
    void onsiteHomework(const Response &response);        // 14
    // Opens the single-choice (20) or multiple-choice (13) setting; the
    // online students' answering time starts with it.
    void choiceQuestion(const Response &response);        // 13, 20
    void countDown(const Response &response);             // 21
    void signIn(const Response &response);                // 22
    // A minimised running sign-in is shown again; true when there was one.
    // One whose time ran out is not running.
    bool restoreMinimisedSignIn();
    // Closes a sign-in whose time ran out, as her "关闭" does.
    void closeEndedSignIn();
};
