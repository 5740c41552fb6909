/*
 * Pushes a video card's index file and clips to the students through the draw data source, and
 * turns the size of the newly sent clips into an estimated wait. That one estimate drives the
 * toast, the raised send level, the shade on the board and the seconds returned to the player. The
 * window and its parts are looked up again on each call and nothing is stored here between calls,
 * so a missing window or source simply ends the work with a wait of 0.
 */
#include "modules/live/broadcast/TQBroadCastVideoCardPlayerInterface.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/videocard/TQVideoCardItem.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"

#include <algorithm>
#include <climits>

namespace {

const QString kPlayerInterfaceTag = QStringLiteral("TQBroadCastVideoCardPlayerInterface::onVideosInCsvFileDownloaded ");
const QString kSendingText = QStringLiteral("正在发送视频给学生");
constexpr int kSendingToastType = 301;
constexpr int kSendingToastMs = 3000;
constexpr int kSendingShadeTag = 5;

} // namespace

TQBroadCastVideoCardPlayerInterface::TQBroadCastVideoCardPlayerInterface(TQBroadCastMethodService *methodService,
                                                                         TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

TQBroadCastVideoCardPlayerInterface::~TQBroadCastVideoCardPlayerInterface() = default;

int TQBroadCastVideoCardPlayerInterface::estimateSeconds(qint64 bytes)
{
    // The division drops the remainder: 204799 bytes give 0 and 1000000 bytes give 4. The clamp
    // comes before the cast, so a huge total becomes INT_MAX instead of losing its high bits.
    if (bytes <= 0)
        return 0;
    return int(std::min<qint64>(bytes / kBytesPerSecond, INT_MAX));
}

int TQBroadCastVideoCardPlayerInterface::onVideosInCsvFileDownloaded(TQVideoCardItem *item)
{
    TQLiveBroadCastActivity *window = activity();
    TQDrawDataSourceInterface *source = window ? window->getDrawDataSource() : nullptr;
    if (!item || !source)
        return 0;
    if (item->indexUrl.size() < 2) {
        CLog::error(QStringLiteral("url for csv error %1").arg(item->indexUrl), kPlayerInterfaceTag);
        // No card to send: the player must not wait.
        return 0;
    }
    // The index goes out ahead of the clips, and its size is not part of the estimate below.
    if (!source->hasBinaryTransfer(item->indexUrl.toStdString()))
        source->sendImageFileForUrl(item->indexUrl.toStdString(), 0, true, true);

    // Every clip sent now counts towards the wait, in 64 bits: a card of
    // many large clips must not wrap to a short or negative wait.
    qint64 total = 0;
    for (const TQVideoFragment &fragment : qAsConst(item->fragments)) {
        if (fragment.url.size() < 2) {
            CLog::error(QStringLiteral("url for fragment error %1").arg(fragment.url), kPlayerInterfaceTag);
            continue;
        }
        const std::string url = fragment.url.toStdString();
        // The students hold it already.
        if (source->hasBinaryTransfer(url))
            continue;
        source->sendImageFileForUrl(url, 0, false, true);
        // The size is read from the local download. A clip without one has still been sent but
        // adds nothing to the wait.
        const QString path = CFileDownloader::getDownloadedFile(fragment.url);
        if (!path.isEmpty())
            total += FileUtils::getFileSize(path);
    }

    const int seconds = estimateSeconds(total);
    // Reached with 0 when nothing new was sent or the total is under one second of transfer; no
    // toast or shade is shown then.
    if (seconds == 0)
        return 0;
    source->showToast(kSendingText, kSendingToastType, kSendingToastMs);
    source->raiseSendLevel(seconds);
    if (TQDrawManager *manager = window->drawManager()) {
        // The shade lasts for the whole estimate while the player's wait is capped: 10240000 bytes
        // give 50 seconds, so the shade gets 50000 ms and the player 20 seconds. The product is
        // taken in 64 bits because more than 2147483 seconds would overflow an int of
        // milliseconds.
        const int shadeMs = int(std::min<qint64>(qint64(seconds) * 1000, INT_MAX));
        manager->showWaitingShade(true, kSendingShadeTag, kSendingText.toStdString(), shadeMs);
    }
    return std::min(seconds, kMaxWaitSeconds);
}

void TQBroadCastVideoCardPlayerInterface::onVideoCardShow()
{
    setVideoCardVisible(true);
}

void TQBroadCastVideoCardPlayerInterface::onVideoCardDismiss()
{
    setVideoCardVisible(false);
}

void TQBroadCastVideoCardPlayerInterface::setVideoCardVisible(bool visible)
{
    TQLiveBroadCastActivity *window = activity();
    if (window && window->getDrawLayout())
        window->getDrawLayout()->setVideoCardVisible(visible);
}
