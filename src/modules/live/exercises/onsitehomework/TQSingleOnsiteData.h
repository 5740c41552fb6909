#pragma once

#include <QJsonObject>
#include <QList>
#include <QSize>

#include <string>
#include <vector>

class TQDrawingElement;
class TQHomeworkImage;
class TQPath;

// One student's state in an onsite homework review: the picture and its
// quarter-turn versions, the marks drawn on it, the marked copy sent back
// and the flags the panel shows. Owned by the review layout.
class TQSingleOnsiteData
{
public:
    TQSingleOnsiteData(long userId, std::string userName);
    // Deletes every version, mark and background element.
    ~TQSingleOnsiteData();
    TQSingleOnsiteData(const TQSingleOnsiteData &) = delete;
    TQSingleOnsiteData &operator=(const TQSingleOnsiteData &) = delete;

    // What the panel reads: "userID" and "timeTemporal" as decimal text, the
    // name and the three flags.
    QJsonObject toJson() const;
    // The version in use (rotationCount modulo 4); null while it has no
    // address yet. The caller owns the copy.
    TQHomeworkImage *currentRotatedImage(long homeworkId) const;
    // The picture to paste: null unless selected; the marked copy when it
    // was uploaded, else the version in use, else the unturned picture.
    // The caller owns the copy.
    TQHomeworkImage *getSelectedHomeworkImage(long homeworkId) const;

    // The version index in use: the remainder keeps the sign of the count.
    int versionIndex() const { return rotationCount % 4; }
    // Drops the marked copy: it always shows the version in use.
    void clearCritiqued();
    // A marked copy is being made, waits to be made or is on its way up:
    // pasting now would paste the picture without all its marks.
    bool markedCopyPending() const
    {
        return makingCopy || copyWanted || (!critiquedImageFile.empty() && critiquedImageUrl.empty());
    }
    // Replaces the versions by the downloaded picture and three empty turns.
    // The picture's file is held (CStudentFileCache::pin) until the
    // next picture replaces it or the record goes.
    void resetVersions(const std::string &url, const std::string &localFile, QSize size, long homeworkId);
    // Hides every mark (they stay owned, see ownedPaths).
    void clearPaths() { paths.clear(); }
    // The shown marks or elements become `items`; the record owns them.
    void setPaths(const QList<TQPath *> &items);
    void addPath(TQPath *path);
    void setBackgroundElements(const QList<TQDrawingElement *> &items);

    long userID;
    std::string userName;
    std::string homeworkUrl;
    std::string currentImageUrl;
    int rotationCount = 0;
    // Empty until the first download, then angle 0, 90, 180 and 270. Owned.
    std::vector<TQHomeworkImage *> images;
    // The marks the board shows. The board's undo snapshots point at marks
    // a page showed earlier, so every mark handed in stays in ownedPaths
    // until the record goes.
    QList<TQPath *> paths;
    QList<TQPath *> ownedPaths;
    // The picture as the board's background: at most one; owned the same way.
    QList<TQDrawingElement *> backgroundElements;
    QList<TQDrawingElement *> ownedBackgroundElements;
    int drawingActionCount = 0;
    std::string critiquedImageUrl;
    std::string critiquedImageFile;
    QSize critiquedImageSize;
    bool isSelected = false;
    bool touchedSinceSave = false;
    // Marks when the marked copy last reached the service for the student;
    // -1 = never.
    int savedPathCount = -1;
    // The marked copy on its way to the student and its marks; the count
    // becomes savedPathCount when the upload succeeds.
    std::string sendingFile;
    int sendingPathCount = -1;
    // Work on the picture running off the GUI thread.
    bool makingCopy = false;
    // Chosen again with newer marks while a copy was being made, or a mark
    // saved after the choice: the copy to paste is made again (when the
    // running one ends).
    bool copyWanted = false;
    bool turning = false;
    // The download of homeworkUrl is running (a repeated notice waits for it).
    bool downloading = false;
    // Counts the pictures the record has had: work begun on an earlier one
    // is dropped when it ends.
    int pictureGeneration = 0;
    // The student's file the record holds in use.
    std::string pinnedFile;
    qint64 timeTemporal = 0;
    bool isHaveToSee = false;
    bool isCritique = false;
};
