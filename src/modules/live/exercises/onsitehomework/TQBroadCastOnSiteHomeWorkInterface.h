#pragma once

#include <QObject>
#include <QString>

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkInterface.h"

class TQDrawManager;

// The class's answer to the onsite-homework review: its questions and
// notices over the class window, uploads through the class's view model,
// files to the students through the class's transporter, and at the end the
// paste of the chosen pictures under the handout. The window creates one
// per class and deletes it.
class TQBroadCastOnSiteHomeWorkInterface : public QObject, public TQOnsiteHomeworkInterface, public TQLiveClassAccess
{
    Q_OBJECT

public:
    TQBroadCastOnSiteHomeWorkInterface(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);

    void confirmCompleteHomework(QVector<TQHomeworkImage *> &selected) override;
    void completeOnSiteHomework(QVector<TQHomeworkImage *> &selected) override;
    void uploadHomeworkImage(std::string localFile, long userId, int kind, long homeworkId, bool silent) override;
    bool fileDownloaded(std::string url) override;
    void sendHomeworkImageToStudents(std::string url, int n) override;
    void showHomeworkMessage(std::string text, int type, int ms) override;
    void notifyHomeworkNotSubmitted(std::string name) override;
    void notifyStudentNotOnline(std::string name) override;
    void confirmRotateCritiqued(std::string name) override;
    void refreshStudentVideoList() override;

    // How many of the pictures, in order, the class board takes now: stacked
    // at its width with their gaps within the page's remaining height, and
    // each one accepted where the board stands; all of them: the count.
    static int picturesThatFit(const QVector<TQHomeworkImage *> &pictures, const TQDrawManager &board);

signals:
    void pictureUploaded(QString localFileAddr, QString fileUrl);
};
