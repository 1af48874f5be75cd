#include "LibsecretVault.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The D-Bus path calls (secret-paths.h) are marked unstable but have not changed since libsecret
// 0.7; they read an item in two round trips instead of building an item proxy per read.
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

struct ItemList {
    GList* items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
    SecretItem* firstUnlocked() const {
        for (GList* l = items; l != nullptr; l = l->next)
            if (!secret_item_get_locked(SECRET_ITEM(l->data)))
                return SECRET_ITEM(l->data);
        return nullptr;
    }
    bool anyLocked() const {
        for (GList* l = items; l != nullptr; l = l->next)
            if (secret_item_get_locked(SECRET_ITEM(l->data)))
                return true;
        return false;
    }
};

} // namespace

struct LibsecretVault::Impl {
    std::string serviceName;
    std::chrono::milliseconds timeout;
    SecretSchema schema{};
    SecretService* service = nullptr;
    Watchdog watchdog;

    Impl(std::string name, std::chrono::milliseconds callTimeout)
        : serviceName(std::move(name)), timeout(callTimeout) {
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

    Status connect() {
        if (service != nullptr)
            return success();
        BoundedCall call(watchdog, timeout);
        GError* error = nullptr;
        service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, call.cancellable(), &error);
        if (service == nullptr)
            return VaultError::keychain(statusOf(error));
        return success();
    }

    GHashTable* attributes(const std::string& account) const {
        GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(serviceName.c_str()));
        g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
        return table;
    }

    Status search(const std::string& account, SecretSearchFlags flags, ItemList& out) {
        if (auto connected = connect(); !connected)
            return connected;
        BoundedCall call(watchdog, timeout);
        GHashTable* attrs = attributes(account);
        GError* error = nullptr;
        out.items = secret_service_search_sync(service, &schema, attrs,
                                               static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_ALL),
                                               call.cancellable(), &error);
        g_hash_table_unref(attrs);
        if (error != nullptr)
            return VaultError::keychain(statusOf(error));
        return success();
    }
};

LibsecretVault::LibsecretVault(std::string serviceName, std::chrono::milliseconds callTimeout)
    : impl_(std::make_unique<Impl>(std::move(serviceName), callTimeout)) {}

LibsecretVault::~LibsecretVault() = default;

Status LibsecretVault::add(const std::string& account, std::string_view bytes) {
    // The Secret Service replaces a matching item silently; the keychain contract refuses it.
    ItemList existing;
    if (auto found = impl_->search(account, SECRET_SEARCH_NONE, existing); !found)
        return found;
    if (existing.items != nullptr)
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
    g_object_unref(item);
    return success();
}

Result<std::string> LibsecretVault::read(const std::string& account) {
    // Read on every forwarded message, so it stays at two round trips: search, then the secret.
    if (auto connected = impl_->connect(); !connected)
        return connected.error();
    BoundedCall call(impl_->watchdog, impl_->timeout);
    GHashTable* attrs = impl_->attributes(account);
    gchar** unlocked = nullptr;
    gchar** locked = nullptr;
    GError* error = nullptr;
    gboolean searched = secret_service_search_for_dbus_paths_sync(
        impl_->service, &impl_->schema, attrs, call.cancellable(), &unlocked, &locked, &error);
    g_hash_table_unref(attrs);
    if (!searched)
        return VaultError::keychain(statusOf(error));
    std::string path = unlocked != nullptr && unlocked[0] != nullptr ? unlocked[0] : "";
    bool anyLocked = locked != nullptr && locked[0] != nullptr;
    g_strfreev(unlocked);
    g_strfreev(locked);
    // A locked item is not offered for unlocking: that would raise a prompt nobody answers.
    if (path.empty())
        return VaultError::keychain(anyLocked ? vault_status::kLocked : vault_status::kItemNotFound);
    SecretValue* value = secret_service_get_secret_for_dbus_path_sync(impl_->service, path.c_str(),
                                                                      call.cancellable(), &error);
    if (value == nullptr)
        return VaultError::keychain(error != nullptr ? statusOf(error) : 0);
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    std::string bytes(data, length);
    secret_value_unref(value);
    return bytes;
}

Status LibsecretVault::update(const std::string& account, std::string_view bytes) {
    ItemList found;
    if (auto searched = impl_->search(account, SECRET_SEARCH_NONE, found); !searched)
        return searched;
    SecretItem* item = found.firstUnlocked();
    if (item == nullptr)
        return VaultError::keychain(found.anyLocked() ? vault_status::kLocked : vault_status::kItemNotFound);
    BoundedCall call(impl_->watchdog, impl_->timeout);
    SecretValue* value =
        secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
    GError* error = nullptr;
    gboolean ok = secret_item_set_secret_sync(item, value, call.cancellable(), &error);
    secret_value_unref(value);
    if (!ok)
        return VaultError::keychain(statusOf(error));
    return success();
}

Status LibsecretVault::remove(const std::string& account) {
    ItemList found;
    if (auto searched = impl_->search(account, SECRET_SEARCH_NONE, found); !searched)
        return searched;
    if (found.anyLocked())
        return VaultError::keychain(vault_status::kLocked);
    for (GList* l = found.items; l != nullptr; l = l->next) {
        BoundedCall call(impl_->watchdog, impl_->timeout);
        GError* error = nullptr;
        if (!secret_item_delete_sync(SECRET_ITEM(l->data), call.cancellable(), &error))
            return VaultError::keychain(statusOf(error));
    }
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
