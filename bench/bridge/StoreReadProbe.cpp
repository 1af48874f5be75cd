// Times LibsecretVault::read over one kept connection, the way `mcp-bridge serve` reads the item
// for every message. Prints {"reads":N,"medianUs":..,"p99Us":..}.
#include "LibsecretVault.h"
#include "SessionBus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bridge-bench-store-read <service> <account> <reads>\n");
        return 64;
    }
    bridge::ensureSessionBusAddress();
    bridge::LibsecretVault vault(argv[1]);
    std::string account = argv[2];
    int reads = std::max(1, std::atoi(argv[3]));
    if (!vault.read(account)) {
        std::fprintf(stderr, "bridge-bench-store-read: the item cannot be read\n");
        return 1;
    }
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(reads));
    for (int i = 0; i < reads; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto r = vault.read(account);
        auto end = std::chrono::steady_clock::now();
        if (!r)
            return 1;
        us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(us.begin(), us.end());
    auto at = [&](double q) {
        return us[std::min(us.size() - 1, static_cast<std::size_t>(q * static_cast<double>(us.size())))];
    };
    std::printf("{\"reads\":%d,\"medianUs\":%.1f,\"p99Us\":%.1f}\n", reads, at(0.5), at(0.99));
    return 0;
}
