#pragma once

#include "base/dialog/CCommonDialog.h"
#include "modules/live/broadcast/TQLiveClassAccess.h"

#include <QJsonObject>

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

    Q_INVOKABLE void dismiss();

signals:
    void updateStudentData_signal(QJsonObject jsonUser);

private:
    // Publishes a student record to the panel; any other record: nothing.
    void fillPanel(const TQPopoverRequestData *record);

    bool mOnline = false;
    int mPopoverType = 1;
    int mUserId = 0;
    TQPopoverRequestData *m_pRequestData = nullptr; // owned
    TQPopoverInterface *m_pPopoverInterface = nullptr;
};
