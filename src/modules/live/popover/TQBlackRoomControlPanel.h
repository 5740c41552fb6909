#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include <QJsonObject>

// The black-room popover ("blackRoomPanel"): the students the teacher shut
// in, whom she lets out one by one or all at once (each as the listen-area
// response). The popover manager owns the one panel; the class window
// refreshes it after the participants changed, shown or not.
class TQBlackRoomControlPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    TQBlackRoomControlPanel();
    ~TQBlackRoomControlPanel() override;

    // The panel alive now (null when none).
    static TQBlackRoomControlPanel *current() { return s_current; }
    // The current panel takes `record` (a black-room record, or null for an
    // empty list) and publishes its students; without a panel the record
    // is deleted.
    static void refreshData(TQPopoverRequestData *record);

    // Nothing while the teacher's camera is full screen.
    Q_INVOKABLE void moveToListenArea(long userID);
    // Every student of the held record, in its order, whatever the camera.
    Q_INVOKABLE void moveAllToListenArea();

signals:
    void updateStudentInfoInBalckRoomData(QJsonObject studentInfos);
    void showBlackRoom_signal();
    // Declared for the page; nothing emits it.
    void test_signal();

protected:
    void refreshPanel() override;
    void announceShown() override;

private:
    static TQBlackRoomControlPanel *s_current;
};
