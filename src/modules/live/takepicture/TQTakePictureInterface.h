#pragma once

#include <string>

class TQHomeworkImage;

// What the photo layout asks of the class: pasting and ending, the stop
// question, uploads of turned copies and toasts. Every call has a harmless
// default.
class TQTakePictureInterface
{
public:
    virtual ~TQTakePictureInterface() = default;

    // Pastes `image` (null: nothing to paste) and ends the photo; the image
    // stays the caller's.
    virtual void completeOnTakingPicture(TQHomeworkImage *image) { (void)image; }
    virtual void confirmStopTakingPicture(bool hasImage) { (void)hasImage; }
    virtual void uploadPictureImage(int userId, std::string localFile, int turnIndex, int uploadKey)
    {
        (void)userId, (void)localFile, (void)turnIndex, (void)uploadKey;
    }
    virtual void showToast(std::string text, int kind, int ms) { (void)text, (void)kind, (void)ms; }
};
