#pragma once

#include <QByteArray>
#include <QSize>

// A photo as a camera or a scanner codes it, written by libjpeg itself: a
// page-like picture (paper, lines of dark ink, a blue band along its top, a
// red mark at its bottom right corner) in YCbCr with one chroma sample for
// `chromaWidth` x `chromaHeight` pixels (2 x 2 as most phones, 2 x 1, or
// 1 x 1 for full colour resolution), at quality 90; progressive with
// libjpeg's usual scans, or sequential with one interleaved scan.
struct CameraJpegCoding
{
    bool progressive = false;
    int chromaWidth = 2;
    int chromaHeight = 2;
};
QByteArray cameraJpeg(QSize size, CameraJpegCoding coding);
