// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LiveInboxConnection.h"

#include "LiveLogging.h"
#include "LiveNotifications.h"
#include "TavrinToolContract.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Strict UTF-8 check: rejects overlong forms, surrogates, values above U+10FFFF and a sequence cut short
// at the end, so a character cut at the 500-byte limit counts as invalid.
bool isValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra = 0;
        char32_t value = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        if ((extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

QString failureText(const QByteArray& output) {
    const QByteArray head = output.left(TavrinToolContract::failureOutputLimit);
    if (!isValidUtf8(head))
        return TavrinToolContract::failureFallbackMessage.toString();
    return QString::fromUtf8(head).trimmed();
}

Failure posixError(int code, const QString& what) {
    return Failure{QStringLiteral("POSIX"), code,
                   what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code))};
}

struct ChildOutcome {
    int status = 0;
    QByteArray output;
    bool overLimit = false; // the run was stopped when its output passed the limit
};

using Clock = std::chrono::steady_clock;

struct ChildLimits {
    std::chrono::milliseconds watchdog;
    std::chrono::milliseconds terminationGrace;
    std::chrono::milliseconds closingGrace;
    qsizetype outputLimit;
};

// The application's environment with the tool's variables replaced.
std::vector<QByteArray> childEnvironment(const NotchConfiguration& configuration) {
    const auto variables = TavrinToolContract::environment(configuration);
    std::vector<QByteArray> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray item(*entry);
        bool replaced = false;
        for (const auto& variable : variables)
            replaced = replaced || item.startsWith(variable.first.toUtf8() + '=');
        if (!replaced)
            env.push_back(item);
    }
    for (const auto& variable : variables)
        env.push_back(variable.first.toUtf8() + '=' + variable.second.toUtf8());
    return env;
}

std::vector<char*> pointers(std::vector<QByteArray>& items) {
    std::vector<char*> out;
    out.reserve(items.size() + 1);
    for (auto& item : items)
        out.push_back(item.data());
    out.push_back(nullptr);
    return out;
}

// When a run must end early, the whole process group gets the termination signal first and, after this
// grace, the kill signal.
struct Deadlines {
    Clock::time_point watchdog;
    std::optional<Clock::time_point> kill;
};

int millisecondsUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 60'000));
}

// Starts the executable directly with its argument vector (never through a shell) as the leader of its
// own process group, with standard output and standard error on one pipe. Reads the pipe to its end,
// then waits for the exit. The tool's whole group is ended (termination signal, then the kill signal
// after a grace) when the watchdog passes, when it prints more than the output limit, or when the
// connection closes; once the kill signal has gone out, nothing more is read, so a process that left
// the group with the pipe still open cannot hold the run.
Result<ChildOutcome> runChild(const QString& executable, const QStringList& arguments,
                              const NotchConfiguration& configuration, const ChildLimits& limits,
                              const std::atomic<bool>& closing, int wakeFd) {
    std::vector<QByteArray> argv;
    argv.push_back(QFile::encodeName(executable));
    for (const auto& argument : arguments)
        argv.push_back(argument.toUtf8());
    std::vector<QByteArray> env = childEnvironment(configuration);
    auto argvp = pointers(argv);
    auto envp = pointers(env);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return posixError(errno, QStringLiteral("Could not create the output pipe"));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);

    // The child starts with default signal handling and nothing blocked, whatever this process set up,
    // in a process group of its own so that everything it starts can be ended with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGQUIT})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, argvp[0], &actions, &attributes, argvp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (spawnError != 0) {
        ::close(fds[0]);
        return posixError(spawnError, QStringLiteral("Could not start %1").arg(executable));
    }

    // The child is reaped only at the very end, so until then its process id, which is also the
    // group's id, cannot be reused and the signals below always reach the tool's own group.
    const int exitFd = int(::syscall(SYS_pidfd_open, pid, 0)); // readable once the child has exited
    int outputFd = fds[0];
    bool exited = false;
    bool killed = false;
    Deadlines deadlines{Clock::now() + limits.watchdog, std::nullopt};
    auto endGroup = [&](std::chrono::milliseconds grace) {
        const Clock::time_point by = Clock::now() + grace;
        if (!deadlines.kill) {
            ::kill(-pid, SIGTERM);
            deadlines.kill = by;
        } else if (by < *deadlines.kill) {
            deadlines.kill = by; // closing shortens a grace already running
        }
    };

    ChildOutcome outcome;
    QByteArray& output = outcome.output;
    constexpr qsizetype chunk = 1 << 16;
    while (outputFd >= 0 || !exited) {
        if (closing)
            endGroup(limits.closingGrace);
        const Clock::time_point next = killed          ? Clock::now() + std::chrono::minutes(1)
                                       : deadlines.kill ? *deadlines.kill
                                                        : deadlines.watchdog;
        pollfd watched[3];
        nfds_t count = 0;
        if (outputFd >= 0)
            watched[count++] = pollfd{outputFd, POLLIN, 0};
        if (!exited && exitFd >= 0)
            watched[count++] = pollfd{exitFd, POLLIN, 0};
        if (!closing)
            watched[count++] = pollfd{wakeFd, POLLIN, 0};
        // Without a process descriptor (an old kernel) the exit is checked every 50 ms.
        const int timeout = std::min(millisecondsUntil(next), exitFd >= 0 || exited ? 60'000 : 50);
        const int ready = ::poll(watched, count, timeout);
        if (ready < 0 && errno != EINTR)
            break;

        for (nfds_t i = 0; i < count && ready > 0; ++i) {
            if (watched[i].fd != outputFd || !(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const qsizetype used = output.size();
            output.resize(used + chunk);
            const ssize_t got = ::read(outputFd, output.data() + used, chunk);
            output.resize(used + std::max<ssize_t>(got, 0));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ::close(outputFd); // end of file, or a read error that leaves nothing more to read
                outputFd = -1;
            } else if (output.size() > limits.outputLimit) {
                // Closing the pipe stops a tool that keeps writing (it gets a broken pipe) and frees the
                // memory the run would otherwise keep taking.
                outcome.overLimit = true;
                output.truncate(limits.outputLimit);
                ::close(outputFd);
                outputFd = -1;
                endGroup(limits.terminationGrace);
            }
        }
        if (!exited) {
            siginfo_t info{};
            info.si_pid = 0;
            exited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                     info.si_pid == pid;
        }

        const Clock::time_point now = Clock::now();
        if (!deadlines.kill && now >= deadlines.watchdog)
            endGroup(limits.terminationGrace);
        if (deadlines.kill && !killed && now >= *deadlines.kill) {
            ::kill(-pid, SIGKILL);
            killed = true;
            // Whatever still holds the pipe has left the group; the run does not wait for it.
            if (outputFd >= 0) {
                ::close(outputFd);
                outputFd = -1;
            }
        }
    }
    if (outputFd >= 0)
        ::close(outputFd);
    if (exitFd >= 0)
        ::close(exitFd);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.status = WTERMSIG(status);
    else
        outcome.status = -1;
    return outcome;
}

// A private directory that holds the reply body; removed with everything in it when it goes out of scope.
class ReplyBodyDirectory {
public:
    ~ReplyBodyDirectory() {
        if (!path_.isEmpty())
            QDir(path_).removeRecursively();
    }

    std::optional<Failure> create(const QString& body) {
        const QString name = TavrinToolContract::replyDirectoryPrefix.toString() +
                             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString directory = QDir(QDir::tempPath()).filePath(name);
        const QByteArray encodedDirectory = QFile::encodeName(directory);
        if (::mkdir(encodedDirectory.constData(), 0700) != 0)
            return posixError(errno, QStringLiteral("Could not create %1").arg(directory));
        path_ = directory;
        ::chmod(encodedDirectory.constData(), 0700); // exactly 0700, whatever the umask
        bodyFile_ = QDir(directory).filePath(TavrinToolContract::replyBodyFileName.toString());

        const QByteArray bytes = body.toUtf8();
        const int fd = ::open(QFile::encodeName(bodyFile_).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        bool written = fd >= 0 && ::fchmod(fd, 0600) == 0;
        qsizetype offset = 0;
        while (written && offset < bytes.size()) {
            const ssize_t n =
                ::write(fd, bytes.constData() + offset, static_cast<size_t>(bytes.size() - offset));
            if (n < 0 && errno == EINTR)
                continue;
            written = n > 0;
            offset += n > 0 ? n : 0;
        }
        if (fd >= 0 && ::close(fd) != 0)
            written = false;
        if (!written)
            return Failure::tavrin(TavrinToolContract::replyNotPreparedMessage.toString());
        return std::nullopt;
    }

    const QString& bodyFile() const { return bodyFile_; }

private:
    QString path_;
    QString bodyFile_;
};

} // namespace

int LiveInboxConnection::removeStaleReplyDirectories(const QString& directory,
                                                     std::chrono::seconds olderThan) {
    const QByteArray parentPath = QFile::encodeName(directory.isEmpty() ? QDir::tempPath() : directory);
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return 0;
    const QString prefix = TavrinToolContract::replyDirectoryPrefix.toString();
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    for (const QString& name : QDir(QFile::decodeName(parentPath)).entryList(
             {prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // Exactly the names runs make: the prefix and an upper-case UUID.
        const QString uuid = name.mid(prefix.size());
        if (uuid.size() != 36 || uuid != uuid.toUpper() || QUuid::fromString(uuid).isNull())
            continue;
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::openat(parent, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        const bool ours = ::fstat(fd, &info) == 0 && info.st_uid == ::getuid() &&
                          (info.st_mode & 07777) == 0700 &&
                          now - std::chrono::system_clock::from_time_t(info.st_mtime) >= olderThan;
        if (ours) {
            // Only plain files are taken out; anything else keeps the directory where it is.
            for (const QString& entry :
                 QDir(QFile::decodeName(parentPath + '/' + encoded))
                     .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                struct stat entryInfo {};
                const QByteArray entryName = QFile::encodeName(entry);
                if (::fstatat(fd, entryName.constData(), &entryInfo, AT_SYMLINK_NOFOLLOW) == 0 &&
                    (S_ISREG(entryInfo.st_mode) || S_ISLNK(entryInfo.st_mode)))
                    ::unlinkat(fd, entryName.constData(), 0);
            }
            if (::unlinkat(parent, encoded.constData(), AT_REMOVEDIR) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::close(parent);
    return removed;
}

LiveInboxConnection::LiveInboxConnection(QObject* parent) : QObject(parent) {
    // A run killed while sending (the app was killed, the machine lost power) leaves its reply text
    // behind; the first connection of the process clears what earlier runs left.
    static std::once_flag sweep;
    std::call_once(sweep, [] { removeStaleReplyDirectories(); });
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    executor_ = new QObject;
    executor_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, executor_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("LiveInboxConnection"));
    thread_.start();
}

LiveInboxConnection::~LiveInboxConnection() {
    // A tool still running is ended with its whole group (after a short grace for it to stop on its
    // own), so neither quitting nor closing ever waits on what a tool does.
    closing_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }
    // Sockets still open close with "going away" on their own thread before it stops.
    QMetaObject::invokeMethod(
        executor_,
        [executor = executor_] {
            for (auto* stream : executor->findChildren<LiveNotifications*>(Qt::FindDirectChildrenOnly))
                delete stream;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void LiveInboxConnection::post(std::function<void()> job) {
    QMetaObject::invokeMethod(executor_, std::move(job), Qt::QueuedConnection);
}

void LiveInboxConnection::submit(LiveCommand request, QObject* context,
                                 std::function<void(Result<QByteArray>)> done) {
    QPointer<QObject> target(context);
    post([this, request = std::move(request), target, done = std::move(done)]() mutable {
        Result<QByteArray> result = run(request);
        // Delivered through the connection, which outlives its executor; the caller's context is then
        // checked on its own thread.
        QMetaObject::invokeMethod(
            this,
            [target, done = std::move(done), result = std::move(result)]() mutable {
                if (target)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

Result<NotchConfiguration> LiveInboxConnection::loadConfiguration() {
    if (configuration_)
        return *configuration_;
    Result<NotchConfiguration> loaded = NotchConfiguration::load();
    if (loaded)
        configuration_ = *loaded;
    return loaded;
}

Result<QByteArray> LiveInboxConnection::run(const LiveCommand& request) {
    if (closing_)
        return Failure::tavrin(QStringLiteral("The connection is closing."));

    Result<NotchConfiguration> loaded = loadConfiguration();
    if (!loaded)
        return loaded.failure();
    const NotchConfiguration& configuration = *loaded;
    if (!TavrinToolContract::acceptsProvider(configuration.provider))
        return Failure::tavrin(TavrinToolContract::notConfiguredMessage.toString());

    ReplyBodyDirectory bodyDirectory;
    std::optional<QString> bodyFile;
    if (request.body) {
        if (auto failure = bodyDirectory.create(*request.body))
            return *failure;
        bodyFile = bodyDirectory.bodyFile();
    }
    const QStringList arguments = TavrinToolContract::arguments(
        configuration, request.command, request.messageID, request.replyArguments, bodyFile);

    const ChildLimits limits{watchdogInterval_.load(), terminationGrace_.load(),
                             TavrinToolContract::closingGrace, outputLimit_.load()};
    const auto started = Clock::now();
    auto outcome = runChild(configuration.node, arguments, configuration, limits, closing_, wakeFd_);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    if (!outcome) {
        qCDebug(lcLive).nospace().noquote() << "tool " << request.command << " did not run (" << took
                                            << " ms): " << outcome.failure().message;
        return outcome.failure();
    }
    // The output is the inbox itself or the tool's error text: only its size is logged.
    qCDebug(lcLive).nospace().noquote()
        << "tool " << request.command << " exited " << outcome->status << " after " << took << " ms, "
        << outcome->output.size() << " bytes of output"
        << (outcome->overLimit ? ", stopped over the output limit" : "");
    if (outcome->overLimit)
        return Failure::tavrin(TavrinToolContract::outputTooLargeMessage(limits.outputLimit));
    if (outcome->status != 0)
        return Failure::tavrin(failureText(outcome->output), outcome->status);
    return std::move(outcome->output);
}

LiveNotificationsCall LiveInboxConnection::notifications(HintHandler handler, QObject* context,
                                                         std::function<void(Result<void>)> finished) {
    auto* stream = new LiveNotifications(this, std::move(handler), context, std::move(finished));
    LiveNotificationsCall call = stream->call();
    stream->moveToThread(&thread_);
    post([stream, executor = executor_] {
        stream->setParent(executor);
        stream->start();
    });
    return call;
}
