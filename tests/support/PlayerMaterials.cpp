/*
 * Builds the JSON and index text that give a course its animation, video and audio entries. The
 * caller fills in the addresses first, since they are copied into the entries as they stand at the
 * call.
 */
#include "PlayerMaterials.h"

QByteArray PlayerMaterials::cardIndexText(const QString &firstClipPath, const QString &secondClipPath,
                                          int clipSeconds)
{
    // The second clip starts where the first ends: with clipSeconds 5 the lines are "first,0,5"
    // and "second,5,10".
    return QStringLiteral("%1,0,%3\n%2,%3,%4\n")
        .arg(firstClipPath, secondClipPath)
        .arg(clipSeconds)
        .arg(2 * clipSeconds)
        .toUtf8();
}

void PlayerMaterials::addTo(QJsonArray &materials) const
{
    // Works on the array in place; if no material 7001 with three pages is there, the animation is
    // left out but the video and audio are still appended below.
    for (int i = 0; i < materials.size(); ++i) {
        QJsonObject material = materials.at(i).toObject();
        if (material.value(QStringLiteral("material_id")).toString() != QLatin1String("7001"))
            continue;
        QJsonArray pages = material.value(QStringLiteral("file_items")).toArray();
        if (pages.size() < 3)
            continue;
        // Qt's JSON values are copies, so the changed page goes back into its pages, the pages
        // into the material and the material into the array; without any one of these steps the
        // animation would be lost.
        QJsonObject third = pages.at(2).toObject();
        third.insert(QStringLiteral("material_page_extras"),
                     QJsonArray{QJsonObject{{"file_id", "f-7001-3v"},
                                            {"file_name", "动画.mp4"},
                                            {"file_url", animation},
                                            {"file_type", "mp4"},
                                            {"attribute", QJsonObject{{"time_line", QJsonArray{1000, 2500}}}}}});
        pages.replace(2, third);
        material.insert(QStringLiteral("file_items"), pages);
        materials.replace(i, material);
    }
    // The file address is the cover picture although the type says mp4; the clips are reached only
    // through index_url.
    const QJsonObject cover{{"file_id", "f-7004-1"},
                            {"file_name", "课堂视频.mp4"},
                            {"file_url", cardCover},
                            {"file_type", "mp4"},
                            {"attribute", QJsonObject{{"index_url", cardIndex}}}};
    materials.append(QJsonObject{{"material_id", QString::number(kVideoMaterial)},
                                 {"raw_material_id", "6004"},
                                 {"material_name", "课堂视频"},
                                 {"number_of_page", 1},
                                 {"material_type", 3},
                                 {"material_file_process_state", 4},
                                 {"file_items", QJsonArray{cover}},
                                 {"videos", QJsonArray()}});
    const QJsonObject item{{"file_id", "f-7005-1"},
                           {"file_name", "听力练习.wav"},
                           {"file_url", audio},
                           {"file_type", "wav"}};
    materials.append(QJsonObject{{"material_id", QString::number(kAudioMaterial)},
                                 {"raw_material_id", "6005"},
                                 {"material_name", "听力练习"},
                                 {"number_of_page", 1},
                                 {"material_type", 6},
                                 {"material_file_process_state", 4},
                                 {"file_items", QJsonArray{item}}});
}
