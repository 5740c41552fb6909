#pragma once

#include <QBasicTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <vector>

#include "modules/live/broadcast/TQLiveClassAccess.h"

class TQBinaryDownloadManager;
class TQInClassMessage;
class TQLiveBroadCastActivity;

// The teaching assistant beside the board ("teachingAssistantObject"): messages,
// raised hands and the course's materials. No parent; the window deletes it.
// GUI thread only.
class TQTeachingAssistant : public QObject, public TQLiveClassAccess
{
    Q_OBJECT
    Q_PROPERTY(int conversationMessages READ conversationMessages CONSTANT)
    Q_PROPERTY(int listedMessages READ listedMessages CONSTANT)
    Q_PROPERTY(int listedNotices READ listedNotices CONSTANT)

public:
    // A conversation shows at most this many of the student's latest
    // messages: opening one with all of a flood's would hold the window as
    // long as showing them all takes.
    static constexpr int kConversationMessages = 200;
    // The discussion list keeps the latest this many messages, and the
    // students' list of raised hands and private messages the latest this
    // many notices: a class of talking students adds to both all along.
    static constexpr int kListedMessages = 200;
    static constexpr int kListedNotices = 200;
    // The discussion is polled this often while its tab is shown.
    static constexpr int kPollIntervalMs = 5000;
    // A list that arrived this recently makes the poll skip its turn.
    static constexpr qint64 kPollSkipWithinMs = 3000;
    // After a sent discussion message the list is fetched this much later.
    static constexpr int kRefreshAfterSendMs = 1000;
    static constexpr int kToastMs = 3000;
    // At most this many notices of raised hands and private messages stand
    // at once; the others wait, merged per student and kind.
    static constexpr int kMaxShownNotices = 5;
    // How often the raised hands in the list are checked for being lowered.
    static constexpr int kHandCheckMs = 1000;

    TQTeachingAssistant(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQTeachingAssistant() override;

    // Called by the real-time adapter for students' public messages.
    void addPublicMessage(const TQInClassMessage &message);
    // Called by the real-time adapter for students' private messages and by
    // the popover interface for the teacher's own sent message.
    void addPrivateMessage(const TQInClassMessage &message);
    // Called by the real-time adapter; `timeMs` is ms since the epoch.
    void addRaiseHandMessage(int userId, const QString &userName, qint64 timeMs);
    // An image may have reached the download cache.
    void handleDownloadedImage(const QString &url);
    // Asks the server for the discussion newer than the newest message held
    // (big-class courses only).
    void requestPublicMessageList();

    Q_INVOKABLE void addMaterialClicked();
    Q_INVOKABLE void sendPublicMessage(QString message);
    Q_INVOKABLE void sendPrivateMessage(long userID, QString message);
    Q_INVOKABLE void setCurrentPrivateMessageUserID(long userID);
    Q_INVOKABLE void materialItemClicked(int materialID, int rawMaterialID, int lastPage);
    Q_INVOKABLE void materialPageItemClicked(int materialID, int rawMaterialID, int pageIndex);
    // Opens the student's conversation in the page, with the keyboard at
    // its input.
    Q_INVOKABLE void goToPrivateMessageToOne(long userID);
    int conversationMessages() const { return kConversationMessages; }
    int listedMessages() const { return kListedMessages; }
    int listedNotices() const { return kListedNotices; }
    Q_INVOKABLE void downloadUrl(QString fileUrl);
    Q_INVOKABLE void freetalkButtonClicked(bool enableFreetalk);
    Q_INVOKABLE void materialCommentClicked(long materialID, long rawMaterialID, int page, int indexInPage);
    Q_INVOKABLE void onOpenPublicMessagePanel(bool isOpen);
    // What the materials list and the page control show in place of the
    // page count of a material (its reply's JSON) that has no pages;
    // nothing for a video or an audio material.
    Q_INVOKABLE QString noPagesText(const QJsonObject &material) const;

    long currentPrivateMessageUserID() const { return mCurrentPrivateMessageUserID; }
    qint64 newestMessageTimeStamp() const { return mNewestMessageTimeStamp; }
    qint64 lastMessageListArrivalMs() const { return mLastMessageListArrivalMs; }
    bool isPolling() const { return mPollTimer.isActive(); }
    int pollTimerId() const { return mPollTimer.timerId(); }
    const std::vector<QString> &downloadQueue() const { return mDownloadQueue; }
    bool isDownloading() const { return mDownloading; }
    TQBinaryDownloadManager *binaryDownloadManager() const { return mDownloadManager; }
    // Notices standing now, and notices waiting (merged) for a free place.
    int shownNoticeCount() const;
    int waitingNoticeCount() const { return int(mWaitingNotices.size()); }

signals:
    void addPublicMessage_signal(QJsonObject jsonPublicMessage);
    void addPrivateMessage_signal(QJsonObject jsonPrivateMessage);
    void addRaiseHandMessage_signal(QJsonObject jsonRaiseHandMessage);
    // The student's hand is down (his card opened, he went on stage, or the
    // time a hand stays up ran out): his notices no longer say it is up.
    void raisedHandLowered_signal(QString userID);
    void addMaterialDetail_signal(QJsonObject jsonMaterial);
    void openPrivateMessaageToOne_signal(QJsonObject jsonMessages);
    void imageFileDownloaded_signal(QString localFilePath, QString fileUrl);
    void addMessageList_signal(QJsonArray messageList);

public slots:
    void imageDownloaded_slot(QString fileUrl);
    void onAddMessageList(QJsonArray &msgList);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // The class window, null without one.
    TQLiveBroadCastActivity *activity() const;
    // Starts the queue's first entry; refused entries are dropped.
    void startNextDownload();

    enum class NoticeKind { RaisedHand, PrivateMessage };
    struct ShownNotice
    {
        QPointer<QWidget> toast;
        NoticeKind kind;
        long userId;
    };
    struct WaitingNotice
    {
        NoticeKind kind;
        long userId;
        QString name;
        int count;
    };
    // Shows a notice of a student's hand or message now, or keeps it
    // waiting, merged with the ones of the same student and kind.
    void notify(NoticeKind kind, long userId, const QString &name);
    // Shows the waiting notices that have a free place.
    void showWaitingNotices();
    bool isShown(NoticeKind kind, long userId) const;
    void show(const WaitingNotice &notice);
    // Tells the list of each listed hand that went down since.
    void checkRaisedHands();

    TQBinaryDownloadManager *mDownloadManager = nullptr;
    // First entry is being downloaded.
    std::vector<QString> mDownloadQueue;
    bool mDownloading = false;
    long mCurrentPrivateMessageUserID = 0;
    // "microtime" of the newest discussion message received.
    qint64 mNewestMessageTimeStamp = 0;
    QBasicTimer mPollTimer;
    qint64 mLastMessageListArrivalMs = 0;
    // Toasts of the window, which deletes them; pointers go null then.
    std::vector<ShownNotice> mShownNotices;
    std::vector<WaitingNotice> mWaitingNotices;
    // Students whose hand the list shows up.
    QSet<long> mRaisedHands;
    QBasicTimer mHandTimer;
};
