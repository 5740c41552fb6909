#pragma once

#include "modules/live/videocard/TQVideoCardFragment.h"

#include <QList>
#include <QString>

// A video card as the player knows it once its index file is read: the
// index file's address and its clips in file order.
class TQVideoCardItem
{
public:
    QString indexUrl;
    QList<TQVideoCardFragment> fragments;
};
