#pragma once

#include "base/dialog/CMessageBox.h"

#include <QLabel>
#include <QStringList>

#include "ToastTexts.h"
#include "TopLevelWidgets.h"

// The texts of the message boxes on screen now (modal or not).
inline QStringList shownBoxTexts()
{
    QStringList shown;
    for (CMessageBox *box : topLevelWidgetsOf<CMessageBox>())
        if (box->isVisible())
            if (auto *text = box->findChild<QLabel *>(QStringLiteral("textLabel")))
                shown << text->text();
    return shown;
}

// What the teacher is told right now: "notice:text" of the boxes on screen,
// then "toast:text" of every toast.
inline QStringList shownNoticesAndToasts()
{
    QStringList shown;
    for (const QString &text : shownBoxTexts())
        shown << QStringLiteral("notice:") + text;
    for (const QString &text : allToastTexts())
        shown << QStringLiteral("toast:") + text;
    return shown;
}
