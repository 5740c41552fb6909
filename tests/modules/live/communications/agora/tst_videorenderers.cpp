// The media engines' remote video renderers, driven as the SDK drives them
// (factory, frames, release) against a real video widget: which delivery the
// setting "video_widget_render_type" chooses, the image mode's pace and
// colours on the settable clock, what the SDK's render callback hears when
// the view resizes or goes, and that a released renderer leaves no notice
// behind.

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/agora/TQRTCCommonAgoraImpl.h"
#include "modules/live/communications/agora/TQRTCCommonTessel.h"
#include "modules/live/communications/agora/tessel_video_render_impl.h"
#include "modules/live/communications/agora/video_render_impl.h"
#include "modules/live/userlist/TQAgoraVideoWidget.h"
#include "utils/storage/GlobalConfig.h"

#include "I420Quadrant.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "rtsdk/StandInControl.h"

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Where the settable clock starts in the pacing test. That test only moves the clock in steps from
// here, so what counts is the distance between readings.
constexpr qint64 kNow = 1700000000000;

// What a renderer tells the SDK about its view.
template <class Callback>
class RecordingCallback : public Callback
{
public:
    // Size and destroyed notices go into the same list, so one comparison checks their text,
    // number and order together.
    void onViewSizeChanged(int width, int height) override { calls << QStringLiteral("size %1 %2").arg(width).arg(height); }
    void onViewDestroyed() override { calls << QStringLiteral("destroyed"); }
    QStringList calls;
};

using AgoraCallback = RecordingCallback<agora::media::IExternalVideoRenderCallback>;
using TesselCallback = RecordingCallback<tessel::media::IExternalVideoRenderCallback>;

// Context appears only as the return type and can't be deduced, so callers must name it, while
// Callback follows from the argument. Fields other than these two keep the context's defaults.
template <class Context, class Callback>
Context contextFor(void *view, Callback *callback)
{
    Context context;
    context.renderCallback = callback;
    context.view = view;
    return context;
}
// The view travels as an untyped pointer, which is why a test can also pass a plain item or null.
// Without a callback argument the renderer gets a null one and has to work with nobody listening.
agora::media::ExternalVideoRenderContext agoraContext(void *view, AgoraCallback *callback = nullptr)
{
    return contextFor<agora::media::ExternalVideoRenderContext>(view, callback);
}
tessel::media::ExternalVideoRenderContext tesselContext(void *view, TesselCallback *callback = nullptr)
{
    return contextFor<tessel::media::ExternalVideoRenderContext>(view, callback);
}

// Top-left quadrant red, the rest blue: (81, 90, 240) and (41, 240, 110).
struct BlockFrame : I420Quadrant<agora::media::VideoFrame>
{
    // Callers give whole strides, and the base gets what exceeds the samples of a row. For w = 16
    // with strides 24 and 12 that is 24 - 16 = 8 and 12 - 8 = 4. The chroma width rounds up, so w
    // = 17 with a stride of 9 leaves 0.
    BlockFrame(int w, int h, int yStride, int uvStride)
        : I420Quadrant(w, h, yStride - w, uvStride - (w + 1) / 2, Yuv{81, 90, 240}, Yuv{41, 240, 110})
    {
    }
};

// Limited-range conversion rarely lands on the exact value: (81, 90, 240) works out near (254, 0,
// -1) before clamping. Hence the leeway of 10 a channel.
bool near(QRgb c, int r, int g, int b)
{
    return qAbs(qRed(c) - r) <= 10 && qAbs(qGreen(c) - g) <= 10 && qAbs(qBlue(c) - b) <= 10;
}

// Copies the plane pointers, not the pixels, so the result may be used only while the source
// frame's buffers live.
tessel::media::VideoFrame asTessel(const agora::media::VideoFrame &f)
{
    tessel::media::VideoFrame t;
    t.width = f.width;
    t.height = f.height;
    t.yBuffer = f.yBuffer;
    t.uBuffer = f.uBuffer;
    t.vBuffer = f.vBuffer;
    t.yStride = f.yStride;
    t.uStride = f.uStride;
    t.vStride = f.vStride;
    return t;
}

} // namespace

// Renderers are made with new or by the factory and ended through release(), not delete. The
// render type is a stored setting that outlasts the test which wrote it, so a test that depends on
// a mode writes it first.
class TestVideoRenderers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void factoryNeedsAView_data();
    void factoryNeedsAView();
    void renderModeFromSetting_data();
    void renderModeFromSetting();
    void imageModeConvertsEveryFiftyMs();
    void imageConversion_data();
    void imageConversion();
    void viewNoticesReachTheSdk_data();
    void viewNoticesReachTheSdk();
    void rendererWithoutAVideoWidget();
    void releasedOffTheGuiThread();

private:
    void setRenderType(const QString &value);
    // Owns the course that TQDataModelBean::m_pOngoingCourse points to, so it has to stay alive
    // while tests run.
    std::unique_ptr<CourseDetailBean> m_course;
};

void TestVideoRenderers::initTestCase()
{
    m_course = std::make_unique<CourseDetailBean>(QJsonObject());
    // A course built from empty JSON must count as having RTC video. A failure here ends the run
    // at setup instead of surfacing later in single tests.
    QVERIFY(m_course->isRtcVideoEnabled());
    TQDataModelBean::m_pOngoingCourse = m_course.get();
}

void TestVideoRenderers::cleanup()
{
    rtsdk::StandInControl::reset();
}

void TestVideoRenderers::setRenderType(const QString &value)
{
    GlobalConfig config;
    // A failed QVERIFY leaves only this helper: the test is marked failed, but the caller runs on
    // with the old setting.
    QVERIFY(config.setValue(QStringLiteral("video_widget_render_type"), value));
}

void TestVideoRenderers::factoryNeedsAView_data()
{
    QTest::addColumn<bool>("agora");
    QTest::newRow("agora") << true;
    QTest::newRow("tessel") << false;
}

// A default context has no view and must yield null; one with a view must yield the engine's own
// renderer class, which the dynamic_cast checks along with the pointer not being null.
void TestVideoRenderers::factoryNeedsAView()
{
    QFETCH(bool, agora);
    TQAgoraVideoWidget widget;
    TestLogCapture log;
    if (agora) {
        TQRTCCommonAgoraImpl engine;
        QCOMPARE(engine.createRenderInstance(agora::media::ExternalVideoRenderContext()), nullptr);
        agora::media::IExternalVideoRender *made = engine.createRenderInstance(agoraContext(&widget));
        QVERIFY(dynamic_cast<VideoRenderImpl *>(made));
        QCOMPARE(made->initialize(), 0);
        made->release();
    } else {
        TQRTCCommonTessel engine;
        QCOMPARE(engine.createRenderInstance(tessel::media::ExternalVideoRenderContext()), nullptr);
        tessel::media::IExternalVideoRender *made = engine.createRenderInstance(tesselContext(&widget));
        QVERIFY(dynamic_cast<TesselVideoRenderImpl *>(made));
        made->release();
        QCOMPARE(log.messages().filter(QStringLiteral("TQRTCCommonTessel::createRenderInstance tessel create render instance get null view")).size(), 1);
        QCOMPARE(log.messages().filter(QStringLiteral("TQRTCCommonTessel::createRenderInstance tessel create render instance for TesselVideoRenderImpl")).size(), 1);
    }
    const QString name = agora ? QStringLiteral("VideoRenderImpl") : QStringLiteral("TesselVideoRenderImpl");
    // arg() fills both places of %1, giving "VideoRenderImpl::VideoRenderImpl context view: 0x"
    // for agora. Exactly one such line shows that the context without a view never got as far as a
    // constructor.
    QCOMPARE(log.messages().filter(QStringLiteral("%1::%1 context view: 0x").arg(name)).size(), 1);
}

void TestVideoRenderers::renderModeFromSetting_data()
{
    QTest::addColumn<QString>("value"); // null: not set
    QTest::addColumn<bool>("openGl");
    // The first row runs on the fresh settings file of the test's home.
    QTest::newRow("missing") << QString() << true;
    // From this row on the setting is written and no row removes it, so "missing" has to stay
    // first.
    QTest::newRow("0") << "0" << true;
    QTest::newRow("1") << "1" << false;
    // Stands for values other than 0 and 1: they choose images, not OpenGL.
    QTest::newRow("7") << "7" << false;
}

void TestVideoRenderers::renderModeFromSetting()
{
    QFETCH(QString, value);
    QFETCH(bool, openGl);
    if (value.isNull())
        QVERIFY(GlobalConfig::value(QStringLiteral("video_widget_render_type")).isUndefined());
    else
        setRenderType(value);

    TQAgoraVideoWidget widget;
    QSignalSpy frames(&widget, &TQAgoraVideoWidget::frameDelivered);
    QSignalSpy images(&widget, &TQAgoraVideoWidget::newImageComming_signal);
    const BlockFrame block(8, 4, 8, 4);

    auto *agoraRenderer = new VideoRenderImpl(agoraContext(&widget));
    QCOMPARE(agoraRenderer->isOpenGlMode(), openGl);
    QCOMPARE(agoraRenderer->deliverFrame(block.frame, 0, false), 0);
    // No event loop runs between the call and the counts, so the widget's signal must fire before
    // deliverFrame returns, and only the one that belongs to the mode.
    QCOMPARE(frames.count(), openGl ? 1 : 0);
    QCOMPARE(images.count(), openGl ? 0 : 1);
    agoraRenderer->release();

    // The Tessel renderer hands over frames whatever the setting says.
    auto *tesselRenderer = new TesselVideoRenderImpl(tesselContext(&widget));
    // In the OpenGL rows the Agora renderer has already left one frame here.
    frames.clear();
    QCOMPARE(tesselRenderer->deliverFrame(asTessel(block.frame), 0, false), 0);
    QCOMPARE(frames.count(), 1);
    tesselRenderer->release();
}

void TestVideoRenderers::imageModeConvertsEveryFiftyMs()
{
    setRenderType(QStringLiteral("1"));
    TestClock clock(kNow);
    TQAgoraVideoWidget widget;
    QSignalSpy images(&widget, &TQAgoraVideoWidget::newImageComming_signal);
    auto *renderer = new VideoRenderImpl(agoraContext(&widget));
    const BlockFrame block(8, 4, 8, 4);

    // Frames 20 ms apart: the first, then the next one 50 ms or more later.
    QList<int> convertedAt;
    // The frame at 0 is converted, those at 20 and 40 come too early, and 60 passes. Counting
    // restarts there: 80 and 100 are skipped, 120 passes, 140 is skipped. A skipped frame still
    // returns 0, so the SDK sees no error.
    for (int ms = 0; ms <= 140; ms += 20) {
        const int before = images.count();
        QCOMPARE(renderer->deliverFrame(block.frame, 0, false), 0);
        if (images.count() > before)
            convertedAt << ms;
        clock.advance(20);
    }
    QCOMPARE(convertedAt, (QList<int>{0, 60, 120}));

    // An empty frame is dropped without using up the turn.
    clock.advance(60);
    // The clock now stands at 220, 100 ms after the last conversion, so a turn is due. Both calls
    // see the same reading: had the empty frame taken the turn, the real one would be skipped and
    // the count stay at 3.
    QCOMPARE(renderer->deliverFrame(agora::media::VideoFrame(), 0, false), 0);
    QCOMPARE(renderer->deliverFrame(block.frame, 0, false), 0);
    QCOMPARE(images.count(), 4);
    // A clock set back a minute does not hold the pictures back for a minute.
    clock.advance(-60000);
    // The time since the last conversion is now about -60000 ms, so a bare "less than 50" test
    // would skip this frame.
    QCOMPARE(renderer->deliverFrame(block.frame, 0, false), 0);
    QCOMPARE(images.count(), 5);
    renderer->release();
}

void TestVideoRenderers::imageConversion_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("yStride");
    QTest::addColumn<int>("uvStride");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("packed") << QSize(16, 8) << 16 << 8 << QSize(16, 8);
    // Each row carries 8 spare luma and 4 spare chroma bytes; a conversion stepping by width
    // instead of stride would slant the picture.
    QTest::newRow("padded rows") << QSize(16, 8) << 24 << 12 << QSize(16, 8);
    QTest::newRow("odd size loses its last row and column") << QSize(17, 9) << 17 << 9 << QSize(16, 8);
}

void TestVideoRenderers::imageConversion()
{
    QFETCH(QSize, size);
    QFETCH(int, yStride);
    QFETCH(int, uvStride);
    QFETCH(QSize, picture);
    const BlockFrame block(size.width(), size.height(), yStride, uvStride);
    const QImage image = VideoRenderImpl::convertToImage(block.frame);
    QCOMPARE(image.size(), picture);
    QCOMPARE(image.format(), QImage::Format_RGB888);
    // Limited-range BT.601: (81, 90, 240) is red, (41, 240, 110) blue.
    const int w = picture.width();
    const int h = picture.height();
    // In a 16x8 picture these are (0, 0) and (7, 3), opposite corners of the red quadrant, so a
    // shifted or mirrored plane shows up.
    for (const QPoint p : {QPoint(0, 0), QPoint(w / 2 - 1, h / 2 - 1)})
        QVERIFY2(near(image.pixel(p), 255, 0, 0), qPrintable(QString::number(image.pixel(p), 16)));
    for (const QPoint p : {QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        QVERIFY2(near(image.pixel(p), 0, 0, 255), qPrintable(QString::number(image.pixel(p), 16)));

    // Copies only the frame's description, so the stride can be spoiled without touching the
    // pixels. 16 / 2 and 17 / 2 both give 8, less than a row needs, and the answer must be a null
    // image.
    agora::media::VideoFrame shortRows = block.frame;
    shortRows.yStride = size.width() / 2;
    QVERIFY(VideoRenderImpl::convertToImage(shortRows).isNull());
    agora::media::VideoFrame noPlane = block.frame;
    noPlane.vBuffer = nullptr;
    QVERIFY(VideoRenderImpl::convertToImage(noPlane).isNull());
}

void TestVideoRenderers::viewNoticesReachTheSdk_data()
{
    QTest::addColumn<bool>("agora");
    QTest::newRow("agora") << true;
    QTest::newRow("tessel") << false;
}

void TestVideoRenderers::viewNoticesReachTheSdk()
{
    QFETCH(bool, agora);
    setRenderType(QStringLiteral("0"));
    // Held by pointer so that the widget can be destroyed midway while the renderer lives on.
    auto widget = std::make_unique<TQAgoraVideoWidget>();
    const BlockFrame block(8, 4, 8, 4);
    AgoraCallback agoraCallback;
    TesselCallback tesselCallback;
    QStringList &calls = agora ? agoraCallback.calls : tesselCallback.calls;
    // The two renderers are driven through the same pair of functions, so the steps below are
    // written once. Both hold a raw pointer and must not be called after release().
    std::function<int()> deliver;
    std::function<void()> release;
    if (agora) {
        auto *r = new VideoRenderImpl(agoraContext(widget.get(), &agoraCallback));
        deliver = [r, &block] { return r->deliverFrame(block.frame, 90, false); };
        release = [r] { r->release(); };
    } else {
        auto *r = new TesselVideoRenderImpl(tesselContext(widget.get(), &tesselCallback));
        deliver = [r, &block] { return r->deliverFrame(asTessel(block.frame), 90, false); };
        release = [r] { r->release(); };
    }
    QCOMPARE(deliver(), 0);

    // The width is cut to 120, not rounded to 121, and changing both sides at once gives a single
    // notice.
    widget->setSize(QSizeF(120.6, 80));
    widget->setSize(QSizeF(120.6, 80)); // the same size again: no notice
    QCOMPARE(calls, QStringList{"size 120 80"});

    // The widget cleans up (its window's scene graph went): no frame reaches
    // it any more and the SDK hears once that the view is gone.
    widget->cleanup();
    QCOMPARE(deliver(), -1);
    widget->cleanup();
    QCOMPARE(calls, (QStringList{"size 120 80", "destroyed"}));
    widget.reset();
    // With the widget destroyed the renderer must refuse frames without touching its old view, and
    // add no second "destroyed".
    QCOMPARE(deliver(), -1);
    QCOMPARE(calls.size(), 2);
    release();
}

void TestVideoRenderers::rendererWithoutAVideoWidget()
{
    setRenderType(QStringLiteral("1"));
    TestLogCapture log;
    QQuickItem plainItem;
    const BlockFrame block(8, 4, 8, 4);
    // The casts give both entries one type, which the braced list needs. The plain item is not
    // null yet no video widget, so a null check alone would not catch it.
    for (void *view : {static_cast<void *>(&plainItem), static_cast<void *>(nullptr)}) {
        auto *renderer = new VideoRenderImpl(agoraContext(view));
        QCOMPARE(renderer->deliverFrame(block.frame, 0, false), -1);
        renderer->release();
    }
    QCOMPARE(log.messages().filter(QStringLiteral("VideoRenderImpl::VideoRenderImpl get error view")).size(), 2);
}

void TestVideoRenderers::releasedOffTheGuiThread()
{
    setRenderType(QStringLiteral("0"));
    TQAgoraVideoWidget widget;
    AgoraCallback callback;
    QPointer<VideoRenderImpl> renderer = new VideoRenderImpl(agoraContext(&widget, &callback));
    const BlockFrame block(8, 4, 8, 4);

    // The SDK ends the renderer on its own thread: the object goes on the GUI
    // thread later, but from now on it passes nothing on, either way.
    std::thread sdk([r = renderer.data()] { r->release(); });
    sdk.join();
    QVERIFY(renderer);
    QCOMPARE(renderer->deliverFrame(block.frame, 0, false), -1);
    // Either of these two calls would reach the callback if the renderer were still listening to
    // the widget.
    widget.cleanup();
    widget.setSize(QSizeF(50, 50));
    QVERIFY(callback.calls.isEmpty());
    // Runs the event loop while it waits, which lets the deferred deletion happen.
    QTRY_VERIFY(!renderer);
}

QTEST_MAIN(TestVideoRenderers)
#include "tst_videorenderers.moc"
