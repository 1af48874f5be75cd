// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SecretStoreProbe.h"

// Reaches into the keyring through libsecret to look at and arrange items by their D-Bus path,
// apart from the vault under test. It can create duplicates, move an item to another account and
// read one exact item. Its calls share libsecret's service proxy for the process and turn reported
// errors into std::runtime_error, so a broken setup stops the test.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>
#include <stdexcept>

namespace bridge::testing {

namespace {

// Keeps a pointer to the name's characters, not a copy, so the string passed in must outlive this
// object. With DONT_MATCH_NAME a search goes by service and account and ignores the schema name
// stored with the item.
struct Schema {
    SecretSchema schema{};
    explicit Schema(const std::string& name) {
        schema.name = name.c_str();
        schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // The null name marks the end of the attribute list for libsecret.
        schema.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    }
};

// libsecret hands out one proxy per process, opened with a session for transferring secrets. After
// a daemon restart it has to be dropped with secret_service_disconnect before this can reach the
// new daemon.
SecretService* service() {
    GError* error = nullptr;
    SecretService* s = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (s == nullptr)
        throw std::runtime_error(error->message);
    return s;
}

// Takes ownership of the error and does nothing for null. The message is copied first because
// freeing the error frees its text.
void check(GError* error) {
    if (error != nullptr) {
        std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
}

// The table has no free functions and borrows the characters of both strings, so they must outlive
// it; unref releases the table alone.
GHashTable* attributesOf(const std::string& service, const std::string& account) {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    return table;
}

} // namespace

SecretStoreProbe::SecretStoreProbe(std::string serviceName) : serviceName_(std::move(serviceName)) {}

std::vector<std::string> SecretStoreProbe::items(const std::string& account) const {
    Schema schema(serviceName_);
    GHashTable* attrs = attributesOf(serviceName_, account);
    gchar** unlocked = nullptr;
    gchar** locked = nullptr;
    GError* error = nullptr;
    secret_service_search_for_dbus_paths_sync(service(), &schema.schema, attrs, nullptr, &unlocked, &locked,
                                              &error);
    // Released before check, which may throw.
    g_hash_table_unref(attrs);
    check(error);
    std::vector<std::string> out;
    // Lists unlocked paths first, then locked ones, so an item is reported whatever its lock
    // state. The null test covers a list that was not filled in.
    for (gchar** list : {unlocked, locked})
        for (gchar** p = list; p != nullptr && *p != nullptr; ++p)
            out.emplace_back(*p);
    g_strfreev(unlocked);
    g_strfreev(locked);
    return out;
}

std::string SecretStoreProbe::secretAt(const std::string& path) const {
    GError* error = nullptr;
    SecretValue* value =
        secret_service_get_secret_for_dbus_path_sync(service(), path.c_str(), nullptr, &error);
    check(error);
    // libsecret can return null with no error set, which check lets through.
    if (value == nullptr)
        throw std::runtime_error("no secret at " + path);
    gsize length = 0;
    // The length comes from libsecret, so secrets containing zero bytes are kept whole.
    const gchar* data = secret_value_get(value, &length);
    std::string bytes(data, length);
    secret_value_unref(value);
    return bytes;
}

std::string SecretStoreProbe::create(const std::string& account, const std::string& bytes) const {
    Schema schema(serviceName_);
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(service(), SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    check(error);
    // Passing the size keeps embedded zero bytes; a length of -1 would make libsecret stop at the
    // first one.
    SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "text/plain");
    GHashTable* attrs = attributesOf(serviceName_, account);
    // Without the replace flag an item with the same attributes is left alone and a second is
    // added, which is how tests get two items for one account.
    SecretItem* item = secret_item_create_sync(collection, &schema.schema, attrs, "test item", value,
                                               SECRET_ITEM_CREATE_NONE, nullptr, &error);
    g_hash_table_unref(attrs);
    secret_value_unref(value);
    g_object_unref(collection);
    check(error);
    // The path belongs to the item proxy, so it is copied before the proxy is released.
    std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    g_object_unref(item);
    return path;
}

// Rewrites the attributes of the item at this path while its secret and path stay the same. A
// search for the old account then no longer finds it.
void SecretStoreProbe::setAccount(const std::string& path, const std::string& account) const {
    Schema schema(serviceName_);
    GError* error = nullptr;
    SecretItem* item =
        secret_item_new_for_dbus_path_sync(service(), path.c_str(), SECRET_ITEM_NONE, nullptr, &error);
    check(error);
    GHashTable* attrs = attributesOf(serviceName_, account);
    secret_item_set_attributes_sync(item, &schema.schema, attrs, nullptr, &error);
    g_hash_table_unref(attrs);
    g_object_unref(item);
    check(error);
}

} // namespace bridge::testing
