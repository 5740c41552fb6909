#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include <QJsonObject>
#include <QPoint>

// The teacher's own popover ("teacherControl"), opened by her icon at the
// point she clicked: the stage and the microphone, the camera's beauty,
// mirror and filter, the next camera, and what the students see of her (the
// camera or a head image). Every choice goes out as a response code, or as
// the interface's camera and head operations. The popover manager owns it.
class TQTeacherControlPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    // What the students see of the teacher (headClick's argument).
    enum HeadImageType { kHeadCamera = 0, kHeadMale = 1, kHeadFemale = 2, kHeadOwn = 3, kHeadUpload = 4 };
    Q_ENUM(HeadImageType)

    TQTeacherControlPanel();

    // The base's showSelf, the panel placed at `anchor`.
    void showSelf(int popoverType, TQPopoverRequestData *record, int userId, TQPopoverInterface *popoverInterface,
                  QPoint anchor);
    QPoint anchor() const { return mAnchor; }

    // What the page's panel is filled from: the live configuration, the
    // number of cameras ("cameraCount") and the course's price type
    // ("priceType"; 1 is speed mode, without camera).
    static QJsonObject panelJson();

    Q_INVOKABLE void onstageSwitch(bool isChecked);
    Q_INVOKABLE void voiceSwitch(bool isChecked);
    Q_INVOKABLE void switchBeauty(bool isChecked);
    Q_INVOKABLE void switchMirror(bool isChecked);
    // The stored profile filter of a colour: 0, 1, 9, 4 or 6.
    Q_INVOKABLE void filterClick(int filter);
    Q_INVOKABLE void changeCamera();
    Q_INVOKABLE void headClick(int head);

signals:
    void showTeacherControlPanel_signal(int posX, int posY, QJsonObject liveConfigEntity);
    void setOnstageSwitchChecked_signal(bool isChecked);
    // True shows the microphone off.
    void setVoiceSwitchChecked_signal(bool isChecked);

protected:
    void refreshPanel() override;
    void announceShown() override;

private:
    // Sends `code` for the teacher of the record; nothing (logged) without one.
    void sendForTeacher(int code, const char *operation);

    QPoint mAnchor;
};
