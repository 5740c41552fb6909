/*
 * Keeps one student's homework picture in four turns together with the marks drawn over it, and
 * hands out copies of the picture. resetVersions() fills images; until then both image getters
 * find no version to copy. versionIndex() picks among the versions from rotationCount. Marks and
 * background elements sit in two lists each, one for what is shown and one for what is owned, and
 * the destructor deletes from the owned one alone.
 */
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"

#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/log/CLog.h"

#include <QString>

#include <utility>

namespace {

// An address this short is no address.
bool hasAddress(const std::string &url)
{
    return url.size() >= 2;
}

} // namespace

TQSingleOnsiteData::TQSingleOnsiteData(long userId, std::string name)
    : userID(userId)
    , userName(std::move(name))
{
}

TQSingleOnsiteData::~TQSingleOnsiteData()
{
    CStudentFileCache::unpin(QString::fromStdString(pinnedFile));
    for (TQHomeworkImage *image : images)
        delete image;
    // The owned lists are deleted, not the shown ones: marks hidden by clearPaths() are missing
    // from paths, and a mark shown twice would be deleted twice there.
    qDeleteAll(ownedPaths);
    qDeleteAll(ownedBackgroundElements);
}

QJsonObject TQSingleOnsiteData::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userID"), QString::number(userID)},
        {QStringLiteral("userName"), QString::fromStdString(userName)},
        {QStringLiteral("isCritique"), isCritique},
        {QStringLiteral("isSelected"), isSelected},
        {QStringLiteral("isHaveToSee"), isHaveToSee},
        {QStringLiteral("timeTemporal"), QString::number(timeTemporal)},
    };
}

TQHomeworkImage *TQSingleOnsiteData::currentRotatedImage(long homeworkId) const
{
    const int i = versionIndex();
    // A count of 5 gives index 1, the 90 degree version; a count of -1 gives -1, which counts as
    // no version, as does a turn whose address is still empty.
    if (i < 0 || size_t(i) >= images.size() || !hasAddress(images[size_t(i)]->url))
        return nullptr;
    const TQHomeworkImage *version = images[size_t(i)];
    return new TQHomeworkImage(version->url, version->localFile, version->size, 0, int(homeworkId), int(userID),
                               userName, std::string());
}

TQHomeworkImage *TQSingleOnsiteData::getSelectedHomeworkImage(long homeworkId) const
{
    if (!isSelected)
        return nullptr;
    CLog::log(QStringLiteral("getSelectedHomeworkImage get combourl %1").arg(QString::fromStdString(critiquedImageUrl)));
    // Only the address decides: a marked copy that has a file but no address yet is passed over
    // for a plain version.
    if (!critiquedImageUrl.empty())
        return new TQHomeworkImage(critiquedImageUrl, critiquedImageFile, critiquedImageSize, 0, int(homeworkId),
                                   int(userID), userName, std::string());
    // A record is only selected with its picture; guard all the same.
    if (images.empty())
        return nullptr;
    int i = versionIndex();
    // Unlike currentRotatedImage(), this falls back to the unturned picture: with a count of 2 and
    // no address for the 180 degree version, i becomes 0.
    if (i < 0 || size_t(i) >= images.size() || !hasAddress(images[size_t(i)]->url))
        i = 0;
    if (!hasAddress(images[size_t(i)]->url))
        return nullptr;
    const TQHomeworkImage *version = images[size_t(i)];
    CLog::log(QStringLiteral("getSelectedHomeworkImage get selectIndex %1, url %2")
                  .arg(i)
                  .arg(QString::fromStdString(version->url)));
    return new TQHomeworkImage(version->url, version->localFile, version->size, 0, int(homeworkId), int(userID),
                               userName, std::string());
}

void TQSingleOnsiteData::clearCritiqued()
{
    critiquedImageFile.clear();
    critiquedImageUrl.clear();
    critiquedImageSize = QSize();
}

void TQSingleOnsiteData::resetVersions(const std::string &url, const std::string &localFile, QSize size,
                                       long homeworkId)
{
    for (TQHomeworkImage *image : images)
        delete image;
    images.clear();
    ++pictureGeneration;
    // The picture is in use while the record has it: shown, turned, marked.
    CStudentFileCache::pin(QString::fromStdString(localFile));
    CStudentFileCache::unpin(QString::fromStdString(pinnedFile));
    pinnedFile = localFile;
    images.push_back(new TQHomeworkImage(url, localFile, size, 0, int(homeworkId), int(userID), userName, {}));
    // The turns follow in order so that the index times 90 is the angle, 3 being 270; their empty
    // addresses make them count as not ready.
    for (int angle : {90, 180, 270})
        images.push_back(new TQHomeworkImage({}, {}, QSize(0, 0), angle, int(homeworkId), int(userID), userName, {}));
}

namespace {

template <typename T>
void adopt(QList<T *> &owned, T *item)
{
    if (item && !owned.contains(item))
        owned.append(item);
}

// Given A, null and A, shown becomes A, A while owned holds A once. Items dropped from shown stay
// owned. The items must come in another list than shown, which is emptied first.
template <typename T>
void replaceShown(QList<T *> &shown, QList<T *> &owned, const QList<T *> &items)
{
    shown.clear();
    for (T *item : items) {
        if (!item)
            continue;
        adopt(owned, item);
        shown.append(item);
    }
}

} // namespace

void TQSingleOnsiteData::setPaths(const QList<TQPath *> &items)
{
    replaceShown(paths, ownedPaths, items);
}

void TQSingleOnsiteData::addPath(TQPath *path)
{
    if (!path)
        return;
    adopt(ownedPaths, path);
    paths.append(path);
}

void TQSingleOnsiteData::setBackgroundElements(const QList<TQDrawingElement *> &items)
{
    replaceShown(backgroundElements, ownedBackgroundElements, items);
}
