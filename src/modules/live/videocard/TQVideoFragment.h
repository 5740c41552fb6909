#pragma once

#include <QJsonObject>
#include <QString>

// One clip of a video card: a line "url,start,end" of the card's index file.
// Every stored clip has start < end.
class TQVideoFragment
{
public:
    // Absolute address of the clip.
    QString url;
    // Milliseconds on the clip's own time line.
    int start = 0;
    int end = 0;

    // {"url", "start", "end"}; a clip whose file is cached plays from the
    // cache, as a local file URL.
    QJsonObject toJson() const;
};
