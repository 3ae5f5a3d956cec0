#pragma once
// The test's side of the helper program (fault_child.h): starts this very test program as
// the helper in a child process, reads what it prints line by line, kills it at will and
// tells how it ended.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class ChildProcess {
public:
    // Starts "<this program> --fault-child ARGS..." with its output on a pipe.
    explicit ChildProcess(const QStringList& args)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        std::vector<QByteArray> storage{program, QByteArrayLiteral("--fault-child")};
        for (const QString& a : args)
            storage.push_back(QFile::encodeName(a));
        std::vector<char*> argv;
        for (QByteArray& a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::execv(program.constData(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~ChildProcess()
    {
        kill();
        wait();
        if (fd_ >= 0)
            ::close(fd_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 && fd_ >= 0; }

    // The next line the child printed. nullopt when it closed its output (it ended), or when
    // nothing came within `waitMs` (a hung child fails the test instead of hanging it).
    std::optional<QString> readLine(int waitMs = 120000)
    {
        for (;;) {
            const qsizetype end = buffer_.indexOf('\n');
            if (end >= 0) {
                const QString line = QString::fromUtf8(buffer_.left(end));
                buffer_.remove(0, end + 1);
                return line;
            }
            if (!waitForOutput(waitMs))
                return std::nullopt;
            char chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, n);
        }
    }

    // Every line until the child ends.
    QStringList readAll()
    {
        QStringList lines;
        while (const std::optional<QString> line = readLine())
            lines << *line;
        return lines;
    }

    // Waits up to `waitMs` for output; false when none came (or the pipe is closed and empty).
    bool waitForOutput(int waitMs)
    {
        if (buffer_.contains('\n'))
            return true;
        pollfd p{fd_, POLLIN, 0};
        int r;
        do
            r = ::poll(&p, 1, waitMs);
        while (r < 0 && errno == EINTR);
        return r > 0;
    }

    void kill()
    {
        if (pid_ > 0 && !ended_)
            ::kill(pid_, SIGKILL);
    }

    // How it ended: the wait status of waitpid.
    int wait()
    {
        if (pid_ > 0 && !ended_) {
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            ended_ = true;
        }
        return status_;
    }
    bool killed() { return WIFSIGNALED(wait()) && WTERMSIG(status_) == SIGKILL; }
    bool exitedWell() { return WIFEXITED(wait()) && WEXITSTATUS(status_) == 0; }
    QString howItEnded()
    {
        wait();
        if (WIFSIGNALED(status_))
            return QStringLiteral("signal %1").arg(WTERMSIG(status_));
        return QStringLiteral("exit %1").arg(WEXITSTATUS(status_));
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    QByteArray buffer_;
    int status_ = 0;
    bool ended_ = false;
};
