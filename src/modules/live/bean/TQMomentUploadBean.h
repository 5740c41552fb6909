#pragma once

#include <QJsonObject>
#include <QString>

// One class moment as the service takes it: a student's picture (or clip).
struct TQMomentUploadBean
{
    TQMomentUploadBean() = default;
    TQMomentUploadBean(const QString &userId, const QString &imageUrl);

    // "user_id" always; each url only when set.
    QJsonObject toJson() const;

    QString user_id;
    QString tmp_video_url;
    QString tmp_preview_url;
    QString tmp_image_url;
};
