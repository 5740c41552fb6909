/*
 * Builds the picture records handed between the homework review and the board; the constructor
 * moves its strings into place and the factory fills one in for the handout page.
 */
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"

#include "actions/TQActionHelpers.h"
#include "modules/login/LoginManager.h"

#include <utility>

TQHomeworkImage::TQHomeworkImage(std::string url_, std::string localFile_, QSize size_, int angle_, int homeworkId_,
                                 int userId_, std::string userName_, std::string label_)
    : url(std::move(url_))
    , localFile(std::move(localFile_))
    , size(size_)
    , angle(angle_)
    , homeworkId(homeworkId_)
    , userId(userId_)
    , userName(std::move(userName_))
    , label(std::move(label_))
{
}

TQHomeworkImage *TQHomeworkImage::createPageCopy(std::string url, int width, int height)
{
    // No local file is known here, so that field stays empty and the picture is found by its
    // address alone.
    return new TQHomeworkImage(std::move(url), std::string(), QSize(width, height), 0, nextSequenceNumber(true),
                               LoginManager::getUserID().toInt(), LoginManager::getNickName().toStdString(),
                               "本页讲义复制");
}
