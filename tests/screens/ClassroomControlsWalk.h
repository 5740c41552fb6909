#pragma once

#include <QImage>
#include <QString>

#include <functional>

class ChildProgram;
class TQLiveBroadCastActivity;

// The classroom controls of an open live class, clicked as a teacher does,
// with a picture of each: a student's tile opens his card, "查看 >" of a
// raised hand opens it too, "×" closes it; the free-talk switch mutes the
// class and lets it talk again (the simulated students say what reached
// them); the black-room entry with nobody inside says so in a box.
struct ClassroomControlsWalk
{
    TQLiveBroadCastActivity *live = nullptr;
    // The simulated students' process (its lines say what reached them).
    ChildProgram *students = nullptr;
    // A student of the class (his tile is clicked).
    int studentId = 0;
    std::function<void(const QImage &, const QString &)> save;
    // Counts what went wrong; the walk goes on.
    std::function<void(const QString &)> fail;

    void run();
};
