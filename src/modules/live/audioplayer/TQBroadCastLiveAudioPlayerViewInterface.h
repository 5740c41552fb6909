#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "modules/live/broadcast/TQLiveClassAccess.h"

class CFileDownloadProgressDialog;
class MaterialDetailBean;
class QWidget;

// Opens the class's audio materials: fetches the file into the resource
// cache, asks the teacher whether to play it and hands it to the class's
// audio player (the context's TQLiveAudioPlayerLayout). No parent; the
// window deletes it. GUI thread only.
class TQBroadCastLiveAudioPlayerViewInterface : public QObject, public TQLiveClassAccess
{
    Q_OBJECT

public:
    TQBroadCastLiveAudioPlayerViewInterface(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQBroadCastLiveAudioPlayerViewInterface() override;

    // Materials that are not audio, or have no file, are ignored. A file not
    // in the cache yet is downloaded first, under a progress window of
    // `parent`.
    void playAudioMaterial(QWidget *parent, MaterialDetailBean *material);
    // Mixes `localFile` (as its ".mp3" copy) after the teacher agreed.
    void playAudioFile(const QString &localFile, const QString &title);

    // The file of the last audio material asked for, and its title.
    QString audioUrl() const { return mAudioUrl; }
    QString audioTitle() const { return mAudioTitle; }

private:
    // The ".mp3" copy of `localFile`, made when missing; empty when there is
    // none.
    static QString mixableCopyOf(const QString &localFile);

    QString mAudioUrl;
    QString mAudioTitle;
    // A download under way; a second material replaces it.
    QPointer<CFileDownloadProgressDialog> mDownloadDialog;
};
