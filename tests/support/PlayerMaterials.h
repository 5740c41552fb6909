#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// What a course needs so that every media player of the class can be
// opened: a PPT animation on the handout's third page (stop points at 1 s
// and 2.5 s), a video material "课堂视频" (7004) whose index lists two clips,
// and an audio material "听力练习" (7005). The files themselves are generated
// media served by the stand-in at the addresses given here.
struct PlayerMaterials
{
    static constexpr int kVideoMaterial = 7004;
    static constexpr int kAudioMaterial = 7005;

    QString animation; // MP4
    QString cardIndex; // "<clip path>,<start s>,<end s>" lines
    QString cardCover; // a picture
    QString audio;     // WAV

    // The video card's index for two clips of `clipSeconds` each.
    static QByteArray cardIndexText(const QString &firstClipPath, const QString &secondClipPath, int clipSeconds);
    // Adds the animation to material 7001's third page and appends the video
    // and audio materials to `materials` (a course detail's "course_materials").
    void addTo(QJsonArray &materials) const;
};
