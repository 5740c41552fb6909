#pragma once

#include <QObject>

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/takepicture/TQTakePictureInterface.h"

// The class's answer to the photo layout: the paste under the handout, the
// stop question over the class window, uploads through the homework
// adapter and toasts. The window deletes it.
class TQBroadCastTakePictureInterface : public QObject, public TQTakePictureInterface, public TQLiveClassAccess
{
    Q_OBJECT

public:
    TQBroadCastTakePictureInterface(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);

    // Pastes a usable image under the content; a full page keeps the photo
    // open. Otherwise, and after a paste, the photo ends.
    void completeOnTakingPicture(TQHomeworkImage *image) override;
    void confirmStopTakingPicture(bool hasImage) override;
    void uploadPictureImage(int userId, std::string localFile, int turnIndex, int uploadKey) override;
    void showToast(std::string text, int kind, int ms) override;
};
