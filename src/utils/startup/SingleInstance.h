#pragma once

#include <QString>

// Takes the program's single-instance lock, named by the key "Veltro": an
// exclusive flock() on a file in the program's data folder, so exactly the
// copies that share a data folder exclude each other. The kernel drops
// the lock when the process ends in any way, so a crashed or killed first copy
// never blocks the next start.
//
// A lock file the program cannot write (left by a start under another user,
// or a folder in its place) is locked through a read-only descriptor; one it
// cannot open at all is replaced when no process holds a lock on it, and a
// link in its place is replaced too, never followed. On a
// file system that takes no locks the lock is taken on a file in the temp
// folder named after the data folder instead, which every copy over that data
// folder then meets as well.
struct SingleInstanceCheck
{
    enum Outcome {
        // This process holds the lock (also on every later call).
        Held,
        // A running copy holds it.
        HeldByAnotherCopy,
        // It could not be taken; `failure` says what failed and where, in
        // the words the teacher reads.
        Failed,
    };
    Outcome outcome = Failed;
    QString failure;
};

SingleInstanceCheck checkSingleInstance();

// The file that carries the lock.
QString singleInstanceLockPath();
