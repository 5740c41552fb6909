/*
 * Serves the teaching assistant's side of a running class: messages, raised hands, materials,
 * images and the public discussion. What arrives is mostly passed on as JSON through signals,
 * while private messages and raised hands also become toasts, which wait in a list until a place
 * is free. Images are fetched through a queue whose front is the download under way. One timer
 * looks for hands that have gone down, another asks for new public messages while their panel is
 * open. The window and the course are looked up at each use and may be null.
 */
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"

#include "base/dialog/CToast.h"
#include "modules/live/TeachingAssistant/TQMaterialComments.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/material/TQLiveMaterialListLayout.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/login/LoginManager.h"
#include "utils/CDataHelper.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QDateTime>
#include <QPointer>
#include <QQmlContext>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

namespace {

// The toast corner of the class window.
constexpr int kBottomRight = 3;

void note(const QString &text)
{
    CLog::log(text, QStringLiteral("TQTeachingAssistant"));
}

CourseDetailBean *ongoingCourse()
{
    return TQDataModelBean::m_pOngoingCourse;
}

} // namespace

// The download manager has no parent, so the destructor deletes it. The message list is connected
// here only, so the window and its view model must already exist for lists to arrive.
TQTeachingAssistant::TQTeachingAssistant(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
    , mDownloadManager(new TQBinaryDownloadManager(nullptr))
{
    // Connected by name, which is checked only at run time: renaming the signal or the slot on one
    // side still compiles but breaks the downloads.
    connect(mDownloadManager, SIGNAL(bdManager_handleBinaryDownloaded_signal(QString)), this,
            SLOT(imageDownloaded_slot(QString)));
    if (TQLiveBroadCastActivity *window = activity()) {
        if (TQBroadcastViewModel *viewModel = window->getBroadcastViewModel())
            connect(viewModel, &TQBroadcastViewModel::onGetMessageListSuccess_signal, this,
                    &TQTeachingAssistant::onAddMessageList);
    }
}

TQTeachingAssistant::~TQTeachingAssistant()
{
    note(QStringLiteral("destructor"));
    delete mDownloadManager;
    mPollTimer.stop();
    mDownloadQueue.clear();
}

TQLiveBroadCastActivity *TQTeachingAssistant::activity() const
{
    return methodService() ? methodService()->getActivity() : nullptr;
}

// Messages and raised hands ----------------------------------------------------

void TQTeachingAssistant::addPublicMessage(const TQInClassMessage &message)
{
    emit addPublicMessage_signal(message.toJson());
}

// The message is always passed on; only the notice is conditional. None is given for the
// conversation that is open, nor for the teacher's own messages, which also come back through
// here.
void TQTeachingAssistant::addPrivateMessage(const TQInClassMessage &message)
{
    emit addPrivateMessage_signal(message.toJson());
    const long sender = message.mFromUserID;
    if (sender == mCurrentPrivateMessageUserID)
        return;
    if (sender == LoginManager::getUserID().toLong(nullptr, 10))
        return;
    notify(NoticeKind::PrivateMessage, sender, QString::fromStdString(message.mFromUserName));
}

// Announces the hand and remembers the student, so that checkRaisedHands can later report it
// lowered. A second hand of the same student adds no second entry.
void TQTeachingAssistant::addRaiseHandMessage(int userId, const QString &userName, qint64 timeMs)
{
    QJsonObject json;
    json.insert(QStringLiteral("userID"), QString::number(userId));
    json.insert(QStringLiteral("userName"), userName);
    json.insert(QStringLiteral("messageTime"),
                QDateTime::fromMSecsSinceEpoch(timeMs).toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    notify(NoticeKind::RaisedHand, userId, userName);
    emit addRaiseHandMessage_signal(json);
    mRaisedHands.insert(userId);
    // A running timer is left alone: starting it anew with each hand would keep putting off the
    // next check while hands go up in quick succession.
    if (!mHandTimer.isActive())
        mHandTimer.start(kHandCheckMs, this);
}

// A hand counts as down when the student has left, when its time stamp is cleared or when it has
// been up for too long. Without a course, all hands are down. The id leaves the set once reported,
// so each entry is reported a single time.
void TQTeachingAssistant::checkRaisedHands()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const qint64 now = currentTimeMillis();
    for (auto it = mRaisedHands.begin(); it != mRaisedHands.end();) {
        const CParticipantBean *p = course ? course->getParticipant(*it) : nullptr;
        const bool up = p && p->mTimeStampHandRaised > 0
                        && now - p->mTimeStampHandRaised < TQLiveBroadCastActivity::kHandRaisedShownMs;
        if (up) {
            ++it;
            continue;
        }
        emit raisedHandLowered_signal(QString::number(*it));
        it = mRaisedHands.erase(it);
    }
    // With nobody left to watch the timer rests until addRaiseHandMessage starts it again.
    if (mRaisedHands.isEmpty())
        mHandTimer.stop();
}

// Notices ------------------------------------------------------------------------

int TQTeachingAssistant::shownNoticeCount() const
{
    // Entries whose toast is gone stay in the list until showWaitingNotices sweeps them out, so
    // only those with a living toast are counted.
    return int(std::count_if(mShownNotices.begin(), mShownNotices.end(),
                             [](const ShownNotice &n) { return !n.toast.isNull(); }));
}

bool TQTeachingAssistant::isShown(NoticeKind kind, long userId) const
{
    return std::any_of(mShownNotices.begin(), mShownNotices.end(), [kind, userId](const ShownNotice &n) {
        return n.toast && n.kind == kind && n.userId == userId;
    });
}

// Suppose one student raises a hand three times while places are free. The first hand is shown at
// once, the second has to wait behind it, and the third raises the waiting notice's count to 2.
// When the first toast is gone, a single toast with "(x2)" follows.
void TQTeachingAssistant::notify(NoticeKind kind, long userId, const QString &name)
{
    // One student's many hands or messages make one notice that counts them,
    // not a toast each: a class of them would bury the window.
    const auto waiting = std::find_if(mWaitingNotices.begin(), mWaitingNotices.end(),
                                      [kind, userId](const WaitingNotice &n) {
                                          return n.kind == kind && n.userId == userId;
                                      });
    if (waiting != mWaitingNotices.end()) {
        ++waiting->count;
        // The merged notice carries the latest name. No attempt to show it is needed here, since
        // it already waits and no place has become free.
        waiting->name = name;
        return;
    }
    mWaitingNotices.push_back(WaitingNotice{kind, userId, name, 1});
    showWaitingNotices();
}

void TQTeachingAssistant::showWaitingNotices()
{
    // Swept before the loop, so that the size of the list is the number of toasts really on screen
    // and the limit holds.
    mShownNotices.erase(std::remove_if(mShownNotices.begin(), mShownNotices.end(),
                                       [](const ShownNotice &n) { return n.toast.isNull(); }),
                        mShownNotices.end());
    // Notices come up in order of arrival, except that one held back by its student's standing
    // toast lets later ones of other students pass.
    for (auto it = mWaitingNotices.begin(); it != mWaitingNotices.end() && int(mShownNotices.size()) < kMaxShownNotices;) {
        // A student's next notice follows his standing one, never beside it.
        if (isShown(it->kind, it->userId)) {
            ++it;
            continue;
        }
        // Copied before erasing, which ends the life of the element. show() then adds to
        // mShownNotices, so the loop condition sees the new number at once.
        const WaitingNotice notice = *it;
        it = mWaitingNotices.erase(it);
        show(notice);
    }
}

// The text names the count only from 2 upwards; a single hand or message gets the plain sentence.
void TQTeachingAssistant::show(const WaitingNotice &notice)
{
    const bool hand = notice.kind == NoticeKind::RaisedHand;
    QString text = hand ? QStringLiteral("%1举手了").arg(notice.name)
                        : QStringLiteral("%1发来一条私信").arg(notice.name);
    if (notice.count > 1) {
        // Filled in one pass: a name holding "%1" must not take the count.
        text = (hand ? QStringLiteral("%1举手了 (x%2)") : QStringLiteral("%1发来%2条私信"))
                   .arg(notice.name, QString::number(notice.count));
        note(QStringLiteral("%1 %2 of student %3 merged into one notice")
                 .arg(notice.count)
                 .arg(hand ? QStringLiteral("raised hands") : QStringLiteral("private messages"))
                 .arg(notice.userId));
    }
    auto *toast = new CToast(activity(), text, kToastMs, kBottomRight);
    // Deleting the toast on close is what frees its place, as the next notice is triggered by its
    // destroyed signal. The connection is queued so that the new toast is created from the event
    // loop and not inside the destructor of the old one.
    toast->setAttribute(Qt::WA_DeleteOnClose);
    // Its place is free once it is gone, for the next waiting notice.
    connect(toast, &QObject::destroyed, this, [this] { showWaitingNotices(); }, Qt::QueuedConnection);
    // Recorded together with kind and student, which isShown needs to hold back this student's
    // next notice.
    mShownNotices.push_back(ShownNotice{toast, notice.kind, notice.userId});
    toast->show();
}

void TQTeachingAssistant::goToPrivateMessageToOne(long userID)
{
    CourseDetailBean *course = ongoingCourse();
    CParticipantBean *participant = course ? course->getParticipant(userID) : nullptr;
    // Callers pass ids from the participant list; anything else opens nothing.
    if (!participant) {
        note(QStringLiteral("no participant %1 for a private conversation").arg(userID));
        return;
    }
    QJsonArray messages;
    const QList<TQInClassMessage *> &kept = participant->mArrayOfPrivateMessages;
    // Takes only the latest messages, in the order they are kept. If the limit were 3, a list of 5
    // would start at index 2; a list shorter than the limit starts at 0 thanks to the max.
    for (int i = std::max(0, kept.size() - kConversationMessages); i < kept.size(); ++i)
        if (const TQInClassMessage *message = kept.at(i))
            messages.append(message->toJson());
    QJsonObject json;
    json.insert(QStringLiteral("userID"), QString::number(userID));
    json.insert(QStringLiteral("userName"), QString::fromStdString(participant->getDisplayName()));
    json.insert(QStringLiteral("messages"), messages);
    emit openPrivateMessaageToOne_signal(json);
    // Opened from his card, the card has the keyboard and its panel takes no
    // text: the class page takes it, where the conversation's input waits.
    if (TQLiveBroadCastActivity *window = activity()) {
        window->activateWindow();
        if (tempView *page = window->quickView())
            page->requestActivate();
    }
}

void TQTeachingAssistant::sendPrivateMessage(long userID, QString message)
{
    // The popover interface sends it and reports it back through
    // addPrivateMessage.
    TQLiveBroadCastActivity *window = activity();
    // Without a window or its popover interface the message is dropped without notice. Nothing is
    // added to the conversation here, since the report through addPrivateMessage does that.
    if (TQPopoverInterface *popovers = window ? window->getPopoverInterface() : nullptr)
        popovers->sendPrivateMessage(message.toUtf8().toStdString(), int(userID));
}

// From now on addPrivateMessage gives no notice for this student. Notices that are already waiting
// for him are still shown.
void TQTeachingAssistant::setCurrentPrivateMessageUserID(long userID)
{
    mCurrentPrivateMessageUserID = userID;
}

// Materials and notes ----------------------------------------------------------

void TQTeachingAssistant::addMaterialClicked()
{
    // The window publishes its material list to the class page only.
    TQLiveBroadCastActivity *window = activity();
    tempView *view = window ? window->quickView() : nullptr;
    // The list is found by its context property name, which must match the one it is published
    // under. A missing property or an object of another type gives null, and the click then does
    // nothing.
    QObject *published =
        view ? view->rootContext()->contextProperty(QStringLiteral("materialListLayout")).value<QObject *>() : nullptr;
    if (auto *materialList = qobject_cast<TQLiveMaterialListLayout *>(published))
        materialList->showMaterialList();
}

void TQTeachingAssistant::materialItemClicked(int materialID, int rawMaterialID, int lastPage)
{
    if (TQLiveBroadCastActivity *window = activity())
        window->changeMaterial(materialID, rawMaterialID, lastPage);
}

// A click on a page opens the material at that page: the index takes the place of the last page.
void TQTeachingAssistant::materialPageItemClicked(int materialID, int rawMaterialID, int pageIndex)
{
    materialItemClicked(materialID, rawMaterialID, pageIndex);
}

// An empty result means there is nothing to tell. For other materials the text follows from the
// state of the file's processing.
QString TQTeachingAssistant::noPagesText(const QJsonObject &material) const
{
    // A video or an audio material plays; it has no pages to miss.
    const int type = CDataHelper::jsonValueToInt(material.value(QLatin1String("material_type")));
    if (type == MaterialBriefBean::kVideoMaterial || type == MaterialBriefBean::kAudioMaterial)
        return QString();
    return MaterialDetailBean::noPagesText(
        CDataHelper::jsonValueToInt(material.value(QLatin1String("material_file_process_state"))));
}

void TQTeachingAssistant::materialCommentClicked(long materialID, long rawMaterialID, int page, int indexInPage)
{
    Q_UNUSED(rawMaterialID)
    TQLiveBroadCastActivity *window = activity();
    TQMaterialComments *comments = window ? window->getMaterialComments() : nullptr;
    if (!comments)
        return;
    // The note is chosen before the window is shown, so that it does not come up with the former
    // title. A note that does not exist still brings the window to the front.
    comments->showComments(materialID, page, indexInPage, 0, 0);
    comments->showBeside(window->notesArea(), window->workArea());
}

void TQTeachingAssistant::freetalkButtonClicked(bool enableFreetalk)
{
    // Only the flag of the running course is set; without a course the click has no effect.
    if (CourseDetailBean *course = ongoingCourse())
        course->mFreeTalkEnabled = enableFreetalk;
}

// Images, one download at a time ---------------------------------------------

void TQTeachingAssistant::downloadUrl(QString fileUrl)
{
    // A cached image is reported before this method returns, so the caller must be connected to
    // the signal beforehand.
    const QString cached = CFileDownloader::getDownloadedFile(fileUrl);
    if (CFileDownloader::isCachedPath(cached)) {
        emit imageFileDownloaded_signal(cached, fileUrl);
        return;
    }
    // The running download stays at the front of the queue until it is reported, so this test
    // covers it as well as the waiting ones. One signal then serves all who asked for the same
    // address.
    if (std::find(mDownloadQueue.begin(), mDownloadQueue.end(), fileUrl) != mDownloadQueue.end())
        return;
    mDownloadQueue.push_back(fileUrl);
    // With A running and the queue [A], asking for B gives [A, B] and starts nothing. When A is
    // reported it leaves the queue and B is started.
    if (!mDownloading)
        startNextDownload();
}

void TQTeachingAssistant::handleDownloadedImage(const QString &url)
{
    const QString cached = CFileDownloader::getDownloadedFile(url);
    // Without a file in the cache no signal is sent, yet the address still leaves the queue below,
    // so that the next one gets its turn.
    if (CFileDownloader::isCachedPath(cached))
        emit imageFileDownloaded_signal(cached, url);
    // Searched only after the signal, because a slot may call downloadUrl and change the queue,
    // which would make an earlier iterator invalid.
    const auto queued = std::find(mDownloadQueue.begin(), mDownloadQueue.end(), url);
    // The manager also reports course pages it fetched on its own; those
    // must not start the running download a second time.
    if (queued == mDownloadQueue.end())
        return;
    mDownloadQueue.erase(std::remove(mDownloadQueue.begin(), mDownloadQueue.end(), url), mDownloadQueue.end());
    if (mDownloadQueue.empty())
        mDownloading = false;
    else
        startNextDownload();
}

// Starts the front of the queue but leaves it there; handleDownloadedImage removes it. Each pass
// of the loop either returns with one address under way or drops a refused one, so the loop ends
// in any case.
void TQTeachingAssistant::startNextDownload()
{
    while (!mDownloadQueue.empty()) {
        const QString url = mDownloadQueue.front();
        mDownloading = true;
        if (CFileDownloader::isCachedPath(CFileDownloader::getDownloadedFile(url))) {
            // Arrived meanwhile (a course page the manager fetched anyway):
            // reported from the event loop like any finished download.
            QPointer<TQTeachingAssistant> self(this);
            // Handling it directly would call this method again from within itself, one level
            // deeper for each cached address in a row. Until the timer fires mDownloading stays
            // true, so downloadUrl only appends.
            QTimer::singleShot(0, this, [self, url] {
                if (self)
                    self->handleDownloadedImage(url);
            });
            return;
        }
        // Anything but a web address would never report back: it leaves the
        // queue instead of blocking it.
        if (url.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
            mDownloadManager->downloadUrl(url);
            return;
        }
        note(QStringLiteral("download refused %1").arg(url));
        mDownloadQueue.erase(mDownloadQueue.begin());
    }
    // Reached only when the queue has run empty, so the next downloadUrl starts at once.
    mDownloading = false;
}

void TQTeachingAssistant::imageDownloaded_slot(QString fileUrl)
{
    handleDownloadedImage(fileUrl);
}

// Discussion of big-class courses ---------------------------------------------

void TQTeachingAssistant::sendPublicMessage(QString message)
{
    note(QStringLiteral("send public message %1").arg(message));
    CourseDetailBean *course = ongoingCourse();
    TQLiveBroadCastActivity *window = activity();
    // Public messages go this way only in big-class courses; in others the call ends here without
    // telling the sender.
    if (!course || !course->isBigClass() || !window || !window->getBroadcastViewModel())
        return;
    window->getBroadcastViewModel()->sendMessageForWXClass(CDataHelper::getIntFromString(course->course_schedule_id),
                                                        message);
    QPointer<TQTeachingAssistant> self(this);
    // The sent message is not added locally. It appears with the list fetched after this delay.
    QTimer::singleShot(kRefreshAfterSendMs, this, [self] {
        if (self)
            self->requestPublicMessageList();
    });
}

// Sends the stored time stamp along with the course's schedule id; the answer arrives in
// onAddMessageList. Called by the poll timer, after sending a message and on opening the panel.
void TQTeachingAssistant::requestPublicMessageList()
{
    CourseDetailBean *course = ongoingCourse();
    TQLiveBroadCastActivity *window = activity();
    if (!course || !course->isBigClass() || !window || !window->getBroadcastViewModel())
        return;
    note(QStringLiteral("WXMSG:teacher %1").arg(mNewestMessageTimeStamp));
    window->getBroadcastViewModel()->getMessageListForWX(CDataHelper::getIntFromString(course->course_schedule_id),
                                                      QString::number(mNewestMessageTimeStamp));
}

void TQTeachingAssistant::onOpenPublicMessagePanel(bool isOpen)
{
    if (!isOpen) {
        mPollTimer.stop();
        return;
    }
    // Opening a panel that is already open leaves the rhythm of the timer as it is, but still asks
    // for the list at once.
    if (!mPollTimer.isActive())
        mPollTimer.start(kPollIntervalMs, this);
    requestPublicMessageList();
}

// Both timers end up here and are told apart by their ids; ids of other timers go to the base
// class. A stopped QBasicTimer has the id 0, which no timer event carries, so it matches nothing.
void TQTeachingAssistant::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mHandTimer.timerId()) {
        checkRaisedHands();
        return;
    }
    if (event->timerId() != mPollTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // A list that has just come in, for instance after sending a message, makes this round of
    // polling unnecessary.
    if (currentTimeMillis() - mLastMessageListArrivalMs > kPollSkipWithinMs)
        requestPublicMessageList();
}

void TQTeachingAssistant::onAddMessageList(QJsonArray &msgList)
{
    // Noted even for an empty list, since that too is a fresh answer and spares the next poll.
    mLastMessageListArrivalMs = currentTimeMillis();
    if (msgList.isEmpty())
        return;
    // The first entry's time is kept for the next request. Going through a variant accepts the
    // value as a number or as a numeric string, and the cast cuts off fractions: 1234.9 becomes
    // 1234. It is stored before the signal, so a slot that asks again at once already sends the
    // new value.
    mNewestMessageTimeStamp =
        qint64(msgList.first().toObject().value(QStringLiteral("microtime")).toVariant().toDouble());
    emit addMessageList_signal(msgList);
}
