// videoshare: a computer whose shared library holds videos, by hand, inside
// `dnssd-probe sandbox` (the tests' private mDNS daemon).
//
//   videoshare --name NAME [--group G]
//
// Runs the media core's own sharing server (a free port) over the sharing tests'
// library fixture with its videos (movies, a home video, two rentals, two TV shows, a podcast and
// their special playlists), publishes it as "_daap._tcp" under NAME (TXT "Machine Name=NAME",
// and "hG=G" with a group), prints "port<TAB>P" and serves until SIGTERM. It runs only inside the
// sandbox, whose private network namespace is the one its every address is on, so that the
// address its host name resolves to there reaches it and nothing outside does. Exit 0 then; 1
// outside a sandbox or when the server or the publication fails; 2 on bad arguments. It runs in a
// box root of its own.

#include "mediacore/discovery/LintroManager.h"
#include "mediacore/discovery/ShAdvertisement.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "tests/sharing/RunningBox.h"

#include <arpa/inet.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t gStop = 0;

// As dnssd-probe tells its sandbox: the system bus leads to the private daemons' folder.
bool insideSandbox() {
    const char* folder = std::getenv("VIMMERA_DNSSD_SANDBOX");
    const char* bus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return folder && bus && std::string(bus) == std::string("unix:path=") + folder + "/bus";
}

void stop(int) { gStop = 1; }

int usage() {
    std::fprintf(stderr, "usage: videoshare --name NAME [--group G]\n");
    return 2;
}

void registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char* name, const char*, const char*,
                void*) {
    if (error != kDNSServiceErr_NoError) {
        std::fprintf(stderr, "videoshare: publishing failed (%d)\n", int(error));
        gStop = 1;
    } else {
        std::fprintf(stderr, "videoshare: published as \"%s\"\n", name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string name, group;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) return usage();
        if (std::strcmp(argv[i], "--name") == 0)
            name = argv[++i];
        else if (std::strcmp(argv[i], "--group") == 0)
            group = argv[++i];
        else
            return usage();
    }
    if (name.empty() || name.size() > 63) return usage();
    if (!insideSandbox()) {
        std::fprintf(stderr, "videoshare: runs only inside `dnssd-probe sandbox`\n");
        return 1;
    }
    signal(SIGTERM, stop);
    signal(SIGINT, stop);

    shtest::RunningBox box(0, true, false);
    if (box.port == 0) {
        std::fprintf(stderr, "videoshare: the sharing server did not start\n");
        return 1;
    }
    // The library's own DAAP record, under the given name and with the group a Lanshare box browses.
    pf::Value txt = ShServerInfoDictionary(box.context, kShServiceDAAP);
    if (!txt.isDictionary()) txt = pf::Value::dictionary({});
    txt.setObjectForKey(name, "Machine Name");
    if (!group.empty()) txt.setObjectForKey(group, "hG");
    TXTRecordRef record;
    if (LintroTXTRecordCreateFromDictionary(txt, &record) != 0) return 1;
    LintroServiceRecord service;
    DNSServiceErrorType error =
        DNSServiceRegister(&service.ref, 0, kDNSServiceInterfaceIndexAny, name.c_str(), "_daap._tcp", "local.",
                           nullptr, htons(box.port), TXTRecordGetLength(&record), TXTRecordGetBytesPtr(&record),
                           registered, nullptr);
    LintroTXTRecordDispose(&record);
    if (error != kDNSServiceErr_NoError || LintroAttachServiceRef(&service) != 0) {
        std::fprintf(stderr, "videoshare: cannot publish (%d)\n", int(error));
        LintroDetachServiceRef(&service);
        return 1;
    }
    std::printf("port\t%u\n", unsigned(box.port));
    std::fflush(stdout);
    while (!gStop) pf::RunLoop::main()->runOnce(0.1);
    LintroDetachServiceRef(&service);
    return 0;
}
