#pragma once

#include "utils/startup/GlProbeProcess.h"

#include <QString>

#include <optional>

// The OpenGL probe's answer as kept between starts (a file in the data
// folder), with what it was made with: the driver (the display devices and
// the files the probe loaded), the Qt version and the platform. A start on
// the same machine uses it instead of waiting for the probe.
class GlProbeRecord
{
public:
    // The file that keeps it.
    static QString path();
    // The platform asked for, as read before the application object exists.
    static QString requestedPlatform();

    // `answer` (answered or failed) as made on this machine now.
    static GlProbeRecord ofThisMachine(const GlProbeAnswer &answer);
    // The kept one; nothing when there is none or it cannot be read.
    static std::optional<GlProbeRecord> load();

    // Whether it was made on this machine as it is now. Reads no more than a
    // few small files: nothing of the driver is loaded.
    bool fitsThisMachine() const;
    // Written beside and renamed into place: a reader finds the old record or
    // the new one. Not synced to the disk: a lost answer is asked again.
    bool save() const;

    const GlProbeAnswer &answer() const { return mAnswer; }
    bool operator==(const GlProbeRecord &other) const;
    bool operator!=(const GlProbeRecord &other) const { return !(*this == other); }

private:
    GlProbeAnswer mAnswer;
    QString mDriver;
    QString mQt;
    QString mPlatform;
};
