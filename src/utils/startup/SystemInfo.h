#pragma once

#include <QByteArray>
#include <QString>

// What the machine is, for the log and for a few callers. Each probe returns
// its text (empty or partial when the machine does not tell) and never fails.
QString getHostName();
QString getCpuName();
// Display adapters, one per line (NVIDIA, Intel and AMD first).
QString getGpuName();
// "<pretty name> 64 bit" or "... 32 bit" (the bitness of the system, not of the program).
QString getOsVersion();
// " <available> GB / <total> GB" in GiB with two decimals.
QString getMemoryInfo();
// Cameras and audio devices as the kernel lists them (V4L2 capture nodes,
// ALSA's PCM devices): asking a media framework would load it, and with it
// some sixty libraries, before the sign-in window shows.
QString getCameraInfo();
QString getAudioInfo();
QString getDesktopRect();
QString getProcessMemoryInfo();
// Gives unused heap memory back to the system.
void emptyWorkingSet();
QString getMacAddress();
// Asks Qt Multimedia (so it is defined in the class library, which links it).
bool hasAudioOutputDevice();
// Test seam: while set to 0 or 1, hasAudioOutputDevice answers false or true
// without asking the system (a test machine has no sound card); -1 asks the
// system again. The product never sets it.
void setTestAudioOutputDevice(int present);

// The readers behind the probes, on given sources.
namespace SystemInfoDetail {
QString cpuNameFromCpuInfo(const QByteArray &cpuInfo);
// "/proc/meminfo" and "/proc/self/status" style "Key:   1234 kB" values, in KiB; 0 when missing.
quint64 kibValue(const QByteArray &text, const char *key);
QString formatMemoryInfo(quint64 availableBytes, quint64 totalBytes);
// Display devices (PCI class 0x03) below a sysfs devices folder, named from a
// pci.ids file when it has them.
QString gpuNamesFromPci(const QString &devicesDir, const QString &pciIdsPath);
// "cameraInfo:\r\n" and a "deviceName:<path>; cameraDesc:<name>;\r\n" line
// per capture node "video*" of devDir; the name from the driver, else from
// sysDir's "<node>/name".
QString cameraInfoFromV4l2(const QString &devDir, const QString &sysDir);
// "audioInfo:" then "input deviceName:<name>;" per capture device and
// "output deviceName:<name>;" per playback device of an asound folder's
// "pcm", named "hw:CARD=<card id>,DEV=<device>".
QString audioInfoFromAsound(const QString &asoundDir);
} // namespace SystemInfoDetail
