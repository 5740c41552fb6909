#pragma once

#include "base/dialog/CToast.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// The texts of the toasts a window shows (children of the window).
inline QStringList toastTextsOf(QWidget *window)
{
    QStringList texts;
    for (CToast *toast : window->findChildren<CToast *>())
        for (QLabel *label : toast->findChildren<QLabel *>())
            texts << label->text();
    return texts;
}

// The texts of every toast in the process, with or without a parent.
inline QStringList allToastTexts()
{
    QStringList texts;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *toast = qobject_cast<CToast *>(widget))
            for (QLabel *label : toast->findChildren<QLabel *>())
                texts << label->text();
    return texts;
}

// Deletes every toast now, so that a test sees only the ones it causes.
inline void clearAllToasts()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *toast = qobject_cast<CToast *>(widget))
            toast->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
