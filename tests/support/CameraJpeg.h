#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// A photo as a camera or a scanner codes it, written by libjpeg itself: a
// page-like picture (paper, lines of dark ink, a blue band along its top, a
// red mark at its bottom right corner), or any picture given, in YCbCr with
// one chroma sample for `chromaWidth` x `chromaHeight` pixels (2 x 2 as most
// phones, 2 x 1, or 1 x 1 for full colour resolution), in grey, or in
// Adobe's CMYK (its colours as such a file's readers show them, black
// full), at quality 90; progressive with libjpeg's usual scans, or
// sequential with one interleaved scan.
struct CameraJpegCoding
{
    enum class Colours { YCbCr, Grey, Cmyk };
    bool progressive = false;
    int chromaWidth = 2;
    int chromaHeight = 2;
    Colours colours = Colours::YCbCr;
};
QByteArray cameraJpeg(QSize size, CameraJpegCoding coding);
QByteArray cameraJpeg(const QImage &picture, CameraJpegCoding coding);
