#pragma once

#include "base/dialog/CCommonDialog.h"
#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/popover/TQStudentControlActions.h"

#include <QJsonObject>

#include <initializer_list>

class TQPopoverInterface;
class TQPopoverRequestData;
class TQPopoverRequestDataStudentIcon;

// The card of one student ("Panel/StudentControlPanel.qml" under the context
// name "studentControl"), opened by a click on his icon. The popover manager
// makes it when none is open and shows it again for every click; it deletes
// itself when closed, and the manager's next click makes a new one. It owns
// the record it shows. GUI thread only.
class TQStudentControlDialog : public CCommonDialog, public TQLiveClassAccess
{
    Q_OBJECT

public:
    // Parented to the class window, which the method service reaches.
    TQStudentControlDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQStudentControlDialog() override;

    // Shows the card for the student of `record` (taken; the one shown before
    // is deleted). His status reply is forgotten, so that the next permission
    // request asks him again and the card gets fresh data.
    void showSelf(int popoverType, TQPopoverRequestData *record, int userId, TQPopoverInterface *popoverInterface);
    // A newer record of the shown student: the card follows it, and the
    // record is deleted.
    void refreshStudentData(TQPopoverRequestData *record);

    int userId() const { return mUserId; }
    bool isStudentOnline() const { return mOnline; }
    int popoverType() const { return mPopoverType; }

    // The teacher's controls. Each becomes the response {popover type,
    // code, the shown student's id}; some are refused first while the
    // class is in speed mode, shows the camera full screen or shares the
    // screen.
    Q_INVOKABLE void voiceSwitch(bool isChecked);
    Q_INVOKABLE void videoSwitch(bool isChecked);
    Q_INVOKABLE void writingSwitch(bool isChecked);
    Q_INVOKABLE void goToStage();
    Q_INVOKABLE void goToListenArea();
    Q_INVOKABLE void goToInteractiveArea();
    Q_INVOKABLE void goToBlackRoom();
    Q_INVOKABLE void takePhoto();
    // Closes the card, which holds the class window's input while open, and
    // opens his conversation in the class page.
    Q_INVOKABLE void privateMessage();
    Q_INVOKABLE void award();
    // The class window plays the award animation.
    Q_INVOKABLE void showAward(long userID, QString userName);
    Q_INVOKABLE void dismiss();

    using Guard = TQStudentControlActions::Guard;

signals:
    void updateStudentData_signal(QJsonObject jsonUser);
    // Put a switch back where it was (a refused flip).
    void setVideoSwitchChecked(bool isChecked);
    void setWritingSwitchChecked(bool isChecked);
    // Declared for the page; nothing emits them.
    void showStudentControlPanel_signal();
    void hideStudentControlPanel_signle();

private:
    // Publishes a student record to the panel; any other record: nothing.
    void fillPanel(const TQPopoverRequestData *record);
    // False, with the refusal shown, when a guard refuses. A refused switch
    // flip (`flipped` is the switch's signal) is put back.
    bool passes(std::initializer_list<Guard> guards, void (TQStudentControlDialog::*flipped)(bool) = nullptr,
                bool requested = false);
    // Sends `code` for the kept student; logs under `operation` and sends
    // nothing when the kept record is not a student's.
    void send(int code, const char *operation);

    bool mOnline = false;
    int mPopoverType = 1;
    int mUserId = 0;
    TQPopoverRequestData *m_pRequestData = nullptr; // owned
    TQPopoverInterface *m_pPopoverInterface = nullptr;
};
