#pragma once

#include "utils/pictures/CPictureLoader.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

class TQBinaryDownloadManager;
class TQHomeworkImage;
class TQTakePictureInterface;

// The photo answer ("takePictureLayout" of the class page): waits for one
// student's photo, shows it large, turns it a quarter turn at a time (each
// turned copy made and uploaded once) and pastes it under the handout. It
// is also how the board shows a photo of the teacher's own. The window owns
// it for the whole class; the class's running-photo entry points at it while
// a photo runs. GUI thread only.
class TQTakePictureLayout : public QObject
{
    Q_OBJECT

public:
    explicit TQTakePictureLayout(QObject *parent = nullptr);
    ~TQTakePictureLayout() override;

    // Starts waiting for the photo of `userId`: turns, awaited uploads and
    // images start afresh; the panel shows.
    void startTakePicture(TQTakePictureInterface *interface, int requestId, int userId, std::string userName);
    // The same with the interface of the last start (the board's own photo).
    virtual void startTakePicture(const QString &userId, int sequenceNumber, const QString &name);
    // The awaited student's photo address: it is downloaded. Anybody else's
    // is ignored.
    virtual void pictureUrlReceived(const QString &userId, const QString &url, const QString &name);
    // Whether an upload of `userId` belongs to this photo.
    virtual bool hasStudent(long userId) const;

    Q_INVOKABLE void imageViewSizeChanged(int width, int height);
    // "关闭": asks whether to stop.
    Q_INVOKABLE void onCancel();
    // "贴到讲义区".
    Q_INVOKABLE void onComplete();
    // "旋转".
    Q_INVOKABLE void onRotate();
    // The view could not show the picture it was given (not decoded in
    // time, no room, broken): the teacher is told.
    Q_INVOKABLE void pictureNotShown();

    QString awaitedUserId() const { return mUserId > 0 ? QString::number(mUserId) : QString(); }
    int sequenceNumber() const { return mRequestId; }
    QString userName() const { return QString::fromStdString(mUserName); }
    QString pictureUrl() const { return QString::fromStdString(mPhotoUrl); }
    QString shownUrl() const { return QString::fromStdString(mDownloadedUrl); }
    QString uploadedUrl() const { return mUploadedUrl; }
    int turnIndex() const { return mTurnIndex; }
    const std::vector<TQHomeworkImage *> &images() const { return mImages; }
    const std::vector<int> &awaitedIds() const { return mAwaitedIds; }
    bool completePending() const { return mCompletePending; }
    QSize viewSize() const { return mViewSize; }

signals:
    void pictureShown(const QString &url, const QString &name);
    void showTakePictureLayout_signal();
    void hideTakePictureLayout_signal();
    void updateStudentInfo(long userID, QString userName);
    void updateTakePictureLayout(int width, int height, QString localFileAddr);
    void dismiss();

public slots:
    // A download finished; the awaited photo is shown at turn 0.
    virtual void binaryDownloaded(const QString &url);
    // An upload of a turned copy came back with its address.
    virtual void pictureTakingUploaded(const QString &localFile, const QString &url);

private:
    // Shows a picture file at the view's width, as examining the whole file
    // on the loader's thread judged it: its pixel size, (0, 0) when it is no
    // picture, (-1, -1) when the picture loader refuses it (for its format or
    // size, with a toast).
    QSize showImage(const QString &path, const CPictureLoader::Result &header);
    // Shows a picture file whose size is known (the photo as it was judged
    // when it came, a turned copy as it was made): nothing of it is read
    // here. Its size, (0, 0) when it has none.
    QSize showSized(const QString &path, QSize size);
    // The rest of binaryDownloaded once the file of `url` has been examined.
    void photoExamined(const QString &url, const QString &local, const CPictureLoader::Result &header);
    // The turn shown, when its copy is uploaded; the caller owns it.
    TQHomeworkImage *findProperImage() const;
    void dropImages();
    // Saves `picture` turned a quarter as the copy of turn `index` and
    // shows that turn; a toast when it cannot.
    void saveTurn(int index, QImage picture);
    // Shows turn `index`, whose copy exists, and uploads it.
    void showTurn(int index);

    std::vector<int> mAwaitedIds;
    int mRequestId = 0;
    int mUserId = 0;
    std::string mUserName;
    QSize mViewSize;
    TQTakePictureInterface *mInterface = nullptr;
    // "贴到讲义区" came while the turn shown was still uploading: the paste
    // follows its upload.
    bool mCompletePending = false;
    std::string mPhotoUrl;
    std::string mDownloadedUrl;
    // The address whose download failed last: its failure was told once.
    std::string mFailedUrl;
    // The photo address's own download (with its retries) has not ended.
    bool mFetching = false;
    int mTurnIndex = 0;
    std::vector<TQHomeworkImage *> mImages; // owned
    TQBinaryDownloadManager *mDownloader = nullptr; // owned
    QString mUploadedUrl;
    bool mTurning = false;
    int mGeneration = 0;
    // The student's file of the open photo, held in use.
    QString mPinnedFile;
};
