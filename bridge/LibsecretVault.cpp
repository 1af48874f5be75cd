// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LibsecretVault.h"

#include "SecretBusReader.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// The D-Bus path calls (secret-paths.h) are marked unstable but have not changed since libsecret
// 0.7; they search and delete by item path without building an item proxy each time.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>

namespace bridge {

namespace {

constexpr const char* kLabel = "Tavrin MCP connection";

// Cancels the armed GCancellable when its deadline passes. One thread for the life of the
// vault, so a call costs no thread start.
class Watchdog {
public:
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void arm(GCancellable* cancellable, std::chrono::milliseconds timeout) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { loop(); });
        armed_ = cancellable;
        deadline_ = std::chrono::steady_clock::now() + timeout;
        changed_.notify_all();
    }

    void disarm() {
        std::lock_guard lock(mutex_);
        armed_ = nullptr;
        changed_.notify_all();
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (armed_ == nullptr) {
                changed_.wait(lock);
                continue;
            }
            GCancellable* target = armed_;
            auto deadline = deadline_;
            if (changed_.wait_until(lock, deadline,
                                    [&] { return stopping_ || armed_ != target || deadline_ != deadline; }))
                continue;
            g_cancellable_cancel(target); // thread-safe; the blocked call returns G_IO_ERROR_CANCELLED
            armed_ = nullptr;
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    GCancellable* armed_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
    bool stopping_ = false;
    std::thread thread_;
};

// One bounded call: a fresh cancellable armed on the watchdog for its duration.
class BoundedCall {
public:
    BoundedCall(Watchdog& watchdog, std::chrono::milliseconds timeout)
        : watchdog_(watchdog), cancellable_(g_cancellable_new()) {
        watchdog_.arm(cancellable_, timeout);
    }
    ~BoundedCall() {
        watchdog_.disarm();
        g_object_unref(cancellable_);
    }
    GCancellable* cancellable() const { return cancellable_; }

private:
    Watchdog& watchdog_;
    GCancellable* cancellable_;
};

std::int32_t statusOf(GError* error) {
    std::int32_t status = vault_status::kFailed;
    if (error == nullptr)
        return status;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY))
        status = vault_status::kTimedOut;
    else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
             error->domain == G_IO_ERROR ||
             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_FILE_NOT_FOUND) ||
             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_SERVER) ||
             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED))
        status = vault_status::kNotAvailable;
    else if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
        status = vault_status::kLocked;
    g_error_free(error);
    return status;
}

// The item every read and update uses when more than one matches. Services number their item
// paths as they create them (GNOME Keyring: .../login/1, /2, ...), so shorter paths sort first,
// then by text: the first item stored wins, the same one in every process.
const std::string& earliest(const std::vector<std::string>& paths) {
    return *std::min_element(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
}

bool isPrivateDirectory(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// An exclusive lock on one connection's lock file, held until destruction. The files are left in
// place: removing one while another process waits on it would let a third lock a new file.
class StoreLock {
public:
    StoreLock() = default;
    StoreLock(StoreLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    StoreLock& operator=(StoreLock&&) = delete;
    ~StoreLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // No usable directory means no lock: the add's second look still refuses a duplicate, it
    // just cannot tell which of two racing stores should win.
    static Result<StoreLock> take(const std::optional<std::string>& directory, const std::string& name,
                                  std::chrono::milliseconds wait) {
        StoreLock lock;
        if (!directory)
            return lock;
        if (::mkdir(directory->c_str(), 0700) != 0 && errno != EEXIST)
            return lock;
        int dir = ::open(directory->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0)
            return lock;
        struct stat st {};
        if (::fstat(dir, &st) == 0 && isPrivateDirectory(st))
            lock.fd_ = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        ::close(dir);
        if (lock.fd_ < 0)
            return StoreLock();
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return StoreLock();
            if (std::chrono::steady_clock::now() >= deadline)
                return VaultError::keychain(vault_status::kTimedOut);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return lock;
    }

private:
    int fd_ = -1;
};

} // namespace

struct LibsecretVault::Impl {
    std::string serviceName;
    std::chrono::milliseconds timeout;
    std::optional<std::string> lockDirectory;
    SecretSchema schema{};
    SecretService* service = nullptr;
    Watchdog watchdog;

    // Every read goes over the reader's own connection; libsecret's does the rest.
    SecretBusReader reader;

    // The item the last read used. Dropped by the service's signals (an item created or deleted
    // anywhere, this item changed) and by any failure to read it; the keyring sends no signal for
    // a new secret on the same item, but then reading the path gives the new secret anyway.
    struct Remembered {
        std::string account;
        std::string path;
        bool ambiguous = false;
    };
    std::optional<Remembered> remembered;

    Impl(std::string name, std::chrono::milliseconds callTimeout, std::optional<std::string> locks)
        : serviceName(std::move(name)), timeout(callTimeout), lockDirectory(std::move(locks)), reader(callTimeout) {
        schema.name = serviceName.c_str();
        // Items are found by their two attributes alone, whoever created them.
        schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    }

    ~Impl() {
        if (service != nullptr)
            g_object_unref(service);
    }

    // libsecret's proxy learns once which daemon owns the service's name and is never told of a new
    // one: the change signals wait in a main loop nobody runs here. So a write asks the bus who owns
    // the name now, and a restarted keyring gets a new proxy instead of calls to a name that is gone.
    Status connect() {
        if (service != nullptr && ownerChanged()) {
            g_object_unref(service);
            service = nullptr;
        }
        if (service != nullptr)
            return success();
        BoundedCall call(watchdog, timeout);
        GError* error = nullptr;
        // A proxy of our own: the process-wide one may still be bound to a daemon that is gone.
        service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                           call.cancellable(), &error);
        if (service == nullptr)
            return VaultError::keychain(statusOf(error));
        return success();
    }

    bool ownerChanged() {
        gchar* known = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service));
        BoundedCall call(watchdog, timeout);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            g_dbus_proxy_get_connection(G_DBUS_PROXY(service)), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
            G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, call.cancellable(), &error);
        // No owner, or no answer: a new proxy will meet the same and report it.
        bool changed = true;
        if (reply != nullptr) {
            const gchar* owner = nullptr;
            g_variant_get(reply, "(&s)", &owner);
            changed = known == nullptr || std::strcmp(owner, known) != 0;
            g_variant_unref(reply);
        } else {
            g_error_free(error);
        }
        g_free(known);
        return changed;
    }

    // The service sends a change's signal before it answers anything asked after the change, so
    // looking after an answer sees every earlier change.
    void drainSignals() {
        reader.drainSignals([this](std::string_view member, std::string_view item) {
            if (remembered && (member != "ItemChanged" || item == remembered->path))
                remembered.reset();
        });
    }

    GHashTable* attributes(const std::string& account) const {
        GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(serviceName.c_str()));
        g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
        return table;
    }

    Result<ItemSearch> find(const std::string& account) {
        if (auto connected = connect(); !connected)
            return connected.error();
        BoundedCall call(watchdog, timeout);
        GHashTable* attrs = attributes(account);
        gchar** unlocked = nullptr;
        gchar** locked = nullptr;
        GError* error = nullptr;
        gboolean searched = secret_service_search_for_dbus_paths_sync(
            service, &schema, attrs, call.cancellable(), &unlocked, &locked, &error);
        g_hash_table_unref(attrs);
        if (!searched)
            return VaultError::keychain(statusOf(error));
        ItemSearch found;
        for (gchar** p = unlocked; p != nullptr && *p != nullptr; ++p)
            found.unlocked.emplace_back(*p);
        for (gchar** p = locked; p != nullptr && *p != nullptr; ++p)
            ++found.locked;
        g_strfreev(unlocked);
        g_strfreev(locked);
        return found;
    }

    Status deleteAt(const std::string& path) {
        BoundedCall call(watchdog, timeout);
        GError* error = nullptr;
        if (!secret_service_delete_item_dbus_path_sync(service, path.c_str(), call.cancellable(), &error))
            return VaultError::keychain(statusOf(error));
        return success();
    }
};

LibsecretVault::LibsecretVault(std::string serviceName, std::chrono::milliseconds callTimeout,
                               std::optional<std::string> lockDirectory)
    : impl_(std::make_unique<Impl>(std::move(serviceName), callTimeout, std::move(lockDirectory))) {}

LibsecretVault::~LibsecretVault() = default;

std::optional<std::string> LibsecretVault::defaultLockDirectory() {
    std::string runtime;
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set != nullptr && set[0] == '/')
        runtime = set;
    else
        runtime = "/run/user/" + std::to_string(::getuid());
    struct stat st {};
    if (::stat(runtime.c_str(), &st) != 0 || !isPrivateDirectory(st))
        return std::nullopt;
    return runtime + "/tavrin-mcp-bridge";
}

Status LibsecretVault::add(const std::string& account, std::string_view bytes) {
    if (auto connected = impl_->connect(); !connected)
        return connected;
    // A store makes at most five bounded calls while it holds the lock.
    auto lock = StoreLock::take(impl_->lockDirectory, impl_->serviceName + "." + account + ".lock",
                                5 * impl_->timeout + std::chrono::seconds(1));
    if (!lock)
        return lock.error();

    // The Secret Service replaces a matching item silently; the keychain contract refuses it.
    auto existing = impl_->find(account);
    if (!existing)
        return existing.error();
    if (existing->count() > 0)
        return VaultError::keychain(vault_status::kDuplicateItem);

    BoundedCall call(impl_->watchdog, impl_->timeout);
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        impl_->service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, call.cancellable(), &error);
    if (collection == nullptr)
        return VaultError::keychain(error ? statusOf(error) : vault_status::kNotAvailable);
    if (secret_collection_get_locked(collection)) {
        g_object_unref(collection);
        return VaultError::keychain(vault_status::kLocked);
    }
    SecretValue* value =
        secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
    GHashTable* attrs = impl_->attributes(account);
    SecretItem* item = secret_item_create_sync(collection, &impl_->schema, attrs, kLabel, value,
                                               SECRET_ITEM_CREATE_NONE, call.cancellable(), &error);
    g_hash_table_unref(attrs);
    secret_value_unref(value);
    g_object_unref(collection);
    if (item == nullptr)
        return VaultError::keychain(statusOf(error));
    std::string made = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    g_object_unref(item);
    impl_->remembered.reset();

    // Look again: a store that does not share the lock (an older version, or one without a runtime
    // directory) may have created an item at the same moment. Then this one goes again.
    auto after = impl_->find(account);
    if (after && after->count() == 1 && after->unlocked.front() == made)
        return success();
    (void)impl_->deleteAt(made);
    if (!after)
        return after.error();
    return VaultError::keychain(vault_status::kDuplicateItem);
}

Result<VaultItem> LibsecretVault::read(const std::string& account) {
    // Read on every forwarded message, so the usual read is one round trip: the secret of the item
    // found last time.
    Impl& d = *impl_;
    d.drainSignals();
    if (d.remembered && d.remembered->account == account) {
        auto bytes = d.reader.secretAt(d.remembered->path);
        d.drainSignals();
        if (bytes && d.remembered)
            return VaultItem{std::move(*bytes), d.remembered->ambiguous};
        d.remembered.reset();
        if (!bytes) {
            // A service that is gone or hung would fail the search the same way, only later.
            std::int32_t status = std::get<VaultError>(bytes.error()).status;
            if (status == vault_status::kTimedOut || status == vault_status::kNotAvailable)
                return bytes.error();
        }
    }

    auto found = d.reader.search({{"service", d.serviceName}, {"account", account}});
    if (!found)
        return found.error();
    // A locked item is not offered for unlocking: that would raise a prompt nobody answers.
    if (found->unlocked.empty())
        return VaultError::keychain(found->locked > 0 ? vault_status::kLocked : vault_status::kItemNotFound);
    d.drainSignals(); // what happened before the search is in its answer already
    d.remembered = Impl::Remembered{account, earliest(found->unlocked), found->count() > 1};
    VaultItem result{"", d.remembered->ambiguous};
    auto bytes = d.reader.secretAt(d.remembered->path);
    d.drainSignals(); // a change between the search and the fetch forgets the item again
    if (!bytes) {
        d.remembered.reset();
        // Deleted between the search and the fetch: as if the search had come a moment later.
        if (std::get<VaultError>(bytes.error()).status == 0)
            return VaultError::keychain(vault_status::kItemNotFound);
        return bytes.error();
    }
    result.bytes = std::move(*bytes);
    return result;
}

Status LibsecretVault::update(const std::string& account, std::string_view bytes) {
    auto found = impl_->find(account);
    if (!found)
        return found.error();
    if (found->unlocked.empty())
        return VaultError::keychain(found->locked > 0 ? vault_status::kLocked : vault_status::kItemNotFound);
    BoundedCall call(impl_->watchdog, impl_->timeout);
    GError* error = nullptr;
    SecretItem* item = secret_item_new_for_dbus_path_sync(impl_->service, earliest(found->unlocked).c_str(),
                                                          SECRET_ITEM_NONE, call.cancellable(), &error);
    if (item == nullptr)
        return VaultError::keychain(statusOf(error));
    SecretValue* value =
        secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
    gboolean ok = secret_item_set_secret_sync(item, value, call.cancellable(), &error);
    secret_value_unref(value);
    g_object_unref(item);
    if (!ok)
        return VaultError::keychain(statusOf(error));
    return success();
}

Status LibsecretVault::remove(const std::string& account) {
    auto found = impl_->find(account);
    if (!found)
        return found.error();
    if (found->locked > 0)
        return VaultError::keychain(vault_status::kLocked);
    impl_->remembered.reset();
    for (const std::string& path : found->unlocked)
        if (auto deleted = impl_->deleteAt(path); !deleted)
            return deleted;
    return success();
}

Status LibsecretVault::lockDefaultCollection() {
    if (auto connected = impl_->connect(); !connected)
        return connected;
    BoundedCall call(impl_->watchdog, impl_->timeout);
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        impl_->service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, call.cancellable(), &error);
    if (collection == nullptr)
        return VaultError::keychain(error ? statusOf(error) : vault_status::kNotAvailable);
    GList* objects = g_list_append(nullptr, collection);
    secret_service_lock_sync(impl_->service, objects, call.cancellable(), nullptr, &error);
    g_list_free(objects);
    g_object_unref(collection);
    if (error != nullptr)
        return VaultError::keychain(statusOf(error));
    return success();
}

} // namespace bridge
