#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <string>

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "utils/pictures/CPictureLoader.h"

class QTimer;
class TQBinaryDownloadManager;
class TQBrushStyle;
class TQDrawDataSourceInterface;
class TQDrawManager;
class TQDrawingElement;
class TQHomeworkImage;
class TQOnsiteHomeworkInterface;
class TQPath;
class TQSingleOnsiteData;

// The onsite-homework review ("onsiteHomeworkLayout" of the class page): the
// students' pictures, one record each, shown one at a time on a private
// review board where the teacher marks, turns, sends back and picks pictures
// to paste when the homework ends. The window creates one per class and
// deletes it; every homework of the class reuses it. The class around it is
// reached through the callbacks given to initWithRect. GUI thread only.
class TQOnsiteHomeworkLayout : public QObject, public TQLiveClassAccess
{
    Q_OBJECT

public:
    TQOnsiteHomeworkLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQOnsiteHomeworkLayout() override;

    // The root item of the class page, under which the panel lives.
    void setQmlRoot(QQuickItem *root) { mQmlRoot = root; }
    QQuickItem *qmlRoot() const { return mQmlRoot; }

    // Stores the homework id and the board's data source every time; the
    // first call also keeps the callbacks and builds the review board over
    // the panel's items. The rect is not used; the size is the board item's.
    void initWithRect(QRect rect, TQOnsiteHomeworkInterface *callbacks, long homeworkId,
                      TQDrawDataSourceInterface *dataSource, QSize size);
    // Drops every record; shown: the panel opens, hidden: the class's
    // running-homework entry is cleared.
    void showOnsiteHomework(bool show);
    void addSingleHomework(long userId, std::string userName);
    // A student's picture notice: a new address is downloaded.
    void homeworkSubmitted(long userId, std::string userName, std::string url);
    // Shows a student's picture; false (with a notice) for a student without a record.
    bool selectStudentHomework(long userId, std::string userName);
    // Hands the selected pictures to the class to paste and drops the records.
    void completeHomeworkImmediate();
    // The end the teacher confirmed: pastes and closes the review. While a
    // chosen picture's marked copy is still being made or uploaded the end
    // waits for it, at most kEndWaitMs, with a notice; a copy that fails, or
    // a wait that runs out, leaves the homework running and says so.
    void endHomework();
    static constexpr int kEndWaitMs = 30000;
    bool endPending() const { return mEndPending; }
    // Whether this layout ran the homework `id` in this class.
    bool ranHomework(long id) const { return id >= 1 && mHomeworkIds.contains(id); }
    void refreshBackgroundWith(std::string url, long userId);
    // Where a picture of `picture` pixels lies on a board of `board`: whole
    // within the board's visible area, its aspect kept, as large as fits,
    // at the top and centred across. The marked copy puts it in the same
    // place, so that marks stay where the teacher drew them.
    static QRect pictureRectOnBoard(QSize picture, QSize board);
    // Flattens the marks with the picture on a worker thread and uploads
    // the result; true when that work began. The upload's success counts the
    // marks as sent (not `selecting`: with the notice to the teacher).
    bool saveDrawingsImmediate(bool selecting);
    // Turns the shown picture a quarter turn; a version not made yet is made
    // on a worker thread first.
    void rotateImageImmediate();
    // The pixel size of a picture file, read from its header; (0, 0) when it
    // is no picture or 1 pixel wide or less.
    static QSize imageFileSize(const std::string &path);
    // The class's status tick while the homework runs; nothing to pace.
    void onTimerTick(int tick);

    bool minimised() const { return mMinimised; }
    long homeworkId() const { return mHomeworkId; }
    long currentStudentId() const { return mCurrentStudentId; }
    void setCurrentStudentId(long userId) { mCurrentStudentId = userId; }
    const QVector<TQSingleOnsiteData *> &students() const { return mStudents; }
    TQSingleOnsiteData *findRecord(long userId) const;
    // The record of the shown student, or null.
    TQSingleOnsiteData *shownRecord() const { return findRecord(mCurrentStudentId); }
    TQDrawManager *boardController() const { return mBoardController; }
    QRect boardRect() const { return mBoardRect; }
    bool penChosen() const { return mPenChosen; }
    // What the board shows while nobody is shown.
    QList<TQPath *> *emptyPaths();
    QList<TQDrawingElement *> *emptyElements();
    // A press on the board: the shown picture takes new marks and loses its
    // paste mark.
    void boardTouched();
    // A mark of `record` was saved. A stroke's save lands after its release,
    // so it may come after the picture was chosen or its copy begun: the
    // chosen picture's copy is made again with it, and an end waits for that.
    void markSaved(TQSingleOnsiteData *record);
    // The latest upload that came back, and its file.
    QString uploadedUrl() const { return mUploadedUrl; }
    QString uploadedFile() const { return mUploadedFile; }

    // The panel's controls.
    Q_INVOKABLE void onRotate();
    Q_INVOKABLE void onRedClick();
    Q_INVOKABLE void onBlueClick();
    Q_INVOKABLE void onEraserClick();
    Q_INVOKABLE void onMinisize();
    Q_INVOKABLE void onShowNormal();
    Q_INVOKABLE void onComplete();
    Q_INVOKABLE void onSelect();
    Q_INVOKABLE void onCritique();
    Q_INVOKABLE void onUserClicked(QString userID, QString userName);

signals:
    void setBackgroundText_signal(QString str);
    void setCurrentStudentOnsiteHomework_signal(QJsonObject jsonSingleData);
    void setUserImageVisible_signal(bool visible);
    void showOnsiteHomework_signal(bool show);
    void userImageSelected_signal(long userID, bool isSelected);
    void userImageHaveSee_signal(long userID);

public slots:
    void releaseUserOnsiteData();
    void binaryFileDownloaded(QString urlString);
    // A picture of the review reached the service at `url`.
    virtual void binaryUploaded(const QString &localFile, const QString &url);
    // A picture of the review did not reach the service.
    void binaryUploadFailed(const QString &localFile);

private:
    // The rest of binaryFileDownloaded once the file has been examined on a
    // decoding thread.
    void homeworkExamined(const QString &urlString, const QString &local, const CPictureLoader::Result &header);
    void buildBoard();
    // The shown student's record when his picture is there; without one the
    // teacher is told he has not handed in (null either way).
    TQSingleOnsiteData *shownWithPicture() const;
    // Puts a new brush record on the board in place of the current one.
    void choosePen(const TQBrushStyle &brush);
    // Collects the selected pictures of every record; the caller deletes them.
    QVector<TQHomeworkImage *> selectedImages(bool logThem) const;
    // A temporary ".jpg" path for a picture the review makes.
    static QString newPictureFile();
    // saveDrawingsImmediate for any record. A choice while a copy is being
    // made is kept: the copy is made again when that one ends.
    bool startMarkedCopy(TQSingleOnsiteData *record, bool selecting);
    // The end of the worker's part of a marked copy or of a turn.
    void markedCopyMade(long userId, long homeworkId, int generation, int pictureGeneration, int rotationCount,
                        int pathCount, bool selecting, const QString &file, QSize size);
    void turnMade(long userId, int generation, int pictureGeneration, int nextCount, const QString &file);
    // Makes `nextCount` the record's turn and uploads its version.
    void advanceTurn(TQSingleOnsiteData *record, int nextCount);
    // A marked copy that will not reach the service: the record wants it
    // made again and a waiting end gives up.
    void markedCopyLost(TQSingleOnsiteData *record, const std::string &message);
    bool chosenCopyPending() const;
    // Makes the copy a late mark asked for, unless one is being made (it
    // is made again when that one ends).
    void makeWantedCopy(long userId, int generation);
    // A waiting end goes on once nothing chosen is pending.
    void endIfReady();
    void cancelEnd(const std::string &message);

    QPointer<QQuickItem> mQmlRoot;
    QPointer<QObject> mPanelItem;
    QPointer<QQuickItem> mContainerItem;
    QPointer<QQuickItem> mBoardContainer;
    QRect mBoardRect;
    TQOnsiteHomeworkInterface *mCallbacks = nullptr;
    long mHomeworkId = 0;
    long mCurrentStudentId = 0;
    std::string mCurrentStudentName;
    bool mMinimised = false;
    QVector<TQSingleOnsiteData *> mStudents; // owned
    bool mPenChosen = false;
    TQDrawManager *mBoardController = nullptr; // owned; goes with the panel's items
    TQDrawDataSourceInterface *mBoardDataSource = nullptr;
    QList<TQPath *> mEmptyPaths;
    QList<TQDrawingElement *> mEmptyElements;
    TQBinaryDownloadManager *mDownloadManager = nullptr; // owned
    QString mUploadedFile;
    QString mUploadedUrl;
    QVector<long> mHomeworkIds;
    // Counts the record sets: work begun for a dropped set reaches nobody.
    int mGeneration = 0;
    bool mEndPending = false;
    QTimer *mEndWait = nullptr; // child
};
