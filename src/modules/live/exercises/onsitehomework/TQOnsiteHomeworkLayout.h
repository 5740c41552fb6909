#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "modules/live/broadcast/TQLiveClassAccess.h"

// The onsite-homework panel of the class page ("onsiteHomeworkLayout"). No
// parent; the window deletes it.
class TQOnsiteHomeworkLayout : public QObject, public TQLiveClassAccess
{
    Q_OBJECT

public:
    TQOnsiteHomeworkLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);

    // The root item of the class page, under which the panel lives.
    void setQmlRoot(QQuickItem *root) { mQmlRoot = root; }
    QQuickItem *qmlRoot() const { return mQmlRoot; }
    // The class's status tick while the homework runs; nothing to pace.
    void onTimerTick(int tick);

    // The student whose homework is under review; 0 for none.
    int currentStudentId() const { return mCurrentStudentId; }
    void setCurrentStudentId(int userId) { mCurrentStudentId = userId; }
    // The address of the latest corrected image uploaded, and its file.
    QString uploadedUrl() const { return mUploadedUrl; }
    QString uploadedFile() const { return mUploadedFile; }

public slots:
    // A corrected image of the review reached the service at `url`.
    virtual void binaryUploaded(const QString &localFile, const QString &url);

private:
    // The page is the view's; it may go before this layout.
    QPointer<QQuickItem> mQmlRoot;
    int mCurrentStudentId = 0;
    QString mUploadedFile;
    QString mUploadedUrl;
};
