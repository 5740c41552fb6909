#pragma once

#include <QObject>
#include <QString>

// Which button answered a dialog of the page's own two-button component.
enum CustomDialogButtonType { ButtonCancel = 1, ButtonConfirm = 2 };

// One question waiting for the page's two-button component: the dialog
// manager finds it by its tag when a button is pressed, tells its owner which
// one, and deletes it.
class CButtonDialog : public QObject
{
    Q_OBJECT

public:
    explicit CButtonDialog(int value, const QString &customData = QString());

    int value() const { return mValue; }
    QString customData() const { return mCustomData; }
    void setCustomData(const QString &customData) { mCustomData = customData; }

signals:
    void buttonClicked(CustomDialogButtonType type, QString customData);

private:
    const int mValue;
    QString mCustomData;
};

Q_DECLARE_METATYPE(CustomDialogButtonType)
