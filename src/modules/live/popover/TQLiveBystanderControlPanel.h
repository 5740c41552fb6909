#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include <QJsonObject>

// The bystander popover ("bystanderControlPanel"): the course's bystanders
// and whether they are online. The popover manager owns the one panel; the
// class window refreshes it after the participants changed, shown or not.
class TQLiveBystanderControlPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    TQLiveBystanderControlPanel();
    ~TQLiveBystanderControlPanel() override;

    // The panel alive now (null when none).
    static TQLiveBystanderControlPanel *current() { return s_current; }
    // The current panel takes `record` (a bystander record) and publishes
    // its people; without a panel, or for null, nothing is published and
    // the record is deleted.
    static void refreshData(TQPopoverRequestData *record);

    // The page's close: nothing to do here.
    Q_INVOKABLE void close() {}

signals:
    void updateBystanders(QJsonObject jsonBystanders);
    void showBystanderPanel_signal();

protected:
    void refreshPanel() override;
    void announceShown() override;

private:
    static TQLiveBystanderControlPanel *s_current;
};
