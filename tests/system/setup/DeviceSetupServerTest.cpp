/*
 * Drives the set-up server through its real Unix socket and checks what its delegate hears. The
 * fixture starts a server under a temporary root with a recorder as delegate; each sender connects
 * as a client and writes length-prefixed JSON frames. The server reports through the main loop, so
 * a test sends first, then runs that loop until the expected number of events is in, and only then
 * compares them. The last test calls the frame parser directly, with no server or socket.
 */
#include "platform/services/DeviceSetupServer.h"

#include "platform/foundation/PeerCredentials.h"
#include "VimmeraBuildPaths.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes the callbacks down as short strings in one list, so a single comparison checks both which
// calls came and in what order. The handed-over dictionary is kept apart in received, since "info"
// in the list says only that it arrived.
class Recorder final : public pf::DeviceSetupServerDelegate {
public:
    void deviceSetupServerWillReceiveSetupInfoForDeviceName(pf::DeviceSetupServer*, const std::string& name) override {
        events.push_back("announce " + name);
    }
    void deviceSetupServerDidReceiveSetupInfo(pf::DeviceSetupServer*, const pf::Value& info) override {
        events.push_back("info");
        received = info;
    }
    void deviceSetupServerDidFailToReceiveSetupInfo(pf::DeviceSetupServer*) override { events.push_back("fail"); }
    std::vector<std::string> events;
    pf::Value received;
};

// Puts a four-byte length, highest byte first, before the payload. A payload of 300 bytes
// (0x0000012C) gets the header 00 00 01 2C. The length counts the payload alone, not the header.
std::string frame(const std::string& payload) {
    const uint32_t n = uint32_t(payload.size());
    // Each cast keeps the low eight bits of the shifted value. The casts must be explicit, because
    // a braced list refuses narrowing from uint32_t to char.
    std::string header{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return header + payload;
}

// A sender on the real socket.
class Sender {
public:
    Sender() {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor. A failed connect is left in connected for the test to
        // assert on.
        EXPECT_TRUE(pf::fillUnixAddress(address, pf::DeviceSetupServer::socketPath()));
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Sender() { close(fd); }
    // MSG_NOSIGNAL turns a write to a closed peer into an error result. Without it SIGPIPE would
    // end the whole test process instead of failing one assertion.
    void send(const std::string& bytes) { ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
    // True once the server has closed its end.
    bool closedByServer() {
        // Blocks until something happens on the socket: 0 means end of stream, while a byte
        // received or an error gives false. The wait does not run the main loop.
        char byte;
        return recv(fd, &byte, 1, 0) == 0;
    }
    int fd = -1;
    bool connected = false;
};

class DeviceSetupServerTest : public testing::Test {
protected:
    void SetUp() override {
        server = pf::make<pf::DeviceSetupServer>();
        // The delegate is in place before the server starts, so no early event can be lost.
        // TearDown goes the other way: it stops the server, then takes the pointer to the recorder
        // back.
        server->setDelegate(&recorder);
        ASSERT_TRUE(server->start());
    }
    void TearDown() override {
        server->stop();
        server->setDelegate(nullptr);
    }
    // Declared first, so the root exists before the server does and is destroyed after it. The
    // socket path lies under this root.
    vtest::TestRoot root;
    Recorder recorder;
    pf::Ref<pf::DeviceSetupServer> server;
};

TEST_F(DeviceSetupServerTest, AnExchangeOverTheSocketReachesTheDelegateInOrder) {
    struct stat status {};
    ASSERT_EQ(stat(pf::DeviceSetupServer::socketPath().c_str(), &status), 0);
    // Only the owner may read or write the socket; group and others get nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(pf::DeviceSetupServer::socketPath(), root.pathFor("var/run/tapsetup.sock"));
    Sender sender;
    ASSERT_TRUE(sender.connected);
    sender.send(frame(R"({"type":"announce","name":"Phone"})"));
    sender.send(frame(R"({"type":"info","code":"123456","info":{"YDDeviceSetupInfoKeyLanguage":"fr"}})"));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"announce Phone", "info"}));
    EXPECT_EQ(recorder.received.objectForKey(kYDDeviceSetupInfoKeyLanguage).stringValue(), "fr");
    // In the frame the code stands beside the info dictionary, not in it. The delegate
    // nevertheless finds it among the entries, under its own key.
    EXPECT_EQ(recorder.received.objectForKey(kYDDeviceSetupInfoKeyCode).stringValue(), "123456");
    EXPECT_TRUE(sender.closedByServer());
}

TEST_F(DeviceSetupServerTest, BadFramesEndTheConnectionAndFailAnAnnouncedExchange) {
    const std::string announce = frame(R"({"type":"announce","name":"Phone"})");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> expected;
    };
    // Announces 0x00010001 = 65,537 bytes, one more than 65,536, and sends no body. The server has
    // to refuse it from the header alone; if it waited for the payload, closedByServer would
    // block.
    const std::string oversized{char(0), char(1), char(0), char(1)};
    for (const Case& c : std::vector<Case>{
             {"cancel", announce + frame(R"({"type":"cancel"})"), {"announce Phone", "fail"}},
             {"not JSON", announce + frame("{nope"), {"announce Phone", "fail"}},
             {"unknown type", announce + frame(R"({"type":"other"})"), {"announce Phone", "fail"}},
             {"info not a dictionary", announce + frame(R"({"type":"info","code":"1","info":[]})"),
              {"announce Phone", "fail"}},
             {"oversized", announce + oversized, {"announce Phone", "fail"}},
             {"info before announcing", frame(R"({"type":"info","code":"1","info":{}})"), {}},
         }) {
        SCOPED_TRACE(c.what);
        recorder.events.clear();
        Sender sender;
        ASSERT_TRUE(sender.connected);
        sender.send(c.bytes);
        EXPECT_TRUE(sender.closedByServer());
        // For the case that expects no events this is true at once, so the extra pass of the loop
        // below is what would bring an unwanted event to light.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder.events.size() >= c.expected.size(); }));
        // Whatever the server posted before closing has reached the main loop by now.
        pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(recorder.events, c.expected);
    }
}

TEST_F(DeviceSetupServerTest, CancellingDropsTheSenderAndALaterConnectionMayFinish) {
    {
        Sender first;
        ASSERT_TRUE(first.connected);
        first.send(frame(R"({"type":"announce","name":"Phone"})"));
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder.events.size() == 1; }));
        server->cancelActiveSetup();
        EXPECT_TRUE(first.closedByServer());
    }
    Sender second;
    ASSERT_TRUE(second.connected);
    // Both frames go out in one write, so the server must split the stream by the length headers
    // and not take one read for one frame.
    second.send(frame(R"({"type":"announce","name":"Phone"})") +
                frame(R"({"type":"info","code":"654321","info":{}})"));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder.events.size() == 3; }));
    // Neither the cancel nor the first sender's leaving counts as a failure.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"announce Phone", "announce Phone", "info"}));
}

TEST_F(DeviceSetupServerTest, TheStandInSenderDeliversItsArguments) {
    const std::string sender = std::string(VIMMERA_SOURCE_RESOURCES) + "/../standins/tapsetup/tapsetup-send.py";
    // The paths are quoted for the shell, and 2>&1 folds the script's errors into the output that
    // a failed assertion prints.
    const std::string command = "python3 '" + sender + "' --root '" + root.path() +
                                "' --name Phone --code 123456 --language fr --country FR --ssid Home"
                                " --password pw --diagnostics no 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char buffer[512];
    std::string output;
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // Called after the pipe has been read to its end, so the script cannot hang on a full pipe.
    // pclose then waits for it and yields its exit status.
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"announce Phone", "info"}));
    const pf::Value& info = recorder.received;
    EXPECT_EQ(info.objectForKey(kYDDeviceSetupInfoKeyCode).stringValue(), "123456");
    EXPECT_EQ(info.objectForKey(kYDDeviceSetupInfoKeyLanguage).stringValue(), "fr");
    EXPECT_EQ(info.objectForKey(kYDDeviceSetupInfoKeyCountryCode).stringValue(), "FR");
    EXPECT_EQ(info.objectForKey(kYDDeviceSetupInfoKeyNetworkSSID).stringValue(), "Home");
    EXPECT_EQ(info.objectForKey(kYDDeviceSetupInfoKeyNetworkPassword).stringValue(), "pw");
    // The type is checked before the value. The fallback given to boolValue is true, the opposite
    // of what is expected, so a missing answer could not pass as "no".
    ASSERT_TRUE(info.objectForKey(kYDDeviceSetupInfoKeyDiagnosticsEnabled).isBool());
    EXPECT_FALSE(info.objectForKey(kYDDeviceSetupInfoKeyDiagnosticsEnabled).boolValue(true));
}

TEST(DeviceSetupFrame, ParsingTakesOnlyTheThreeKinds) {
    auto announce = pf::parseDeviceSetupFrame(R"({"type":"announce","name":"Den"})");
    ASSERT_TRUE(announce);
    EXPECT_EQ(announce->type, pf::DeviceSetupFrame::Type::Announce);
    EXPECT_EQ(announce->deviceName, "Den");
    // In order: no text, an array instead of an object, a type that is not a string, an
    // announcement without a name, information without a code, and a code given as a number.
    for (const char* bad : {"", "[]", R"({"type":1})", R"({"type":"announce"})", R"({"type":"info","info":{}})",
                            R"({"type":"info","code":5,"info":{}})"})
        EXPECT_FALSE(pf::parseDeviceSetupFrame(bad)) << bad;
    // This is well-formed JSON of a known kind, but 24 + 70,000 + 2 = 70,026 bytes long, and it is
    // still refused.
    EXPECT_FALSE(pf::parseDeviceSetupFrame(R"({"type":"cancel","pad":")" + std::string(70000, 'x') + "\"}"));
}

}  // namespace
