// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SecretBusReader.h"

#include "CredentialVault.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <optional>

namespace bridge {

namespace {

// Reads items from the Secret Service over a private libdbus connection: it searches by
// attributes, fetches one secret and decrypts it, and hands on the signals that arrived meanwhile.
// Searching and fetching both start with open(), which makes the connection and the session if
// either is absent. They share the connection, the session path and the session key held in Impl;
// a lost connection drops all three, a lost session just the last two. Requests pass through
// Impl::call, which bounds the wait and turns D-Bus errors into vault statuses. Signals queue up
// while a call waits for its answer, so draining them belongs after a call.
constexpr const char* kBusName = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";
// No member is named, so the rule matches every signal of the collection interface; telling them
// apart is left to the callback given to drainSignals.
constexpr const char* kItemSignals =
    "type='signal',sender='org.freedesktop.secrets',interface='org.freedesktop.Secret.Collection'";
constexpr const char* kDhAlgorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";
// Also the width of the public key sent, the longest peer key accepted and the size of the padded
// shared value.
constexpr std::size_t kPrimeBytes = 128; // the 1024-bit group
constexpr std::size_t kKeyBytes = 16;    // AES-128
constexpr std::size_t kBlockBytes = 16;

using Key = std::array<unsigned char, kKeyBytes>;

// Sorts errors by name alone. An error that was never set has a null name, which becomes "" here,
// matches no candidate and ends as kFailed.
std::int32_t statusOfError(const DBusError& error) {
    const char* name = error.name != nullptr ? error.name : "";
    auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    if (is(DBUS_ERROR_NO_REPLY) || is(DBUS_ERROR_TIMEOUT) || is(DBUS_ERROR_TIMED_OUT))
        return vault_status::kTimedOut;
    // Either the bus cannot be reached or nobody owns the service's name. Since call() turns
    // auto-start off, a service that is not running shows up here too.
    if (is(DBUS_ERROR_SERVICE_UNKNOWN) || is(DBUS_ERROR_NAME_HAS_NO_OWNER) || is(DBUS_ERROR_DISCONNECTED) ||
        is(DBUS_ERROR_NO_SERVER) || is(DBUS_ERROR_FILE_NOT_FOUND) || is(DBUS_ERROR_SPAWN_EXEC_FAILED) ||
        is(DBUS_ERROR_NO_NETWORK) || is(DBUS_ERROR_IO_ERROR) || is(DBUS_ERROR_BAD_ADDRESS) ||
        is(DBUS_ERROR_AUTH_FAILED))
        return vault_status::kNotAvailable;
    if (is("org.freedesktop.Secret.Error.IsLocked"))
        return vault_status::kLocked;
    return vault_status::kFailed;
}

// The item is not there (deleted since it was found, or never was).
bool isNoSuchItem(const std::string& name) {
    // A vanished object may be reported with the service's own error or with a generic D-Bus one,
    // so all three names count. secretAt turns them into status 0.
    return name == "org.freedesktop.Secret.Error.NoSuchObject" || name == DBUS_ERROR_UNKNOWN_OBJECT ||
           name == DBUS_ERROR_UNKNOWN_METHOD;
}

// libdbus aborts on a string that is not UTF-8 or holds a NUL; C strings would also cut the NUL short.
bool isBusString(const std::string& text) {
    // The NUL test has to come first: the UTF-8 check reads a C string and would pass "ab\0cd" on
    // the strength of "ab".
    return text.find('\0') == std::string::npos && dbus_validate_utf8(text.c_str(), nullptr);
}

struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Clears the number's memory before releasing it, since the private exponent and the shared value
// are held this way.
struct BnClear {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnClear>;

// Our half of the session's key agreement: Diffie-Hellman in the second Oakley group (RFC 2409,
// generator 2), the shared value padded to the prime's length, then HKDF-SHA256 without salt or
// info down to one AES-128 key.
class KeyAgreement {
public:
    // Makes a fresh key pair. Any failing step ends the chain and leaves ok_ false, so callers
    // test ok() before using the public key.
    KeyAgreement() {
        BN_CTX* ctx = BN_CTX_new();
        prime_.reset(BN_get_rfc2409_prime_1024(nullptr));
        private_.reset(BN_secure_new());
        Bn range(BN_new()), generator(BN_new()), mine(BN_new());
        // With range = p-3 the random draw gives 0 to p-4, and adding 2 moves it to 2 to p-2,
        // which keeps out the trivial exponents 0 and 1. The public value, 2 to that power mod p,
        // is written big-endian with leading zeros to exactly 128 bytes.
        ok_ = ctx != nullptr && prime_ && private_ && range && generator && mine &&
              BN_copy(range.get(), prime_.get()) != nullptr && BN_sub_word(range.get(), 3) == 1 &&
              BN_priv_rand_range(private_.get(), range.get()) == 1 && BN_add_word(private_.get(), 2) == 1 &&
              BN_set_word(generator.get(), 2) == 1 &&
              BN_mod_exp_mont_consttime(mine.get(), generator.get(), private_.get(), prime_.get(), ctx,
                                        nullptr) == 1 &&
              BN_bn2binpad(mine.get(), public_.data(), static_cast<int>(public_.size())) ==
                  static_cast<int>(public_.size());
        BN_CTX_free(ctx);
    }

    bool ok() const { return ok_; }
    const std::array<unsigned char, kPrimeBytes>& publicKey() const { return public_; }

    // Combines the peer's public value with our private exponent. The result is empty when the
    // peer's value has a bad length or range, or when an OpenSSL step fails.
    std::optional<Key> derive(const unsigned char* peer, std::size_t length) const {
        // The upper bound also keeps the cast to int below in range. A shorter value is fine, as a
        // peer may drop leading zeros.
        if (!ok_ || length == 0 || length > kPrimeBytes)
            return std::nullopt;
        BN_CTX* ctx = BN_CTX_new();
        Bn theirs(BN_bin2bn(peer, static_cast<int>(length), nullptr));
        // Becomes p-1; the strict comparisons on both sides then accept 2 to p-2.
        Bn upper(BN_dup(prime_.get()));
        Bn shared(BN_secure_new());
        // Both sides must hash the same 128 bytes. A shared value that needs only 127 gets one
        // leading zero byte; without it the two keys would differ.
        std::array<unsigned char, kPrimeBytes> secret{};
        // A peer value of 0, 1 or p-1 would force a known shared value.
        bool ok = ctx != nullptr && theirs && upper && shared && BN_sub_word(upper.get(), 1) == 1 &&
                  BN_cmp(theirs.get(), BN_value_one()) > 0 && BN_cmp(theirs.get(), upper.get()) < 0 &&
                  BN_mod_exp_mont_consttime(shared.get(), theirs.get(), private_.get(), prime_.get(), ctx,
                                            nullptr) == 1 &&
                  BN_bn2binpad(shared.get(), secret.data(), static_cast<int>(secret.size())) ==
                      static_cast<int>(secret.size());
        BN_CTX_free(ctx);
        std::optional<Key> key;
        if (ok)
            key = hkdf(secret);
        // Runs on success and failure alike, so the shared value does not linger on the stack.
        OPENSSL_cleanse(secret.data(), secret.size());
        return key;
    }

private:
    // The input is not const because OSSL_PARAM takes plain pointers, though it is only read.
    static std::optional<Key> hkdf(std::array<unsigned char, kPrimeBytes>& input) {
        EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr);
        EVP_KDF_CTX* ctx = kdf != nullptr ? EVP_KDF_CTX_new(kdf) : nullptr;
        // The context holds its own reference to the algorithm, so this one can go at once; a null
        // argument is accepted.
        EVP_KDF_free(kdf);
        if (ctx == nullptr)
            return std::nullopt;
        char digest[] = "SHA256";
        // The parameters point at `digest` and `input` without copying them, so both must live
        // until the derivation is done. A length of 0 for the digest name means "use strlen", and
        // the end entry terminates the list.
        OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, input.data(), input.size()),
            OSSL_PARAM_construct_end(),
        };
        Key key{};
        bool ok = EVP_KDF_derive(ctx, key.data(), key.size(), params) == 1;
        EVP_KDF_CTX_free(ctx);
        if (!ok)
            return std::nullopt;
        return key;
    }

    Bn prime_;
    Bn private_;
    std::array<unsigned char, kPrimeBytes> public_{};
    bool ok_ = false;
};

// Undoes AES-128-CBC and strips the padding. A 20-byte secret arrives as 32 bytes: the update
// yields 16, the final step 4, and 20 are kept.
std::optional<std::string> decrypt(const Key& key, const unsigned char* iv, std::size_t ivLength,
                                   const unsigned char* data, std::size_t length) {
    // Padding adds at least one byte, so even an empty secret arrives as a full block of 16;
    // length 0 is therefore malformed. The INT_MAX bound protects the cast for OpenSSL.
    if (ivLength != kBlockBytes || length == 0 || length % kBlockBytes != 0 || length > INT_MAX)
        return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr)
        return std::nullopt;
    std::string plain(length, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int body = 0;
    int tail = 0;
    // The final step checks the PKCS#7 padding: a wrong key or a damaged value fails here.
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv) == 1 &&
              EVP_DecryptUpdate(ctx, out, &body, data, static_cast<int>(length)) == 1 &&
              EVP_DecryptFinal_ex(ctx, out + body, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // On failure nothing is kept and the whole buffer is wiped, including blocks already
    // decrypted. On success just the leftover behind the plaintext is wiped, before the resize
    // puts it out of reach.
    std::size_t kept = ok ? static_cast<std::size_t>(body + tail) : 0;
    OPENSSL_cleanse(plain.data() + kept, plain.size() - kept);
    if (!ok)
        return std::nullopt;
    plain.resize(kept);
    return plain;
}

// The bytes of an "ay" at the iterator.
bool readBytes(DBusMessageIter* iter, const unsigned char*& data, int& length) {
    // Both types are checked before descending, because libdbus requires the caller to know that
    // the elements are of a fixed-size type. The pointer handed out lies inside the message, so
    // the message must outlive its use.
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(iter) != DBUS_TYPE_BYTE)
        return false;
    DBusMessageIter bytes;
    dbus_message_iter_recurse(iter, &bytes);
    const unsigned char* p = nullptr;
    length = 0;
    dbus_message_iter_get_fixed_array(&bytes, &p, &length);
    // An empty array may give a null pointer; callers get a valid one with length 0 instead.
    data = length > 0 ? p : reinterpret_cast<const unsigned char*>("");
    return true;
}

} // namespace

// A null connection means not connected and an empty `session` means none is open. open() judges
// by these two what is still to be done, so a failing step must leave them so.
struct SecretBusReader::Impl {
    std::chrono::milliseconds timeout;
    Session wanted;
    DBusConnection* connection = nullptr;
    std::string session;
    // While this is empty, secretAt returns the received bytes undecrypted.
    std::optional<Key> key; // set for an encrypted session

    Impl(std::chrono::milliseconds t, Session s) : timeout(t), wanted(s) {}

    ~Impl() { close(); }

    // libdbus takes -1 as "use the default", so zero and negative timeouts become 1 ms; a huge
    // count is cut to INT_MAX instead of overflowing.
    int timeoutMs() const { return static_cast<int>(std::clamp<long long>(timeout.count(), 1, INT_MAX)); }

    // Keeps the connection, and with it the signal subscription. The key is wiped first because
    // reset() alone would leave its bytes in memory.
    void forgetSession() {
        session.clear();
        if (key)
            OPENSSL_cleanse(key->data(), key->size());
        key.reset();
    }

    void close() {
        if (connection != nullptr) {
            // A private connection must be closed explicitly before its last reference goes. The
            // session goes with it, as it belongs to this connection; calling close() twice is
            // harmless.
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
        forgetSession();
    }

    // One call, bounded by the timeout. A dropped connection is closed, so that the next read
    // connects afresh.
    Result<Message> call(DBusMessage* raw, std::string* errorName = nullptr) {
        // Takes ownership at once, so callers never release a request. They may also pass the null
        // of a failed allocation, which comes back as kFailed.
        Message request(raw);
        if (!request)
            return VaultError::keychain(vault_status::kFailed);
        // Keeps a read from launching the service: if it is not running, the call fails and is
        // reported as not available.
        dbus_message_set_auto_start(request.get(), FALSE);
        DBusError error;
        dbus_error_init(&error);
        // An error reply also returns null here with `error` filled in, so a non-null reply is a
        // regular answer.
        DBusMessage* reply =
            dbus_connection_send_with_reply_and_block(connection, request.get(), timeoutMs(), &error);
        if (reply == nullptr) {
            // The status and the name must be taken before dbus_error_free, which releases the
            // name.
            std::int32_t status = statusOfError(error);
            if (errorName != nullptr && error.name != nullptr)
                *errorName = error.name;
            dbus_error_free(&error);
            // A lost connection overrides the status found above. After this branch `connection`
            // is null, so a caller must go through open() before the next call.
            if (!dbus_connection_get_is_connected(connection)) {
                close();
                return VaultError::keychain(vault_status::kNotAvailable);
            }
            return VaultError::keychain(status);
        }
        return Message(reply);
    }

    Status connect() {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address == nullptr || address[0] == '\0')
            return VaultError::keychain(vault_status::kNotAvailable);
        DBusError error;
        dbus_error_init(&error);
        // A private connection can be closed without disturbing other users of the bus in this
        // process. It is not registered with the bus automatically, hence the explicit Hello,
        // which must be the first call.
        connection = dbus_connection_open_private(address, &error);
        dbus_error_free(&error);
        if (connection == nullptr)
            return VaultError::keychain(vault_status::kNotAvailable);
        // Losing the bus must not end the process; call() notices the loss instead.
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
        // The bus's own greeting and the signal subscription, made here so both are bounded.
        auto hello =
            call(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
        if (!hello) {
            // Without this, open() would find a connection next time and skip the greeting and the
            // subscription. call() may have closed it already, which does no harm.
            close();
            return hello.error();
        }
        DBusMessage* match =
            dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch");
        const char* rule = kItemSignals;
        if (match != nullptr)
            dbus_message_append_args(match, DBUS_TYPE_STRING, &rule, DBUS_TYPE_INVALID);
        auto subscribed = call(match);
        // The subscription is confirmed before any search, so changes made after a search's answer
        // are signalled on this connection.
        if (!subscribed) {
            close();
            return subscribed.error();
        }
        return success();
    }

    Status openSession() {
        if (wanted == Session::negotiate) {
            // Lives for this one negotiation, so each session gets a new key pair.
            KeyAgreement agreement;
            if (!agreement.ok())
                return VaultError::keychain(vault_status::kFailed);
            DBusMessage* request =
                dbus_message_new_method_call(kBusName, kServicePath, kServiceInterface, "OpenSession");
            if (request != nullptr) {
                DBusMessageIter args, variant, bytes;
                const char* algorithm = kDhAlgorithm;
                const unsigned char* mine = agreement.publicKey().data();
                // Builds the arguments (s, v), the variant holding our public key as an "ay".
                // Containers are closed innermost first, as libdbus requires.
                dbus_message_iter_init_append(request, &args);
                dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &algorithm);
                dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "ay", &variant);
                dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &bytes);
                dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &mine,
                                                     static_cast<int>(agreement.publicKey().size()));
                dbus_message_iter_close_container(&variant, &bytes);
                dbus_message_iter_close_container(&args, &variant);
            }
            // Stays empty unless the call fails with a named error; that name decides below
            // between falling back and giving up.
            std::string refusal;
            auto reply = call(request, &refusal);
            if (reply) {
                DBusMessageIter args, variant;
                // This and `path` point into the reply, so the key is derived and the path copied
                // while the reply is still alive.
                const unsigned char* theirs = nullptr;
                int length = 0;
                const char* path = nullptr;
                if (dbus_message_iter_init(reply->get(), &args) &&
                    dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
                    dbus_message_iter_recurse(&args, &variant);
                    if (readBytes(&variant, theirs, length) && dbus_message_iter_next(&args) &&
                        dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_OBJECT_PATH)
                        dbus_message_iter_get_basic(&args, &path);
                }
                // `path` is set only if the whole answer had the expected shape, so one test
                // covers every mismatch. On failure `session` stays empty and the next open()
                // negotiates again.
                key = path != nullptr ? agreement.derive(theirs, static_cast<std::size_t>(length)) : std::nullopt;
                if (!key)
                    return VaultError::keychain(vault_status::kFailed);
                session = path;
                return success();
            }
            // Only a service without the algorithm gets a plain session; any other failure stands.
            if (refusal != DBUS_ERROR_NOT_SUPPORTED)
                return reply.error();
        }

        // Reached when a plain session was asked for or the service refused the algorithm. `key`
        // is empty in both cases and stays so.
        DBusMessage* request = dbus_message_new_method_call(kBusName, kServicePath, kServiceInterface, "OpenSession");
        if (request != nullptr) {
            DBusMessageIter args, variant;
            const char* algorithm = "plain";
            const char* empty = "";
            dbus_message_iter_init_append(request, &args);
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &algorithm);
            dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "s", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &empty);
            dbus_message_iter_close_container(&args, &variant);
        }
        auto reply = call(request);
        if (!reply)
            return reply.error();
        DBusMessageIter args;
        const char* path = nullptr;
        // Steps over the first output, which carries nothing needed for a plain session, to the
        // session path.
        if (dbus_message_iter_init(reply->get(), &args) && dbus_message_iter_next(&args) &&
            dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_OBJECT_PATH)
            dbus_message_iter_get_basic(&args, &path);
        if (path == nullptr)
            return VaultError::keychain(vault_status::kFailed);
        session = path;
        return success();
    }
};

SecretBusReader::SecretBusReader(std::chrono::milliseconds callTimeout, Session session)
    : impl_(std::make_unique<Impl>(callTimeout, session)) {}

SecretBusReader::~SecretBusReader() = default;

Status SecretBusReader::open() {
    // A connection without a session is a normal state, left by forgetSession() or a failed
    // negotiation. Then only the session is opened anew, and queued signals survive.
    if (impl_->connection != nullptr && !impl_->session.empty())
        return success();
    if (impl_->connection == nullptr)
        if (auto connected = impl_->connect(); !connected)
            return connected;
    return impl_->openSession();
}

bool SecretBusReader::encrypted() const {
    // Also false before the first open() and after the session was dropped.
    return impl_->key.has_value();
}

Result<ItemSearch> SecretBusReader::search(const std::vector<std::pair<std::string, std::string>>& attributes) {
    // Checked before open(), so bad input is refused without touching the bus.
    for (const auto& [name, value] : attributes)
        if (!isBusString(name) || !isBusString(value))
            return VaultError::invalidInput();
    if (auto opened = open(); !opened)
        return opened.error();
    DBusMessage* request = dbus_message_new_method_call(kBusName, kServicePath, kServiceInterface, "SearchItems");
    if (request != nullptr) {
        DBusMessageIter args, dict, entry;
        dbus_message_iter_init_append(request, &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{ss}", &dict);
        for (const auto& [name, value] : attributes) {
            const char* n = name.c_str();
            const char* v = value.c_str();
            // A dict entry takes a null signature, since the array's "{ss}" already fixes its
            // types.
            dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &n);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &v);
            dbus_message_iter_close_container(&dict, &entry);
        }
        dbus_message_iter_close_container(&args, &dict);
    }
    auto reply = impl_->call(request);
    if (!reply)
        return reply.error();

    // The answer holds two lists of paths, unlocked items first and then locked ones. With two
    // paths in the first and one in the second, `unlocked` has 2 entries, `locked` is 1 and
    // count() gives 3.
    ItemSearch found;
    DBusMessageIter args;
    bool ok = dbus_message_iter_init(reply->get(), &args);
    for (int list = 0; ok && list < 2; ++list) {
        if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY ||
            dbus_message_iter_get_element_type(&args) != DBUS_TYPE_OBJECT_PATH) {
            ok = false;
            break;
        }
        DBusMessageIter paths;
        dbus_message_iter_recurse(&args, &paths);
        for (; dbus_message_iter_get_arg_type(&paths) == DBUS_TYPE_OBJECT_PATH; dbus_message_iter_next(&paths)) {
            const char* path = nullptr;
            dbus_message_iter_get_basic(&paths, &path);
            // Locked items are merely counted; their paths are not kept.
            if (list == 0)
                found.unlocked.emplace_back(path);
            else
                ++found.locked;
        }
        // After the first list there must be a second one to step to, or the answer is malformed.
        // After the second nothing more is needed.
        ok = list == 1 || dbus_message_iter_next(&args);
    }
    if (!ok)
        return VaultError::keychain(vault_status::kFailed);
    return found;
}

Result<std::string> SecretBusReader::secretAt(const std::string& path) {
    // Such a path cannot name an item, so it gets the same status 0 as a missing one; libdbus must
    // not be given it as an object path.
    if (!isBusString(path) || !dbus_validate_path(path.c_str(), nullptr))
        return VaultError::keychain(0);
    // A placeholder: each pass either replaces it or returns.
    Result<Message> reply = VaultError::keychain(vault_status::kFailed);
    // A second pass happens only after a NoSession error. open() then finds the session empty and
    // makes a new one, possibly with a new key.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto opened = open(); !opened)
            return opened.error();
        DBusMessage* request =
            dbus_message_new_method_call(kBusName, kServicePath, kServiceInterface, "GetSecrets");
        if (request != nullptr) {
            DBusMessageIter args, items;
            const char* item = path.c_str();
            // Fetched anew in each pass, because the second one runs with a different session.
            const char* session = impl_->session.c_str();
            dbus_message_iter_init_append(request, &args);
            dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "o", &items);
            dbus_message_iter_append_basic(&items, DBUS_TYPE_OBJECT_PATH, &item);
            dbus_message_iter_close_container(&args, &items);
            dbus_message_iter_append_basic(&args, DBUS_TYPE_OBJECT_PATH, &session);
        }
        std::string refusal;
        reply = impl_->call(request, &refusal);
        if (reply)
            break;
        if (isNoSuchItem(refusal))
            return VaultError::keychain(0);
        // A restarted service has forgotten our session: open a new one and ask once more.
        if (refusal != "org.freedesktop.Secret.Error.NoSession")
            return reply.error();
        impl_->forgetSession();
    }
    // Reached with an error when the new session was refused as unknown too.
    if (!reply)
        return reply.error();

    // a{o(oayays)}: the secrets of the unlocked items asked for; a missing entry is no item.
    DBusMessageIter args, dict;
    if (!dbus_message_iter_init(reply->get(), &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&args) != DBUS_TYPE_DICT_ENTRY)
        return VaultError::keychain(vault_status::kFailed);
    dbus_message_iter_recurse(&args, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, secret;
        dbus_message_iter_recurse(&dict, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_OBJECT_PATH)
            continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        // The middle test also moves the iterator from the path to the secret's struct, so it must
        // stay between the other two.
        if (path != key || !dbus_message_iter_next(&entry) ||
            dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRUCT)
            continue;
        dbus_message_iter_recurse(&entry, &secret);
        const unsigned char* parameters = nullptr;
        const unsigned char* value = nullptr;
        int parametersLength = 0;
        int valueLength = 0;
        // Reads the struct's fields in order: session path, parameters, value. The content type
        // that follows is not needed.
        if (dbus_message_iter_get_arg_type(&secret) != DBUS_TYPE_OBJECT_PATH || !dbus_message_iter_next(&secret) ||
            !readBytes(&secret, parameters, parametersLength) || !dbus_message_iter_next(&secret) ||
            !readBytes(&secret, value, valueLength))
            return VaultError::keychain(vault_status::kFailed);
        if (!impl_->key)
            return std::string(reinterpret_cast<const char*>(value), static_cast<std::size_t>(valueLength));
        // In an encrypted session the parameters are the initialisation vector; decrypt checks
        // that it is 16 bytes long.
        auto plain = decrypt(*impl_->key, parameters, static_cast<std::size_t>(parametersLength), value,
                             static_cast<std::size_t>(valueLength));
        if (!plain)
            return VaultError::keychain(vault_status::kFailed);
        return std::move(*plain);
    }
    return VaultError::keychain(0);
}

void SecretBusReader::drainSignals(
    const std::function<void(std::string_view member, std::string_view item)>& onSignal) {
    if (impl_->connection == nullptr)
        return;
    // Only what is queued already: an answer's arrival has queued every signal sent before it.
    while (DBusMessage* raw = dbus_connection_pop_message(impl_->connection)) {
        // Owns the message for one pass. The views given to the callback point into it, so a
        // callback that wants to keep them must copy.
        Message message(raw);
        if (dbus_message_get_type(raw) != DBUS_MESSAGE_TYPE_SIGNAL)
            continue; // a late answer to a call that timed out
        // The bus's own signals, such as NameAcquired after the greeting, land in the same queue
        // and are dropped here.
        const char* interface = dbus_message_get_interface(raw);
        const char* member = dbus_message_get_member(raw);
        if (interface == nullptr || member == nullptr || std::strcmp(interface, "org.freedesktop.Secret.Collection") != 0)
            continue;
        // Stays empty for a signal whose first argument is not an object path; the callback is
        // still called.
        const char* item = "";
        DBusMessageIter args;
        if (dbus_message_iter_init(raw, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_OBJECT_PATH)
            dbus_message_iter_get_basic(&args, &item);
        onSignal(member, item);
    }
}

} // namespace bridge
