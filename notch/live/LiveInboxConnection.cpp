#include "LiveInboxConnection.h"

#include "LiveNotifications.h"
#include "TavrinToolContract.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Shared between the thread that runs a child and its watchdog. The child is reaped only after `exited`
// is set under the mutex, so a termination signal can never reach a reused process id.
struct ChildWatch {
    std::mutex mutex;
    std::condition_variable wake;
    pid_t pid = -1;
    bool exited = false;
    bool cancelled = false; // the watchdog is no longer needed

    void terminate() {
        std::lock_guard lock(mutex);
        if (pid > 0 && !exited)
            ::kill(pid, SIGTERM);
    }
};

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

// Starts the executable directly with its argument vector (never through a shell), with standard output
// and standard error on one pipe; reads the pipe to its end, then waits for the exit. The watchdog sends
// the termination signal once `watchdog` has passed.
Result<ChildOutcome> runChild(const QString& executable, const QStringList& arguments,
                              const NotchConfiguration& configuration, std::chrono::milliseconds watchdog,
                              const std::function<void(std::shared_ptr<ChildWatch>)>& publish) {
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

    // The child starts with default signal handling and nothing blocked, whatever this process set up.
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
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, argvp[0], &actions, &attributes, argvp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (spawnError != 0) {
        ::close(fds[0]);
        return posixError(spawnError, QStringLiteral("Could not start %1").arg(executable));
    }

    auto watch = std::make_shared<ChildWatch>();
    watch->pid = pid;
    publish(watch);
    std::thread watchdogThread([watch, watchdog] {
        std::unique_lock lock(watch->mutex);
        if (!watch->wake.wait_for(lock, watchdog, [&] { return watch->cancelled; }) && !watch->exited)
            ::kill(watch->pid, SIGTERM);
    });

    ChildOutcome outcome;
    QByteArray& output = outcome.output;
    constexpr qsizetype chunk = 1 << 16;
    for (;;) {
        const qsizetype used = output.size();
        output.resize(used + chunk);
        const ssize_t got = ::read(fds[0], output.data() + used, chunk);
        if (got > 0) {
            output.resize(used + got);
            continue;
        }
        output.resize(used);
        if (got < 0 && errno == EINTR)
            continue;
        break; // end of file, or a read error that leaves nothing more to read
    }
    ::close(fds[0]);

    // Wait without reaping, mark the child as gone, and only then reap it.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(watch->mutex);
        watch->exited = true;
        watch->cancelled = true;
    }
    watch->wake.notify_all();
    watchdogThread.join();
    publish(nullptr);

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

LiveInboxConnection::LiveInboxConnection(QObject* parent) : QObject(parent) {
    executor_ = new QObject;
    executor_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, executor_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("LiveInboxConnection"));
    thread_.start();
}

LiveInboxConnection::~LiveInboxConnection() {
    closing_ = true;
    {
        std::lock_guard lock(childMutex_);
        if (currentChild_)
            currentChild_->terminate();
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

    auto outcome = runChild(configuration.node, arguments, configuration, watchdogInterval_.load(),
                            [this](std::shared_ptr<ChildWatch> watch) {
                                std::lock_guard lock(childMutex_);
                                currentChild_ = std::move(watch);
                            });
    if (!outcome)
        return outcome.failure();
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
