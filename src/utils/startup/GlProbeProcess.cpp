/*
 * Runs a program as a child process and turns what it prints into a GlProbeAnswer within a time
 * limit. start() spawns the child with its standard output on a pipe, and finish() reads that pipe
 * to its end, reaps the child and parses the text. cancel() sets a flag and writes to a second
 * pipe that finish() polls too, which ends the wait early. Every way out goes through end(), which
 * kills and reaps a child that is still there and closes the output.
 */
#include "utils/startup/GlProbeProcess.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The renderer's name and some dozens of library paths; a child that talks
// on is no probe.
constexpr int kMaxGlProbeAnswerBytes = 64 * 1024;

} // namespace

GlProbeProcess::GlProbeProcess()
{
    // Non-blocking, so cancel() can't hang on a full pipe. Without the pipe the flag still works,
    // but is noticed only when output arrives or time runs out.
    if (::pipe2(mWake, O_CLOEXEC | O_NONBLOCK) != 0)
        mWake[0] = mWake[1] = -1;
}

GlProbeProcess::~GlProbeProcess()
{
    end();
    for (int fd : mWake) {
        if (fd >= 0)
            ::close(fd);
    }
}

void GlProbeProcess::end()
{
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        // Waiting after the kill removes the zombie; a signal may interrupt the wait, which is
        // then repeated.
        while (::waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (mOutput >= 0)
        ::close(mOutput);
    mPid = -1;
    mOutput = -1;
}

void GlProbeProcess::stop()
{
    end();
    mStarted = false;
}

void GlProbeProcess::cancel()
{
    // The flag is set before the byte is written, so a finish() woken by the byte finds it set.
    mCancelled = true;
    if (mWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWake[1], &byte, 1);
    }
}

void GlProbeProcess::start(const QString &program, int timeoutMs, const QByteArrayList &leftOut)
{
    end();
    mStarted = true;
    // The time runs from here, not from finish(), and covers both reading the output and waiting
    // for the exit.
    mDeadline = QDeadlineTimer(timeoutMs);
    if (mCancelled)
        return;

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    const QByteArray path = QFileInfo(program).absoluteFilePath().toLocal8Bit();
    // This environment, told it is the probe; plugins a test or benchmark
    // loads into this program stay out of it.
    QByteArrayList names = leftOut;
    names << "VELTRO_GL_PROBE" << "QT_QPA_GENERIC_PLUGINS";
    std::vector<QByteArray> variables;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray variable(*entry);
        if (!names.contains(variable.left(variable.indexOf('='))))
            variables.push_back(variable);
    }
    // Added after the inherited entry was filtered out, so the child sees this value once.
    variables.emplace_back("VELTRO_GL_PROBE=1");
    std::vector<char *> envp;
    // These pointers lead into the arrays held by variables, which therefore must not change until
    // the spawn is done.
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output doesn't inherit close-on-exec, so it survives into the
    // program while both original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    // The parent's write end is closed next, whatever the result: while it stayed open, finish()
    // would never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return;
    }
    mPid = pid;
    mOutput = pipe[0];
}

GlProbeAnswer GlProbeProcess::finish()
{
    mStarted = false;
    GlProbeAnswer answer;
    if (mCancelled) {
        end();
        answer.outcome = GlProbeAnswer::Cancelled;
        return answer;
    }
    // No child was started, so the answer keeps its default outcome instead of Failed.
    if (mPid <= 0) {
        end();
        return answer;
    }
    answer.outcome = GlProbeAnswer::Failed;
    QByteArray output;
    // Everything it prints, until it closes its output or its time is up.
    for (;;) {
        pollfd ready[2] = {{mOutput, POLLIN, 0}, {mWake[0], POLLIN, 0}};
        // The remaining time is taken anew each round, so a child that prints little by little
        // can't stretch the limit.
        const int count = ::poll(ready, mWake[0] >= 0 ? 2 : 1, int(mDeadline.remainingTime()));
        if (count < 0 && errno == EINTR)
            continue;
        if (mCancelled)
            answer.outcome = GlProbeAnswer::Cancelled;
        if (count <= 0 || mCancelled) {
            end();
            return answer;
        }
        char buffer[4096];
        const ssize_t got = ::read(mOutput, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (output.size() + got > kMaxGlProbeAnswerBytes) {
            end();
            return answer;
        }
        output.append(buffer, int(got));
    }
    // It closed its output; it may still hang on its way out.
    int status = 0;
    for (;;) {
        // Polled every 2 ms without blocking, so that the deadline and a cancel still count here.
        const pid_t ended = ::waitpid(mPid, &status, WNOHANG);
        if (ended == mPid)
            break;
        if (mCancelled)
            answer.outcome = GlProbeAnswer::Cancelled;
        if ((ended < 0 && errno != EINTR) || mDeadline.hasExpired() || mCancelled) {
            end();
            return answer;
        }
        ::usleep(2000);
    }
    // The child is already reaped and its number may be reused, so it is forgotten before end()
    // could send a kill to it.
    mPid = -1;
    end();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        answer.outcome = GlProbeAnswer::Answered;
        // Splitting yields at least one line even for empty output, so takeFirst() has something
        // to take. "R\n/a.so\nnote" gives renderer "R" and the single file "/a.so".
        QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
        answer.renderer = lines.takeFirst().trimmed();
        for (const QString &line : qAsConst(lines)) {
            if (line.startsWith(QLatin1Char('/')))
                answer.driverFiles << line;
        }
    }
    return answer;
}
