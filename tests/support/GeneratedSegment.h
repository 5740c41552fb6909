#pragma once

#include "GeneratedCapture.h"

#include "modules/record/TQScreenRecord.h"

// A recording segment wired to the two generated capture queues. The segment
// is declared last, so it is gone before the queues it takes from.
struct GeneratedSegment
{
    explicit GeneratedSegment(bool boardThreads = true, bool engineThreads = true)
        : board(boardThreads)
        , engine(engineThreads)
    {
        segment.setCaptureSource(&board);
        segment.setAudioSource(&engine);
    }

    GeneratedBoard board;
    GeneratedEngine engine;
    TQScreenRecord segment;
};
