#pragma once

#include <QQuickImageProvider>

// Pictures from outside for Qt Quick's Image items: "image://picture/<path>"
// (the file's absolute path without its leading "/", percent-encoded as a URL
// path) is decoded through CPictureLoader, JPEG and PNG only, within the
// picture limits and the time limit, at the size the item asks for, on Qt
// Quick's image thread. A picture refused or not decoded comes as none (the
// item's status is Image.Error), and the log says why.
class CPictureImageProvider : public QQuickImageProvider
{
public:
    static constexpr char kName[] = "picture";

    CPictureImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
