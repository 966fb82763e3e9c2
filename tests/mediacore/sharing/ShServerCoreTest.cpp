#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "mediacore/sharing/ShAuthentication.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/Clock.h"
#include "tests/mediacore/sharing/SharingServerHarness.h"
#include "tests/mediacore/sharing/ShellCommand.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using mctest::bodyOf;
using mctest::decodedDMAP;
using mctest::RawClient;
using mctest::statusLineOf;

// The scalars of a DMAP body (top-level container's children, and one level below) by tag;
// for tags the perl module does not know.
struct DMAP {
    std::string tag;
    std::map<std::string, uint64_t> numbers;
    std::map<std::string, std::string> texts;
};

DMAP readDMAP(const std::string& body) {
    DMAP out;
    if (body.size() < 8) return out;
    out.tag = body.substr(0, 4);
    auto length = [&body](size_t at) {
        return uint32_t(uint8_t(body[at])) << 24 | uint32_t(uint8_t(body[at + 1])) << 16 |
               uint32_t(uint8_t(body[at + 2])) << 8 | uint32_t(uint8_t(body[at + 3]));
    };
    std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
        while (at + 8 <= end) {
            std::string tag = body.substr(at, 4);
            uint32_t n = length(at + 4);
            at += 8;
            if (at + n > end) return;
            if (tag == "mdcl") {
                walk(at, at + n);
            } else if (n == 1 || n == 2 || n == 4 || n == 8) {
                uint64_t value = 0;
                for (uint32_t i = 0; i < n; ++i) value = value << 8 | uint8_t(body[at + i]);
                out.numbers[tag] = value;
                out.texts[tag] = body.substr(at, n);
            } else {
                out.texts[tag] = body.substr(at, n);
            }
            at += n;
        }
    };
    walk(8, std::min<size_t>(body.size(), 8 + length(4)));
    return out;
}

std::string header(const std::string& answer, const std::string& name) {
    size_t at = answer.find("\r\n" + name + ": ");
    if (at == std::string::npos) return std::string();
    at += name.size() + 4;
    return answer.substr(at, answer.find("\r\n", at) - at);
}

class ShSessions : public mctest::SharingCoreHarness {
protected:
    std::string run(const std::string& command) {
        return pumpUntil(std::async(std::launch::async, [command] { return mctest::runCommand(command + " 2>&1"); }));
    }
    // A long poll sent on a client of its own; the answer is read later.
    std::future<std::string> poll(std::unique_ptr<RawClient>& client, const std::string& path,
                                  const std::string& headers = std::string()) {
        client = std::make_unique<RawClient>(server->port());
        client->send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
        RawClient* raw = client.get();
        return std::async(std::launch::async, [raw] { return raw->readAnswer(); });
    }
    void waitForHeld(size_t count) {
        pumpWhile([&] { return server->heldRequestCount() < count; });
        ASSERT_EQ(server->heldRequestCount(), count);
    }
    static constexpr const char* kRemote = "Viewer-Only-Client: 1\r\n";
};

TEST_F(ShSessions, CurlLogsInAndPerlReadsTheLoginAnswer) {
    ASSERT_EQ(startServer(), 0);
    std::string answer = run("curl -si " + url("/login"));
    EXPECT_EQ(statusLineOf(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(header(answer, "Content-Type"), "application/x-dmap-tagged");
    std::string decoded = decodedDMAP(bodyOf(answer));
    EXPECT_NE(decoded.find("dmap.loginresponse\n  dmap.status 200\n  dmap.sessionid "), std::string::npos) << decoded;
    uint32_t id = uint32_t(readDMAP(bodyOf(answer)).numbers["mlid"]);
    EXPECT_GE(id, 1u);
    EXPECT_LE(id, 0x7FFFFFFFu);
    EXPECT_NE(server->findSession(id), nullptr);
    EXPECT_EQ(adapter->started.load(), 1);
    ASSERT_EQ(broadcastsOf(LMFourCC("avTl")).size(), 1u);
    EXPECT_EQ(broadcastsOf(LMFourCC("avTl"))[0].argument1, id);
}

TEST_F(ShSessions, TheSixthLibraryClientWaitsUntilOneHasBeenIdleForHalfAnHour) {
    mctest::ManualUpTimeClock clock;
    ASSERT_EQ(startServer(), 0);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(login());
    for (uint32_t id : ids) EXPECT_NE(id, 0u);
    std::string refused = get("/login");
    EXPECT_EQ(statusLineOf(refused), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(header(refused, "Content-Type"), "text/html");
    EXPECT_EQ(bodyOf(refused), "100");

    clock.advanceSeconds(1000);
    for (size_t i = 1; i < ids.size(); ++i)  // all but the first stay active
        EXPECT_EQ(statusLineOf(get("/databases?session-id=" + std::to_string(ids[i]))), "HTTP/1.1 200 OK");
    clock.advanceSeconds(800);
    EXPECT_NE(login(), 0u);
    std::string gone = get("/databases?session-id=" + std::to_string(ids[0]));
    EXPECT_EQ(statusLineOf(gone), "HTTP/1.1 403 Forbidden");
    DMAP error = readDMAP(bodyOf(gone));
    EXPECT_EQ(error.tag, "merr");
    EXPECT_EQ(error.numbers["mstt"], 403u);
    EXPECT_EQ(error.numbers["mers"], 918u);
}

TEST_F(ShSessions, ARemoteIsKnownAgainByItsPairingAndNeverByItsAddress) {
    adapter->pairedRemotes = {0x1234};
    ASSERT_EQ(startServer(), 0);
    uint32_t first = login("pairing-guid=0x1234", kRemote);
    ASSERT_NE(first, 0u);
    uint32_t serial = server->findSession(first)->serial;
    std::unique_ptr<RawClient> client;
    auto held = poll(client, "/ctrl-int/1/playstatusupdate?revision-number=2&session-id=" + std::to_string(first), kRemote);
    waitForHeld(1);
    uint32_t second = login("pairing-guid=0x1234", kRemote);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(server->findSession(first), nullptr);
    ASSERT_NE(server->findSession(second), nullptr);
    EXPECT_EQ(server->findSession(second)->serial, serial);
    EXPECT_EQ(server->sessionCount(), 1u);
    EXPECT_EQ(statusLineOf(pumpUntil(std::move(held))), "HTTP/1.1 406 Not Acceptable");

    uint32_t a = login("", kRemote), b = login("", kRemote);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_EQ(server->sessionCount(), 3u);
    EXPECT_EQ(login("pairing-guid=0x999", kRemote), 0u);  // not a paired remote
}

TEST_F(ShSessions, UpdatesWaitForTheRevisionAndStaleOnesAreAnsweredAtOnce) {
    ASSERT_EQ(startServer(), 0);
    uint32_t id = login();
    ASSERT_NE(id, 0u);
    std::string session = std::to_string(id);
    std::unique_ptr<RawClient> client;
    auto held = poll(client, "/update?session-id=" + session + "&revision-number=2");
    waitForHeld(1);
    server->setDatabaseRevision(false, 7);
    std::string answer = pumpUntil(std::move(held));
    EXPECT_EQ(statusLineOf(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(decodedDMAP(bodyOf(answer)).find("dmap.updateresponse\n  dmap.status 200\n  dmap.serverrevision 7"),
              std::string::npos);

    std::string stale = get("/update?session-id=" + session + "&revision-number=5");
    EXPECT_EQ(readDMAP(bodyOf(stale)).numbers["musr"], 7u);
    // A listing asked for with a stale revision gets the update answer instead.
    std::string redirected = get("/databases?session-id=" + session + "&revision-number=5");
    EXPECT_EQ(readDMAP(bodyOf(redirected)).tag, "mupd");
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(statusLineOf(get("/update?session-id=999&revision-number=7")), "HTTP/1.1 403 Forbidden");
}

TEST_F(ShSessions, ANewerPollOfTheSameKindRefusesTheOlderOne) {
    ASSERT_EQ(startServer(), 0);
    uint32_t id = login("", kRemote);
    ASSERT_NE(id, 0u);
    std::string path = "/ctrl-int/1/playstatusupdate?revision-number=2&session-id=" + std::to_string(id);
    std::unique_ptr<RawClient> first, second;
    auto firstAnswer = poll(first, path, kRemote);
    waitForHeld(1);
    auto secondAnswer = poll(second, path, kRemote);
    EXPECT_EQ(statusLineOf(pumpUntil(std::move(firstAnswer))), "HTTP/1.1 406 Not Acceptable");
    waitForHeld(1);
    server->bumpPlayStatusRevision(false);
    // The revision changed: the held poll is processed and forwarded to the application.
    EXPECT_EQ(statusLineOf(pumpUntil(std::move(secondAnswer))), "HTTP/1.1 200 OK");
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ShSessions, APromptPollWaitsForThePrompt) {
    ASSERT_EQ(startServer(), 0);
    uint32_t id = login("", kRemote);
    std::unique_ptr<RawClient> client;
    auto held = poll(client, "/ctrl-int/1/controlpromptupdate?prompt-id=1&session-id=" + std::to_string(id), kRemote);
    waitForHeld(1);
    server->setControlPrompt(pf::Value::dictionary({{"1", pf::Value::dictionary({{"name", "a"}, {"value", "b"}})}}));
    DMAP prompt = readDMAP(bodyOf(pumpUntil(std::move(held))));
    EXPECT_EQ(prompt.tag, "cmcp");
    EXPECT_EQ(prompt.numbers["miid"], 3u);
    EXPECT_EQ(prompt.texts["cmce"], "a");
    EXPECT_EQ(prompt.texts["cmcv"], "b");

    // The list of entries the shell hands over reads the same.
    held = poll(client, "/ctrl-int/1/controlpromptupdate?prompt-id=" + std::to_string(prompt.numbers["miid"]) +
                            "&session-id=" + std::to_string(id), kRemote);
    waitForHeld(1);
    server->setControlPrompt(pf::Value(pf::Value::Array{pf::Value::dictionary({{"name", "c"}, {"value", "d"}})}));
    prompt = readDMAP(bodyOf(pumpUntil(std::move(held))));
    EXPECT_EQ(prompt.texts["cmce"], "c");
    EXPECT_EQ(prompt.texts["cmcv"], "d");
}

TEST_F(ShSessions, StoppingAnswersEveryHeldPollWithRevisionZero) {
    settings.libraryClientLimit = 20;
    ASSERT_EQ(startServer(), 0);
    const char* script =
        "import http.client, struct, sys, threading\n"
        "port, n = int(sys.argv[1]), int(sys.argv[2])\n"
        "def login():\n"
        "    c = http.client.HTTPConnection('127.0.0.1', port); c.request('GET', '/login'); b = c.getresponse().read()\n"
        "    i = b.find(b'mlid'); return struct.unpack('>I', b[i + 8:i + 12])[0]\n"
        "ids = [login() for _ in range(n)]\n"
        "out = [None] * n\n"
        "def poll(k):\n"
        "    c = http.client.HTTPConnection('127.0.0.1', port, timeout=60)\n"
        "    c.request('GET', '/update?revision-number=2&session-id=%d' % ids[k]); r = c.getresponse(); b = r.read()\n"
        "    i = b.find(b'musr'); out[k] = '%d %d' % (r.status, struct.unpack('>I', b[i + 8:i + 12])[0])\n"
        "ts = [threading.Thread(target=poll, args=(k,)) for k in range(n)]\n"
        "[t.start() for t in ts]; [t.join() for t in ts]\n"
        "print(' '.join(out))\n";
    mctest::TempBytesFile file(std::vector<uint8_t>(script, script + std::strlen(script)));
    auto polls = std::async(std::launch::async, [&] {
        return mctest::runCommand("python3 " + file.path() + " " + std::to_string(server->port()) + " 12 2>&1");
    });
    pumpWhile([&] { return server->heldRequestCount() < 12; }, 30000);
    ASSERT_EQ(server->heldRequestCount(), 12u);
    server->stop();
    std::string expected;
    for (int i = 0; i < 12; ++i) expected += std::string(i ? " " : "") + "200 0";
    EXPECT_EQ(pumpUntil(std::move(polls)), expected + "\n");
    EXPECT_EQ(server->heldRequestCount(), 0u);
}

class ShDispatch : public ShSessions {};

TEST_F(ShDispatch, RowsSessionsAndTheApplicationsAnswer) {
    ASSERT_EQ(startServer(), 0);
    std::string refused = get("/databases?session-id=999");
    EXPECT_EQ(statusLineOf(refused), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(readDMAP(bodyOf(refused)).numbers["mers"], 918u);
    EXPECT_EQ(statusLineOf(get("/databases/0/items")), "HTTP/1.1 400 Bad Request");
    uint32_t id = login();
    EXPECT_EQ(statusLineOf(get("/activity?session-id=" + std::to_string(id))), "HTTP/1.1 501 Not Implemented");
    EXPECT_EQ(statusLineOf(get("/ript/getdeviceinfo")), "HTTP/1.1 501 Not Implemented");

    int32_t kind = 0;
    onRequest = [this, &kind](const std::shared_ptr<KRXServerRequest>& request) {
        kind = LMServerRequestGetKind(request.get());
        LMServerRequestRespond(context, request.get(), 200, pf::Value::dictionary({{"X-Seen", "yes"}}),
                               pf::Value::data("answer", 6), pf::Value("text/plain"), false, false, 0);
    };
    std::string answer = get("/ctrl-int", "DMAP-Echo: 42\r\n");
    EXPECT_EQ(statusLineOf(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(bodyOf(answer), "answer");
    EXPECT_EQ(header(answer, "Content-Type"), "text/plain");
    EXPECT_EQ(header(answer, "X-Seen"), "yes");
    EXPECT_EQ(header(answer, "DMAP-Echo"), "42");
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(kind, 400);
    // A remote that neither logged in nor names an allowed active remote may not control.
    EXPECT_EQ(statusLineOf(get("/ctrl-int/1/playpause")), "HTTP/1.1 403 Forbidden");
    // An old remote is told 500 where others hear 403.
    EXPECT_EQ(statusLineOf(get("/ctrl-int/1/playpause", "User-Agent: Remote/1.1.3\r\n")),
              "HTTP/1.1 500 Internal Server Error");
}

TEST_F(ShDispatch, APasswordIsProvedByDigestAlone) {
    adapter->sharePassword = "secret";
    ASSERT_EQ(startServer(), 0);
    EXPECT_EQ(statusLineOf(get("/server-info")), "HTTP/1.1 200 OK");
    std::string challenged = get("/databases");
    EXPECT_EQ(statusLineOf(challenged), "HTTP/1.1 401 Authorization Required");
    EXPECT_NE(header(challenged, "WWW-Authenticate").find("Digest realm=\"daap\""), std::string::npos);
    EXPECT_EQ(run("curl -s -o /dev/null -w '%{http_code}' --digest -u x:secret " + url("/login")), "200");
    EXPECT_EQ(run("curl -s -o /dev/null -w '%{http_code}' --digest -u x:wrong " + url("/login")), "401");
    EXPECT_EQ(run("curl -s -o /dev/null -w '%{http_code}' --basic -u x:secret " + url("/login")), "401");
    EXPECT_EQ(statusLineOf(get("/login", "Viewer-Only-Client: true\r\n")), "HTTP/1.1 401 Authorization Required");
    // Logging out asks for no password; without a session there is nothing to end.
    EXPECT_EQ(statusLineOf(get("/logout")), "HTTP/1.1 403 Forbidden");
}

// The system's clock with its wall date moved on by what a test adds, from any thread.
class SteppedWallClock final : public pf::Clock {
public:
    pf::Date date() const override { return _system.date().dateByAddingTimeInterval(_step.load()); }
    double uptime() const override { return _system.uptime(); }
    double bootTime() const override { return _system.bootTime(); }
    bool advancesOnItsOwn() const override { return true; }
    void step(double seconds) { _step.fetch_add(seconds); }

private:
    pf::SystemClock _system;
    std::atomic<double> _step{0};
};

TEST_F(ShDispatch, AnAgedNonceWithTheRightPasswordIsAnsweredStaleAndWithAWrongOneIsNot) {
    adapter->sharePassword = "secret";
    auto clock = std::make_shared<SteppedWallClock>();
    pf::Clock::setCurrent(clock);
    struct SystemClockBack {
        ~SystemClockBack() { pf::Clock::setCurrent(nullptr); }
    } back;
    ASSERT_EQ(startServer(), 0);
    struct Case {
        const char* password;
        int challenges;  // 401 answers curl saw
        bool stale;
        std::string status;  // of the last answer
    };
    for (const Case& c : {Case{"secret", 2, true, "200"}, Case{"wrong", 2, false, "401"}}) {
        SCOPED_TRACE(c.password);
        // The nonce of the first challenge has aged by the time curl's answer to it is checked.
        adapter->beforeNextPasswordCheck([&clock] { clock->step(kShDigestNonceLifetime + 1); });
        std::string out = run(std::string("curl -s -o /dev/null -D - -w '%{http_code}' --digest -u x:") + c.password +
                              " " + url("/login"));
        int challenges = 0;
        for (size_t at = out.find("HTTP/1.1 401"); at != std::string::npos; at = out.find("HTTP/1.1 401", at + 1))
            ++challenges;
        EXPECT_EQ(challenges, c.challenges) << out;
        EXPECT_EQ(out.find("stale=true") != std::string::npos, c.stale) << out;
        EXPECT_EQ(out.substr(out.size() - 3), c.status) << out;
    }
}

TEST_F(ShDispatch, PromptEntriesComeOnlyFromALoggedInRemote) {
    adapter->pairedRemotes = {0xABCDEF};
    ASSERT_EQ(startServer(), 0);
    uint32_t id = login("pairing-guid=0xABCDEF", kRemote);
    ASSERT_NE(id, 0u);
    auto post = [&](const std::string& path, const std::string& body) {
        return pumpUntil(std::async(std::launch::async, [this, path, body] {
            RawClient client(server->port());
            client.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nViewer-Only-Client: 1\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            return client.readAnswer();
        }));
    };
    const std::string entry("\x00\x00\x00\x01\x00\x00\x00\x03" "abc", 11);
    std::string path = "/ctrl-int/1/controlpromptentry?prompt-id=5&session-id=" + std::to_string(id);
    EXPECT_EQ(statusLineOf(post(path, entry)), "HTTP/1.1 204 No Content");
    auto seen = broadcastsOf(LMFourCC("avTe"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].argument1, 5u);
    // The entry names the session it came from under 'ssid', over any the remote put there itself.
    const std::string ssid = std::to_string(0x73736964);
    EXPECT_EQ(seen[0].fields,
              pf::Value::dictionary({{"0", "0000000000abcdef"}, {"1", "abc"}, {ssid, std::to_string(id)}}));
    EXPECT_EQ(statusLineOf(post(path, entry + std::string("ssid\x00\x00\x00\x03" "999", 11))), "HTTP/1.1 204 No Content");
    EXPECT_EQ(broadcastsOf(LMFourCC("avTe")).back().fields,
              pf::Value::dictionary({{"0", "0000000000abcdef"}, {"1", "abc"}, {ssid, std::to_string(id)}}));

    EXPECT_EQ(statusLineOf(post("/ctrl-int/1/controlpromptentry?prompt-id=5", entry)), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(broadcastsOf(LMFourCC("avTe")).size(), 2u);

    const std::string overlong = entry + std::string("\x00\x00\x00\x02\xFF\xFF\xFF\xFF" "xyz", 11);
    EXPECT_EQ(statusLineOf(post(path, overlong)), "HTTP/1.1 204 No Content");
    seen = broadcastsOf(LMFourCC("avTe"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].fields,
              pf::Value::dictionary({{"0", "0000000000abcdef"}, {"1", "abc"}, {ssid, std::to_string(id)}}));
    const std::string notText = std::string("\x00\x00\x00\x01\x00\x00\x00\x02\xC3\x28", 10);
    EXPECT_EQ(statusLineOf(post(path, notText)), "HTTP/1.1 204 No Content");
    EXPECT_EQ(broadcastsOf(LMFourCC("avTe")).back().fields,
              pf::Value::dictionary({{"0", "0000000000abcdef"}, {ssid, std::to_string(id)}}));
}

TEST_F(ShDispatch, AnAddressGuessingSessionIdsIsShutOut) {
    mctest::ManualUpTimeClock clock;
    ASSERT_EQ(startServer(), 0);
    uint32_t id = login();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(statusLineOf(get("/databases?session-id=" + std::to_string(id + 1 + i))), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(statusLineOf(get("/databases?session-id=" + std::to_string(id))), "HTTP/1.1 503 Service Unavailable");
    EXPECT_TRUE(requests.empty());
    clock.advanceSeconds(61);
    EXPECT_EQ(statusLineOf(get("/databases?session-id=" + std::to_string(id))), "HTTP/1.1 200 OK");
}

TEST_F(ShDispatch, LanshareMembersProveTheKeyBeforeAnythingIsServed) {
    adapter->lanshareGroup = "group-7";
    adapter->setLanshareProofKey("key-of-the-group");
    ASSERT_EQ(startServer(), 0);
    uint32_t member = login("lnsgid=group-7");
    ASSERT_NE(member, 0u);
    EXPECT_EQ(server->findSession(member)->clientKind, kShClientLanshareMember);
    std::string session = "session-id=" + std::to_string(member) + "&lnsgid=group-7";
    EXPECT_EQ(statusLineOf(get("/databases?" + session)), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(statusLineOf(get("/lanshare-verify?" + session)), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(server->findSession(member), nullptr);

    uint32_t again = login("lnsgid=group-7");
    session = "session-id=" + std::to_string(again) + "&lnsgid=group-7";
    EXPECT_EQ(statusLineOf(get("/lanshare-verify?" + session + "&lns-proof=00")), "HTTP/1.1 403 Forbidden");
    uint32_t third = login("lnsgid=group-7");
    session = "session-id=" + std::to_string(third) + "&lnsgid=group-7";
    std::string proof = ShLanshareProof("key-of-the-group", "group-7", third);
    EXPECT_EQ(statusLineOf(get("/lanshare-verify?" + session + "&lns-proof=" + proof)), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLineOf(get("/databases?" + session)), "HTTP/1.1 200 OK");
}

class KRXServerRequestTest : public ShSessions {};

TEST_F(KRXServerRequestTest, PropertiesAreReadByKeyIntoBuffersOfTheirSize) {
    ASSERT_EQ(startServer(), 0);
    std::shared_ptr<KRXServerRequest> kept;
    onRequest = [&](const std::shared_ptr<KRXServerRequest>& request) { kept = request; };
    uint32_t id = login();
    std::unique_ptr<RawClient> client;
    auto answer = poll(client, "/databases/3/containers/9/items?group-type=albums&session-id=" + std::to_string(id));
    pumpWhile([&] { return !kept; });
    ASSERT_TRUE(kept);

    uint8_t byte[8];
    size_t size = 1;
    uint32_t kind = 0;
    EXPECT_EQ(kept->getProperty(22, byte, &size, &kind), 0);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(byte[0], 2);
    uint8_t four[4] = {1, 2, 3, 4};
    size = 4;
    EXPECT_EQ(kept->getProperty(8, four, &size, &kind), kLMParamErr);
    EXPECT_EQ(four[0] | four[1] | four[2] | four[3], 0);
    for (uint32_t key : {27u, 28u, 34u}) {
        size = 8;
        EXPECT_EQ(kept->getProperty(key, byte, &size, &kind), kLMParamErr) << key;
    }
    EXPECT_EQ(LMServerRequestGetDatabaseID(kept.get()), 3u);
    EXPECT_EQ(LMServerRequestGetContainerID(kept.get()), 9u);
    EXPECT_EQ(LMServerRequestGetKind(kept.get()), 156);

    LMServerRequestRespond(context, kept.get(), 200, pf::Value(), pf::Value(), pf::Value(), false, false, 0);
    std::string empty = pumpUntil(std::move(answer));
    EXPECT_EQ(statusLineOf(empty), "HTTP/1.1 204 No Content");
    EXPECT_EQ(header(empty, "Content-Type"), "application/x-dmap-tagged");
    size = 8;
    EXPECT_EQ(kept->getProperty(8, byte, &size, &kind), kLMParamErr);  // the request went with the answer
    LMServerRequestRespond(context, kept.get(), 500, pf::Value(), pf::Value(), pf::Value(), false, false, 0);
}

TEST_F(KRXServerRequestTest, RequestsNobodyTakesOrAnswersStillGetOneAnswer) {
    settings.answerTimeoutSeconds = 0.3;
    ASSERT_EQ(startServer(), 0);
    onRequest = [](const std::shared_ptr<KRXServerRequest>&) {};
    std::string late = get("/server-info");
    EXPECT_EQ(statusLineOf(late), "HTTP/1.1 503 Service Unavailable");
    ASSERT_EQ(requests.size(), 1u);
    // The connection has moved on; an answer now goes nowhere.
    LMServerRequestRespond(context, requests[0].get(), 200, pf::Value(), pf::Value::data("x", 1), pf::Value(), false,
                           false, 0);

    refuseRequestObjects = true;
    EXPECT_EQ(statusLineOf(get("/server-info")), "HTTP/1.1 500 Internal Server Error");
    refuseRequestObjects = false;
    LMMessageReceiverDispose(&receiver);  // nobody listens to the context any more
    EXPECT_EQ(statusLineOf(get("/server-info")), "HTTP/1.1 500 Internal Server Error");
    ASSERT_EQ(LMMessageReceiverInitWithFunction(&receiver, [](LMFourCharCode, uintptr_t, uintptr_t, uintptr_t) {}), 0);
}

TEST_F(KRXServerRequestTest, AClientThatResetsItsConnectionEndsWithItsSessionsSerial) {
    ASSERT_EQ(startServer(), 0);
    auto serialAndKind = pumpUntil(std::async(std::launch::async, [this] {
        RawClient client(server->port());
        client.send("GET /login HTTP/1.1\r\nHost: 127.0.0.1\r\nViewer-Only-Client: 1\r\n\r\n");
        std::string answer = client.readAnswer();
        client.reset();
        return answer;
    }));
    uint32_t id = uint32_t(readDMAP(bodyOf(serialAndKind)).numbers["mlid"]);
    ASSERT_NE(server->findSession(id), nullptr);
    pumpWhile([&] { return adapter->expiredKinds.empty(); });
    ASSERT_EQ(endedSerials.size(), 1u);
    EXPECT_EQ(endedSerials[0], server->findSession(id)->serial);
    ASSERT_EQ(adapter->expiredKinds.size(), 1u);
    EXPECT_EQ(adapter->expiredKinds[0], kShClientRemote);
}

}  // namespace

namespace {

TEST_F(ShSessions, LibrarySessionsKeepTheBoxAwakeUntilTheyEnd) {
    ASSERT_EQ(startServer(), 0);
    const int32_t before = LMIdleSleepRequestCount();
    uint32_t library = login();
    EXPECT_EQ(LMIdleSleepRequestCount(), before + 1);
    uint32_t remote = login("", kRemote);
    EXPECT_NE(remote, 0u);
    EXPECT_EQ(LMIdleSleepRequestCount(), before + 1);
    EXPECT_EQ(statusLineOf(get("/logout?session-id=" + std::to_string(library))), "HTTP/1.1 204 No Content");
    EXPECT_EQ(LMIdleSleepRequestCount(), before);
    EXPECT_EQ(adapter->ended.load(), 1);
    server->endSessionsMatching(0, -1);
    EXPECT_EQ(server->sessionCount(), 0u);
}

TEST_F(ShSessions, ARemoteInUseKeepsTheBoxAwakeForFiveMinutes) {
    // The idle timer is a real one: the timer service brings its own application events.
    ASSERT_EQ(YBAppEventTerminate(), 0);
    ASSERT_EQ(LMRunLoopTimerServiceInit(), 0);
    mctest::ManualUpTimeClock clock;
    ASSERT_EQ(startServer(), 0);
    const int32_t before = LMIdleSleepRequestCount();
    uint32_t remote = login("", kRemote);
    ASSERT_NE(remote, 0u);
    EXPECT_EQ(LMIdleSleepRequestCount(), before);
    EXPECT_FALSE(server->hasIdleTimer());
    EXPECT_EQ(statusLineOf(get("/databases?session-id=" + std::to_string(remote), kRemote)), "HTTP/1.1 200 OK");
    EXPECT_EQ(LMIdleSleepRequestCount(), before + 1);
    EXPECT_TRUE(server->hasIdleTimer());
    clock.advanceSeconds(300);
    server->idleTimerFired();
    EXPECT_EQ(LMIdleSleepRequestCount(), before);
    server->endSessionById(remote);
    EXPECT_FALSE(server->hasIdleTimer());
}

// The core's own services over a bare context: the context's server, its shut-down and the
// forced one.
class ShShutdown : public mctest::SharingCoreHarness {
protected:
    void SetUp() override {
        SharingCoreHarness::SetUp();
        ShCoreSharingServices& core = ShCoreSharingServices::shared();
        saved = core.settings();
        core.settings() = settings;
        ShSetSharingServices(&core);
    }
    void TearDown() override {
        if (ShServerGetContextServer(context)) ShServerForceShutdown(context);
        ShCoreSharingServices::shared().settings() = saved;
        ShSetSharingServices(nullptr);
        SharingCoreHarness::TearDown();
    }
    ShServerSettings saved;
};

TEST_F(ShShutdown, AnIdleServerGoesAndABusyOneOnlyWhenForced) {
    ASSERT_EQ(ShServerCreate(context), 0);
    ShServer* first = ShServerGetContextServer(context);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ShServerCreate(context), kLMParamErr);  // one running server per context
    server = first;
    EXPECT_NE(login(), 0u);
    server = nullptr;
    EXPECT_FALSE(ShServerShutdown(context));  // still listening
    ShServerStopListening(context);
    EXPECT_EQ(ShServerCreate(context), 0);  // a stopping server is left alone
    pumpWhile([&] { return !first->allConnectionHandlersFree(); });
    EXPECT_TRUE(ShServerShutdown(context));
    EXPECT_EQ(ShServerGetContextServer(context), nullptr);
    EXPECT_EQ(context->sharingAdapter, nullptr);

    ASSERT_EQ(ShServerCreate(context), 0);
    server = ShServerGetContextServer(context);
    std::shared_ptr<KRXServerRequest> kept;
    onRequest = [&](const std::shared_ptr<KRXServerRequest>& request) { kept = request; };
    RawClient client(server->port());
    client.send("GET /server-info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    pumpWhile([&] { return !kept; });
    ASSERT_TRUE(kept);
    ShServerStopListening(context);
    EXPECT_FALSE(ShServerShutdown(context));
    EXPECT_EQ(ShServerGetContextServer(context), server);
    ShServerForceShutdown(context);
    server = nullptr;
    EXPECT_EQ(ShServerGetContextServer(context), nullptr);
    std::string last = client.readAnswer();
    EXPECT_TRUE(last.empty() || statusLineOf(last) == "HTTP/1.1 500 Internal Server Error") << last;
    // Too late: the server is gone, and the answer with it.
    LMServerRequestRespond(context, kept.get(), 200, pf::Value(), pf::Value(), pf::Value(), false, false, 0);
}

}  // namespace

namespace {

TEST_F(ShSessions, AnIdleSessionLetsTheBoxSleepUntilItsNextRequest) {
    mctest::ManualUpTimeClock clock;
    ASSERT_EQ(startServer(), 0);
    const int32_t before = LMIdleSleepRequestCount();
    uint32_t id = login();
    ASSERT_EQ(LMIdleSleepRequestCount(), before + 1);
    clock.advanceSeconds(299);
    server->idleTimerFired();
    EXPECT_EQ(LMIdleSleepRequestCount(), before + 1);
    clock.advanceSeconds(1);
    server->idleTimerFired();
    EXPECT_EQ(LMIdleSleepRequestCount(), before);
    EXPECT_EQ(statusLineOf(get("/databases?session-id=" + std::to_string(id))), "HTTP/1.1 200 OK");
    EXPECT_EQ(LMIdleSleepRequestCount(), before + 1);
    server->endSessionById(id);
    EXPECT_EQ(LMIdleSleepRequestCount(), before);
}

}  // namespace

namespace {

TEST_F(ShSessions, ACombinedUpdateWaitsForAnyOfItsRevisions) {
    ASSERT_EQ(startServer(), 0);
    uint32_t id = login();
    std::string session = "session-id=" + std::to_string(id);
    // One of its numbers is stale: answered at once.
    EXPECT_EQ(statusLineOf(get("/combined-update?" + session + "&daap-rn=2&playstatus-rn=9")), "HTTP/1.1 200 OK");
    EXPECT_EQ(requests.size(), 1u);
    // A poll held, then one that takes its place: the first is refused, the second waits.
    auto replace = [&](std::unique_ptr<RawClient> clients[2], const std::string& held, const std::string& next) {
        auto heldAnswer = poll(clients[0], held);
        waitForHeld(1);
        auto nextAnswer = poll(clients[1], next);
        EXPECT_EQ(statusLineOf(pumpUntil(std::move(heldAnswer))), "HTTP/1.1 406 Not Acceptable");
        waitForHeld(1);
        return nextAnswer;
    };
    std::unique_ptr<RawClient> clients[2];
    auto secondAnswer = replace(clients, "/combined-update?" + session + "&daap-rn=2&playstatus-rn=2",
                                "/combined-update?" + session + "&daap-rn=2");
    // Any kind's change answers it, and the application gives the combined answer.
    server->bumpPlayStatusRevision(false);
    EXPECT_EQ(statusLineOf(pumpUntil(std::move(secondAnswer))), "HTTP/1.1 200 OK");
    EXPECT_EQ(server->heldRequestCount(), 0u);
    EXPECT_EQ(requests.size(), 2u);

    // An update that takes the place of a held combined one waits for its own revision to move.
    std::unique_ptr<RawClient> more[2];
    auto fourthAnswer =
        replace(more, "/combined-update?" + session + "&daap-rn=2", "/update?" + session + "&revision-number=2");
    server->setDatabaseRevision(false, 2);
    EXPECT_EQ(server->heldRequestCount(), 1u);
    server->setDatabaseRevision(false, 3);
    EXPECT_EQ(readDMAP(bodyOf(pumpUntil(std::move(fourthAnswer)))).numbers["musr"], 3u);
}

TEST_F(ShSessions, LoggingOutEndsTheSessionAndAnswersItsPolls) {
    ASSERT_EQ(startServer(), 0);
    uint32_t id = login();
    std::unique_ptr<RawClient> client;
    auto held = poll(client, "/update?revision-number=2&session-id=" + std::to_string(id));
    waitForHeld(1);
    EXPECT_EQ(statusLineOf(get("/logout?session-id=" + std::to_string(id))), "HTTP/1.1 204 No Content");
    EXPECT_EQ(readDMAP(bodyOf(pumpUntil(std::move(held)))).numbers["musr"], 0u);
    auto out = broadcastsOf(LMFourCC("avTO"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].argument1, id);
    EXPECT_EQ(statusLineOf(get("/databases?session-id=" + std::to_string(id))), "HTTP/1.1 403 Forbidden");
}

TEST_F(ShShutdown, TheContextsBroadcastsEndSessions) {
    ASSERT_EQ(ShServerCreate(context), 0);
    server = ShServerGetContextServer(context);
    ASSERT_NE(server, nullptr);
    EXPECT_NE(login(), 0u);
    EXPECT_NE(login(), 0u);
    // The box admits no remote that is not paired.
    EXPECT_EQ(login("", "Viewer-Only-Client: 1\r\n"), 0u);
    EXPECT_EQ(server->sessionCount(), 2u);
    LMMessageBroadcast(&context->sender, LMFourCC("avnm"));
    EXPECT_EQ(server->sessionCount(), 2u);
    LMMessageBroadcast(&context->sender, LMFourCC("pmes"));
    EXPECT_EQ(server->sessionCount(), 0u);
    server = nullptr;
}

}  // namespace

namespace {

TEST_F(ShDispatch, AnItemStreamIsForbiddenToRemotesAndNotYetServedToLibraryClients) {
    ASSERT_EQ(startServer(), 0);
    uint32_t library = login();
    uint32_t remote = login("", kRemote);
    EXPECT_EQ(statusLineOf(get("/databases/1/items/7.mp3?session-id=" + std::to_string(library))),
              "HTTP/1.1 501 Not Implemented");
    EXPECT_EQ(statusLineOf(get("/databases/1/items/7.mp3?session-id=" + std::to_string(remote), kRemote)),
              "HTTP/1.1 403 Forbidden");
    // An answer keeps one extra header: the later of two.
    onRequest = [this](const std::shared_ptr<KRXServerRequest>& request) {
        LMServerRequestRespond(context, request.get(), 200, pf::Value::dictionary({{"X-A", "1"}, {"X-B", "2"}}),
                               pf::Value::data("x", 1), pf::Value(), false, false, 0);
    };
    std::string answer = get("/server-info");
    EXPECT_EQ(header(answer, "X-A").empty() + header(answer, "X-B").empty(), 1);
}

}  // namespace
