#include "modules/live/videoprocess/TQPreviewView.h"

#include "common/remoteconfig/LiveConfig.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/storage/FileUtils.h"

#include <QFile>
#include <QPainter>

TQPreviewView::TQPreviewView(QQuickItem *parent)
    : TQPaintedItem(parent)
    , m_pPixmap(new QPixmap(qMax(1, int(width())), qMax(1, int(height()))))
{
    showDefaultImage();
    const QString profile = LiveConfig::getInstance()->live_profile;
    if (!profile.isEmpty())
        showImageFromUrl(profile);
}

TQPreviewView::~TQPreviewView()
{
    delete m_pPixmap;
}

void TQPreviewView::paint(QPainter *painter)
{
    if (m_pPixmap && !m_pPixmap->isNull())
        painter->drawPixmap(QRectF(0, 0, width(), height()), *m_pPixmap, QRectF(m_pPixmap->rect()));
}

QImage TQPreviewView::currentPicture() const
{
    return m_pPixmap && !m_pPixmap->isNull() ? m_pPixmap->toImage() : QImage();
}

void TQPreviewView::deliverVideoFrame(const QImage &videoFrame)
{
    if (!m_pPixmap)
        return;
    if (!isVisible())
        setVisible(true);
    ++mShownGeneration;
    // A deep copy: the frame's pixels belong to the camera player and go
    // when this call returns.
    *m_pPixmap = QPixmap::fromImage(videoFrame.copy());
    if (mDeliveredFrames < kLoggedFrames) {
        CLog::printf("deliverVideoFrame width=%d height=%d mFrameCount=%d, visible=%d", videoFrame.width(),
                     videoFrame.height(), mDeliveredFrames, int(isVisible()));
        ++mDeliveredFrames;
    }
    update();
}

void TQPreviewView::showDefaultImage()
{
    ++mShownGeneration;
    *m_pPixmap = QPixmap(QString::fromLatin1(kPlaceholder));
    update();
}

bool TQPreviewView::showCachedImage(const QString &url)
{
    const QString path = FileUtils::getResourceFileFromUrl(url);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    // A square of the current picture's width (an empty picture has none).
    const int width = m_pPixmap->width();
    const int generation = ++mShownGeneration;
    // The picture comes from the service: decoded off the GUI thread, at
    // the size shown.
    CPictureLoader::decodeFileLater(
        path, width > 0 ? QSize(width, width) : QSize(), this,
        [this, generation, width](const CPictureLoader::Result &result) {
            if (generation != mShownGeneration || !m_pPixmap)
                return;
            if (!result.decoded())
                CLog::log(result.describe(), QStringLiteral("TQPreviewView::showCachedImage "));
            const QImage &image = result.picture;
            const int side = width > 0 ? width : image.width();
            // An undecodable file gives an empty picture: nothing is painted.
            *m_pPixmap = image.isNull() ? QPixmap()
                                        : QPixmap::fromImage(image.scaled(side, side, Qt::IgnoreAspectRatio,
                                                                          Qt::FastTransformation));
            update();
        });
    return true;
}

void TQPreviewView::showImageFromUrl(const QString &url)
{
    if (url.isEmpty() || showCachedImage(url))
        return;
    CFileDownloader *downloader = CFileDownloader::getDownloaderWork(url);
    // The item as context: a page that goes before the download ends is
    // not called.
    connect(downloader, &CFileDownloader::filedownloader_downloaded_signal, this,
            [this](const QString &fileUrl) { showCachedImage(fileUrl); }, Qt::DirectConnection);
    // Joins a download of the same address under way instead of starting one.
    downloader->download(true);
    CLog::log(QStringLiteral("start download"), QStringLiteral("TQPreviewView::showImageFromUrl "));
}
