// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LibsecretVault.h"
#include "SecretBusReader.h"

#include "SecretStoreProbe.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

using namespace bridge;
using bridge::testing::SecretStoreProbe;
using namespace std::chrono_literals;

// Runs LibsecretVault and SecretBusReader against a live Secret Service and checks the bytes and
// status codes they give back. The Vault tests cover the ordinary life of an item, with
// SecretStoreProbe making states that the vault's own calls refuse to make. The VaultFaults tests
// break the environment instead: they lock the collection, stop or replace the keyring daemon, or
// point at a bus that does not exist. Some of those leave items, a locked collection or a changed
// environment variable behind, so they depend on a keyring and process not shared with later
// tests.
extern char** environ;

// These suites run under scripts/with-secret-service: a private bus and keyring per test run.

namespace {

// std::get throws std::bad_variant_access when the error holds another alternative, so a wrong
// kind of error fails the test instead of being compared as a number.
std::int32_t statusOf(const BridgeError& e) {
    return std::get<VaultError>(e).status;
}

// Service and account together name an item, so tests sharing this service keep apart by using
// account ids of their own or by removing what they added.
const std::string kService = "test.tavrin.mcp-connection";
const std::string kAccount = "0f8fad5b-d9cb-469f-a165-70867728950e";

} // namespace

TEST(Vault, AddReadUpdateRemove) {
    LibsecretVault vault(kService);
    // The odd spacing and the newline matter: JSON that was parsed and written out again would
    // come back different.
    const std::string bytes = "{ \"token\": \"a\",\n \"accessExpiresAt\": 1, \"refreshToken\": \"b\" }";
    ASSERT_TRUE(vault.add(kAccount, bytes));
    EXPECT_EQ(vault.read(kAccount)->bytes, bytes) << "stored exactly as received";

    ASSERT_TRUE(vault.update(kAccount, "renewed"));
    EXPECT_EQ(vault.read(kAccount)->bytes, "renewed");

    // Another process (a fresh connection) sees the same item.
    EXPECT_EQ(LibsecretVault(kService).read(kAccount)->bytes, "renewed");

    ASSERT_TRUE(vault.remove(kAccount));
    EXPECT_EQ(statusOf(vault.read(kAccount).error()), vault_status::kItemNotFound);
}

TEST(Vault, DuplicateAddKeepsTheFirst) {
    LibsecretVault vault(kService);
    const std::string account = "11111111-2222-3333-4444-555555555555";
    ASSERT_TRUE(vault.add(account, "first"));
    // The second add must fail without touching the stored bytes, which is why the read below
    // still expects "first".
    auto second = vault.add(account, "second");
    ASSERT_FALSE(second);
    EXPECT_EQ(statusOf(second.error()), vault_status::kDuplicateItem);
    EXPECT_EQ(vault.read(account)->bytes, "first");
    EXPECT_TRUE(vault.remove(account));
}

TEST(Vault, MissingItems) {
    LibsecretVault vault(kService);
    const std::string account = "22222222-2222-3333-4444-555555555555";
    EXPECT_EQ(statusOf(vault.read(account).error()), vault_status::kItemNotFound);
    // Update must not create the item it fails to find; remove, in contrast, treats a missing item
    // as done.
    EXPECT_EQ(statusOf(vault.update(account, "x").error()), vault_status::kItemNotFound);
    EXPECT_TRUE(vault.remove(account)) << "deleting nothing succeeds";
}

TEST(Vault, ItemIdentityIsServiceAndAccountAsGiven) {
    LibsecretVault vault(kService);
    LibsecretVault other("other.tavrin.mcp-connection");
    // The two ids differ in letter case alone, so a lookup that folded case would find the wrong
    // item.
    const std::string lower = "aaaaaaaa-2222-3333-4444-555555555555";
    const std::string upper = "AAAAAAAA-2222-3333-4444-555555555555";
    ASSERT_TRUE(vault.add(lower, "lower"));
    EXPECT_EQ(statusOf(vault.read(upper).error()), vault_status::kItemNotFound);
    EXPECT_EQ(statusOf(other.read(lower).error()), vault_status::kItemNotFound);
    // Succeeds because the upper-case id is a separate item; with folded case this would be a
    // duplicate.
    ASSERT_TRUE(vault.add(upper, "upper"));
    EXPECT_EQ(vault.read(lower)->bytes, "lower");
    EXPECT_TRUE(vault.remove(lower));
    EXPECT_EQ(vault.read(upper)->bytes, "upper");
    EXPECT_TRUE(vault.remove(upper));
}

TEST(Vault, EveryReadSeesTheItemAsItIsNow) {
    // The changes another program can make between two messages of a serve run.
    LibsecretVault vault(kService);
    // A second vault on the same service plays the other program, so the first one is not told
    // about the changes.
    LibsecretVault elsewhere(kService);
    SecretStoreProbe probe(kService);
    const std::string account = "55555555-2222-3333-4444-555555555555";
    ASSERT_TRUE(elsewhere.add(account, "first"));
    EXPECT_EQ(vault.read(account)->bytes, "first");
    // Reading twice gives anything remembered from the first read a chance to be used, which the
    // changes below would then expose as stale.
    EXPECT_EQ(vault.read(account)->bytes, "first");

    ASSERT_TRUE(elsewhere.update(account, "renewed"));
    EXPECT_EQ(vault.read(account)->bytes, "renewed") << "a new secret on the same item";

    ASSERT_TRUE(elsewhere.remove(account));
    EXPECT_EQ(statusOf(vault.read(account).error()), vault_status::kItemNotFound);
    // The account is the same but the item is a new one, so an answer tied to the removed item
    // would be wrong here.
    ASSERT_TRUE(elsewhere.add(account, "stored again"));
    EXPECT_EQ(vault.read(account)->bytes, "stored again");

    const std::string moved = "66666666-2222-3333-4444-555555555555";
    auto paths = probe.items(account);
    // An assertion rather than an expectation, because paths[0] is used next.
    ASSERT_EQ(paths.size(), 1u);
    // Rewrites the account on the existing item, so its path stays valid while its owner changes.
    // Looking up by a remembered path would still return "stored again" for the old account.
    probe.setAccount(paths[0], moved);
    EXPECT_EQ(statusOf(vault.read(account).error()), vault_status::kItemNotFound)
        << "the item now belongs to another connection";
    EXPECT_EQ(vault.read(moved)->bytes, "stored again");
    EXPECT_TRUE(vault.remove(moved));
}

TEST(Vault, TwoItemsLeftByAnOlderVersion) {
    LibsecretVault vault(kService);
    SecretStoreProbe probe(kService);
    const std::string account = "77777777-2222-3333-4444-555555555555";
    // The probe makes both items, since vault.add would refuse the second with kDuplicateItem.
    const std::string first = probe.create(account, "first");
    const std::string second = probe.create(account, "second");

    // Two rounds on one vault show that the choice between the items does not change from one read
    // to the next.
    for (int round = 0; round < 2; ++round) {
        auto r = vault.read(account);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->bytes, "first") << "the one stored first, every time";
        EXPECT_TRUE(r->ambiguous);
    }
    EXPECT_EQ(LibsecretVault(kService).read(account)->bytes, "first") << "and in every process";

    // Had the renewal gone to the second item, the next read would still return the old "first".
    ASSERT_TRUE(vault.update(account, "renewed"));
    EXPECT_EQ(probe.secretAt(first), "renewed") << "a renewal writes the item that was read";
    EXPECT_EQ(probe.secretAt(second), "second");

    EXPECT_EQ(statusOf(vault.add(account, "third").error()), vault_status::kDuplicateItem);
    EXPECT_TRUE(vault.remove(account));
    EXPECT_TRUE(probe.items(account).empty()) << "delete clears both";
    // With both items gone, the add is no duplicate and the read is no longer ambiguous.
    EXPECT_TRUE(vault.add(account, "one"));
    EXPECT_FALSE(vault.read(account)->ambiguous);
    EXPECT_TRUE(vault.remove(account));
}

TEST(Vault, ReaderSessionsGiveTheSecretAsStored) {
    // The encrypted session is what the keyring offers; the plain one is what a service without it
    // gets. Lengths around the cipher's 16-byte blocks, and bytes that are not text.
    SecretStoreProbe probe(kService);
    const std::string account = "88888888-2222-3333-4444-555555555555";
    // The explicit length of 9 counts the leading zero byte, two non-text bytes and the six
    // characters of " bytes". Without it the string would end at the zero byte and be empty.
    const std::string secrets[] = {"", "x", std::string(15, 'a'), std::string(16, 'b'), std::string(17, 'c'),
                                   std::string("\0\xff\x80 bytes", 9), std::string(4000, 'd')};
    for (auto session : {SecretBusReader::Session::negotiate, SecretBusReader::Session::plain}) {
        SecretBusReader reader(5s, session);
        ASSERT_TRUE(reader.open());
        // Guards the test itself: a negotiated session that fell back to plain would leave the
        // encrypted path untested.
        EXPECT_EQ(reader.encrypted(), session == SecretBusReader::Session::negotiate);
        for (const std::string& secret : secrets) {
            // Written through libsecret and read back through the reader, so a mistake shared by
            // both directions of one implementation cannot hide.
            const std::string path = probe.create(account, secret);
            auto found = reader.search({{"service", kService}, {"account", account}});
            ASSERT_TRUE(found);
            // Exactly one path may match, which holds because every pass removes its item before
            // the next one creates another under the same account.
            ASSERT_EQ(found->unlocked, std::vector<std::string>{path});
            auto read = reader.secretAt(path);
            ASSERT_TRUE(read) << secret.size() << " bytes";
            EXPECT_EQ(*read, secret) << secret.size() << " bytes";
            ASSERT_TRUE(LibsecretVault(kService).remove(account));
            // The path outlives the item. Reading it must give an error with status 0, not an
            // empty secret, which is itself a valid value in the list above.
            auto gone = reader.secretAt(path);
            ASSERT_FALSE(gone);
            EXPECT_EQ(statusOf(gone.error()), 0) << "no item there";
        }
    }
}

TEST(VaultFaults, LockedCollectionIsNotAMissingItem) {
    LibsecretVault vault(kService);
    const std::string account = "33333333-2222-3333-4444-555555555555";
    ASSERT_TRUE(vault.add(account, "kept"));
    ASSERT_EQ(vault.read(account)->bytes, "kept"); // the item is known before the lock
    // The collection is still locked and the item still stored when the test ends.
    ASSERT_TRUE(vault.lockDefaultCollection());
    EXPECT_EQ(statusOf(vault.read(account).error()), vault_status::kLocked);
    EXPECT_EQ(statusOf(vault.update(account, "x").error()), vault_status::kLocked);
    // Uses an account that is not stored, so the refusal can come from the lock and not from a
    // duplicate.
    EXPECT_EQ(statusOf(vault.add("44444444-2222-3333-4444-555555555555", "x").error()),
              vault_status::kLocked);
}

TEST(VaultFaults, HungServiceIsBounded) {
    const char* pid = std::getenv("TAVRIN_TEST_KEYRING_PID");
    ASSERT_NE(pid, nullptr) << "run under scripts/with-secret-service";
    // A one-second limit against the five seconds allowed below leaves room for a slow machine
    // while still catching an unbounded wait.
    LibsecretVault vault(kService, 1000ms);
    ASSERT_TRUE(vault.add(kAccount, "kept"));
    ASSERT_TRUE(vault.read(kAccount)); // connected, and the item is known
    // A stopped process keeps its bus connection, so a call to it gets no reply at all; a killed
    // one would produce a prompt error instead.
    ASSERT_EQ(::kill(std::atoi(pid), SIGSTOP), 0);
    auto started = std::chrono::steady_clock::now();
    // The result is kept and checked after SIGCONT, because a failed assertion returns at once and
    // would leave the daemon stopped.
    auto r = vault.read(kAccount);
    auto elapsed = std::chrono::steady_clock::now() - started;
    ::kill(std::atoi(pid), SIGCONT);
    ASSERT_FALSE(r);
    EXPECT_EQ(statusOf(r.error()), vault_status::kTimedOut);
    EXPECT_LT(elapsed, 5s);
    EXPECT_EQ(vault.read(kAccount)->bytes, "kept") << "usable again afterwards";
}

TEST(VaultFaults, RestartedServiceIsReadAgain) {
    // A new keyring daemon knows nothing of the session the reads were using, and its item paths
    // may name other items: here it starts with an empty store, and another connection's item
    // takes the path this connection's item had. Renewals keep working too.
    const char* pid = std::getenv("TAVRIN_TEST_KEYRING_PID");
    ASSERT_NE(pid, nullptr) << "run under scripts/with-secret-service";
    const std::string other = "99999999-2222-3333-4444-555555555555";
    LibsecretVault vault(kService);
    ASSERT_TRUE(vault.add(kAccount, "kept"));
    ASSERT_EQ(vault.read(kAccount)->bytes, "kept");
    // Kept to prove later that the new daemon gave this same path to the other connection's item.
    const auto before = SecretStoreProbe(kService).items(kAccount);

    ASSERT_EQ(::kill(std::atoi(pid), SIGTERM), 0);
    // Polls every 20 ms for up to 15 seconds and returns false when time runs out, leaving the
    // caller to decide what that means.
    auto waitFor = [](auto done) {
        for (auto until = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < until;) {
            if (done())
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    };
    // Waits until the old daemon is really gone from the bus, so that the new one does not start
    // while the old one still answers.
    ASSERT_TRUE(waitFor([&] {
        auto r = vault.read(kAccount);
        return !r && statusOf(r.error()) == vault_status::kNotAvailable;
    }));

    // Started as scripts/with-secret-service starts it, on a data directory of its own.
    std::string data = std::string(std::getenv("HOME")) + "/restarted-keyring";
    // mkdir fails if the directory exists, which ensures that the new daemon starts with an empty
    // store.
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    std::vector<std::string> environment{"XDG_DATA_HOME=" + data};
    // Copies the environment except for the old XDG_DATA_HOME, whose name and equals sign make up
    // the 14 characters compared, so the child sees one value for it.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            environment.emplace_back(*e);
    // Holds pointers into the strings of environment, which must therefore stay unchanged until
    // the spawn.
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // Becomes the daemon's standard input, from which --unlock reads the keyring password.
    int password[2];
    ASSERT_EQ(::pipe(password), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, password[0], 0);
    // The child must not keep the write end, or it would never see the end of its own input.
    posix_spawn_file_actions_addclose(&actions, password[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Arrays rather than literals, because argv takes pointers to non-const char.
    char program[] = "gnome-keyring-daemon", foreground[] = "--foreground", unlock[] = "--unlock",
         components[] = "--components=secrets";
    char* argv[] = {program, foreground, unlock, components, nullptr};
    pid_t keyring = -1;
    ASSERT_EQ(::posix_spawnp(&keyring, program, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(password[0]);
    // Eleven characters with no newline; closing the write end afterwards marks the end of the
    // password.
    ASSERT_EQ(::write(password[1], "tavrin-test", 11), 11);
    ::close(password[1]);

    // libsecret keeps one service proxy per process, still bound to the old daemon; the probe and
    // the vaults made below need a new one. The reads under test do not use it.
    secret_service_disconnect();
    // "Item not found" is the sign of readiness: the daemon answers and its store is empty. The
    // outcome is kept in a flag, not asserted, so that the daemon is still stopped below if it
    // never came up.
    bool ready = waitFor([&] {
        auto fresh = LibsecretVault(kService).read(kAccount);
        return !fresh && statusOf(fresh.error()) == vault_status::kItemNotFound;
    });
    std::vector<std::string> taken, after;
    // Start as errors, so a skipped block cannot look like success.
    Result<VaultItem> r = VaultError::keychain(0), renewed = VaultError::keychain(0);
    Status update = VaultError::keychain(0);
    if (ready) {
        // The order matters: the other connection's item goes first to receive the path that
        // kAccount had in the old store, and kAccount then gets a different one.
        ready = LibsecretVault(kService).add(other, "another connection's") &&
                LibsecretVault(kService).add(kAccount, "stored again");
        taken = SecretStoreProbe(kService).items(other);
        after = SecretStoreProbe(kService).items(kAccount);
        // Uses the vault made before the restart. Trusting its old path would hand back the other
        // connection's secret.
        r = vault.read(kAccount);
        update = vault.update(kAccount, "renewed"); // a renewal in the same serve run
        renewed = LibsecretVault(kService).read(kAccount);
    }
    ::kill(keyring, SIGTERM);
    ::waitpid(keyring, nullptr, 0);
    // Assertions start here, after the spawned daemon has been killed and reaped, since a failing
    // one leaves the test at once.
    ASSERT_TRUE(ready) << "the new keyring did not come up";
    // If the paths differ, the reads above never met the reused path and their success proves
    // little.
    EXPECT_EQ(taken, before) << "the other item has the old path, as this test means it to";
    ASSERT_TRUE(r) << "status " << statusOf(r.error());
    EXPECT_EQ(r->bytes, "stored again");
    EXPECT_NE(after, before);
    ASSERT_TRUE(update) << "status " << statusOf(update.error());
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->bytes, "renewed");
}

TEST(VaultFaults, NoSessionBus) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavrin-bus", 1);
    // Built after the address is changed, which stays changed for the rest of the process.
    LibsecretVault vault(kService);
    auto r = vault.read(kAccount);
    ASSERT_FALSE(r);
    EXPECT_EQ(statusOf(r.error()), vault_status::kNotAvailable);
}
