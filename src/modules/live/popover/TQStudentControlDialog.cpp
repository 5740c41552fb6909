/*
 * Runs the student card, a window that shows one student and turns the teacher's clicks into
 * response codes. showSelf must come first: it stores the record, user id, popover type and
 * interface that the controls later use. Most controls then end in send, some after passing the
 * guards that the class's state imposes; the private message and the award display take their own
 * routes. Closing the card deletes it, and its stored record with it.
 */
#include "modules/live/popover/TQStudentControlDialog.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQStudentControlActions.h"
#include "utils/log/CLog.h"

#include <QGuiApplication>
#include <QScreen>

TQStudentControlDialog::TQStudentControlDialog(TQBroadCastMethodService *methodService,
                                               TQLiveBroadCastContext *context)
    : CCommonDialog(methodService ? methodService->getActivity() : nullptr)
    , TQLiveClassAccess(methodService, context)
{
    // close() ends the object's life, so the dialog must be created with new, and code that calls
    // close() should not rely on members afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    init(QStringLiteral("studentControl"), QStringLiteral("qrc:///Qml/Panel/StudentControlPanel.qml"));
}

TQStudentControlDialog::~TQStudentControlDialog()
{
    CLog::log(QStringLiteral("destructor"), QStringLiteral("TQStudentControlDialog::~TQStudentControlDialog "));
    // The record taken over in showSelf stays owned until here or until another showSelf replaces
    // it.
    delete m_pRequestData;
}

void TQStudentControlDialog::showSelf(int popoverType, TQPopoverRequestData *record, int userId,
                                      TQPopoverInterface *popoverInterface)
{
    const QString tag = QStringLiteral("TQStudentControlDialog::showSelf ");
    CLog::log(QStringLiteral("show student control dialog"), tag);
    mPopoverType = popoverType;
    // Showing the card again with the record it already holds must not delete that record, as
    // fillPanel reads it below.
    if (record != m_pRequestData) {
        delete m_pRequestData;
        m_pRequestData = record;
    }
    mUserId = userId;
    m_pPopoverInterface = popoverInterface;

    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // Opening the card also writes to the course: the participant's permission response time goes
    // back to 0. A student who is not in the course is skipped, and the card still opens.
    if (CParticipantBean *student = course ? course->getParticipant(userId) : nullptr)
        student->mTimeStampPermissionResponse = 0;

    CCommonDialog::showSelf();
    fillPanel(m_pRequestData);
    // Done after showing, so width() and height() are those of the shown window. On a 1920 x 1080
    // screen at (0, 0), a 600 x 400 card moves to (660, 340); adding the screen's origin keeps
    // this right when it is not at (0, 0).
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
    }
    CLog::log(QStringLiteral("show student control dialog done"), tag);
}

// Publishes the newer values but keeps the opening record, from which send goes on taking the
// student's id. The record passed in is therefore deleted at once, unless it is the stored one.
void TQStudentControlDialog::refreshStudentData(TQPopoverRequestData *record)
{
    fillPanel(record);
    if (record != m_pRequestData)
        delete record;
}

void TQStudentControlDialog::fillPanel(const TQPopoverRequestData *record)
{
    QJsonObject json;
    // A record that is not a student's leaves both the card and mOnline as they were.
    if (!TQStudentControlActions::studentJson(record, json))
        return;
    // The static_cast is valid because studentJson has just returned true, which it does for
    // student records alone.
    mOnline = static_cast<const TQPopoverRequestDataStudentIcon *>(record)->isOnline;
    emit updateStudentData_signal(json);
}

// Binds the shared guards to this window: `flipped` is the signal that sets a switch in the view,
// wrapped as the put-back callback. Buttons leave it null, so the callback stays empty and is not
// called. Capturing `this` is fine since the callback is used during the call and not stored.
bool TQStudentControlDialog::passes(std::initializer_list<Guard> guards,
                                    void (TQStudentControlDialog::*flipped)(bool), bool requested)
{
    std::function<void(bool)> putBack;
    if (flipped)
        putBack = [this, flipped](bool checked) { emit(this->*flipped)(checked); };
    return TQStudentControlActions::passes(guards, this, putBack, requested);
}

// The id sent comes from the stored record, not from mUserId; `operation` ends up in the log when
// that record is not a student's.
void TQStudentControlDialog::send(int code, const char *operation)
{
    TQStudentControlActions::send(m_pRequestData, m_pPopoverInterface, mPopoverType, code,
                                  QStringLiteral("TQStudentControlDialog::") + QLatin1String(operation));
}

void TQStudentControlDialog::voiceSwitch(bool isChecked)
{
    // No guard applies to the voice, so the switch works in every view mode.
    send(isChecked ? 1 : 0, "voiceSwitch");
}

void TQStudentControlDialog::videoSwitch(bool isChecked)
{
    // In camera full screen a flip to on is refused by emitting setVideoSwitchChecked(false), and
    // no code is sent.
    if (passes({Guard::SpeedMode, Guard::CameraFullScreen}, &TQStudentControlDialog::setVideoSwitchChecked,
               isChecked))
        send(isChecked ? 3 : 2, "videoSwitch");
}

void TQStudentControlDialog::writingSwitch(bool isChecked)
{
    // Here the lower code means on (6) and the higher one off (7), the reverse of the video
    // switch's 3 and 2.
    if (passes({Guard::CameraFullScreen, Guard::ScreenSharing}, &TQStudentControlDialog::setWritingSwitchChecked,
               isChecked))
        send(isChecked ? 6 : 7, "writingSwitch");
}

void TQStudentControlDialog::goToStage()
{
    if (passes({Guard::CameraFullScreen, Guard::ScreenSharing}))
        send(11, "goToStage");
}

void TQStudentControlDialog::goToListenArea()
{
    // The three moves to the listen area, the interactive area and the black room have no guards,
    // unlike the move to the stage.
    send(73, "goToListenArea");
}

void TQStudentControlDialog::goToInteractiveArea()
{
    send(70, "goToInteractiveArea");
}

void TQStudentControlDialog::goToBlackRoom()
{
    send(72, "goToBlackRoom");
}

void TQStudentControlDialog::takePhoto()
{
    CLog::log(QStringLiteral("student control take photo"), QStringLiteral("TQStudentControlDialog::takePhoto "));
    if (passes({Guard::CameraFullScreen, Guard::ScreenSharing}))
        send(8, "takePhoto");
}

void TQStudentControlDialog::privateMessage()
{
    CLog::log(QStringLiteral("student control take private message"),
              QStringLiteral("TQStudentControlDialog::privateMessage "));
    if (!passes({Guard::ScreenSharing}))
        return;
    // Checked before closing, so that a card that cannot open the conversation stays on screen.
    if (!m_pRequestData || !m_pPopoverInterface)
        return;
    // The card holds the class window's input while it is open: it gives
    // way to the conversation, where the teacher types next.
    TQPopoverInterface *popovers = m_pPopoverInterface;
    // Both values are copied out first because close() sets off the dialog's deletion; the call
    // after it then needs nothing from this object.
    const int userId = mUserId;
    close();
    popovers->privateMessageClicked(0, userId);
}

void TQStudentControlDialog::award()
{
    CLog::log(QStringLiteral("student control award"), QStringLiteral("TQStudentControlDialog::award "));
    // Screen sharing is not among the guards, so an award can be given while the screen is shared.
    if (passes({Guard::CameraFullScreen}))
        send(9, "award");
}

void TQStudentControlDialog::showAward(long userID, QString userName)
{
    // Goes straight to the class window instead of through send, so no response code is involved;
    // without a window nothing happens.
    if (TQLiveBroadCastActivity *window = activity())
        window->showAward(userID, userName);
}

void TQStudentControlDialog::dismiss()
{
    close();
}
