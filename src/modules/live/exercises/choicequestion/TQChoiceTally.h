#pragma once

#include <QBasicTimer>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The running choice question's tally, which its result panel shows: one
// column of students per option letter "A".."H", one for the correct answer
// (its key is ":" and the correct letters in order, ":AC") and one for those
// who have not answered ("usmt"); each column keeps arrival order. A
// student's current letters decide his columns: a changed answer moves him,
// and only exactly the correct letters (no subset, no superset) file him as
// correct. GUI thread only.
class TQChoiceTally : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int options READ options NOTIFY changed)
    Q_PROPERTY(QString correctKey READ correctKey NOTIFY changed)
    Q_PROPERTY(int students READ students NOTIFY changed)
    Q_PROPERTY(int submitted READ submitted NOTIFY changed)
    Q_PROPERTY(int notSubmitted READ notSubmitted NOTIFY changed)
    // Raised at every change, for the panel's bindings on the columns.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    static constexpr const char *kNotSubmitted = "usmt";
    static constexpr int kMaxOptions = 8;
    // The panel is told of changes at most this often: a student changing
    // his answer thousands of times must not redraw it each time.
    static constexpr int kAnnounceIntervalMs = 100;

    explicit TQChoiceTally(QObject *parent = nullptr);

    int options() const { return mOptions; }
    QString correctKey() const { return mCorrectKey; }
    int students() const { return mStudents; }
    int submitted() const { return mSubmitted; }
    int notSubmitted() const { return mStudents - mSubmitted; }
    int revision() const { return mRevision; }

    // The user ids filed under a key, in arrival order.
    QList<qint64> column(const QString &key) const { return mColumns.value(key); }
    Q_INVOKABLE int count(const QString &key) const { return mColumns.value(key).size(); }
    // A column as the panel lists it: "1. name选择了(A、C)", the name cut
    // to 16 characters; those who have not answered by name only.
    Q_INVOKABLE QStringList lines(const QString &key) const;

    // The letters of option indexes, sorted and each once; indexes outside
    // the options are left out.
    QString lettersOf(const QJsonArray &indexes) const;

public slots:
    // A new question: every column empty, and the listed students
    // ({"userName", "userId" as text}) waiting under "usmt".
    void start(int numberOfOption, QJsonArray correctAnswers, int studentCount, int timeSec, QJsonArray userArray);
    // A student's current answer as option indexes. The same letters again
    // change nothing; an answer with no letter within the options is dropped.
    void answer(long userId, QString userName, QJsonArray answers);
    // A student who was not listed: he waits under "usmt" until he answers.
    void addStudent(long userId, QString userName);

signals:
    void changed();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Counts a change; the panel hears of it now, or once the interval ran out.
    void announce();
    void file(const QString &key, qint64 userId);
    void unfile(const QString &key, qint64 userId);

    int mOptions = 0;
    QString mCorrectKey;
    int mStudents = 0;
    int mSubmitted = 0;
    int mRevision = 0;
    QBasicTimer mAnnounceTimer;
    bool mAnnouncePending = false;
    // Each column by key; each student's current letters and name by id.
    QHash<QString, QList<qint64>> mColumns;
    QHash<qint64, QString> mLetters;
    QHash<qint64, QString> mNames;
};
