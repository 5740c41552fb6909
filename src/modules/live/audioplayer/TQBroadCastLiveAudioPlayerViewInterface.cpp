/*
 * Takes an audio material from its server address to the class's audio player. A material's file
 * comes from the download cache or, when it is not there, through a progress dialog whose finished
 * signal leads to the same playing step. That step makes a copy with an ".mp3" ending, checks for
 * an output device, asks the teacher, and only then fills in and starts the context's player.
 */
#include "modules/live/audioplayer/TQBroadCastLiveAudioPlayerViewInterface.h"

#include <QFile>
#include <QFileInfo>

#include "base/dialog/CDialogManager.h"
#include "modules/live/audioplayer/TQLiveAudioPlayerLayout.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "utils/widgets/CFileDownloadProgressDialog.h"
#include "utils/network/CFileDownloader.h"
#include "utils/startup/SystemInfo.h"

TQBroadCastLiveAudioPlayerViewInterface::TQBroadCastLiveAudioPlayerViewInterface(TQBroadCastMethodService *methodService,
                                                                                 TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

TQBroadCastLiveAudioPlayerViewInterface::~TQBroadCastLiveAudioPlayerViewInterface()
{
    // The QPointer is null once the dialog is gone, and deleting null does nothing.
    delete mDownloadDialog.data();
}

void TQBroadCastLiveAudioPlayerViewInterface::playAudioMaterial(QWidget *parent, MaterialDetailBean *material)
{
    // Leaves before the address and title are stored, so an ignored material does not replace the
    // last one asked for.
    if (!material || !material->isAudioMaterial() || material->mFileItems.empty())
        return;
    mAudioUrl = QString::fromStdString(material->mFileItems.front().fileUrl);
    mAudioTitle = QString::fromStdString(material->materialName);
    const QString cached = CFileDownloader::getDownloadedFile(mAudioUrl);
    if (!cached.isEmpty()) {
        playAudioFile(cached, mAudioTitle);
        return;
    }
    // Deleting the earlier dialog also ends its connection, so a replaced download can no longer
    // start playing.
    delete mDownloadDialog.data();
    mDownloadDialog = new CFileDownloadProgressDialog(parent);
    // The title and dialog are captured by value because a later material overwrites both members.
    // The dialog is emitting this signal, so it is released with deleteLater and not deleted on
    // the spot.
    connect(mDownloadDialog.data(), &CFileDownloadProgressDialog::filedownloader_downloaded_signal, this,
            [this, dialog = mDownloadDialog.data(), title = mAudioTitle](const QString &url) {
                dialog->deleteLater();
                // A failed download leaves no file: the copy step says so.
                playAudioFile(CFileDownloader::getDownloadedFile(url), title);
            });
    mDownloadDialog->downloadUrl(mAudioUrl, QStringLiteral("下载中..."));
}

QString TQBroadCastLiveAudioPlayerViewInterface::mixableCopyOf(const QString &localFile)
{
    if (localFile.isEmpty())
        return QString();
    // The ending is added, not exchanged: "song.wav" gives "song.wav.mp3", built as
    // "song.wav.mp3.part".
    const QString mixable = localFile + QStringLiteral(".mp3");
    if (QFileInfo::exists(mixable))
        return mixable;
    if (!QFileInfo(localFile).isFile())
        return QString();
    // Copied beside and renamed into place: a copy cut short never stands
    // as the file, which is never copied again once there.
    const QString part = mixable + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a part left by an earlier broken copy would make each
    // later one fail.
    QFile::remove(part);
    if (!QFile::copy(localFile, part) || QFileInfo(part).size() != QFileInfo(localFile).size()
        || !QFile::rename(part, mixable)) {
        QFile::remove(part);
        return QString();
    }
    return mixable;
}

void TQBroadCastLiveAudioPlayerViewInterface::playAudioFile(const QString &localFile, const QString &title)
{
    const QString mixable = mixableCopyOf(localFile);
    if (mixable.isEmpty()) {
        CDialogManager::toast(nullptr, QStringLiteral("下载文件出错"), 3000);
        return;
    }
    if (!hasAudioOutputDevice()) {
        CDialogManager::toast(nullptr, QStringLiteral("请先连接耳机或者音箱设备"), 3000);
        return;
    }
    const int answer = CDialogManager::twoButtonDialog(nullptr, QString(), QStringLiteral("播放%1").arg(title),
                                                       QStringLiteral("现在播放"), QStringLiteral("不播放了"));
    // Only "现在播放" plays; "不播放了" and a box closed otherwise leave all as it is.
    if (answer != 0)
        return;
    // Looked up after the answer, so the player used is the one the class has at that moment, if
    // it still has one.
    TQLiveBroadCastContext *context = liveContext();
    TQLiveAudioPlayerLayout *player = context ? context->m_pLiveAudioPlayer : nullptr;
    if (!player)
        return;
    TQRealTimeManager *realTime = context->m_pRealTimeManager;
    // The manager and path must be set before show(), which starts mixing with what the player
    // holds then.
    player->setRealTimeManager(realTime);
    player->setFilePath(mixable);
    player->setTitle(title);
    player->show();
    if (realTime)
        realTime->enableLocalAudio(true);
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        course->clearTeacherMuted();
}
