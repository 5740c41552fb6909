// Cost of one screen-share tick on the GUI thread: captureAndSend for a
// 1920 x 1080 region, in RTC mode (scaled to 820 x 410, padded, converted to
// BGRA and pushed to the engine) and in image mode (scaled to 1232 x 693,
// padded, JPEG-encoded and sliced for the channel), for a screen that
// changes every tick and for one that does not. The grab itself is replaced
// by a ready picture (a photo-like gradient with noise), so the figure is
// the manager's own work; the engine and the channel are the product's with
// nothing behind them.
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/sharescreen/TQShareScreenManager.h"

#include "BenchFigure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

namespace {

const int kTicks = bench::scaled(30, 3);

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

QImage screen(int seed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(20 + seed % 50, 90, 160));
    gradient.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Sans"), 14));
    for (int line = 0; line < 40; ++line)
        painter.drawText(60, 40 + line * 25, QStringLiteral("课件 slide text line %1 of tick %2").arg(line).arg(seed));
    painter.end();
    QRandomGenerator random{quint32(seed)};
    for (int i = 0; i < 20000; ++i)
        image.setPixel(random.bounded(1920), random.bounded(1080), random.generate());
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    qInstallMessageHandler(silent);
    const QImage pictures[] = {screen(1), screen(2)};
    int tick = 0;
    bool changing = false;
    TQShareScreenManager::setScreenGrabber([&](QWidget *, const QRect &) {
        return pictures[changing ? tick % 2 : 0];
    });

    std::printf("captureAndSend of a 1920 x 1080 region on the GUI thread, %d ticks each (%s)\n", kTicks,
                qgetenv("QT_QPA_PLATFORM").constData());
    for (bool imageMode : {false, true}) {
        CourseDetailBean course{QJsonObject{}};
        course.price_type = imageMode ? 2 : 0;
        TQDataModelBean::m_pOngoingCourse = &course;
        TQLiveBroadCastContext context;
        TQShareScreenManager share(nullptr, &context, nullptr);
        // The first tick loads the picture plug-ins and makes the buffers.
        share.captureAndSend();
        for (bool change : {false, true}) {
            changing = change;
            std::vector<double> times;
            QElapsedTimer clock;
            for (tick = 0; tick < kTicks; ++tick) {
                clock.start();
                share.captureAndSend();
                times.push_back(clock.nsecsElapsed() / 1e6);
            }
            const BenchFigure figure = BenchFigure::of(times);
            std::printf("  %-5s mode, %-9s screen: %s ms per tick, worst %.2f ms\n", imageMode ? "image" : "RTC",
                        change ? "changing" : "unchanged", figure.text(1.0, 2).c_str(), figure.max);
        }
        TQDataModelBean::m_pOngoingCourse = nullptr;
    }
    TQShareScreenManager::setScreenGrabber({});
    return 0;
}
