#pragma once

#include "modules/live/videocard/TQVideoFragment.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <vector>

// A video card: the clips its index file lists, played one after the other
// as one time line. The index file's address is the card's identity.
// Copied by value, flags included.
class TQVideoCardItem
{
public:
    TQVideoCardItem() = default;
    // Reads the cached index file of `indexUrl`. A missing or empty file
    // gives a card without address and without clips.
    explicit TQVideoCardItem(const QString &indexUrl);

    // One index line; a clip with an empty address when the line names
    // none. Server paths ("/...") are resolved against `base`.
    static TQVideoFragment parseFragmentLine(const QString &line, const QString &base);
    // The clips of an index file's text; `indexUrl` resolves server paths.
    static QVector<TQVideoFragment> parseIndex(const QString &content, const QString &indexUrl);

    // {"title", "indexUrl", "fragments", "timeLine"}.
    QJsonObject toJson() const;

    QString title;
    QString indexUrl;
    std::vector<int> timeLine;
    // The class has told the students about the clips.
    bool studentsNotified = false;
    // Every clip file is in the download cache.
    bool clipsDownloaded = false;
    QVector<TQVideoFragment> fragments;
};
