#pragma once

#include <QByteArray>

// How a generated board grows from picture to picture: each of its twelve
// strokes is `first + index * perPicture` pixels long, at most `longest`,
// and the pointer moves `pointerStep` pixels a picture.
struct BoardGrowth
{
    int first = 0;
    int perPicture = 12;
    int longest = 1000;
    int pointerStep = 9;
};

// A board while the teacher writes, as BGRA pixels: white, with wavy strokes
// and a pointer that moves, so that an encoder has real work.
QByteArray writtenBoard(int width, int height, int index, const BoardGrowth &growth);
