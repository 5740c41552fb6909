#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

// Phone photos as phones store them: the sensor's pixels as read, and an EXIF
// orientation that says how the phone was held.

// A picture of four colours, one a quadrant, as it was seen: red top left,
// green top right, blue bottom left, yellow bottom right.
QImage quadrantPicture(QSize size);
// What kQuadrantsUpright names for a picture that shows them as seen.
QString quadrantsOf(const QImage &shown, QRect area);
// The colours a quadrant picture shows as seen, and a quarter turn to the
// left ("旋转") of it.
inline const QString kQuadrantsUpright = QStringLiteral("red green blue yellow");
inline const QString kQuadrantsTurnedLeft = QStringLiteral("green yellow red blue");

// `upright` stored as a camera held with EXIF orientation `orientation` (1 to
// 8) stores it, as a JPEG with that orientation in an APP1 segment after its
// start, as phones write it: the maker's name first, then the orientation,
// in big-endian TIFF for even orientations and little-endian for odd.
QByteArray heldPhotoJpeg(const QImage &upright, int orientation);
// A JPEG as it is stored, with an APP1 segment of EXIF orientation
// `orientation` after its start, as heldPhotoJpeg writes it.
QByteArray withOrientation(const QByteArray &jpeg, int orientation);
