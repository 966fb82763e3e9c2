// computers-probe: the Computers item's view of the network by hand, inside
// `dnssd-probe sandbox` (the tests' private mDNS daemon).
//
//   computers-probe --group G [--open NAME]
//
// Browses the shared libraries of Lanshare group G for a few seconds as the box does and prints
// each one found ("library<TAB>NAME", in the order the Computers list shows them). With --open it
// then connects to the library NAME and prints its content menu, one row a line
// ("row<TAB>TITLEKEY COUNT"). Exit 0; 1 when NAME is not found, cannot be read or has no rows;
// 2 on bad arguments. It runs in a box root of its own.

#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDNSSDDiscovery.h"
#include "sharing/library/KRXLNSManager.h"
#include "tests/sharing/ComputersRows.h"
#include "tests/support/TestRoot.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr double kBrowseSeconds = 3;
constexpr double kReadSeconds = 30;

int usage() {
    std::fprintf(stderr, "usage: computers-probe --group G [--open NAME]\n");
    return 2;
}

// Runs the main loop until `done` holds or `seconds` pass; answers `done`.
bool pumpFor(double seconds, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) pf::RunLoop::main()->runOnce(0.01);
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    std::string group, open;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) return usage();
        if (std::strcmp(argv[i], "--group") == 0)
            group = argv[++i];
        else if (std::strcmp(argv[i], "--open") == 0)
            open = argv[++i];
        else
            return usage();
    }
    if (group.empty()) return usage();

    // The manager keeps its state in preferences: they go into a root of the probe's own.
    vtest::TestRoot root;
    std::filesystem::create_directories(root.pathFor("home"));
    setenv("HOME", root.pathFor("home").c_str(), 1);

    auto manager = pf::make<KRXLNSManager>(pf::IRef<KRXLNSDiscovery>(pf::make<KRXLNSDNSSDDiscovery>()));
    manager->enableLintroBrowseWithLNSGroupID(group);
    // Browsing has no end of its own: what is seen within the time is what the list shows. Every
    // type is asked for (mask 0), as the Computers list does.
    auto named = [&]() -> pf::Ref<KRXDataServer> {
        for (const auto& server : manager->lansharesOfTypes(0))
            if (server->name() == open) return server;
        return nullptr;
    };
    pumpFor(kBrowseSeconds, [] { return false; });
    if (!open.empty()) pumpFor(kBrowseSeconds, [&] { return bool(named()); });
    for (const auto& server : manager->lansharesOfTypes(0)) std::printf("library\t%s\n", server->name().c_str());
    std::fflush(stdout);
    if (open.empty()) {
        manager->disableLanshare();
        return 0;
    }

    int result = 1;
    pf::Ref<KRXDataServer> server = named();
    pf::Ref<KRXDataClient> client = server && manager->connectToServer(server.get())
                                        ? server->dataClientOfType(kKRXDataClientTypeSharedLibrary)
                                        : nullptr;
    if (!server) {
        std::fprintf(stderr, "computers-probe: no library named \"%s\"\n", open.c_str());
    } else if (!client || !pumpFor(kReadSeconds, [&] {
                   return client->status() == kKRXDataClientStatusConnected || client->status() == kKRXDataClientStatusFailed;
               }) ||
               client->status() != kKRXDataClientStatusConnected) {
        std::fprintf(stderr, "computers-probe: \"%s\" could not be read\n", open.c_str());
    } else {
        auto rows = shtest::computersRows(*client, [](const std::function<bool()>& done) { return pumpFor(kReadSeconds, done); });
        if (rows)
            for (const auto& row : *rows) std::printf("row\t%s %lld\n", row.titleKey.c_str(), static_cast<long long>(row.count));
        result = rows && !rows->empty() ? 0 : 1;
        client->disconnect();
    }
    manager->disableLanshare();
    return result;
}
