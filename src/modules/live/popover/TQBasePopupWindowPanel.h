#pragma once

#include "utils/log/CLog.h"

#include <QObject>
#include <QString>

class TQPopoverInterface;
class TQPopoverRequestData;

// The native half of one popover panel of the class page. It owns the request
// record it shows; the interface is the class's and is not owned. Every panel
// opens the same way (showSelf) and answers the same way (sendResponse): a
// panel never acts on the class itself. GUI thread only.
class TQBasePopupWindowPanel : public QObject
{
    Q_OBJECT

public:
    TQBasePopupWindowPanel(int popoverType, TQPopoverRequestData *requestData, int userId,
                           TQPopoverInterface *popoverInterface);
    // Says the panel is dismissed, then deletes the record.
    ~TQBasePopupWindowPanel() override;

    int getUserId() const { return mUserId; }
    int popoverType() const { return mPopoverType; }
    TQPopoverRequestData *requestData() const { return m_pRequestData; }
    TQPopoverInterface *popoverInterface() const { return m_pPopoverInterface; }

    // Opens the panel for `record`, which it takes: keeps the type, the user
    // id and the interface, deletes the record it held before (unless it is
    // the same one), refreshes the page's data and announces itself.
    void showSelf(int popoverType, TQPopoverRequestData *record, int userId, TQPopoverInterface *popoverInterface);

signals:
    void popupWindowDismiss_signal();

protected:
    // Fills the page's data from the record just taken.
    virtual void refreshPanel() {}
    // Asks the page to show the panel (each panel has its own signal).
    virtual void announceShown() {}

    // The held record as `Record`; null, with the log line every control of
    // a panel writes under its own operation name, when it is missing or of
    // another kind.
    template <class Record>
    Record *requestAs(const char *operation) const
    {
        auto *record = dynamic_cast<Record *>(m_pRequestData);
        if (!record)
            CLog::error(QStringLiteral("dynamic cast error for m_pRequestData"),
                        QLatin1String(operation) + QLatin1Char(' '));
        return record;
    }

    // Keeps `record` (taken) instead of the one held, which is deleted
    // unless it is the same; null holds none.
    void adoptRecord(TQPopoverRequestData *record);

    // Hands {the panel's popover type, code, userId} to the interface at
    // once; the record lives for the call only.
    void sendResponse(int code, int userId);

    int mPopoverType;
    int mUserId;
    TQPopoverRequestData *m_pRequestData;
    TQPopoverInterface *m_pPopoverInterface;
};
