#pragma once

#include <QQuickImageProvider>

#include <future>
#include <map>

// Pictures from the resources for "image://<name>/<path>" sources, where
// <path> is the picture's resource path without the leading ":/". Those named
// at construction are read on threads of their own from then on, while the
// window that shows them is built; any other is read when asked for. Each
// comes in the format Qt Quick draws (32 bits, premultiplied when it has
// alpha), so the GUI thread converts nothing. Pictures are given at their own
// size.
class PreloadedImageProvider : public QQuickImageProvider
{
public:
    explicit PreloadedImageProvider(const QStringList &paths);
    // Waits for the pictures still being read.
    ~PreloadedImageProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    std::map<QString, std::shared_future<QImage>> mPictures;
};
