#pragma once

#include "utils/pictures/CPictureRoomWait.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class CClickLabel;
class FileBean;
class MaterialDetailBean;
class QLabel;
class TQBinaryDownloadManager;

// The notes window of a course material: one note image of one page at a
// time, titled "<material>-第<page>页的备注", with arrows that step through
// all notes of the material, page after page. A top-level window without
// parent that only hides when closed, by its own "×", by Escape (also in
// the class window, see closeOnEscapeIn) or by the window manager; the class
// window deletes it. It downloads note images through its own download
// manager. GUI thread only.
class TQMaterialComments : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kToastMs = 3000;

    explicit TQMaterialComments(QWidget *parent = nullptr);
    ~TQMaterialComments() override;

    // Shows note `indexInPage` of page `page` of a material of the current
    // course; a note the page does not have changes nothing on screen.
    void showComments(qint64 materialID, int page, int indexInPage, int reservedA, int reservedB);
    // Shows the window normal and active. Opened from hidden it first fits
    // into `board` (global coordinates: the board above its page control)
    // and moves there: its top at the board's top, below the class's tool
    // bar, its right edge at the board's right edge, by the teaching
    // assistant; kept inside `workArea` (when empty, the work area of the
    // board's screen).
    void showBeside(const QRect &board, const QRect &workArea = QRect());
    // Where showBeside puts a window of `size` (frame included) for `board`
    // on a screen whose work area is `workArea`.
    static QPoint placeBeside(const QSize &size, const QRect &board, const QRect &workArea);
    // `size` scaled down, its aspect kept, to fit into `room`; never below
    // `least`.
    static QSize fitInto(const QSize &size, const QSize &room, const QSize &least);
    // Escape pressed in `window` (the class window) closes this one too,
    // while it is shown.
    void closeOnEscapeIn(QObject *window);
    // Shows note `noteIndex` of `page`: at once when its image is in the
    // download cache, else when its download ends.
    void initWithFileItem(const FileBean &page, int noteIndex, qint64 materialID, int pageIndex);
    // Shows the cached image of `url` if it is still the current note's once
    // it is decoded (off the GUI thread, at the window's size); a picture
    // over the limit is refused with a toast. While the loader has no room
    // (or took too long at a busy moment) the placeholder shows, and the
    // note is decoded again once there is room for it (at once after a
    // time-out, given up with a toast after a few in a row).
    void showImage(const QString &url);
    // The note shown is the placeholder, waiting to be decoded again.
    bool waitingForRoom() const { return !mWaitingUrl.isEmpty(); }
    // Places the image (centred, its aspect kept) and the two arrows.
    void layoutContent();

    qint64 currentMaterialID() const { return mMaterialID; }
    int currentPage() const { return mPage; }
    int currentNoteIndex() const { return mNoteIndex; }
    QString currentUrl() const { return mCurrentUrl; }
    // The picture shown; null before the first.
    const QPixmap *picture() const { return mPicture.get(); }
    QLabel *imageLabel() const { return mImageLabel; }
    CClickLabel *leftArrow() const { return mLeftArrow; }
    CClickLabel *rightArrow() const { return mRightArrow; }
    CClickLabel *closeButton() const { return mCloseButton; }
    TQBinaryDownloadManager *downloadManager() const { return mDownloadManager; }

public slots:
    void imageDownloaded_slot(QString fileUrl);
    void goToLeft_slot();
    void goToRight_slot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The current course's material of the current id, or null.
    const MaterialDetailBean *currentMaterial() const;
    // Makes note `note` of page `page` the current one and shows it.
    void moveTo(const MaterialDetailBean &material, int page, int note);
    void setTitle(const MaterialDetailBean &material, int page);
    void showNothingMore();
    // Fits the window, frame included, into `board` and moves it there.
    void placeInto(const QRect &board, const QRect &workArea);
    // The decode of the current note did not fit at this moment (`result`
    // no room, or a time-out).
    void awaitRoom(const QString &url, const CPictureLoader::Result &result);

    qint64 mMaterialID = 0;
    int mPage = 0;
    int mNoteIndex = 0;
    QString mCurrentUrl;
    std::unique_ptr<QPixmap> mPicture;
    QLabel *mImageLabel = nullptr;
    CClickLabel *mLeftArrow = nullptr;
    CClickLabel *mRightArrow = nullptr;
    CClickLabel *mCloseButton = nullptr;
    TQBinaryDownloadManager *mDownloadManager = nullptr; // a child
    // The note waiting for room or decoded again after a time-out, and the
    // wait (which counts its time-outs).
    QString mWaitingUrl;
    CPictureRoomWait mRoomWait;
};
