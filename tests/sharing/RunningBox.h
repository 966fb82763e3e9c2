#pragma once

// A running box for tests against real clients: the media core made by the shell's handle, its
// sharing server on 127.0.0.1, the cloud library filled from the fixture and connected. Requests
// go out with curl; DMAP bodies are read back by tests/sharing/support/dmapdump.pl (Net::DAAP::DMAP
// with the remote-control codes added), one line of "tag{…}" and "tag=value".

#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataLibrary.h"
#include "sharing/library/VQLumoraContext.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/sharing/DAAPLibraryFixture.h"
#include "tests/platform/dnssd/DNSSDTestSupport.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

struct AppContext;

namespace shtest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every remote counts as paired, so that a pairing login gets a session.
class PairedRemotes final : public TapdeckServices {
public:
    PairedRemotes() { TapdeckSetServices(this); }
    ~PairedRemotes() override { TapdeckSetServices(nullptr); }
    bool isPairedRemote(AppContext*, uint64_t) override { return true; }
};

// A running box: the media core made by the shell's handle, its sharing server on loopback, and
// the cloud library filled from the fixture and connected.
class RunningBox {
public:
    // With `videos`, the fixture's videos and their special playlists join the songs. Without
    // `loopbackOnly` the server listens on every address (only inside a private network).
    explicit RunningBox(int tracks, bool videos = false, bool loopbackOnly = true) {
        std::string bundle = root.pathFor("bundle");
        EXPECT_TRUE(pf::createDirectory(bundle, true));
        std::ofstream(bundle + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>PFBundleVersion</key>"
               "<string>7.1.0</string></dict></plist>\n";
        pf::Bundle::setMainBundlePath(bundle);
        ShCoreSharingServices::shared().settings().port = 0;
        ShCoreSharingServices::shared().settings().loopbackOnly = loopbackOnly;
        context = VQLumoraContext::lumoraContext();
        cloud = KRXCloudDataClient::cloudDataClient();
        fixture = shtest::DAAPLibraryFixture::fill(*cloud->library(), tracks);
        if (videos) fixture.addVideos(*cloud->library());
        cloud->connect();
        // The first sync's library change is over before the server starts, so that clients
        // begin at the server's first revision.
        pumpUntil([&] { return cloud->musicSyncStatus() == KRXCloudDataClient::kSyncReady; });
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        VQLumoraContext::sharedInstance()->initializeServer();
        if (ShServer* server = context ? ShServerGetContextServer(context) : nullptr) port = server->port();
    }
    ~RunningBox() { pf::Bundle::setMainBundlePath(""); }

    // Runs the main loop until `done` holds or 30 s pass; answers `done`.
    // Also under a screen test's manual clock, on which the loop cannot wait on its own.
    static bool pumpUntil(const std::function<bool()>& done) { return vtest::runMainLoopUntil(done, 30); }

    // A program run beside the main loop (which answers its requests). Its standard output
    // lands in a file; one that has not ended after 30 s is killed and reported.
    class Child {
    public:
        Child(const std::vector<std::string>& argv, const std::string& output, const std::string& input = "") {
            _pid = fork();
            if (_pid == 0) {
                if (!input.empty()) (void)!freopen(input.c_str(), "rb", stdin);
                (void)!freopen(output.c_str(), "wb", stdout);
                std::vector<char*> args;
                for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
                args.push_back(nullptr);
                execvp(args[0], args.data());
                _exit(127);
            }
        }
        ~Child() {
            if (_pid > 0 && !_ended) {
                kill(_pid, SIGKILL);
                waitpid(_pid, nullptr, 0);
            }
        }
        bool ended() {
            if (_ended) return true;
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) != _pid) return false;
            _ended = true;
            _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        // The exit status, or -2 when it did not end in time.
        int wait() {
            if (!pumpUntil([&] { return ended(); })) return -2;
            return _status;
        }

    private:
        pid_t _pid = -1;
        bool _ended = false;
        int _status = -1;
    };

    struct Answer {
        int status = 0;
        std::string body;
    };
    // One request with curl, its body kept as it came (decompressed with `compressed`).
    // `headers`: "Name: value" lines sent with it.
    Answer get(const std::string& path, bool compressed = false, const std::vector<std::string>& headers = {}) {
        std::string bodyFile = root.pathFor("body" + std::to_string(++_requests));
        std::string statusFile = bodyFile + ".status";
        std::vector<std::string> argv = {"curl", "-s", "-o", bodyFile, "-w", "%{http_code}", "--max-time", "30"};
        if (compressed) argv.push_back("--compressed");
        for (const auto& header : headers) argv.insert(argv.end(), {"-H", header});
        argv.push_back(url(path));
        Child curl(argv, statusFile);
        Answer answer;
        EXPECT_EQ(curl.wait(), 0) << "curl " << path;
        answer.status = std::atoi(readFile(statusFile).c_str());
        answer.body = readFile(bodyFile);
        return answer;
    }
    std::string decode(const std::string& body) {
        std::string in = root.pathFor("in" + std::to_string(++_requests)), out = in + ".out";
        std::ofstream(in, std::ios::binary) << body;
        Child perl({"perl", VIMMERA_DMAPDUMP_SCRIPT, "--compact"}, out, in);
        EXPECT_EQ(perl.wait(), 0);
        return readFile(out);
    }
    // What Net::DAAP::DMAP, knowing only the codes of the content-codes answer `codes`, could
    // not decode in `bodies`: "unknown" and "width" lines (tests/sharing/support/dmapcodes.pl),
    // after its first line, which counts the listed codes.
    std::string undecodedByContentCodes(const std::string& codes, const std::vector<std::string>& bodies) {
        std::vector<std::string> argv = {"perl", VIMMERA_DMAPCODES_SCRIPT};
        for (size_t i = 0; i <= bodies.size(); ++i) {
            argv.push_back(root.pathFor("answer" + std::to_string(++_requests)));
            std::ofstream(argv.back(), std::ios::binary) << (i == 0 ? codes : bodies[i - 1]);
        }
        std::string out = root.pathFor("undecoded" + std::to_string(++_requests));
        Child perl(argv, out);
        EXPECT_EQ(perl.wait(), 0);
        return readFile(out);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    std::string login() {
        std::string decoded = decode(get("/login").body);
        size_t at = decoded.find("mlid=");
        return at == std::string::npos ? std::string() : decoded.substr(at + 5, decoded.find_first_of(" }", at) - at - 5);
    }

    vtest::TestRoot root;
    shtest::DeviceDouble device{"Living Room"};
    AppContext* context = nullptr;
    pf::Ref<KRXCloudDataClient> cloud;
    shtest::DAAPLibraryFixture fixture;
    uint16_t port = 0;

private:
    int _requests = 0;
};

// Another computer's library as DNS-SD sees it: "_daap._tcp" on 127.0.0.1 at `port`, under that
// machine name and ID (TXT "MID=0x…").
inline void addLoopbackShare(vtest::FakeDNSSD& dns, const std::string& instance, const std::string& machineName,
                             const std::string& machineID, uint16_t port) {
    vtest::FakeDNSSD::Instance share;
    share.name = instance;
    share.type = "_daap._tcp";
    share.sightings = {{3, vtest::FakeDNSSD::Family::IPv4}};
    share.host = instance + ".local.";
    share.port = port;
    share.txt = dnssdtest::txt({"Machine Name=" + machineName, "MID=" + machineID, "Version=196620"});
    share.ipv4 = {127, 0, 0, 1};
    dns.addRemote(share);
}

// The quotes, parentheses and operators of a criteria expression are its syntax and go as they
// are; blanks and other bytes are percent-encoded.
inline std::string percentEncoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c > ' ' && c < 0x7f && c != '%' && c != '&' && c != '#' && c != '+') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace shtest
