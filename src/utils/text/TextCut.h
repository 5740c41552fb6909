#pragma once

#include <QObject>
#include <QString>

// Cutting text that is shown (names, typed text, chat) so that no character
// is split: a cut ends where a whole character as the reader sees it ends
// (a letter with its accents, an emoji sequence, both halves of a pair of
// UTF-16 units). The QML pages reach it as the singleton TextCut.
class TextCut : public QObject
{
    Q_OBJECT

public:
    explicit TextCut(QObject *parent = nullptr);

    // The first `chars` characters of `text`, or all of it when it has no
    // more.
    static QString firstChars(const QString &text, int chars);
    // The longest start of `text` of at most `units` UTF-16 units that ends
    // where a character ends.
    static QString withinUnits(const QString &text, int units);

    // firstChars and withinUnits for QML.
    Q_INVOKABLE QString head(const QString &text, int chars) const { return firstChars(text, chars); }
    Q_INVOKABLE QString fit(const QString &text, int units) const { return withinUnits(text, units); }
};
