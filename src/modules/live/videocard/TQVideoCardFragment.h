#pragma once

#include <QString>

// One clip of a video card: a line "url,start,end" of the card's index file.
struct TQVideoCardFragment
{
    QString url;
    int startMs = 0;
    int endMs = 0;
};
