// dnssd-probe: the DNS-SD layer by hand, against the tests' private daemons only.
//
//   dnssd-probe sandbox COMMAND…                    runs COMMAND with the private daemons up
//   dnssd-probe browse TYPE [SECONDS]               lists and resolves instances (inside a sandbox)
//   dnssd-probe register NAME TYPE PORT [K=V…]      registers until interrupted (inside a sandbox)

#include "platform/dnssd/DNSServiceDiscovery.h"
#include "tests/support/dnssd/PrivateAvahiDaemon.h"

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Set by sandbox() for the command it runs and read by insideSandbox() when that command is this
// program again.
constexpr const char* kSandboxVariable = "VIMMERA_DNSSD_SANDBOX";
// A type that a signal handler may write while the waiting loops read it.
volatile sig_atomic_t gInterrupted = 0;

void interrupted(int) { gInterrupted = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: dnssd-probe sandbox COMMAND...\n"
                 "       dnssd-probe browse TYPE [SECONDS]\n"
                 "       dnssd-probe register NAME TYPE PORT [KEY=VALUE...]\n");
    return 2;
}

// Only inside a sandbox does the system bus address lead to the private daemons.
bool insideSandbox() {
    const char* folder = std::getenv(kSandboxVariable);
    const char* bus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Both variables must agree: with the folder /tmp/d the bus address has to be exactly
    // unix:path=/tmp/d/bus. The folder variable alone is not enough.
    return folder && bus && std::string(bus) == std::string("unix:path=") + folder + "/bus";
}

size_t countOf(char** command) {
    size_t n = 0;
    while (command[n]) ++n;
    return n;
}

// Runs the command as a child and answers with its exit status, so a caller sees the result as if
// there were no sandbox. The daemon object belongs to this call and has to outlive the child.
int sandbox(char** command, const char* self) {
    vtest::PrivateAvahiDaemon daemon;
    std::string reason;
    if (!daemon.start(&reason)) {
        std::fprintf(stderr, "dnssd-probe: no private daemons: %s\n", reason.c_str());
        return 1;
    }
    setenv(kSandboxVariable, daemon.folder().c_str(), 1);
    std::string path = self;
    // Takes the folder from the program's own path, so /build/dnssd-probe gives /build. It goes to
    // the front of PATH, where the command finds this program by its bare name. A name without a
    // slash gives an empty folder and leaves PATH alone.
    path = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    if (!path.empty()) setenv("PATH", (path + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")).c_str(), 1);
    // The command runs inside the daemons' namespaces, so that a service it publishes is reached at
    // the address its host name resolves to.
    std::vector<std::string> inside = daemon.commandInside(std::vector<std::string>(command, command + countOf(command)));
    // These pointers lead into the strings of the vector above, which must not change before
    // execvp(). The closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : inside) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "dnssd-probe: %s: %s\n", command[0], std::strerror(errno));
        // Reached only when execvp() failed. _exit() skips the exit handlers and stream buffers
        // copied from the parent, and 127 is the shell's status for a command that was not found.
        _exit(127);
    }
    if (child < 0) return 1;
    // An interrupted sandbox ends its command, then the daemons, by their process ids.
    struct sigaction action = {};
    // SA_RESTART is not set, so a signal makes waitpid() return with EINTR and the loop below gets
    // to see the flag.
    action.sa_handler = interrupted;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) != child) {
        if (errno != EINTR) return 1;
        // After passing the signal on, the loop waits again until the child has really ended, so
        // the daemons are not taken away under it.
        if (gInterrupted) kill(child, SIGTERM);
    }
    // Follows the shell's convention for a child ended by a signal: SIGTERM, number 15, gives 128
    // + 15 = 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Quoted entries as avahi-browse -p prints them.
std::string describeTXT(const unsigned char* txt, uint16_t length) {
    std::string out;
    size_t at = 0;
    while (at < length) {
        size_t n = txt[at];
        // TXT data is a run of entries, each a length byte followed by that many bytes. In 4 bytes
        // of data a first length of 3 just fits (4 - 0 - 1 = 3), while a length of 4 would read
        // past the end and stops the loop.
        if (n > size_t(length) - at - 1) break;
        // Empty entries are passed over, so a record of a single zero byte gives an empty string.
        if (n) {
            if (!out.empty()) out += ' ';
            out += '"';
            for (size_t i = 0; i < n; ++i) {
                unsigned char c = txt[at + 1 + i];
                if (c < 32 || c > 126 || c == '"' || c == '\\') {
                    char escaped[6];
                    // The escape is decimal with three digits, so a newline becomes \010.
                    // Backslash, digits and the closing null take 5 of the 6 bytes.
                    std::snprintf(escaped, sizeof escaped, "\\%03u", unsigned(c));
                    out += escaped;
                } else {
                    out += char(c);
                }
            }
            out += '"';
        }
        at += 1 + n;
    }
    return out;
}

// The browse and all resolves share one connection, so there is one socket to poll and one
// reference to free at the end. The map keeps a name from being resolved a second time, for
// instance when it is also found on another interface.
struct Browser {
    DNSServiceRef connection = nullptr;
    std::string type;
    std::map<std::string, DNSServiceRef> resolves;

    static void found(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error,
                      const char* name, const char* type, const char* domain, void* context) {
        auto* self = static_cast<Browser*>(context);
        if (error) return;
        std::printf("%c;%u;%s;%s;%s\n", (flags & kDNSServiceFlagsAdd) ? '+' : '-', interfaceIndex, name, type, domain);
        if (!(flags & kDNSServiceFlagsAdd) || self->resolves.count(name)) return;
        // With the share flag the call expects a copy of the connection and overwrites it with the
        // new operation's reference, so the original must not be passed.
        DNSServiceRef resolve = self->connection;
        if (DNSServiceResolve(&resolve, kDNSServiceFlagsShareConnection, interfaceIndex, name, type, domain,
                              &Browser::resolved, context) == kDNSServiceErr_NoError)
            self->resolves[name] = resolve;
    }

    static void resolved(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex, DNSServiceErrorType error,
                         const char* fullName, const char* host, uint16_t port, uint16_t length,
                         const unsigned char* txt, void*) {
        if (error) return;
        // The port arrives in network byte order, and the TXT data is counted rather than
        // null-terminated.
        std::printf("=;%u;%s;%s;%u;%s\n", interfaceIndex, fullName, host, unsigned(ntohs(port)),
                    describeTXT(txt, length).c_str());
    }
};

// Serves the socket until the time is up or a signal comes, both answered with 0, or until the
// daemon is lost, answered with 1. Zero seconds means no time limit.
int runLoop(DNSServiceRef ref, double seconds) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!gInterrupted) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
        if (seconds > 0 && left.count() <= 0) return 0;
        pollfd p{DNSServiceRefSockFD(ref), POLLIN, 0};
        // Without a limit, poll() wakes every 200 ms to look at the interrupt flag. With one, it
        // waits for all the time left; a signal cuts it short with -1, and the loop condition then
        // ends the run.
        int ready = poll(&p, 1, seconds > 0 ? int(left.count()) : 200);
        if (ready <= 0) continue;
        // Called only when data is ready, as it would block otherwise. The found, resolved and
        // registered callbacks run inside it, which is why the output is flushed right after.
        DNSServiceErrorType error = DNSServiceProcessResult(ref);
        std::fflush(stdout);
        if (error) {
            std::fprintf(stderr, "dnssd-probe: the daemon went away (%d)\n", int(error));
            return 1;
        }
    }
    return 0;
}

int browse(const char* type, double seconds) {
    Browser browser;
    if (DNSServiceCreateConnection(&browser.connection) != kDNSServiceErr_NoError) {
        std::fprintf(stderr, "dnssd-probe: no DNS-SD daemon\n");
        return 1;
    }
    DNSServiceRef ref = browser.connection;
    DNSServiceErrorType error =
        DNSServiceBrowse(&ref, kDNSServiceFlagsShareConnection, 0, type, "", &Browser::found, &browser);
    if (error) {
        std::fprintf(stderr, "dnssd-probe: cannot browse %s (%d)\n", type, int(error));
        DNSServiceRefDeallocate(browser.connection);
        return 1;
    }
    int status = runLoop(browser.connection, seconds);
    // Freeing the shared connection also ends the browse and the resolves made on it.
    DNSServiceRefDeallocate(browser.connection);
    return status;
}

// The printed name is the one the daemon settled on. It can differ from the one asked for, since a
// conflict is solved by renaming when no flags are given.
void registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char* name, const char* type,
                const char* domain, void*) {
    if (error)
        std::printf("not registered (%d)\n", int(error));
    else
        std::printf("Established under name '%s' (%s%s)\n", name, type, domain);
    std::fflush(stdout);
}

// The arguments are already shifted past "register": 0 is the name, 1 the type, 2 the port, and
// the TXT entries start at 3.
int registerService(int argc, char** argv) {
    char* end = nullptr;
    long port = std::strtol(argv[2], &end, 10);
    if (*end || port < 0 || port > 65535) return usage();
    TXTRecordRef txt;
    TXTRecordCreate(&txt, 0, nullptr);
    for (int i = 3; i < argc; ++i) {
        std::string entry = argv[i];
        size_t equals = entry.find('=');
        std::string key = entry.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
        // Splits at the first equals sign, so "a=b=c" is key "a" with value "b=c". "a=" sets an
        // empty value, while a bare "a" passes null and sets a key without one. The length is
        // checked before the cast, because 256 would turn into 0 in a uint8_t.
        DNSServiceErrorType error =
            value.size() > 255 ? kDNSServiceErr_Invalid
                               : TXTRecordSetValue(&txt, key.c_str(), uint8_t(value.size()),
                                                   equals == std::string::npos ? nullptr : value.data());
        if (error) {
            std::fprintf(stderr, "dnssd-probe: bad TXT entry \"%s\" (%d)\n", argv[i], int(error));
            TXTRecordDeallocate(&txt);
            return 2;
        }
    }
    DNSServiceRef ref = nullptr;
    DNSServiceErrorType error = DNSServiceRegister(&ref, 0, 0, argv[0], argv[1], "", nullptr, htons(uint16_t(port)),
                                                   TXTRecordGetLength(&txt), TXTRecordGetBytesPtr(&txt), &registered,
                                                   nullptr);
    // The registration call has already sent the TXT bytes to the daemon, so the record can go
    // whether or not it succeeded.
    TXTRecordDeallocate(&txt);
    if (error) {
        std::fprintf(stderr, "dnssd-probe: cannot register (%d)\n", int(error));
        return 1;
    }
    int status = runLoop(ref, 0);
    // The service stays published only as long as this reference exists, so freeing it withdraws
    // the name.
    DNSServiceRefDeallocate(ref);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string command = argv[1];
    // Comes before the sandbox check, since this is the command that creates the sandbox.
    if (command == "sandbox") return sandbox(argv + 2, argv[0]);
    if (!insideSandbox()) {
        std::fprintf(stderr, "dnssd-probe: runs only inside `dnssd-probe sandbox`, never against the machine's daemon\n");
        return 2;
    }
    // With handlers in place an interrupt ends the loop normally, and the references are still
    // freed.
    signal(SIGINT, interrupted);
    signal(SIGTERM, interrupted);
    // Browsing lasts 3 seconds by default; a given 0 browses until interrupted.
    if (command == "browse") return browse(argv[2], argc > 3 ? std::atof(argv[3]) : 3);
    // Program, command, name, type and port make 5, so TXT entries are optional.
    if (command == "register" && argc >= 5) return registerService(argc - 2, argv + 2);
    return usage();
}
