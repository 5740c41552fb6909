/*
 * Turns one moment into JSON for the upload; the id goes in even when empty, while an empty url
 * leaves its key out altogether rather than sending an empty string.
 */
#include "modules/live/bean/TQMomentUploadBean.h"

TQMomentUploadBean::TQMomentUploadBean(const QString &userId, const QString &imageUrl)
    : user_id(userId)
    , tmp_image_url(imageUrl)
{
}

QJsonObject TQMomentUploadBean::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("user_id"), user_id);
    if (!tmp_video_url.isEmpty())
        json.insert(QStringLiteral("tmp_video_url"), tmp_video_url);
    if (!tmp_preview_url.isEmpty())
        json.insert(QStringLiteral("tmp_preview_url"), tmp_preview_url);
    if (!tmp_image_url.isEmpty())
        json.insert(QStringLiteral("tmp_image_url"), tmp_image_url);
    return json;
}
