#pragma once

#include "modules/live/videoprocess/camera/TQVideoProcess.h"
#include "utils/storage/GlobalConfig.h"

#include <QString>

// The settings a camera test runs under: the forced back-end and the input
// the FFmpeg back-end opens; all cleared again by the destructor.
class CameraSettings
{
public:
    // libavdevice's generated pictures, as scripts/run uses without a camera.
    static constexpr const char *kTestSource = "testsrc2=size=640x480:rate=30";

    CameraSettings(const QString &force, const QString &format, const QString &device)
    {
        set(force, format, device);
    }
    ~CameraSettings() { set(QString(), QString(), QString()); }
    CameraSettings(const CameraSettings &) = delete;
    CameraSettings &operator=(const CameraSettings &) = delete;

private:
    static void set(const QString &force, const QString &format, const QString &device)
    {
        GlobalConfig config;
        config.setValue(QStringLiteral("force_camera"), force);
        config.setValue(QLatin1String(TQVideoProcess::kInputFormatSetting), format);
        config.setValue(QLatin1String(TQVideoProcess::kInputDeviceSetting), device);
    }
};

// The generated camera: the FFmpeg back-end on "lavfi".
class GeneratedCamera : public CameraSettings
{
public:
    GeneratedCamera()
        : CameraSettings(QStringLiteral("1"), QStringLiteral("lavfi"), QLatin1String(kTestSource))
    {
    }
};
