/*
 * Shows the note images of a course material one at a time and steps through them. A note is
 * chosen by showComments or the arrows, and initWithFileItem makes its address the current one and
 * takes the image from the cache or downloads it. Both ways end in showImage, which has it decoded
 * and then laid out. Downloads and decodes finish later, so their results are compared with
 * mCurrentUrl and dropped when another note has become current. A decode that finds no room goes
 * through awaitRoom, which shows a placeholder and tries again.
 */
#include "modules/live/TeachingAssistant/TQMaterialComments.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/text/OutsideText.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <utility>

namespace {

// The size is turned into an int because callers compare it with signed indexes: against an
// unsigned size, an index of -1 would count as huge.
int noteCount(const FileBean &page)
{
    return int(page.correlations.size());
}

} // namespace

// The callback of mRoomWait runs when a waiting note may be decoded again. It empties mWaitingUrl
// and hands the old value to showImage, so the same wait cannot be served twice.
TQMaterialComments::TQMaterialComments(QWidget *parent)
    : QWidget(parent)
    , mDownloadManager(new TQBinaryDownloadManager(this))
    , mRoomWait([this] { showImage(std::exchange(mWaitingUrl, QString())); })
{
    connect(mDownloadManager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            &TQMaterialComments::imageDownloaded_slot);

    mImageLabel = new QLabel(this);
    mImageLabel->setObjectName(QStringLiteral("noteImage"));
    // The label stretches its pixmap to its own geometry, so the picture keeps its aspect only
    // because layoutContent gives the label the right shape.
    mImageLabel->setScaledContents(true);
    mLeftArrow = new CClickLabel(this);
    mLeftArrow->setObjectName(QStringLiteral("goToLeft"));
    mLeftArrow->setPixmaps(QStringLiteral(":/res/live_menu/go_to_left_bg.png"),
                           QStringLiteral(":/res/live_menu/go_to_left.png"), QString());
    mRightArrow = new CClickLabel(this);
    mRightArrow->setObjectName(QStringLiteral("goToRight"));
    mRightArrow->setPixmaps(QStringLiteral(":/res/live_menu/go_to_right_bg.png"),
                            QStringLiteral(":/res/live_menu/go_to_right.png"), QString());
    connect(mLeftArrow, &CClickLabel::clicked_signal, this, &TQMaterialComments::goToLeft_slot);
    connect(mRightArrow, &CClickLabel::clicked_signal, this, &TQMaterialComments::goToRight_slot);
    // Its own way to close: a desktop without a window manager draws none.
    mCloseButton = new CClickLabel(this);
    mCloseButton->setObjectName(QStringLiteral("closeNotes"));
    mCloseButton->setPixmaps(QStringLiteral(":/res/live_class_close_img"), QString(), QStringLiteral("关闭"));
    connect(mCloseButton, &CClickLabel::clicked_signal, this, &QWidget::close);

    // Smaller than it opens at, so that it fits above the page control of
    // a small board.
    const int w = QFontMetrics(mImageLabel->font()).horizontalAdvance(QStringLiteral("备"));
    // All sizes grow with the font but have a lower bound in pixels. With a character 24 wide the
    // minimum is 480 x 360, the arrows are 48 and the window opens at 960 x 720; with one 16 wide
    // the bounds 400 x 300 and 800 x 600 apply.
    setMinimumSize(qMax(400, 20 * w), qMax(300, 15 * w));
    const int side = qMax(30, 2 * w);
    mLeftArrow->setFixedSize(side, side);
    mRightArrow->setFixedSize(side, side);
    mCloseButton->setFixedSize(side, side);
    resize(qMax(800, 40 * w), qMax(600, 30 * w));
    // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
    // made by hand. It has to follow setFixedSize, as the positions are derived from the arrow's
    // width.
    layoutContent();

}

TQMaterialComments::~TQMaterialComments() = default;

// Looks the material up by its id at each use instead of keeping a pointer, so a change of course
// or of its material list cannot leave a stale one behind. Null entries in the list are skipped.
const MaterialDetailBean *TQMaterialComments::currentMaterial() const
{
    if (const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        for (const MaterialDetailBean *material : course->course_materials)
            if (material && material->materialId == mMaterialID)
                return material;
    return nullptr;
}

void TQMaterialComments::showComments(qint64 materialID, int page, int indexInPage, int, int)
{
    // The position is stored before it is checked, so the arrows step from the requested place
    // even when it has no note. Clearing the address makes downloads and decodes still under way
    // for the former note come to nothing.
    mMaterialID = materialID;
    mPage = page;
    mNoteIndex = indexInPage;
    mCurrentUrl.clear();
    const MaterialDetailBean *material = currentMaterial();
    if (!material || page < 0 || page >= int(material->mFileItems.size()))
        return;
    const FileBean &file = material->mFileItems[size_t(page)];
    if (indexInPage < 0 || indexInPage >= noteCount(file))
        return;
    initWithFileItem(file, indexInPage, materialID, page);
    setTitle(*material, page);
}

// Switches the window to another note without touching mPage or mNoteIndex; showComments and
// moveTo set those first. The last two arguments serve the log only.
void TQMaterialComments::initWithFileItem(const FileBean &page, int noteIndex, qint64 materialID, int pageIndex)
{
    if (noteIndex < 0 || noteIndex >= noteCount(page))
        return;
    // A note left behind waits no longer.
    mRoomWait.forgetTimeOuts(std::exchange(mWaitingUrl, QString()));
    mRoomWait.stop();
    mCurrentUrl = QString::fromStdString(page.correlations[size_t(noteIndex)].data.fileUrl);
    // With no usable address the former picture stays on screen, but mCurrentUrl has already
    // changed, so a late result for the former note is ignored.
    if (mCurrentUrl.size() < 2) {
        CLog::log(QStringLiteral("get [%1,%2,%3] image null %4")
                      .arg(materialID)
                      .arg(pageIndex)
                      .arg(noteIndex)
                      .arg(OutsideText::quoted(mCurrentUrl)),
                  QStringLiteral("TQMaterialComments::initWithFileItem "));
        return;
    }
    if (CFileDownloader::isCachedPath(CFileDownloader::getDownloadedFile(mCurrentUrl)))
        showImage(mCurrentUrl);
    else
        mDownloadManager->downloadUrl(mCurrentUrl);
}

// Called for whatever this window's manager has downloaded; showImage sorts out addresses that are
// no longer current.
void TQMaterialComments::imageDownloaded_slot(QString fileUrl)
{
    showImage(fileUrl);
}

void TQMaterialComments::showImage(const QString &url)
{
    // A late download of a note the teacher has already left.
    if (url != mCurrentUrl)
        return;
    // Being told that a download ended is not enough: the file must really be in the cache before
    // it is decoded.
    const QString path = CFileDownloader::getDownloadedFile(url);
    if (!CFileDownloader::isCachedPath(path)) {
        CLog::log(QStringLiteral("no, get local file addr error"), QStringLiteral("TQMaterialComments::showImage "));
        return;
    }
    // Decoded off the GUI thread at the window's size; the previous note
    // stays on screen until then.
    const QSize shown = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // The size is in device pixels: a window of 800 x 600 at a ratio of 1.5 asks for 1200 x 900.
    // Later resizing only stretches this picture. The lambda holds its own copy of url, because
    // the note may change before the result arrives, which is why the address is compared once
    // more inside.
    CPictureLoader::decodeFileLater(path, shown, this, [this, url, path](const CPictureLoader::Result &result) {
        if (url != mCurrentUrl)
            return;
        // No room at this moment is no broken picture, nor is one busy moment.
        if (result.outcome == CPictureLoader::Outcome::OverBudget
            || (result.outcome == CPictureLoader::Outcome::TimedOut && mRoomWait.retryAfterTimeOut(url))) {
            CLog::log(QStringLiteral("note %1 waits for room: %2").arg(url, result.describe()),
                      QStringLiteral("TQMaterialComments::showImage "));
            awaitRoom(url, result);
            return;
        }
        // Any other outcome, good or bad, ends the wait. The time-outs are forgotten so that the
        // same note starts with a fresh count when it is opened again.
        mWaitingUrl.clear();
        mRoomWait.stop();
        mRoomWait.forgetTimeOuts(url);
        if (!result.decoded()) {
            // The previous note stays on screen rather than an empty window.
            CLog::log(QStringLiteral("unreadable image %1: %2").arg(path, result.describe()),
                      QStringLiteral("TQMaterialComments::showImage "));
            CDialogManager::toast(this, CPictureRoomWait::notice(QStringLiteral("备注图片"), result.outcome), kToastMs,
                                  0);
            return;
        }
        // Replaces the former pixmap, so a pointer obtained from picture() is valid only until the
        // next note is shown or has to wait.
        mPicture = std::make_unique<QPixmap>(QPixmap::fromImage(result.picture));
        mImageLabel->setPixmap(*mPicture);
        layoutContent();
    });
}

void TQMaterialComments::awaitRoom(const QString &url, const CPictureLoader::Result &result)
{
    // Letting go of the picture first makes layoutContent take its other branch, where the
    // placeholder fills the whole window.
    mPicture.reset();
    mImageLabel->setPixmap(QPixmap(QStringLiteral(":/res/bg_default_live_class")));
    layoutContent();
    mWaitingUrl = url;
    // No room waits until the loader has room for it; a time-out is decoded
    // again at once, its decode waiting for a thread of its lane.
    if (result.outcome == CPictureLoader::Outcome::OverBudget) {
        mRoomWait.untilRoomFor(result.decoderBytes);
        return;
    }
    mRoomWait.stop();
    showImage(url);
}

// Fits the label into the window by comparing cross products, which avoids fractions; 64-bit
// values keep the products from overflowing. A 1600 x 900 picture in an 800 x 600 window gives
// 720000 against 960000, so the width decides: the label is 800 x 450 and starts at y = 75.
void TQMaterialComments::layoutContent()
{
    const int w = width();
    const int h = height();
    if (mPicture && mPicture->width() > 0 && mPicture->height() > 0) {
        const qint64 pw = mPicture->width();
        const qint64 ph = mPicture->height();
        int labelW = w;
        int labelH = h;
        // Wider than the picture (w / h > pw / ph): the height decides.
        if (qint64(w) * ph > pw * qint64(h))
            labelW = int(qint64(h) * pw / ph);
        else
            labelH = int(qint64(w) * ph / pw);
        mImageLabel->setGeometry((w - labelW) / 2, (h - labelH) / 2, labelW, labelH);
    } else {
        mImageLabel->setGeometry(0, 0, w, h);
    }
    // The controls keep half an arrow's width from the edge. With a side of 30 in a window 800
    // wide, the left arrow is at x = 15 and the right one at 755, ending at 785.
    const int side = mLeftArrow->width();
    mLeftArrow->move(side / 2, (h - side) / 2);
    mRightArrow->move(w - side * 3 / 2, (h - mRightArrow->height()) / 2);
    mCloseButton->move(w - side * 3 / 2, side / 2);
    // The label may cover the whole window, so the controls are raised above it to stay visible
    // and clickable.
    mLeftArrow->raise();
    mRightArrow->raise();
    mCloseButton->raise();
}

void TQMaterialComments::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void TQMaterialComments::closeEvent(QCloseEvent *event)
{
    // The close button and Escape end up here too, through close(). The event is refused and the
    // window merely hidden, so it keeps its note and can be shown again.
    event->ignore();
    hide();
}

void TQMaterialComments::closeOnEscapeIn(QObject *window)
{
    // Qt removes the filter by itself when this window is destroyed, and installing it twice on
    // one object does not make it run twice.
    if (window)
        window->installEventFilter(this);
}

bool TQMaterialComments::eventFilter(QObject *watched, QEvent *event)
{
    // The class window keeps its keys: Escape only also closes this one.
    if (event->type() == QEvent::KeyPress && isVisible()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        close();
    // The base class does not consume the event, so the watched window still receives its Escape.
    return QWidget::eventFilter(watched, event);
}

void TQMaterialComments::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only a hidden window is placed. One already on screen stays where the teacher moved it and is
// just restored and brought to the front.
void TQMaterialComments::showBeside(const QRect &board, const QRect &workArea)
{
    if (!isVisible() && !board.isEmpty()) {
        QRect area = workArea;
        if (area.isEmpty()) {
            // A board whose centre lies on no screen falls back to the primary one; without any
            // screen the area stays empty and placeBeside does not confine the window.
            QScreen *screen = QGuiApplication::screenAt(board.center());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            area = screen ? screen->availableGeometry() : QRect();
        }
        placeInto(board, area);
        showNormal();
        // The frame is known once shown (a window manager may tell it later
        // still): placed again with it.
        placeInto(board, area);
    } else {
        showNormal();
    }
    raise();
    activateWindow();
}

void TQMaterialComments::placeInto(const QRect &board, const QRect &workArea)
{
    // Before it is shown the window alone counts.
    const QSize frame = frameGeometry().size().expandedTo(size()) - size();
    // fitInto works on sizes with the frame, while resize() takes the size without it, so the
    // frame is added and taken off again. A frame of 816 x 639 around 800 x 600 counts as 16 x 39.
    resize(fitInto(size() + frame, board.size(), minimumSize() + frame) - frame);
    // Moved after resizing, because the right edge can only be aligned with the final width.
    move(placeBeside(size() + frame, board, workArea));
}

QPoint TQMaterialComments::placeBeside(const QSize &size, const QRect &board, const QRect &workArea)
{
    // Uses x() + width(), as QRect::right() is one pixel less. A board at x = 0 and 1000 wide puts
    // a window of 800 at x = 200.
    int x = board.x() + board.width() - size.width();
    int y = board.y();
    if (workArea.isEmpty())
        return QPoint(x, y);
    // Inside the work area; where it is too short, the top stays visible.
    x = qMax(workArea.left(), qMin(x, workArea.x() + workArea.width() - size.width()));
    // The lower bound is applied last and therefore wins. For a work area from 0 with a height of
    // 500 and a window of 600, the inner value is at most -100 and the result is 0.
    y = qMax(workArea.top(), qMin(y, workArea.y() + workArea.height() - size.height()));
    return QPoint(x, y);
}

QSize TQMaterialComments::fitInto(const QSize &size, const QSize &room, const QSize &least)
{
    if (size.isEmpty() || room.isEmpty() || (size.width() <= room.width() && size.height() <= room.height()))
        return size.expandedTo(least);
    // 800 x 600 in a room of 1000 x 450 becomes 600 x 450. In 1000 x 225 it would become 300 x
    // 225, which a least size of 400 x 300 raises again, so the result may exceed the room.
    return size.scaled(room, Qt::KeepAspectRatio).expandedTo(least);
}

void TQMaterialComments::setTitle(const MaterialDetailBean &material, int page)
{
    // Both values are filled in by one call, so a material name that contains "%2" is not replaced
    // by the page number. Pages count from 0 inside and from 1 in the title.
    setWindowTitle(QStringLiteral("%1-第%2页的备注")
                       .arg(QString::fromStdString(material.materialName), QString::number(page + 1)));
}

// The page must exist in the material, since it is used as an index unchecked; the arrow slots
// make sure of that.
void TQMaterialComments::moveTo(const MaterialDetailBean &material, int page, int note)
{
    mPage = page;
    mNoteIndex = note;
    initWithFileItem(material.mFileItems[size_t(page)], note, mMaterialID, page);
    setTitle(material, page);
}

void TQMaterialComments::showNothingMore()
{
    CDialogManager::toast(this, QStringLiteral("本讲义没有更多备注了"), kToastMs, 0);
}

// A search that finds nothing leaves the window where it was, so the arrows
// keep stepping from the note on screen.

void TQMaterialComments::goToRight_slot()
{
    CLog::log(QStringLiteral("gotoright"), QStringLiteral("TQMaterialComments::goToRight_slot "));
    const MaterialDetailBean *material = currentMaterial();
    const int pages = material ? int(material->mFileItems.size()) : 0;
    if (!material || mPage < 0 || mPage >= pages) {
        showNothingMore();
        return;
    }
    if (mNoteIndex + 1 < noteCount(material->mFileItems[size_t(mPage)])) {
        // A negative index, left by a request for a note that does not exist, leads to the first
        // note.
        moveTo(*material, mPage, qMax(0, mNoteIndex + 1));
        return;
    }
    // Pages without notes are passed over, and the next page that has some is entered at its first
    // note.
    for (int page = mPage + 1; page < pages; ++page)
        if (noteCount(material->mFileItems[size_t(page)]) > 0) {
            moveTo(*material, page, 0);
            return;
        }
    showNothingMore();
}

void TQMaterialComments::goToLeft_slot()
{
    const MaterialDetailBean *material = currentMaterial();
    const int pages = material ? int(material->mFileItems.size()) : 0;
    if (!material || mPage < 0 || mPage >= pages) {
        showNothingMore();
        return;
    }
    const int count = noteCount(material->mFileItems[size_t(mPage)]);
    if (mNoteIndex > 0 && count > 0) {
        // The upper bound matters when the stored index lies beyond the page's notes: index 5 on a
        // page with 2 notes goes to note 1, the last one.
        moveTo(*material, mPage, qMin(mNoteIndex - 1, count - 1));
        return;
    }
    for (int page = mPage - 1; page >= 0; --page) {
        const int notes = noteCount(material->mFileItems[size_t(page)]);
        if (notes > 0) {
            // Going backwards enters a page at its last note, so that left undoes right across a
            // page border.
            moveTo(*material, page, notes - 1);
            return;
        }
    }
    showNothingMore();
}
