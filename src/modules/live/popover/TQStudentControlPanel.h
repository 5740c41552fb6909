#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include <QJsonObject>

// The student popover of the page ("studentControl"), the page's twin of the
// student card: it refuses and answers as the card does, through the same
// shared actions. In the teacher's client a student's icon opens the card
// instead, so the page never shows it. The popover manager owns it.
class TQStudentControlPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    TQStudentControlPanel();

    // Publishes the student object of `record` when it is a student's; any
    // other record: nothing.
    void refreshData(const TQPopoverRequestData *record);

    // Each becomes the response {popover type, code, the record's student};
    // the camera ones are refused in speed mode, most of them while the
    // teacher's camera is full screen.
    Q_INVOKABLE void voiceSwitch(bool isChecked);
    Q_INVOKABLE void videoSwitch(bool isChecked);
    Q_INVOKABLE void writingSwitch(bool isChecked);
    Q_INVOKABLE void goToStage();
    Q_INVOKABLE void goToListenArea();
    Q_INVOKABLE void goToInteractiveArea();
    Q_INVOKABLE void goToBlackRoom();
    Q_INVOKABLE void takePhoto();
    Q_INVOKABLE void award();
    Q_INVOKABLE void privateMessage();
    Q_INVOKABLE void dismiss();

signals:
    void showStudentControlPanel_signal();
    // Declared for the page; nothing emits it.
    void hideStudentControlPanel_signle();
    // Put a switch back where it was (a refused flip).
    void setVideoSwitchChecked(bool isChecked);
    void setWritingSwitchChecked(bool isChecked);
    void updateStudentData_signal(QJsonObject jsonUser);

protected:
    // Forgets the student's raised hand (he is being looked at), then
    // publishes him.
    void refreshPanel() override;
    void announceShown() override;

private:
    void send(int code, const char *operation);
};
