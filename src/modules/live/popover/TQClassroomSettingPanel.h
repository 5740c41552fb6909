#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

// The classroom setting popover: recording, the teacher's camera full screen
// and free talk, each a response code for the panel's user. No class page
// shows it yet.
class TQClassroomSettingPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    TQClassroomSettingPanel();

    Q_INVOKABLE void recordButtonClicked();
    // Leaves the camera full screen when it is, else enters it.
    Q_INVOKABLE void fullScreenVideoButtonClicked();
    Q_INVOKABLE void freeTalkSwitchButtonClicked(bool enable);

signals:
    void updateClassroomSetting(bool isFreeAudio, bool isRecording, bool isFullScreenVideo);

protected:
    // Publishes the switches of a classroom-setting record; any other: nothing.
    void refreshPanel() override;
};
