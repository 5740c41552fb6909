#include "XServerInput.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

void syncWithXServer()
{
    QCoreApplication::processEvents();
    xcb_connection_t *connection = QX11Info::connection();
    if (connection)
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool xdotool(const QStringList &arguments)
{
    syncWithXServer();
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "xdotool" << arguments << process.errorString() << process.readAllStandardError();
        return false;
    }
    return true;
}

QStringList xdoMoveTo(const QPoint &global)
{
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y())};
}

bool xdoClick(const QPoint &global)
{
    return xdotool(xdoMoveTo(global) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

bool xdoType(const QString &text, bool thenReturn)
{
    // "type" takes every argument after it as text: Return is a call of its own.
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text})
           && (!thenReturn || xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
}
