/*
 * Tests how remote apps announced over DNS-SD become databases in a context, and how pairing with
 * one ends up in a preference slot. The first tests call the code and reply functions directly.
 * The fixture tests feed an instance in through a fake DNS-SD or a private avahi daemon, let the
 * plugin react, and record its broadcasts in a list. Nothing happens until the run loop and the
 * deferred calls are pumped, so each step notes a broadcast count, acts, and pumps until the count
 * rises. Databases of departed apps are withdrawn by a separate idle pass, which the tests trigger
 * themselves.
 */
#include "mediacore/discovery/LintroManager.h"
#include "mediacore/discovery/ShAdvertisement.h"
#include "mediacore/discovery/TapdeckPairing.h"
#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "platform/foundation/RunLoop.h"
#include "tests/mediacore/discovery/DiscoveryTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/dnssd/FakeDNSSD.h"
#include "tests/support/dnssd/PrivateAvahiDaemon.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Builds one tagged item: four tag bytes, the value's length as a big-endian 32-bit number, then
// the value. The tag must have at least four characters, since four are copied unchecked. For
// example "cmnm" with the value "x" gives nine bytes: the tag, 0 0 0 1, and x.
std::vector<uint8_t> item(const char* tag, const std::vector<uint8_t>& value) {
    std::vector<uint8_t> bytes(tag, tag + 4);
    uint32_t size = uint32_t(value.size());
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(size >> shift));
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}
std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
const std::vector<uint8_t> kGUID = {1, 2, 3, 4, 5, 6, 7, 8};
// Builds a pairing answer, a "cmpa" container around the items asked for. With the defaults the
// items take 16, 17 and 13 bytes, so the container's length field says 46 and the whole body is 54
// bytes. The length is computed from the content, so leaving an item out still gives a consistent
// container.
std::vector<uint8_t> reply(std::vector<uint8_t> guid = kGUID, bool withName = true, bool withType = true) {
    std::vector<uint8_t> items = item("cmpg", guid);
    if (withName) items = concat({items, item("cmnm", text("Den Phone"))});
    if (withType) items = concat({items, item("cmty", text("phone"))});
    return item("cmpa", items);
}

// Writes a counted UTF-16 string: the unit count goes in out[0] and the text follows without a
// terminator. The caller's buffer must hold one unit more than the text, and with 256 units that
// allows 255. Returning the buffer lets the call stand inside another call's arguments.
UniChar* ustr(const std::u16string& s, UniChar* out) {
    out[0] = UniChar(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i + 1] = s[i];
    return out;
}

// The first key and passcode are the ones the fixture tests pair with, so the same digest shows up
// in the request line that PairingSendsTheCodeAndKeepsTheAnswerInASlot expects.
TEST(TapdeckPairingCodes, DigestOfKeyAndPasscode) {
    UniChar passcode[256];
    EXPECT_EQ(TapdeckPairingCode("0123456789ABCDEF", ustr(u"1234", passcode)), "83F129809A2FA44FB0B2196F9F58E097");
    EXPECT_EQ(TapdeckPairingCode("ABC", ustr(u"0000", passcode)), "95C156106E9EB9E3BC2BDA0523500269");
    EXPECT_EQ(TapdeckPairingCode("", ustr(u"1234", passcode)), "4FAE1B87E112F8D6E8ECA82D6B3EFEB4");
}

// Each refused body departs from an acceptable one in a single respect, so that a refusal points
// at one rule. A missing device type is no such departure: the last part shows that it is
// accepted, which is why several cases can leave it out.
TEST(TapdeckPairingReplies, MalformedRepliesAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        bool accepted;
    };
    std::vector<uint8_t> overlong = reply();
    // Byte 7 is the lowest byte of the container's length, after the four tag bytes. It goes from
    // 46 to 47 while 46 bytes follow, and no carry is needed.
    overlong[7] = uint8_t(overlong[7] + 1);  // the container claims a byte more than the body holds
    // Here the outer length is right, 24 bytes, but the inner name item claims 200 bytes and
    // nothing follows its header. A check of the container's length by itself would let this
    // through.
    std::vector<uint8_t> innerOverlong = item("cmpa", concat({item("cmpg", kGUID), text("cmnm"), {0, 0, 0, 200}}));
    // Every length in this body agrees with its content, and the GUID and the name are both
    // present. The 70000-byte filler is what takes it past 65536 bytes.
    std::vector<uint8_t> big = item("cmpa", concat({item("cmpg", kGUID), item("cmnm", text("x")),
                                                    item("abcd", std::vector<uint8_t>(70000, 0))}));
    const Case cases[] = {
        {"whole", reply(), true},
        {"no name", reply(kGUID, false), false},
        {"three-byte guid", reply({1, 2, 3}), false},
        {"zero guid", reply({0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"container past the body", overlong, false},
        {"item past its container", innerOverlong, false},
        {"over 64 KiB", big, false},
        {"name not UTF-8", item("cmpa", concat({item("cmpg", kGUID), item("cmnm", {0xff, 0xfe})})), false},
        {"no container", concat({item("cmpg", kGUID), item("cmnm", text("x"))}), false},
    };
    for (const Case& c : cases) {
        TapdeckPairingReply parsed;
        EXPECT_EQ(TapdeckParsePairingReply(c.body.data(), c.body.size(), &parsed), c.accepted) << c.what;
    }
    TapdeckPairingReply parsed;
    std::vector<uint8_t> noType = reply(kGUID, true, false);
    ASSERT_TRUE(TapdeckParsePairingReply(noType.data(), noType.size(), &parsed));
    // The eight GUID bytes are read with the first as the most significant, so 1 to 8 become
    // 0x0102030405060708. Later tests look the pairing up by this number.
    EXPECT_EQ(parsed.guid, 0x0102030405060708u);
    EXPECT_EQ(parsed.displayName.stringValue(), "Den Phone");
    EXPECT_EQ(parsed.deviceType.stringValue(), "");
}

// A remote app's pairing side: records each request line and answers with the body (or status)
// the test gives.
class PairingPeer {
public:
    // Writes the server script, starts it as a child process and waits for its port. The server
    // binds port 0 so that the system picks a free one, writes the number to a temporary file and
    // renames it. The file named "port" therefore appears with its content in place, and its
    // existence can serve as the ready signal.
    explicit PairingPeer(const std::string& folder) : _folder(folder) {
        std::ofstream(folder + "/peer.py") << R"(
import http.server, sys, os
folder = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(folder, 'requests'), 'a') as f: f.write(self.requestline + '\n')
        status = int(open(os.path.join(folder, 'status')).read())
        body = open(os.path.join(folder, 'body'), 'rb').read()
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *a): pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
open(os.path.join(folder, 'port.tmp'), 'w').write(str(s.server_address[1]))
os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
s.serve_forever()
)";
        // The status and body files must exist before the server handles a request, because the
        // handler opens both each time. Writing them before the fork guarantees that.
        answer(200, reply());
        _pid = fork();
        if (_pid == 0) {
            execlp("python3", "python3", (folder + "/peer.py").c_str(), folder.c_str(), (char*)nullptr);
            // Reached when python3 can't be started. _exit ends the child without running the exit
            // handlers and destructors it inherited from the test process.
            _exit(127);
        }
        // Waits in 1 ms steps, for about ten seconds at the least if the file doesn't come. In
        // that case the port stays 0.
        for (int i = 0; i < 10000 && !std::ifstream(folder + "/port"); ++i) usleep(1000);
        std::ifstream(folder + "/port") >> _port;
    }
    ~PairingPeer() {
        // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
        // signal. The waitpid afterwards reaps the child so that no zombie remains.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    // Sets what the next requests get. The server rereads both files for each request, so no
    // restart is needed, and the temporary streams close at the end of their statements, so the
    // data is written out before this returns.
    void answer(int status, const std::vector<uint8_t>& body) {
        std::ofstream(_folder + "/status") << status;
        std::ofstream(_folder + "/body", std::ios::binary).write(reinterpret_cast<const char*>(body.data()),
                                                                   std::streamsize(body.size()));
    }
    // Returns the request lines in the order they were handled, or an empty list if no request has
    // come, since the server creates the file with the first one.
    std::vector<std::string> requests() const {
        std::vector<std::string> lines;
        std::ifstream in(_folder + "/requests");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    uint16_t port() const { return _port; }

private:
    std::string _folder;
    pid_t _pid = -1;
    uint16_t _port = 0;
};

// Walks the context's database list and keeps those of kind 'trem', in list order. The pointers
// are returned as they are, so comparing two results tells whether the very same databases are
// still there, not just equally named ones.
std::vector<LMDatabase*> remoteDatabases(AppContext* context) {
    std::vector<LMDatabase*> found;
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d))
        if (d->kind == LMFourCC("trem")) found.push_back(d);
    return found;
}

// Gives an empty string both for a null playlist and for a failed name lookup, so a comparison
// with an expected name fails plainly instead of crashing.
std::string playlistName(LMPlaylist* playlist) {
    UniChar name[256] = {0};
    if (!playlist || LMPlaylistGetName(playlist, name) != 0) return {};
    return LMPFStringCreateWithUStr(name).stringValue();
}

// Searches the plugin instance list, which is not tied to a context, for the entry that owns this
// database. The instance name is a Pascal string: name[0] holds the length and the characters
// start at name[1].
std::string instanceName(LMDatabase* database) {
    for (LMDatabasePluginInstance* i = LMDatabasePluginInstanceGetFirst(); i; i = i->next)
        if (i->database == database) return std::string(reinterpret_cast<const char*>(i->name + 1), i->name[0]);
    return {};
}

// One recorded broadcast. The strings are copies, so they can be read long after the announcement
// that carried them.
struct Heard {
    std::string code;
    std::string serviceName, displayName, deviceType;
};

// Keeps the discovery broadcasts among what the context says.
void noteAnnouncement(LMFourCharCode code, uintptr_t argument, std::vector<Heard>* heard) {
    // Unpacks the code from its highest byte down, so the text reads in the order the code is
    // written. The tests expect "63Tf" when an app appears, "63Tr" when it goes, "avT1" for a
    // pairing that worked and "avT2" for one that failed.
    std::string name(4, ' ');
    for (int i = 0; i < 4; ++i) name[size_t(i)] = char(code >> (24 - 8 * i));
    // Has to come before the cast below: the argument is taken as a TapdeckAnnouncement for these
    // four codes and must not be read that way for others.
    if (name != "63Tf" && name != "63Tr" && name != "avT1" && name != "avT2") return;
    const auto* a = reinterpret_cast<const TapdeckAnnouncement*>(argument);
    heard->push_back({name, a->serviceName.stringValue(), a->displayName.stringValue(), a->deviceType.stringValue()});
}

class TapdeckPairingTest : public ::testing::Test {
protected:
    void SetUp() override {
        discoverytest::startRuntime();
        // A fatal failure inside a helper returns from the helper alone, so it has to be checked
        // here to stop the set-up.
        if (HasFatalFailure()) return;
        ShDNSSDInitialize();  // discovery's Tapdeck services
        context = LMContextAlloc();
        ASSERT_NE(context, nullptr);
        // This number comes back in the pairing request as servicename=0000000000001234, sixteen
        // hexadecimal digits with leading zeros.
        LMPrefBlockSet64(context->machinePreferences, 782, 0x1234);
        ShDeviceInfoSetUp(context);
        ASSERT_EQ(LMMessageReceiverInitWithFunction(&receiver,
                                                    [this](LMFourCharCode code, uintptr_t argument, uintptr_t, uintptr_t) {
                                                        hear(code, argument);
                                                    }),
                  0);
        // The receiver is attached before the plugin is registered, so that no announcement can be
        // broadcast unheard.
        ASSERT_EQ(LMMessageSenderAddReceiver(&context->sender, &receiver), 0);
        ASSERT_EQ(LMPluginRegisterBuiltIn(context, TapdeckRemotePluginMain, &plugin, false), 0);
        // Both bits, 2 and 4, must be set. Testing for a nonzero result would accept either one
        // alone.
        EXPECT_EQ(plugin->initFlags & 6, 6u);
    }
    // Takes things down in the reverse of their dependence: the plugin, the receiver whose
    // function captures this fixture, the databases still in the context, then the context and the
    // runtime. The database loop asks for the first entry each time, so it ends because disposing
    // a database takes it off the list.
    void TearDown() override {
        LMPluginDispose(plugin);
        LMMessageReceiverDispose(&receiver);
        while (LMDatabase* database = LMContextGetFirstDatabase(context)) LMDatabaseDispose(database);
        ShDeviceInfoClear(context);
        LMContextFree(context);
        discoverytest::stopRuntime();
    }
    void hear(LMFourCharCode code, uintptr_t argument) { noteAnnouncement(code, argument, &heard); }
    // Runs the main loop in turns of up to 2 ms, with the pending deferred calls after each, until
    // the condition holds or the time is up. A timeout is not reported, so callers must check the
    // outcome themselves. The deadline uses the steady clock, which changes of the system time
    // don't move.
    void pumpUntil(const std::function<bool()>& done, int limitMilliseconds = 10000) {
        auto deadline = Clock::now() + std::chrono::milliseconds(limitMilliseconds);
        while (!done() && Clock::now() < deadline) {
            pf::RunLoop::main()->runOnce(0.002);
            LMDeferredCallRunPending(0);
        }
    }
    size_t count(const std::string& code) const {
        size_t n = 0;
        for (const Heard& h : heard) n += h.code == code;
        return n;
    }
    // Announces an app through the fake DNS-SD and waits for one more "63Tf" than before, which
    // also works for an app that returns. The name serves as both service name and display name.
    // The address is loopback, so a pairing request reaches the local peer on the given port.
    void addRemote(const std::string& name, const std::string& pairingKey, uint16_t port) {
        vtest::FakeDNSSD::Instance instance;
        instance.name = name;
        instance.type = "_tapdeck._tcp";
        instance.sightings = {{1, vtest::FakeDNSSD::Family::IPv4}};
        instance.host = "phone.local.";
        instance.port = port;
        // A TXT record is a run of strings, each behind a length byte, so an entry may have at
        // most 255 bytes. "DvTy=phone" is stored as 10 followed by its ten characters.
        auto entry = [&](const std::string& e) {
            instance.txt.push_back(uint8_t(e.size()));
            instance.txt.insert(instance.txt.end(), e.begin(), e.end());
        };
        instance.txt.clear();
        entry("RemN=Remote");
        entry("DvNm=" + name);
        entry("DvTy=phone");
        entry("RemV=10000");
        entry("Pair=" + pairingKey);
        instance.ipv4 = {127, 0, 0, 1};
        fake.addRemote(instance);
        // Read after the instance was added, so this counts on the announcement arriving through
        // the run loop. If it came during the call above, the wait would last until its limit.
        size_t before = count("63Tf");
        pumpUntil([&] { return count("63Tf") > before; });
    }
    // Starts a pairing and waits for either result. The caller must check whether "avT1" or "avT2"
    // went up.
    void pair(const std::string& name, const std::string& passcode) {
        size_t before = count("avT1") + count("avT2");
        TapdeckPairRemote(pf::Value(name), pf::Value(passcode));
        pumpUntil([&] { return count("avT1") + count("avT2") > before; });
    }
    // Reads a text field of one slot. Slots lie one after another, kTapdeckSlotSize bytes apart,
    // from kTapdeckSlotsOffset in the block.
    std::string slotText(int slot, size_t offset) {
        UniChar u[256];
        LMPrefBlockGetUStr(context->tapdeckPreferences + kTapdeckSlotsOffset + size_t(slot) * kTapdeckSlotSize, offset,
                           u);
        return LMPFStringCreateWithUStr(u).stringValue();
    }

    // One idle pass. The queue is run after the idle message, so an unregister queued while
    // plugins handle that message is carried out in the same pass.
    void idle() {
        LMPluginsSendIdle();
        LMContextRunQueuedUnregisters(context);
    }

    vtest::TestRoot root;
    vtest::FakeDNSSD fake;
    AppContext* context = nullptr;
    // Set to null by tests that dispose the plugin themselves, so that TearDown isn't handed a
    // pointer to a disposed plugin.
    LMPlugin* plugin = nullptr;
    LMMessageReceiverRecord receiver{};
    // Grows through the whole test and is not cleared, so counts are totals since set-up and
    // heard[0] is the first broadcast.
    std::vector<Heard> heard;
};

TEST_F(TapdeckPairingTest, AnnouncedAppsComeAndGo) {
    PairingPeer peer(root.path());
    addRemote("Den Phone", "0123456789ABCDEF", peer.port());
    ASSERT_EQ(count("63Tf"), 1u);
    EXPECT_EQ(heard[0].serviceName, "Den Phone");
    EXPECT_EQ(heard[0].displayName, "Den Phone");
    EXPECT_EQ(heard[0].deviceType, "phone");
    std::vector<LMDatabase*> databases = remoteDatabases(context);
    ASSERT_EQ(databases.size(), 1u);
    LMDatabase* database = databases[0];
    EXPECT_EQ(instanceName(database), "TapdeckPlugin");
    EXPECT_EQ(database->options & 0x4, 0x4);
    // The mask also takes in 0x10 and 0x20, which are missing from the expected value, so the line
    // demands that those two are clear as well as that the other three are set.
    EXPECT_EQ(database->flags & (0x80 | 0x100 | 0x800000 | 0x10 | 0x20), 0x80u | 0x100u | 0x800000u);
    LMPlaylist* library = LMDatabaseGetLibraryPlaylist(database);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(playlistName(library), "Den Phone");
    EXPECT_EQ(library->presentationHint, 47);
    EXPECT_EQ(library->flags2 & 0x60, 0x60u);

    fake.removeRemote("Den Phone", "_tapdeck._tcp");
    pumpUntil([&] { return count("63Tr") == 1; });
    EXPECT_EQ(count("63Tr"), 1u);
    // Back before the idle pass: announced again with the same database, and pairable.
    addRemote("Den Phone", "0123456789ABCDEF", peer.port());
    EXPECT_EQ(count("63Tf"), 2u);
    idle();
    // The idle pass must spare a database whose app returned in time, and equal pointers show that
    // it was kept rather than made anew.
    EXPECT_EQ(remoteDatabases(context), databases);
    pair("Den Phone", "1234");
    EXPECT_EQ(count("avT1"), 1u);

    // Gone for good: the database is withdrawn at the next idle pass, and only then.
    fake.removeRemote("Den Phone", "_tapdeck._tcp");
    pumpUntil([&] { return count("63Tr") == 2; });
    EXPECT_EQ(remoteDatabases(context), databases);
    idle();
    EXPECT_TRUE(remoteDatabases(context).empty());
    EXPECT_EQ(LMDatabasePluginInstanceGetFirst(), nullptr);
    idle();  // nothing is left to withdraw twice
    EXPECT_EQ(count("63Tf"), 2u);
}

TEST_F(TapdeckPairingTest, TwoAppsGetADatabaseEachAndTheHostClosesThemWithThePlugin) {
    PairingPeer peer(root.path());
    addRemote("Den Phone", "0123456789ABCDEF", peer.port());
    addRemote("Hall Tablet", "0123456789ABCDEF", peer.port());
    std::vector<LMDatabase*> databases = remoteDatabases(context);
    ASSERT_EQ(databases.size(), 2u);
    std::vector<std::string> names;
    for (LMDatabase* database : databases) names.push_back(playlistName(LMDatabaseGetLibraryPlaylist(database)));
    EXPECT_EQ(names, (std::vector<std::string>{"Den Phone", "Hall Tablet"}));
    LMPluginDispose(plugin);
    plugin = nullptr;
    // No idle pass has run, so it was disposing the plugin that removed both databases.
    EXPECT_TRUE(remoteDatabases(context).empty());
    EXPECT_EQ(LMDatabasePluginInstanceGetFirst(), nullptr);
    EXPECT_EQ(count("avT1") + count("avT2"), 0u);
}

// Keeps a request open while the plugin and discovery are shut down, then lets the connection
// drop. The job must stay alive as long as its worker uses it, go away afterwards, and broadcast
// no result.
TEST_F(TapdeckPairingTest, APairingStillRunningWhenTheRuntimeEndsIsFreedSafely) {
    // An app that takes the request and never answers.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    // The port was left at 0 for the system to choose. getsockname fills in the chosen one, in
    // network byte order, hence the ntohs below.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    addRemote("Den Phone", "0123456789ABCDEF", ntohs(address.sin_port));
    // The checks compare with this starting count, so jobs counted before this point don't disturb
    // them.
    uint32_t before = TapdeckPairingJobsAlive();
    TapdeckPairRemote(pf::Value("Den Phone"), pf::Value("1234"));
    EXPECT_EQ(TapdeckPairingJobsAlive(), before + 1);
    int taken = -1;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (taken < 0 && Clock::now() < deadline) {
        pollfd waiting{listener, POLLIN, 0};
        pf::RunLoop::main()->runOnce(0.002);
        // Waits up to 10 ms for a connection before accepting, because a plain accept would block
        // and keep the run loop from turning while the request may still depend on it.
        if (poll(&waiting, 1, 10) == 1) taken = accept(listener, nullptr, nullptr);
    }
    ASSERT_GE(taken, 0) << "the pairing request never reached the app";

    LMPluginDispose(plugin);
    plugin = nullptr;
    LintroShutdown();
    EXPECT_EQ(TapdeckPairingJobsAlive(), before + 1);  // its worker still holds it
    // Closing the accepted socket ends the worker's wait for an answer. With the listener closed
    // too, a further attempt is refused instead of being left hanging.
    close(taken);
    close(listener);
    deadline = Clock::now() + std::chrono::seconds(10);
    while (TapdeckPairingJobsAlive() > before && Clock::now() < deadline) {
        pf::RunLoop::main()->runOnce(0.002);
        LMDeferredCallRunPending(0);
    }
    EXPECT_EQ(TapdeckPairingJobsAlive(), before) << "the job outlived its last attempt";
    EXPECT_EQ(count("avT1") + count("avT2"), 0u);
}

TEST_F(TapdeckPairingTest, PairingSendsTheCodeAndKeepsTheAnswerInASlot) {
    PairingPeer peer(root.path());
    addRemote("Den Phone", "0123456789ABCDEF", peer.port());
    pair("Den Phone", "1234");
    ASSERT_EQ(count("avT1"), 1u);
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0],
              "GET /pair?pairingcode=83F129809A2FA44FB0B2196F9F58E097&servicename=0000000000001234 HTTP/1.1");
    EXPECT_EQ(slotText(0, kTapdeckServiceNameOffset), "Den Phone");
    EXPECT_EQ(slotText(0, kTapdeckDisplayNameOffset), "Den Phone");
    EXPECT_EQ(slotText(0, kTapdeckDeviceTypeOffset), "phone");
    EXPECT_TRUE(TapdeckIsPairedRemote(context, 0x0102030405060708));
    EXPECT_FALSE(TapdeckIsPairedRemote(context, 0x0102030405060709));
    // Points at slot 0. A GUID kept in the block would show in these two words as 0x05060708 and
    // 0x01020304, the layout that the keychain move test writes.
    const uint8_t* field = context->tapdeckPreferences + kTapdeckSlotsOffset;
    EXPECT_EQ(LMPrefBlockGet32(field, 0), 1u);  // the used marker, never the GUID
    EXPECT_EQ(LMPrefBlockGet32(field, 4), 0u);
    EXPECT_TRUE(TapdeckSlotIsUsed(context, 0));

    pair("Den Phone", "1234");  // the same app keeps its slot
    EXPECT_EQ(count("avT1"), 2u);
    // Slot 1 is still free, so the second pairing reused slot 0.
    EXPECT_FALSE(TapdeckSlotIsUsed(context, 1));

    EXPECT_FALSE(TapdeckRemoveRemote(context, 20, true));
    // An index of 20 and an unused slot are both refused, and the removal after this succeeds,
    // which shows that the refusals left slot 0 alone.
    EXPECT_FALSE(TapdeckRemoveRemote(context, 1, true));
    EXPECT_TRUE(TapdeckRemoveRemote(context, 0, true));
    EXPECT_FALSE(TapdeckIsPairedRemote(context, 0x0102030405060708));
    EXPECT_FALSE(TapdeckSlotIsUsed(context, 0));
}

// Every failing answer must give exactly one "avT2" and leave slot 0 free. The 404 case carries a
// well-formed body, so the status alone has to be enough to fail it. The last pairing shows that
// the app can still be paired after these failures, and that a missing device type doesn't prevent
// it.
TEST_F(TapdeckPairingTest, FailedPairingsChangeNothing) {
    PairingPeer peer(root.path());
    addRemote("Den Phone", "0123456789ABCDEF", peer.port());
    struct Case {
        const char* what;
        int status;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        {"no name", 200, reply(kGUID, false)},
        {"three-byte guid", 200, reply({1, 2, 3})},
        {"zero guid", 200, reply({0, 0, 0, 0, 0, 0, 0, 0})},
        {"not found", 404, reply()},
    };
    for (const Case& c : cases) {
        peer.answer(c.status, c.body);
        size_t failures = count("avT2");
        pair("Den Phone", "1234");
        EXPECT_EQ(count("avT2"), failures + 1) << c.what;
        EXPECT_FALSE(TapdeckSlotIsUsed(context, 0)) << c.what;
    }
    EXPECT_EQ(count("avT1"), 0u);
    peer.answer(200, reply(kGUID, true, false));
    pair("Den Phone", "1234");
    ASSERT_EQ(count("avT1"), 1u);
    EXPECT_EQ(slotText(0, kTapdeckDeviceTypeOffset), "");
}

// Fills the slots directly, with no network involved. All the entries carry GUID 77 and still take
// a slot each, so a slot belongs to a service name and not to a GUID. With the table full a new
// name gets -48, while "App C", stored when i was 2, can be stored again.
TEST_F(TapdeckPairingTest, ATwentyFirstAppFindsNoSlot) {
    UniChar name[256];
    TapdeckPairingReply answer;
    answer.guid = 77;
    answer.displayName = "x";
    for (int i = 0; i < kTapdeckSlotCount; ++i) {
        std::u16string n = u"App " + std::u16string(1, char16_t(u'A' + i));
        ASSERT_EQ(TapdeckStorePairing(context, ustr(n, name), answer), 0);
    }
    EXPECT_EQ(TapdeckStorePairing(context, ustr(u"One more", name), answer), -48);
    EXPECT_EQ(TapdeckStorePairing(context, ustr(u"App C", name), answer), 0);  // its own slot
}

TEST_F(TapdeckPairingTest, AGUIDSavedInTheBlockMovesToTheKeychain) {
    uint8_t* field = context->tapdeckPreferences + kTapdeckSlotsOffset + 3 * kTapdeckSlotSize;
    // The GUID's low half goes in the first word and its high half in the second, here in slot 3.
    // The pairing must be found in this form, and found again after the move has replaced the two
    // words with the marker 1 and 0.
    LMPrefBlockSet32(field, 0, 0x05060708);
    LMPrefBlockSet32(field, 4, 0x01020304);
    EXPECT_TRUE(TapdeckIsPairedRemote(context, 0x0102030405060708));
    TapdeckMovePairingsToKeychain(context);
    EXPECT_EQ(LMPrefBlockGet32(field, 0), 1u);
    EXPECT_EQ(LMPrefBlockGet32(field, 4), 0u);
    EXPECT_TRUE(TapdeckIsPairedRemote(context, 0x0102030405060708));
}

}  // namespace

namespace {

// Remote apps published on a private avahi daemon by avahi-publish.
class TapdeckDNSSD : public ::testing::Test {
protected:
    void SetUp() override {
        // The daemon is started before the runtime and before DNS-SD is initialised, so that
        // discovery has it to talk to. This fixture doesn't pair, so it sets up neither the device
        // info nor the preference number that the other one needs.
        VTEST_START_PRIVATE_AVAHI(daemon);
        discoverytest::startRuntime();
        if (HasFatalFailure()) return;
        ShDNSSDInitialize();
        context = LMContextAlloc();
        ASSERT_NE(context, nullptr);
        ASSERT_EQ(LMMessageReceiverInitWithFunction(&receiver,
                                                    [this](LMFourCharCode code, uintptr_t argument, uintptr_t, uintptr_t) {
                                                        noteAnnouncement(code, argument, &heard);
                                                    }),
                  0);
        ASSERT_EQ(LMMessageSenderAddReceiver(&context->sender, &receiver), 0);
        ASSERT_EQ(LMPluginRegisterBuiltIn(context, TapdeckRemotePluginMain, &plugin, false), 0);
    }
    void TearDown() override {
        // TearDown runs even after SetUp has stopped early. Without a context, no plugin or
        // receiver has been registered yet.
        if (!context) return;
        LMPluginDispose(plugin);
        LMMessageReceiverDispose(&receiver);
        while (LMDatabase* database = LMContextGetFirstDatabase(context)) LMDatabaseDispose(database);
        LMContextFree(context);
        discoverytest::stopRuntime();
    }
    // Evaluates the condition once more at the end, so a result from the last turn still counts,
    // and returns it for the caller to assert on. The limit is 20 seconds, twice that of the other
    // fixture.
    bool pumpUntil(const std::function<bool()>& done, int limitMilliseconds = 20000) {
        auto deadline = Clock::now() + std::chrono::milliseconds(limitMilliseconds);
        while (!done() && Clock::now() < deadline) {
            pf::RunLoop::main()->runOnce(0.005);
            LMDeferredCallRunPending(0);
        }
        return done();
    }
    size_t count(const std::string& code) const {
        size_t n = 0;
        for (const Heard& h : heard) n += h.code == code;
        return n;
    }
    // Starts a process that keeps the service published while it runs, so ending the returned
    // process takes the app off the network. Nothing needs to listen on port 5000, since this test
    // makes no pairing request.
    pid_t publish() {
        return daemon.startPeer({"avahi-publish", "-s", "Den Phone", "_tapdeck._tcp", "5000", "RemN=Remote",
                                 "DvNm=Den Phone", "DvTy=phone", "RemV=10000", "Pair=0123456789ABCDEF"});
    }

    vtest::TestRoot root;
    vtest::PrivateAvahiDaemon daemon;
    AppContext* context = nullptr;
    LMPlugin* plugin = nullptr;
    LMMessageReceiverRecord receiver{};
    std::vector<Heard> heard;
};

// Follows the same course as AnnouncedAppsComeAndGo, but with announcements that pass through a
// real daemon. Each wait is asserted, so a missed announcement stops the test there rather than
// upsetting the counts that follow.
TEST_F(TapdeckDNSSD, AnAppThatComesGoesAndComesBack) {
    auto idle = [&] {
        LMPluginsSendIdle();
        LMContextRunQueuedUnregisters(context);
    };
    pid_t peer = publish();
    ASSERT_TRUE(pumpUntil([&] { return count("63Tf") == 1; }));
    EXPECT_EQ(heard[0].serviceName, "Den Phone");
    EXPECT_EQ(heard[0].displayName, "Den Phone");
    EXPECT_EQ(heard[0].deviceType, "phone");
    std::vector<LMDatabase*> databases = remoteDatabases(context);
    ASSERT_EQ(databases.size(), 1u);
    EXPECT_EQ(instanceName(databases[0]), "TapdeckPlugin");
    LMPlaylist* library = LMDatabaseGetLibraryPlaylist(databases[0]);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(playlistName(library), "Den Phone");
    EXPECT_EQ(library->presentationHint, 47);

    // Ended and started again before the idle pass: the same database stays.
    daemon.endPeer(peer);
    ASSERT_TRUE(pumpUntil([&] { return count("63Tr") == 1; }));
    peer = publish();
    ASSERT_TRUE(pumpUntil([&] { return count("63Tf") == 2; }));
    EXPECT_EQ(heard.back().serviceName, "Den Phone");
    idle();
    EXPECT_EQ(remoteDatabases(context), databases);

    // Ended for good: withdrawn at the next idle pass.
    daemon.endPeer(peer);
    ASSERT_TRUE(pumpUntil([&] { return count("63Tr") == 2; }));
    EXPECT_EQ(remoteDatabases(context).size(), 1u);
    idle();
    EXPECT_TRUE(remoteDatabases(context).empty());
}

}  // namespace
