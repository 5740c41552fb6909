/*
 * Registers CQrEncodeWidget with QML once per process, however often it is called.
 */
#include "QmlTypes.h"

#include "utils/CQrEncodeWidget.h"

#include <QtQml>

#include <mutex>

void registerStartupQmlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] { qmlRegisterType<CQrEncodeWidget>(kControlsModule, 1, 0, "CQrEncodeWidget"); });
}
