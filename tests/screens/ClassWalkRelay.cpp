// The relay gone and back while the class runs: the class says the message
// channel is down as long as it is, and says so briefly when it is back.
#include "ClassWalk.h"

#include "ChildProgram.h"
#include "MainWindowProbe.h"
#include "ScreensWalk.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

using namespace ScreensWalk;

void walkRelayRestart(ClassWalk &walk)
{
    QQuickItem *notice = walk.item(QStringLiteral("dataChannelNotice"));
    if (!notice) {
        fail(QStringLiteral("no notice of the message channel on the class page"));
        return;
    }
    walk.relay->kill();
    if (!waitFor([&] { return notice->isVisible(); }, "the notice of the lost message channel", 30000))
        return;
    QTest::qWait(500);
    walk.saveScreen(QStringLiteral("class_relay_down"));

    walk.relay->start({QStringLiteral("--port"), walk.relayAddress.section(QLatin1Char(':'), -1)});
    if (!walk.relay->waitForLine(QStringLiteral("listening on 127.0.0.1:"), 2))
        fail(QStringLiteral("the relay did not start again\n%1").arg(walk.relay->dump()));
    waitFor([&] { return !notice->isVisible(); }, "the message channel to come back", 60000);
    // What the class sent meanwhile goes out first; the toast says so.
    waitFor([&] { return !MainWindowProbe::toastTexts().filter(QRegularExpression(QStringLiteral("^网络已恢复"))).isEmpty(); },
            "the notice that the channel is back", 5000);
    walk.saveScreen(QStringLiteral("class_relay_back"));
}
