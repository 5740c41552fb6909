// The picture files behind the review: a student's picture arriving, the
// marked copy, the quarter turns and their uploads.
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQPathLine.h"
#include "modules/live/draws/TQPenFactory.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkInterface.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/text/OutsideText.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Decodes a picture of the review no larger than the picture limit's side.
QImage loadBounded(const QString &path)
{
    return CPictureLoader::decodeFile(path, QSize()).picture;
}

// Scales a made picture down to the side limit, width first.
QImage capped(QImage image, int limit, const char *heightWord)
{
    if (image.width() > limit) {
        CLog::log(QStringLiteral("width %1 overflow, so scale to %2").arg(image.width()).arg(limit));
        image = image.scaledToWidth(limit, Qt::SmoothTransformation);
    }
    if (image.height() > limit) {
        CLog::log(QStringLiteral("height %1 overflow, so %3 to %2").arg(image.height()).arg(limit).arg(heightWord));
        image = image.scaledToHeight(limit, Qt::SmoothTransformation);
    }
    return image;
}

// One mark as the worker draws it: copied on the GUI thread, where the
// record's marks live.
struct MarkStroke
{
    QPainterPath path;
    QPen pen;
    bool erases = false;
};

// Everything a marked copy is made from, and what came of it.
struct MarkedCopyJob
{
    QString background;
    int width = 0;
    // Where the picture lies, as on the review board.
    QRect picture;
    int height = 0;
    std::vector<MarkStroke> strokes;
    QString file;
    QSize size;
    bool saved = false;
};

// The picture under the marks, the marks on a layer of their own (so that
// the eraser clears marks and never the picture under them), capped and
// saved. Runs on a worker thread.
void makeMarkedCopy(MarkedCopyJob &job)
{
    const QImage picture = loadBounded(job.background);
    CLog::log(QStringLiteral("background %1 width:%2,height:%3").arg(job.background).arg(picture.width()).arg(picture.height()));
    // Marks on a white page are no marked picture: nothing is made, and the
    // caller tells the teacher.
    if (picture.isNull()) {
        CLog::error(QStringLiteral("background %1 not loaded, no marked copy made").arg(job.background));
        return;
    }
    QImage marks(job.width, job.height, QImage::Format_ARGB32_Premultiplied);
    marks.fill(Qt::transparent);
    {
        QPainter painter(&marks);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const MarkStroke &stroke : job.strokes) {
            painter.setCompositionMode(stroke.erases ? QPainter::CompositionMode_Clear
                                                     : QPainter::CompositionMode_SourceOver);
            painter.setPen(stroke.pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(stroke.path);
        }
    }
    QImage merged(job.width, job.height, QImage::Format_RGB32);
    merged.fill(QColor(255, 255, 255, 255));
    {
        QPainter painter(&merged);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!picture.isNull())
            painter.drawImage(job.picture, picture);
        painter.drawImage(QRect(0, 0, job.width, job.height), marks);
    }
    CLog::log(QStringLiteral("save image as %1, width:%2,height:%3").arg(job.file).arg(job.width).arg(job.height));
    merged = capped(merged, CPictureLoader::kMaxSide, "scale");
    if (merged.isNull())
        CLog::log(QStringLiteral("errorrrrrrrr mergeBitmap.isNull()"));
    job.saved = !merged.isNull() && merged.save(job.file, "jpg", -1);
    job.size = merged.size();
}

// A quarter turn of a version, made from the one before it.
struct TurnJob
{
    QString source;
    QString file;
    bool saved = false;
};

void makeTurn(TurnJob &job)
{
    QImage turned = loadBounded(job.source);
    if (!turned.isNull())
        turned = turned.transformed(QTransform().rotate(-90), Qt::FastTransformation);
    turned = capped(turned, CPictureLoader::kMaxSide, "cale");
    if (turned.isNull())
        CLog::log(QStringLiteral("errorrrrrr newBitmap.isNull()"));
    job.saved = !turned.isNull() && turned.save(job.file, nullptr, -1);
}

} // namespace

QSize TQOnsiteHomeworkLayout::imageFileSize(const std::string &path)
{
    if (path.size() < 2)
        return QSize(0, 0);
    // The header only: a sender's picture is never decoded to be measured.
    const QSize size = CPictureLoader::headerSize(QString::fromStdString(path));
    if (!size.isValid() || size.width() <= 1)
        return QSize(0, 0);
    return size;
}

QString TQOnsiteHomeworkLayout::newPictureFile()
{
    return CFileDownloader::getTempFilePath(QStringLiteral(".jpg"), 0);
}

void TQOnsiteHomeworkLayout::binaryFileDownloaded(QString urlString)
{
    const std::string url = urlString.toStdString();
    TQSingleOnsiteData *record = nullptr;
    for (TQSingleOnsiteData *candidate : mStudents)
        if (candidate->homeworkUrl == url)
            record = candidate;
    if (!record)
        return;
    record->downloading = false;
    if (mCallbacks)
        mCallbacks->refreshStudentVideoList();
    if (!mPenChosen) {
        onRedClick();
        mPenChosen = true;
    }
    const QString local = CStudentFileCache::downloadedFile(urlString);
    if (local.isEmpty()) {
        homeworkExamined(urlString, local, CPictureLoader::Result());
        return;
    }
    // Its scans are walked on the loader's thread, in the student's turn:
    // their count is his to choose.
    CPictureLoader::examineFileLater(
        local, this,
        [this, urlString, local](const CPictureLoader::Result &header) { homeworkExamined(urlString, local, header); },
        QString::number(record->userID));
}

void TQOnsiteHomeworkLayout::homeworkExamined(const QString &urlString, const QString &local,
                                              const CPictureLoader::Result &header)
{
    // The hand-in may be superseded or its record gone meanwhile.
    TQSingleOnsiteData *record = nullptr;
    for (TQSingleOnsiteData *candidate : mStudents)
        if (candidate->homeworkUrl == urlString.toStdString())
            record = candidate;
    if (!record)
        return;
    // A picture the class refuses (its format, its size, its decoder's
    // cost) never becomes the record's: not shown, not sent on.
    if (header.outcome != CPictureLoader::Outcome::Decoded
        && (header.outcome != CPictureLoader::Outcome::Unreadable || header.unreadablePicture())) {
        CLog::error(QStringLiteral("homework picture %1 of %2 refused: %3").arg(OutsideText::quoted(urlString)).arg(record->userID).arg(header.describe()),
                    QLatin1String("TQOnsiteHomeworkLayout "));
        if (mCallbacks)
            mCallbacks->showHomeworkMessage(header.outcome == CPictureLoader::Outcome::WrongFormat ? "作业图片格式不支持，无法显示"
                                            : header.unreadablePicture()                          ? "作业图片无法打开"
                                                                                                  : "作业图片太大，无法显示",
                                            301, 3000);
        if (record->userID == mCurrentStudentId && record->images.empty())
            emit setUserImageVisible_signal(false);
        return;
    }
    // A failed download, or a body that is no picture, is no picture: the
    // record keeps what it had, and the teacher hears of it. The student's
    // next notice of the address fetches it again.
    if (header.outcome != CPictureLoader::Outcome::Decoded || header.fullSize.width() < 2) {
        const QString name = QString::fromStdString(record->userName);
        CLog::error(QStringLiteral("homework picture %1 of %2 did not arrive").arg(OutsideText::quoted(urlString)).arg(record->userID),
                    QLatin1String("TQOnsiteHomeworkLayout "));
        const QString failed = mDownloadManager->proxyAskedForPassword(urlString)
                                   ? QStringLiteral("%1的作业图片下载失败：代理服务器需要密码")
                                   : QStringLiteral("%1的作业图片下载失败");
        if (mCallbacks)
            mCallbacks->showHomeworkMessage(failed.arg(name).toStdString(), 301, 3000);
        if (record->userID == mCurrentStudentId && record->images.empty()) {
            emit setBackgroundText_signal(QStringLiteral("%1 的作业图片下载失败").arg(name));
            emit setUserImageVisible_signal(false);
        }
        return;
    }
    record->currentImageUrl = record->homeworkUrl;
    if (!record->paths.isEmpty() && mCallbacks)
        mCallbacks->showHomeworkMessage(
            QStringLiteral("%1来了新的作业，原来的评语被擦除了").arg(QString::fromStdString(record->userName)).toStdString(), 301, 2000);
    record->clearPaths();
    record->rotationCount = 0;
    const QSize size = header.fullSize;
    CLog::log(QStringLiteral("binaryFileDownloaded file %1=>%2 size %3,%4")
                  .arg(OutsideText::quoted(urlString), local)
                  .arg(size.width())
                  .arg(size.height()));
    record->resetVersions(record->currentImageUrl, local.toStdString(), size, mHomeworkId);
    record->clearCritiqued();
    if (mBoardRect.width() < 2)
        return;
    if (record->userID == mCurrentStudentId) {
        refreshBackgroundWith(urlString.toStdString(), mCurrentStudentId);
        // The row says "已查看" from now on; so must the record, or the
        // next update of the row would take it back.
        record->isHaveToSee = true;
        emit userImageHaveSee_signal(record->userID);
    }
}

bool TQOnsiteHomeworkLayout::saveDrawingsImmediate(bool selecting)
{
    TQSingleOnsiteData *record = shownRecord();
    if (!record) {
        CLog::log(QStringLiteral("find user %1 failed").arg(mCurrentStudentId));
        return false;
    }
    return startMarkedCopy(record, selecting);
}

bool TQOnsiteHomeworkLayout::startMarkedCopy(TQSingleOnsiteData *record, bool selecting)
{
    if (record->paths.isEmpty()) {
        CLog::log(QStringLiteral("path size 0 no need save"));
        return false;
    }
    if (record->images.empty()) {
        CLog::log(QStringLiteral("rotate images 0 no need save"));
        return false;
    }
    if (record->paths.size() == record->savedPathCount) {
        CDialogManager::toast(nullptr, QStringLiteral("已发送，请勿重复发送"), 3000, 0);
        return false;
    }
    const std::unique_ptr<TQHomeworkImage> img(record->currentRotatedImage(mHomeworkId));
    if (!img) {
        CLog::log(QStringLiteral("find homeword ID failed %1").arg(mHomeworkId));
        return false;
    }
    if (img->size.width() < 1) {
        CLog::log(QStringLiteral("imageSize error %1").arg(img->size.width()));
        return false;
    }
    // Clicks while the copy is being made wait for it; a choice is kept and
    // made with every mark once it ends.
    if (record->makingCopy) {
        CLog::log(QStringLiteral("marked copy of %1 still being made%2")
                      .arg(record->userID)
                      .arg(selecting ? QStringLiteral(": made again when it ends") : QString()));
        if (selecting)
            record->copyWanted = true;
        return false;
    }

    auto job = std::make_shared<MarkedCopyJob>();
    // The copy is the review board as she marked it: the picture where the
    // board showed it, the marks over it.
    job->width = mBoardRect.width();
    job->picture = pictureRectOnBoard(img->size, mBoardRect.size());
    job->height = job->picture.bottom() + 1;
    TQPenFactory pens;
    for (const TQPath *path : record->paths) {
        if (!dynamic_cast<const TQPathLine *>(path))
            continue;
        job->height = std::max(job->height, int(std::ceil(path->boundingRect().bottom())));
        MarkStroke stroke;
        stroke.path = *path;
        stroke.pen = pens.penForBrush(path->brush);
        stroke.erases = stroke.pen.color().alpha() == 0;
        if (stroke.erases)
            stroke.pen.setCapStyle(Qt::RoundCap);
        job->strokes.push_back(stroke);
    }
    CLog::log(QStringLiteral("draw layout width:%1,height:%2 drawcount %3")
                  .arg(mBoardRect.width())
                  .arg(mBoardRect.height())
                  .arg(record->paths.size()));
    if (job->width < 1 || job->height < 1)
        return false;
    // The version's own file: the student's picture (held while the record
    // has it) or a turned copy.
    const QString own = QString::fromStdString(img->localFile);
    job->background = QFileInfo(own).isFile() ? own : TQBinaryDownloadManager::studentPictureFile(QString::fromStdString(img->url));
    job->file = newPictureFile();
    record->touchedSinceSave = false;
    record->makingCopy = true;
    record->copyWanted = false;

    const long userId = record->userID;
    const long homeworkId = mHomeworkId;
    const int generation = mGeneration;
    const int pictureGeneration = record->pictureGeneration;
    const int rotationCount = record->rotationCount;
    const int pathCount = record->paths.size();
    CPictureLoader::runLater([job] { makeMarkedCopy(*job); }, this,
                             [this, job, userId, homeworkId, generation, pictureGeneration, rotationCount, pathCount,
                              selecting] {
                                 markedCopyMade(userId, homeworkId, generation, pictureGeneration, rotationCount,
                                                pathCount, selecting, job->saved ? job->file : QString(), job->size);
                             });
    return true;
}

void TQOnsiteHomeworkLayout::markedCopyMade(long userId, long homeworkId, int generation, int pictureGeneration,
                                            int rotationCount, int pathCount, bool selecting, const QString &file,
                                            QSize size)
{
    TQSingleOnsiteData *record = generation == mGeneration ? findRecord(userId) : nullptr;
    if (record)
        record->makingCopy = false;
    // Sent just before the homework ended: it still goes to the student,
    // whose reload notice follows its upload.
    if (generation != mGeneration && !selecting && !file.isEmpty()) {
        CLog::log(QStringLiteral("marked copy %1 of %2 sent after its homework %3 ended").arg(file).arg(userId).arg(homeworkId));
        if (mCallbacks)
            mCallbacks->uploadHomeworkImage(file.toStdString(), userId, 1, homeworkId, false);
        return;
    }
    // A copy of a picture or turn the record no longer shows is dropped.
    if (!record || record->pictureGeneration != pictureGeneration || record->rotationCount != rotationCount) {
        CLog::log(QStringLiteral("marked copy %1 of %2 no longer wanted").arg(file).arg(userId));
        if (!file.isEmpty())
            QFile::remove(file);
        // Its marks went with the picture: a chosen record pastes what it
        // shows now.
        if (record)
            record->copyWanted = false;
        endIfReady();
        return;
    }
    if (file.isEmpty()) {
        CLog::log(QStringLiteral("LiveBroadcast: loadComboImage failed"));
        markedCopyLost(record, "系统问题，评语保存不成功，抱歉。");
        return;
    }
    // Marked and chosen again while this copy was being made: the copy to
    // paste is made anew with every mark. A copy sent to the student still
    // goes up for him first.
    const bool again = record->copyWanted && record->isSelected;
    record->copyWanted = false;
    if (again && selecting && startMarkedCopy(record, true)) {
        CLog::log(QStringLiteral("marked copy %1 of %2 made again with newer marks").arg(file).arg(userId));
        QFile::remove(file);
        return;
    }
    record->critiquedImageUrl.clear();
    record->critiquedImageFile = file.toStdString();
    record->critiquedImageSize = size;
    if (!selecting) {
        record->sendingFile = record->critiquedImageFile;
        record->sendingPathCount = pathCount;
    }
    if (mCallbacks)
        mCallbacks->uploadHomeworkImage(record->critiquedImageFile, userId, 1, homeworkId, false);
    if (again && !selecting)
        startMarkedCopy(record, true);
}

void TQOnsiteHomeworkLayout::markedCopyLost(TQSingleOnsiteData *record, const std::string &message)
{
    // The marks are still there: choosing the picture again makes its copy
    // again.
    const bool chosen = record->isSelected;
    record->copyWanted = false;
    if (chosen) {
        record->isSelected = false;
        emit userImageSelected_signal(record->userID, false);
    }
    record->touchedSinceSave = true;
    if (mEndPending && chosen) {
        cancelEnd("批改的图片上传失败，作业还没有结束，请重试");
        return;
    }
    if (!message.empty() && mCallbacks)
        mCallbacks->showHomeworkMessage(message, 301, 3000);
}

void TQOnsiteHomeworkLayout::rotateImageImmediate()
{
    TQSingleOnsiteData *record = shownRecord();
    if (!record || record->images.size() != 4 || record->turning)
        return;
    TQHomeworkImage *cur = record->images[size_t(record->versionIndex())];
    if (cur->localFile.size() < 2)
        return;
    const int nextCount = (record->rotationCount + 1) % 4;
    TQHomeworkImage *next = record->images[size_t(nextCount)];
    if (next->localFile.size() >= 2) {
        advanceTurn(record, nextCount);
        return;
    }
    // Made once, off the GUI thread; clicks meanwhile wait for it. The turn
    // advances only once its version exists: a failed save leaves the
    // picture as it was and usable.
    CLog::log(QStringLiteral("LiveBroadcast: %1").arg(QString::fromStdString(cur->localFile)));
    auto job = std::make_shared<TurnJob>();
    job->source = QString::fromStdString(cur->localFile);
    job->file = newPictureFile();
    record->turning = true;
    const long userId = record->userID;
    const int generation = mGeneration;
    const int pictureGeneration = record->pictureGeneration;
    CPictureLoader::runLater([job] { makeTurn(*job); }, this,
                             [this, job, userId, generation, pictureGeneration, nextCount] {
                                 turnMade(userId, generation, pictureGeneration, nextCount,
                                          job->saved ? job->file : QString());
                             });
}

void TQOnsiteHomeworkLayout::turnMade(long userId, int generation, int pictureGeneration, int nextCount,
                                      const QString &file)
{
    TQSingleOnsiteData *record = generation == mGeneration ? findRecord(userId) : nullptr;
    if (record)
        record->turning = false;
    if (!record || record->pictureGeneration != pictureGeneration || record->images.size() != 4
        || (record->rotationCount + 1) % 4 != nextCount) {
        if (!file.isEmpty())
            QFile::remove(file);
        return;
    }
    if (file.isEmpty()) {
        CLog::log(QStringLiteral("LiveBroadcast: rotateHomeworkImage failed"));
        if (mCallbacks)
            mCallbacks->showHomeworkMessage("系统问题，旋转不成功，抱歉。", 301, 3000);
        return;
    }
    record->images[size_t(nextCount)]->localFile = file.toStdString();
    advanceTurn(record, nextCount);
}

void TQOnsiteHomeworkLayout::advanceTurn(TQSingleOnsiteData *record, int nextCount)
{
    TQHomeworkImage *next = record->images[size_t(nextCount)];
    record->rotationCount = nextCount;
    if (next->url.size() > 2 && record->userID == mCurrentStudentId)
        refreshBackgroundWith(next->url, mCurrentStudentId);
    next->size = imageFileSize(next->localFile);
    record->clearCritiqued();
    record->clearPaths();
    if (mCallbacks)
        mCallbacks->uploadHomeworkImage(next->localFile, record->userID, 1, mHomeworkId, false);
}

void TQOnsiteHomeworkLayout::binaryUploaded(const QString &localFile, const QString &url)
{
    // An address this short is no upload.
    if (url.size() < 2)
        return;
    mUploadedFile = localFile;
    mUploadedUrl = url;
    const std::string file = localFile.toStdString();
    for (TQSingleOnsiteData *record : mStudents) {
        bool matched = false;
        // "发给学生" is done only now: the count refuses a repeat from here on.
        if (!record->sendingFile.empty() && record->sendingFile == file) {
            record->savedPathCount = record->sendingPathCount;
            record->sendingFile.clear();
            record->sendingPathCount = -1;
            CDialogManager::toast(activity(), QStringLiteral("批改的图片已经发送给学生，学生将会收到提示"), 3000, 0);
            matched = true;
        }
        if (!record->critiquedImageFile.empty() && record->critiquedImageFile == file) {
            record->critiquedImageUrl = url.toStdString();
            CFileDownloader::copyLocalFileToResourceUrl(localFile, url);
            if (record->isSelected && mCallbacks)
                mCallbacks->sendHomeworkImageToStudents(record->critiquedImageUrl, 1);
            matched = true;
        }
        if (matched) {
            endIfReady();
            return;
        }
        for (TQHomeworkImage *version : record->images) {
            if (version->localFile.empty() || version->localFile != file)
                continue;
            version->url = url.toStdString();
            CFileDownloader::copyLocalFileToResourceUrl(localFile, url);
            const QString cached = CFileDownloader::getDownloadedFile(url);
            if (!cached.isEmpty())
                version->localFile = cached.toStdString();
            version->size = imageFileSize(version->localFile);
            CLog::log(QStringLiteral("binaryUploaded file %1=>%2 size %3,%4")
                          .arg(localFile, OutsideText::quoted(url))
                          .arg(version->size.width())
                          .arg(version->size.height()));
            if (version->userId == mCurrentStudentId)
                refreshBackgroundWith(version->url, mCurrentStudentId);
            return;
        }
    }
}

void TQOnsiteHomeworkLayout::binaryUploadFailed(const QString &localFile)
{
    const std::string file = localFile.toStdString();
    if (file.empty())
        return;
    for (TQSingleOnsiteData *record : mStudents) {
        std::string message;
        bool matched = false;
        if (record->sendingFile == file) {
            // Not sent: the next "发给学生" uploads again.
            record->sendingFile.clear();
            record->sendingPathCount = -1;
            message = "批改的图片发送失败，请重新发送";
            matched = true;
        }
        if (record->critiquedImageFile == file && record->critiquedImageUrl.empty()) {
            record->clearCritiqued();
            if (record->isSelected)
                message = "批改的图片上传失败，请重新选择贴到黑板备讲";
            matched = true;
        }
        if (matched) {
            CLog::error(QStringLiteral("marked picture %1 of %2 not uploaded").arg(localFile).arg(record->userID),
                        QLatin1String("TQOnsiteHomeworkLayout "));
            markedCopyLost(record, message);
            return;
        }
    }
}
