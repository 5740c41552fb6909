#pragma once

#include <QFont>
#include <QObject>
#include <QString>

// A student's name as the class shows it: followed by his number, as in
// "Anna（501）", where it looks like another student's or draws nothing, so
// that the teacher tells them apart wherever she reads it. A cut shortens
// the name and keeps the number whole. The QML pages reach it as the
// singleton StudentName.
class StudentName : public QObject
{
    Q_OBJECT

public:
    explicit StudentName(QObject *parent = nullptr);

    // `name` followed by the number `userId`.
    static QString numbered(const QString &name, qint64 userId);
    // Whether `name` holds a bracketed number anywhere, drawn alike
    // ("Anna（501）", "Anna(5O1)", "Anna ( ５０１ )", "Anna（1）.", digits of
    // any script): it could pass for another student's number, so it is
    // shown with its own.
    static bool imitatesNumber(const QString &name);
    // The number of `userId` that `shown` ends with ("（501）"), or an empty
    // text when it has none.
    static QString numberIn(const QString &shown, qint64 userId);
    // `shown` cut to its first `chars` characters before its number,
    // followed by `ellipsis` where it was cut, then the number; a name set
    // apart for its right-to-left letters stays set apart.
    static QString head(const QString &shown, qint64 userId, int chars, const QString &ellipsis);
    // `shown` within `room` pixels of `font`: a longer name ends with "…"
    // before the number; a room below zero bounds nothing.
    static QString fitted(const QString &shown, qint64 userId, const QFont &font, qreal room);

    // head and fitted for QML, which holds ids as numbers or texts.
    Q_INVOKABLE QString cut(const QString &shown, const QVariant &userId, int chars, const QString &ellipsis) const;
    Q_INVOKABLE QString fit(const QString &shown, const QVariant &userId, const QFont &font, qreal room) const;
};
