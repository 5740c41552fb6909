// Starting the classroom interactions from the top menu and the student card:
// questions, homework, photo, random pick, cover board, count-down, sign-in,
// competitive answer and awards. At most one of homework, photo, question,
// sign-in and competitive answer runs at a time.
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "actions/control/TQControlRandomSelectSetUp.h"
#include "actions/control/TQControlSendMedal.h"
#include "actions/control/TQControlStartOnsiteWork.h"
#include "actions/TQActionHelpers.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/exercises/choicequestion/TQAnswerQuestionUserBean.h"
#include "modules/live/exercises/choicequestion/TQChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/countdown/TQCountDownSettingDialog.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/randomselect/TQRandomSelectLayout.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "utils/log/CLog.h"

#include <QJsonObject>

#include <algorithm>

namespace {

const char kRunningTag[] = "TQBroadCastPopoverInterface::isInteractionRunning ";
// The image kind of a cover board among the board's images.
constexpr int kCoverBoardImageKind = 1000;

// A classroom dialog opens window-modal over the class window.
void openModal(CCommonDialog *dialog)
{
    // Set before the dialog is shown: Qt does not apply a changed modality to a window that is
    // already visible until it is hidden and shown again.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->showSelf();
}

} // namespace

// An interaction runs as long as its entry in the context is not null. Whoever starts one sets the
// entry and whoever ends it has to clear it, or each code with the Busy check stays refused. The
// setting dialogs for a question, a count-down or a sign-in have entries of their own and do not
// count.
bool TQBroadCastPopoverInterface::isInteractionRunning() const
{
    const TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return false;
    if (context->m_pRunningOnsiteHomework) {
        CLog::log(QStringLiteral("onsite homework is working"), QLatin1String(kRunningTag));
        return true;
    }
    if (context->m_pRunningTakePicture) {
        CLog::log(QStringLiteral("take photo is working"), QLatin1String(kRunningTag));
        return true;
    }
    if (context->m_pRunningMultiChoice) {
        CLog::log(QStringLiteral("multi choice is working"), QLatin1String(kRunningTag));
        return true;
    }
    // The competitive answer has no setting stage that is left out: its entry is the dialog
    // itself, so it counts from the moment that opens.
    return context->m_pRunningSignIn || context->m_pCompetitiveAnswerDialog;
}

void TQBroadCastPopoverInterface::award(const Response &response)
{
    const QString tag = QStringLiteral("TQBroadCastPopoverInterface::responseFromPopover ");
    CLog::log(QStringLiteral("response reward"), tag);
    CParticipantBean *student = response.participant;
    // An id that is nobody of the course ends here, before a medal is created, so the class hears
    // nothing.
    if (!student) {
        CLog::log(QStringLiteral("student not found"), tag);
        return;
    }
    // Everybody sees the award.
    auto *medal = new TQControlSendMedal;
    medal->targetUserId = response.userId;
    sendControl(medal);
    // Raised before the user list is updated, so that the update finds the new number.
    student->goldCupNum += 1;
    if (TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr)
        list->updateStudentVideoSession(false);
    if (TQLiveBroadCastActivity *window = activity())
        window->startMomentCapture(QString::number(response.userId));
}

void TQBroadCastPopoverInterface::randomPick(const Response &response)
{
    TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return;
    // An open pick is neither refilled nor shown again; the students hear of
    // it once more.
    if (!context->m_pRunningRandomSelect) {
        auto *pick = new TQRandomSelectLayout(activity(), context->m_pRandomSelectInterface);
        context->m_pRunningRandomSelect = pick;
        // The pick's own exit clears the entry; this covers every other end.
        connect(pick, &QObject::destroyed, this, [context, pick] {
            // The entry is cleared only while it still names this pick: when an old pick is
            // deleted after a new one was entered, the new one stays. At this point pick is being
            // destroyed, so its address is compared and nothing is called on it.
            if (context->m_pRunningRandomSelect == pick)
                context->m_pRunningRandomSelect = nullptr;
        });
        pick->showRandomSelect(response.course->getOnlineStudentsNotInBlackRoom());
        pick->showSelf();
    }
    response.course->mRandomPickRunning = true;
    sendControl(new TQControlRandomSelectSetUp);
}

// Works in whole pixels, with fractions cut off. A board of 1000 by 610 gives covers of 250 by 91,
// the first at (450, 213) and number 5 at (510, 273). On a board 100 wide the cover is 25 wide,
// and number 5 would start at 105, so it is held at 75. The inner std::max keeps the upper limit
// from falling below 0, as it would for an invalid size of -1 by -1, because qBound needs its
// limits in order.
QRect TQBroadCastPopoverInterface::coverBoardPlace(int k, const QSize &board)
{
    const int w = board.width();
    const int h = board.height();
    const int width = int(0.25 * w);
    const int height = int(0.15 * h);
    const int x = qBound(0, int(0.45 * w) + 12 * k, std::max(0, w - width));
    const int y = qBound(0, int(0.35 * h) + 12 * k, std::max(0, h - height));
    return QRect(x, y, width, height);
}

void TQBroadCastPopoverInterface::coverBoard(const Response &response)
{
    Q_UNUSED(response)
    TQDrawManager *board = methodService() ? methodService()->getDrawManager() : nullptr;
    if (!board)
        return;
    // One run of places for the whole program: each cover board lies 12
    // pixels right of and below the one before, every sixth back at the first.
    static int coverBoardCounter = 0;
    // Stepped before use, so the first cover board of the program lies at place 1 and the sixth at
    // place 0.
    coverBoardCounter = (coverBoardCounter + 1) % 6;
    const QSize size = board->visibleSize();
    const QRect place = coverBoardPlace(coverBoardCounter, size);
    // The place is reckoned within the visible part of the board, so topOffset goes along
    // separately, together with the visible size the place was worked out from.
    board->queueCoverBoardImage(place.x(), place.y(), board->topOffset(), place.width(), place.height(), size.width(),
                                size.height(), kCoverBoardImageKind, nextSequenceNumber(true), false);
}

void TQBroadCastPopoverInterface::competitiveAnswer(const Response &response)
{
    Q_UNUSED(response)
    TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return;
    // An earlier dialog is not looked for, because the checks of code 23 have ruled one out. A
    // call that went round them would overwrite the entry of the open one.
    auto *dialog = new TQCompetitiveAnswerDialog(methodService(), context);
    context->m_pCompetitiveAnswerDialog = dialog;
    openModal(dialog);
}

void TQBroadCastPopoverInterface::onsiteHomework(const Response &response)
{
    Q_UNUSED(response)
    TQBroadCastMethodService *service = methodService();
    // Without a service there is nobody to take the pen from, and the homework starts at once.
    if (service && service->suspendAllStudentWriting(4)) {
        // The students drop their pens first; the next click starts it.
        if (TQDrawManager *board = service->getDrawManager())
            board->showWaitingShade(true, 3, "暂时收回学生写板书的权限", 2000);
        return;
    }
    startHomeworkImmediate();
}

void TQBroadCastPopoverInterface::startHomeworkImmediate()
{
    TQLiveBroadCastContext *context = liveContext();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // The layout is the context's standing one and is used again for each homework. The running
    // entry set below points at the same object and only marks that it is in use.
    TQOnsiteHomeworkLayout *layout = context ? context->m_pOnsiteHomeworkLayout : nullptr;
    if (!course || !layout)
        return;
    course->resetOnsiteHomeworkStatus();
    // A homework that is already running keeps its entry and is not shown a second time, but the
    // steps below still give it a new id and set it up again.
    if (!context->m_pRunningOnsiteHomework) {
        context->m_pRunningOnsiteHomework = layout;
        layout->showOnsiteHomework(true);
    }
    // The same number goes to the layout and into the control action, so that both speak of one
    // homework.
    const int homeworkId = nextSequenceNumber(true);
    layout->initWithRect(QRect(0, 0, 500, 700), context->m_pOnsiteHomeworkCallbacks, homeworkId,
                         context->m_pOnsiteHomeworkBoardSource, QSize(500, 700));
    const QString tag = QStringLiteral("TQBroadCastPopoverInterface::startHomeworkImmediate ");
    for (const CParticipantBean *p : course->participants) {
        if (!p)
            continue;
        const QString id = QString::fromStdString(p->userBriefInfo.userId);
        // Decided once, at the start: a student who joins later is not added by this loop.
        if (p->mClassJoinedInData) {
            CLog::debug(QStringLiteral("startHomeworkImmediate student %1 joined in data").arg(id), tag);
            layout->addSingleHomework(id.toLong(), p->getDisplayName());
        } else {
            CLog::log(QStringLiteral("startHomeworkImmediate student %1 not joined in data").arg(id), tag);
        }
    }
    if (context->m_pUserListManager)
        context->m_pUserListManager->updateStudentVideoSession(true);
    auto *start = new TQControlStartOnsiteWork;
    if (TQDrawManager *board = methodService() ? methodService()->getDrawManager() : nullptr) {
        // Without a board these two fields keep the values the action was created with, and the
        // start is sent all the same.
        start->mMaterialID = board->materialId();
        start->mPageIndex = board->pageIndex();
    }
    start->mOnsiteParam = 100;
    start->mHomeworkID = homeworkId;
    // Sent last, when the layout already has its rectangle, its id and its students.
    sendControl(start);
}

void TQBroadCastPopoverInterface::takePhoto(const Response &response)
{
    CParticipantBean *student = response.participant;
    // Two cases end here: an id that is nobody of the course, which leaves no line in the log, and
    // a participant whose own id text is empty, which does.
    if (!student || student->userBriefInfo.userId.empty()) {
        if (student)
            CLog::log(QStringLiteral("pTheStudent id %1").arg(QString::fromStdString(student->userBriefInfo.userId)),
                      QStringLiteral("TQBroadCastPopoverInterface::responseFromPopover "));
        return;
    }
    TQBroadCastMethodService *service = methodService();
    // Unlike onsiteHomework, this does not stop after taking the writing rights: the shade is
    // shown and the photo starts with the same click.
    if (service && service->suspendAllStudentWriting(5)) {
        if (TQDrawManager *board = service->getDrawManager())
            board->showWaitingShade(true, 3, "暂时收回学生写板书的权限", 2000);
    }
    startTakePhoto(student, response.userId);
}

void TQBroadCastPopoverInterface::startTakePhoto(CParticipantBean *participant, long userId)
{
    TQLiveBroadCastContext *context = liveContext();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    TQTakePictureLayout *photo = context ? context->m_pTakePictureLayout : nullptr;
    if (!course || !photo)
        return;
    // When a photo is already running the entry stays as it is, and the same layout starts again
    // for the student given now.
    if (!context->m_pRunningTakePicture)
        context->m_pRunningTakePicture = photo;
    // A null participant is allowed; the photo then starts with an empty name.
    const std::string name = participant ? participant->getDisplayName() : std::string();
    photo->startTakePicture(context->m_pTakePictureCallbacks, nextSequenceNumber(true), int(userId), name);
    // A Qt signal is a public method, so the layout's own can be raised from here. It follows
    // startTakePicture, so the layout has been started for this student by then.
    emit photo->updateStudentInfo(userId, QString::fromStdString(name));
    oweSnapshots(course, 2);
}

void TQBroadCastPopoverInterface::choiceQuestion(const Response &response)
{
    TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return;
    const bool single = response.code == 20;
    // Both dialogs share this base, which is all that opening and connecting need. The context
    // keeps each under its own type, so the entry is set inside the branch.
    TQChoiceSettingDialog *dialog = nullptr;
    if (single) {
        auto *choice = new TQChoiceQuestionDialog(methodService(), context);
        context->m_pChoiceQuestionDialog = choice;
        dialog = choice;
    } else {
        auto *choice = new TQMultiChoiceQuestionDialog(methodService(), context);
        context->m_pMultiChoiceQuestionDialog = choice;
        dialog = choice;
    }
    openModal(dialog);
    // Connected after the dialog is opened, which relies on showSelf returning while the dialog
    // stays up. If it waited for the dialog to close, the start signal would pass unheard.
    connect(dialog, &TQChoiceSettingDialog::startMultiChoiceQuestion_signal, this,
            &TQBroadCastPopoverInterface::startMultiChoiceQuestion_slot);
    CLog::log(QString::fromLatin1(single ? "choice setting dialog show" : "multi choice setting dialog show"),
              QStringLiteral("TQBroadCastPopoverInterface::responseFromPopover "));
    // Done while the setting dialog is open, before there is a question. m_pRunningMultiChoice is
    // set only in startMultiChoiceQuestion_slot, so until then Busy does not see this question.
    TQMultiChoiceQuestionLayout::answeringSpans(response.course, true);
}

void TQBroadCastPopoverInterface::countDown(const Response &response)
{
    Q_UNUSED(response)
    TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return;
    auto *dialog = new TQCountDownSettingDialog(methodService(), context);
    // The CountDownOpen check reads m_pCountDownLayout and not this entry, so an open setting
    // dialog does not yet count as a count-down.
    context->m_pCountDownSettingDialog = dialog;
    openModal(dialog);
    CLog::log(QStringLiteral("count down setting dialog show"),
              QStringLiteral("TQBroadCastPopoverInterface::responseFromPopover "));
}

void TQBroadCastPopoverInterface::signIn(const Response &response)
{
    Q_UNUSED(response)
    TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return;
    auto *dialog = new TQSignInCreateDialog(methodService(), context);
    context->m_pSignInCreateDialog = dialog;
    // Connected before the dialog opens, so no start can be missed. The slot finds the dialog
    // again through the context entry set above and closes it.
    connect(dialog, &TQSignInCreateDialog::startSignIn_signal, this,
            &TQBroadCastPopoverInterface::startSignIn_slot);
    openModal(dialog);
}

bool TQBroadCastPopoverInterface::restoreMinimisedSignIn()
{
    TQSignInRunningDialog *running = liveContext() ? liveContext()->m_pRunningSignIn : nullptr;
    // A running sign-in that is not minimised also gives false, and the Busy check that comes next
    // refuses with its toast. One that has ended is left alone even when minimised: for code 22
    // this gives false, Busy then closes it, and the dialog for a new sign-in opens.
    if (!running || !running->isMinimized() || running->hasEnded())
        return false;
    running->showNormal();
    return true;
}

void TQBroadCastPopoverInterface::closeEndedSignIn()
{
    TQLiveBroadCastContext *context = liveContext();
    TQSignInRunningDialog *running = context ? context->m_pRunningSignIn : nullptr;
    if (!running || !running->hasEnded())
        return;
    // No longer running from now on, though its deletion comes later.
    context->m_pRunningSignIn = nullptr;
    // Called through the local pointer, as the entry is null by now. Anything that asks
    // isInteractionRunning during the dismissal no longer finds this sign-in.
    running->dismiss();
}

void TQBroadCastPopoverInterface::startMultiChoiceQuestion_slot(int answerMachineType, QJsonArray correctAnswers,
                                                                int optionsNumber, int timeSec,
                                                                bool isNoticeAnswerCount)
{
    TQLiveBroadCastContext *context = liveContext();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!context || !course)
        return;
    // With the notice on and two correct answers the layout is given 2; with it off it is given 0,
    // however many there are.
    const int noticeCount = isNoticeAnswerCount ? int(correctAnswers.size()) : 0;
    const int questionId = nextSequenceNumber(true);
    const QString tag = QStringLiteral("TQBroadCastPopoverInterface::startMultiChoiceQuestion_slot ");
    TQMultiChoiceQuestionLayout *layout = context->m_pRunningMultiChoice;
    // A layout that is already there is set up again for the new question rather than replaced, so
    // the context's pointer stays the same.
    if (!layout) {
        CLog::debug(QStringLiteral("multichoiceQuestionLayout create"), tag);
        layout = new TQMultiChoiceQuestionLayout(methodService(), context);
        context->m_pRunningMultiChoice = layout;
    } else {
        CLog::log(QStringLiteral("multichoiceQuestionLayout already exist"), tag);
    }
    // Two lists of the same students in the same order: the objects go to initQuestion and the
    // JSON to showQuestionData. Whoever is skipped has to be missing from both, since the count
    // passed on is that of the first.
    QList<TQAnswerQuestionUserBean *> students;
    QJsonArray users;
    for (const CParticipantBean *p : course->participants) {
        if (!p || !p->mClassJoinedInData)
            continue;
        students << new TQAnswerQuestionUserBean(p->getDisplayName(), p->mUserId);
        users.append(QJsonObject{{"userName", QString::fromStdString(p->getDisplayName())},
                                 {"userId", QString::number(p->mUserId)}});
    }
    CLog::log(QStringLiteral("init multi choice question layout"), tag);
    layout->initQuestion(answerMachineType, context->m_pChoiceQuestionInterface, students, optionsNumber, questionId,
                         noticeCount);
    // The students are told by the snapshot it owes as it starts (now, or
    // once held).
    layout->showQuestionData(optionsNumber, correctAnswers, int(students.size()), timeSec, users);
    layout->showSelf();
}

void TQBroadCastPopoverInterface::startSignIn_slot(int timeInMs)
{
    TQLiveBroadCastContext *context = liveContext();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!context || !course)
        return;
    if (TQSignInCreateDialog *create = context->m_pSignInCreateDialog) {
        // Without arguments, disconnect() cuts everything that listens to the dialog's signals,
        // this slot included, so closing it cannot start a second sign-in.
        create->disconnect();
        create->close();
    }
    // Everybody of the class is listed, online or not.
    std::vector<TQSignInRunningDialog::Student> students;
    for (const CParticipantBean *p : course->participants)
        if (p && p->getRoleType() == 0)
            students.push_back({p->getDisplayName(), p->mUserId, false});

    auto *running = new TQSignInRunningDialog(methodService(), context);
    // From here on the sign-in counts as running, and Busy refuses the other tools until its time
    // is out or the entry is cleared.
    context->m_pRunningSignIn = running;
    // The students are told as it starts (now, or once held).
    running->setupStudentList(timeInMs, students, nextSequenceNumber(true),
                              QString::fromStdString(course->course_schedule_id));
    // Shown last, so that it opens with its time and its list already in place.
    running->showSelf();
}
