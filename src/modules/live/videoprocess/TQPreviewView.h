#pragma once

#include <QImage>
#include <QQuickPaintedItem>

// The teacher's camera preview and the students' pictures: the last picture
// delivered, stretched to the item.
class TQPreviewView : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit TQPreviewView(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

public slots:
    // Shows a copy of the picture (its pixels may be freed after the call).
    void deliverVideoFrame(const QImage &videoFrame);

private:
    QImage mPicture;
};
