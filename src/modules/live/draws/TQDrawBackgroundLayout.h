#pragma once

#include "modules/live/draws/TQLayerContent.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/pictures/CPictureRoomWait.h"
#include "utils/widgets/TQPaintedItem.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>

class TQDrawBackgroundDownloader;
class TQDrawBackgroundElementLayout;
class TQDrawDataSourceInterface;
class TQDrawingElement;

// The board's bottom layer: the current page's background elements (the
// page image, images placed on the board, copied regions) painted into one
// cached pixmap. Images come from the course file cache; one that is missing
// or unreadable is asked for again through the layer's download manager and
// drawn when its download ends. A cached file is checked by its header and
// decoded once at the size the board shows it, on a worker thread, its views
// showing the placeholder meanwhile; one the picture loader refuses for its
// format or size never (the placeholder stays, and the teacher is told
// once). One that does not decode in time is decoded again at once, a few
// times in a row at most before the teacher is told. A picture the loader
// has no room for keeps its file and the placeholder, and is decoded again
// once the loader has room for it or its page is built again. GUI thread
// only.
class TQDrawBackgroundLayout : public TQPaintedItem
{
    Q_OBJECT

public:
    explicit TQDrawBackgroundLayout(QQuickItem *parent = nullptr);
    ~TQDrawBackgroundLayout() override;

    // Takes ownership; replaces (and deletes) the previous one.
    void setDownloadManager(TQDrawBackgroundDownloader *manager);
    TQDrawBackgroundDownloader *downloadManager() const { return mDownloadManager; }
    // Whose pictures are decoded where: a student's (his homework on the
    // review's board, photos placed on a page) queue with the other
    // students' pictures; the teacher's pages (the course's, her board's,
    // her files) on a lane of their own, never behind them. Set for a layer
    // that shows a student's work, every picture on it is his.
    void setShowsStudentsWork(bool studentsWork) { mShowsStudentsWork = studentsWork; }

    void setContentSize(QSize size);
    void redrawBackgroundLayout(bool removeViews, int topOffset, float scale, TQDrawDataSourceInterface *source,
                                QSize size);
    void relayoutViews(int topOffset, float scale, TQDrawDataSourceInterface *source, QSize size);
    // Takes ownership.
    void addView(TQDrawBackgroundElementLayout *view);
    void removeAllViews();
    TQDrawBackgroundElementLayout *findViewByTag(int tag) const;
    // `view` null: every view showing `url`. With `localPath`, a url that does
    // not start with "http" is a file path used as it is.
    void setupBackgroundImage(const QString &url, TQDrawBackgroundElementLayout *view, bool localPath);
    void updateInContent();
    void paint(QPainter *painter) override;

    int viewCount() const { return views.size(); }
    TQDrawBackgroundElementLayout *viewAt(int i) const { return views.at(i); }
    bool isRedrawn() const { return redrawn; }
    // Set when the layer's picture may have changed; the frame capture clears it.
    bool isChanged() const { return changed; }
    void setChanged(bool value) { changed = value; }
    // A copy of the rendered layer; null before setContentSize.
    QImage contentImage() const;

public slots:
    void fileDownloaded_slot(QString fileUrl);

private:
    // The element's rectangle and caption height on a canvas `canvasWidth`
    // wide; false when the element names no width to scale from.
    static bool scaledGeometry(const TQDrawingElement &e, int canvasWidth, float scale, QRect *rect,
                               int *captionHeight);
    // Gives `target` the picture of the cached file `local` of `url`: decoded
    // before, or the placeholder until a worker thread has decoded it. False
    // when there is no such file or its header does not read.
    bool showCachedFile(TQDrawBackgroundElementLayout *target, const QString &url, const QString &local);
    // The file's header goes on past what the GUI thread reads of it: judged
    // on the loader's examining thread, then decoded or refused as any other.
    void examineLater(const QString &url, const QString &local, const QString &key);
    // What its header said of the file `local`: decoded, or refused.
    void headerJudged(const QString &url, const QString &local, const QString &key,
                      const CPictureLoader::Result &header);
    // Decodes the file `local`, of `full` pixels as its header says, on a
    // worker thread.
    void decodeLater(const QString &url, const QString &local, const QString &key, QSize full);
    // The size a picture of `full` pixels is decoded at for the board.
    QSize shownSize(QSize full) const;
    void pictureDecoded(const QString &url, const QString &local, const QString &key,
                        const CPictureLoader::Result &result);
    // The decode of `url` ran out of time: decoded again, or given up with a notice.
    void retryAfterTimeOut(const QString &url, const QString &key, const CPictureLoader::Result &result);
    // The loader had no room for the picture of `url`: tried again when it has.
    void awaitRoom(const QString &url, const CPictureLoader::Result &result);
    void waitForRoom(const QString &url, qint64 neededBytes);
    void retryWhereThereIsRoom();
    void rememberPicture(const QString &key, const QImage &picture);
    // A file refused for good (its format, its size, its decoding time):
    // logged, the teacher told, never decoded again until it changes.
    void refusePicture(const QString &url, const QString &key, const CPictureLoader::Result &refusal);
    // Asks for the file of `url` again; once the download manager no longer
    // fetches it, the teacher is told (once an address).
    void redownload(const QString &url);
    // The file of `url` is no picture its reader can read: a JPEG or PNG
    // that is one (cut short, damaged) is refused, as fetching it again
    // brings the same; anything else is fetched again.
    void unreadable(const QString &url, const QString &key, const CPictureLoader::Result &result);

    bool redrawn = true;
    bool changed = true;
    QList<TQDrawBackgroundElementLayout *> views; // owned
    TQDrawBackgroundDownloader *mDownloadManager = nullptr; // owned
    int topOffset = 0;
    QSize size;
    QSize contentSize;
    TQLayerContent content;
    // Decoded pictures by file and version; the cost is in KiB.
    QCache<QString, QImage> mPictures{96 * 1024};
    // Files being decoded on a worker thread, by the same key.
    QSet<QString> mDecoding;
    // Addresses whose pictures wait for room in the loader, with the room
    // they need, and the wait (which also counts time-outs by key).
    QHash<QString, qint64> mAwaitingRoom;
    CPictureRoomWait mRoomWait;
    // Files refused for good, by the same key.
    QSet<QString> mRefused;
    // Addresses no download brings any more, the teacher told.
    QSet<QString> mToldUnopened;
    bool mShowsStudentsWork = false;
    // Addresses of the pictures placed on the page that are none of its
    // course pages: students' photos and homework.
    QSet<QString> mPlacedPictures;
};
