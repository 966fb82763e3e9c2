/*
 * Checks what a context announces about its services over DNS-SD: the instance names, the TXT
 * records, and what happens to them when a name is taken or a setting changes. AdvertisedContext
 * builds the runtime, the context and, on request, a main database and a server; its two
 * subclasses put the same setup on a fake DNS-SD world or on a private avahi daemon. Names and
 * records are read straight from ShServerBuildTXT, while the registration tests start a server and
 * pump before they browse. LintroManager does the browsing in this process, and avahi's tools do
 * it from outside.
 */
#include "mediacore/discovery/LintroManager.h"
#include "mediacore/discovery/ShAdvertisement.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/dnssd/FakeDNSSD.h"
#include "tests/support/dnssd/PrivateAvahiDaemon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, std::string> textsOf(const pf::Value& dictionary) {
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : dictionary.dictionaryValue()) texts[key] = value.stringValue();
    return texts;
}

// Twelve upper-case hex digits without separators and the closing null fill the 13 characters; the
// bytes 0A 1B 2C 3D 4E 5F give "0A1B2C3D4E5F".
std::string macText() {
    uint8_t address[6] = {};
    LMNetCopyMACAddress(address, nullptr);
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return text;
}

void setUStr(UniChar* out, const std::u16string& text) {
    out[0] = UniChar(text.size());
    for (size_t i = 0; i < text.size(); ++i) out[i + 1] = text[i];
}

// Collects what a browse finds. Stopping a browse reports the listed services as removed, and
// those reports are ignored here, so a log can be read after the stop.
struct FoundLog : LintroDiscoverDelegate {
    std::vector<std::pair<std::string, pf::Value>> found;
    void serviceFound(uint32_t id, const pf::Value& txt) override {
        char name[256];
        LintroCopyServiceName(id, name, sizeof name);
        found.push_back({name, txt});
    }
    void serviceRemoved(uint32_t) override {}
};

// A context with its advertisement (and, when asked, a main database and a server).
class AdvertisedContext : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LMRuntimeInitialize(), 0);
        if (!LMThreadingIsInitialized()) {
            ASSERT_EQ(LMThreadingInitialize(), 0);
        }
        ASSERT_EQ(LMRunLoopTimerServiceInit(), 0);
        ShInstallCoreSharingServices();
        context = LMContextAlloc();
        ASSERT_NE(context, nullptr);
        // This value comes back in the tests as the 16 digit instance name 0000000000001234 and as
        // the MID 0x1234.
        LMPrefBlockSet64(context->machinePreferences, 782, 0x1234);
        context->deviceName = LMString("Living Room");
        ShDeviceInfoSetUp(context);
        ASSERT_NE(context->advertisedServices, nullptr);
    }
    void TearDown() override {
        LintroBrowseStop("_touch-able._tcp.");
        if (ShServerGetContextServer(context)) {
            // Shutdown can take more than one call: it is repeated, with a pump between, until it
            // returns true, and only then is the context taken apart.
            ShServerStopListening(context);
            while (!ShServerShutdown(context)) pump();
        }
        // The advertisement and the databases hang on the context, so they go before it is freed.
        // Asking for the first database until there is none disposes of them all.
        ShDeviceInfoClear(context);
        while (LMDatabase* database = LMContextGetFirstDatabase(context)) LMDatabaseDispose(database);
        LMContextFree(context);
        LMDeferredCallDiscardAll();
        while (LMRuntimeTerminate() > 0) {
        }
    }
    LMDatabase* makeMainDatabase(uint64_t persistentID) {
        LMDatabase* database = nullptr;
        EXPECT_EQ(LMDatabaseCreate(context, LMFourCC("libr"), &database), 0);
        // Both the flag and the context's pointer mark the main library. The database is disposed
        // of in TearDown with the context's others.
        database->flags |= kLMDatabaseMainLibrary;
        database->persistentID = persistentID;
        context->mainDatabase = database;
        return database;
    }
    void startServer() {
        // Port 0 lets the system choose a free port, which port() tells later. The settings are
        // shared by the process and are filled in before the server is created.
        ShCoreSharingServices::shared().settings().port = 0;
        ShCoreSharingServices::shared().settings().loopbackOnly = true;
        ASSERT_EQ(ShServerCreate(context), 0);
        ASSERT_NE(ShServerGetContextServer(context), nullptr);
    }
    void pump(int passes = 20) {
        for (int i = 0; i < passes; ++i) {
            pf::RunLoop::main()->runOnce(0.005);
            LMDeferredCallRunPending(0);
        }
    }
    std::string name(uint32_t number, uint32_t renameCount) {
        char out[64];
        (void)ShServerBuildTXT(context, number, renameCount, out);
        return out;
    }
    // What a browse of the remote-control type reads now.
    std::vector<std::pair<std::string, pf::Value>> browseRemoteControl() {
        // The log is local, so the browse has to be stopped before this returns.
        FoundLog log;
        EXPECT_EQ(LintroBrowseStart("_touch-able._tcp.", "local.", 0, &log), 0);
        pump();
        LintroBrowseStop("_touch-able._tcp.");
        return log.found;
    }

    AppContext* context = nullptr;
};

// The same on the fake DNS-SD world.
class ShAdvertTest : public AdvertisedContext {
protected:
    // Constructed with the fixture, so it is in place before SetUp creates the context.
    vtest::FakeDNSSD fake;
};

TEST_F(ShAdvertTest, InstanceNamesFollowTheRenameCount) {
    makeMainDatabase(0xABCDEF);
    EXPECT_EQ(name(kShServiceRemoteControl, 0), "0000000000001234");
    EXPECT_EQ(name(kShServiceRemoteControl, 1), "0000000000001234_1");
    EXPECT_EQ(name(kShServiceRemoteControl, 2), "0000000000001234_2");
    EXPECT_EQ(name(kShServiceBox, 0), "0000000000001234");
    // For the first conflict the box service adds the MAC address, and only from the second on a
    // number, which then starts at 1; the remote-control service goes straight to the number.
    EXPECT_EQ(name(kShServiceBox, 1), "0000000000001234_" + macText());
    EXPECT_EQ(name(kShServiceBox, 2), "0000000000001234_" + macText() + "_1");
    EXPECT_EQ(name(kShServiceLibrary, 0), "0000000000001234.0000000000ABCDEF");

    UniChar share[256];
    setUStr(share, u"Den");
    ShServerSetShareIdentity(context, share, true, true);
    EXPECT_EQ(name(kShServiceDAAP, 0), "Den_PW");
    EXPECT_EQ(name(kShServiceServerInfo, 0), "Den");
    // Only the last argument changed, and the _PW ending is gone.
    ShServerSetShareIdentity(context, share, true, false);
    EXPECT_EQ(name(kShServiceDAAP, 0), "Den");
    char pairing[64];
    ShServerPairingServiceName(context, pairing, 0);
    EXPECT_STREQ(pairing, "0000000000001234");
}

TEST_F(ShAdvertTest, TXTRecordsOfEachService) {
    makeMainDatabase(0xABCDEF);
    UniChar share[256];
    setUStr(share, u"Den");
    ShServerSetShareIdentity(context, share, true, true);
    char out[64];
    auto daap = textsOf(ShServerBuildTXT(context, kShServiceDAAP, 0, out));
    EXPECT_EQ(daap["dmv"], "131082");
    EXPECT_EQ(daap["Version"], "196620");
    EXPECT_EQ(daap["LMSh Version"], "196618");
    EXPECT_EQ(daap["MID"], "0x1234");
    EXPECT_EQ(daap["Machine Name"], "Den");
    EXPECT_EQ(daap["Password"], "1");
    EXPECT_EQ(daap["Database ID"], "ABCDEF");
    EXPECT_EQ(daap.count("OSsi"), 0u);
    EXPECT_EQ(textsOf(ShServerBuildTXT(context, kShServiceServerInfo, 0, out)).count("Password"), 0u);

    LMContextSetLanshareGroupID(context, pf::Value("abc"));
    auto box = textsOf(ShServerBuildTXT(context, kShServiceBox, 0, out));
    // The whole map is compared, so a key too many fails the test as well as a wrong value.
    EXPECT_EQ(box, (std::map<std::string, std::string>{{"PrVs", "65538"},
                                                       {"fs", "2"},
                                                       {"MniT", "167845888"},
                                                       {"MLMPV", "196611"},
                                                       {"hG", "abc"},
                                                       {"Name", "Living Room"},
                                                       {"DFID", "2"},
                                                       {"ELMS", "1"},
                                                       {"atSV", "65541"}}));

    auto remote = textsOf(ShServerBuildTXT(context, kShServiceRemoteControl, 0, out));
    EXPECT_EQ(remote, (std::map<std::string, std::string>{{"Ver", "131077"},
                                                          {"DvSv", "1792"},
                                                          {"DbId", "ABCDEF"},
                                                          {"atSV", "65541"},
                                                          {"atCV", "65539"},
                                                          {"DvTy", "Vimmera"},
                                                          {"CtlN", "Living Room"}}));

    // Without a share name or a device name the names are sent empty; the box service alone
    // leaves its device name out.
    ShServerSetShareIdentity(context, nullptr, false, false);
    context->deviceName = LMString();
    struct Case { uint32_t number; const char* key; bool sent; };
    for (const Case& c : {Case{kShServiceDAAP, "Machine Name", true}, Case{kShServiceLibrary, "Name", true},
                          Case{kShServiceRemoteControl, "CtlN", true}, Case{kShServiceBox, "Name", false}}) {
        auto texts = textsOf(ShServerBuildTXT(context, c.number, 0, out));
        // The count is asserted before the value is read, because indexing the map with a missing
        // key would insert an empty text and let the check below pass.
        ASSERT_EQ(texts.count(c.key), c.sent ? 1u : 0u) << c.number << " " << c.key;
        if (c.sent) {
            EXPECT_EQ(texts[c.key], "") << c.number;
        }
    }
}

TEST_F(ShAdvertTest, WithoutAMainDatabaseTheRemoteControlServiceIsNotRegistered) {
    startServer();
    char out[64];
    EXPECT_TRUE(ShServerBuildTXT(context, kShServiceRemoteControl, 0, out).isNull());
    // The call succeeds without a record to send, so success alone does not mean that the service
    // is advertised.
    EXPECT_EQ(ShServerSetServiceAdvertised(context, kShServiceRemoteControl, true), 0);
    EXPECT_FALSE(ShServerIsServiceAdvertised(context, kShServiceRemoteControl));
    for (uint32_t number : {3u, 128u}) EXPECT_EQ(ShServerSetServiceAdvertised(context, number, true), -50);
    makeMainDatabase(1);
    // These numbers are accepted but stay unadvertised even with a main database, whereas 3 and
    // 128 were refused.
    for (uint32_t number : {8u, 64u}) {
        EXPECT_EQ(ShServerSetServiceAdvertised(context, number, true), 0);
        EXPECT_FALSE(ShServerIsServiceAdvertised(context, number));
    }
    EXPECT_EQ(ShServerUpdateServiceTXT(context, 3), -50);
}

TEST_F(ShAdvertTest, RemoteControlServiceIsRegisteredRenamedOnConflictAndRenewed) {
    makeMainDatabase(0xABCDEF);
    startServer();
    // The name is occupied before the registration, so the first try conflicts and the rename
    // count of 1 gives the ending _1.
    fake.takeName("0000000000001234", "_touch-able._tcp");
    ASSERT_EQ(ShServerSetServiceAdvertised(context, kShServiceRemoteControl, true), 0);
    pump();
    EXPECT_TRUE(ShServerIsServiceAdvertised(context, kShServiceRemoteControl));
    auto seen = browseRemoteControl();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "0000000000001234_1");
    EXPECT_EQ(seen[0].second["txtvers"].stringValue(), "1");
    EXPECT_EQ(seen[0].second["CtlN"].stringValue(), "Living Room");

    LMContextDeviceNameChanged(context, pf::Value("Kitchen"));
    pump();
    seen = browseRemoteControl();
    ASSERT_EQ(seen.size(), 1u);
    // The renewal changes the TXT record under the name already won; it does not go back to the
    // plain name.
    EXPECT_EQ(seen[0].first, "0000000000001234_1");
    EXPECT_EQ(seen[0].second["CtlN"].stringValue(), "Kitchen");

    ASSERT_EQ(ShServerSetServiceAdvertised(context, kShServiceRemoteControl, false), 0);
    EXPECT_FALSE(ShServerIsServiceAdvertised(context, kShServiceRemoteControl));
    pump();
    EXPECT_TRUE(browseRemoteControl().empty());
}

TEST_F(ShAdvertTest, AnotherLanshareGroupRegistersTheBoxServiceUnderIt) {
    makeMainDatabase(0xABCDEF);
    startServer();
    LMContextSetServerStarted(true);
    // The started flag is not tied to a context. The guard clears it however the test ends, also
    // when an assertion returns early.
    struct Stopped {
        ~Stopped() { LMContextSetServerStarted(false); }
    } stopped;
    auto browse = [&](const char* type) {
        FoundLog log;
        EXPECT_EQ(LintroBrowseStart(type, "local.", 0, &log), 0);
        pump();
        LintroBrowseStop(type);
        return log.found;
    };
    ASSERT_EQ(LMContextSetLanshareGroupID(context, pf::Value("abc")), 0);
    pump();
    // The part after the comma is a DNS-SD subtype, so the browse finds only services registered
    // under that group.
    auto seen = browse("_vimmera-v2._tcp.,_abc");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second["hG"].stringValue(), "abc");

    ASSERT_EQ(LMContextSetLanshareGroupID(context, pf::Value("xyz")), 0);
    pump();
    // The service has moved to the new group and is not listed under both.
    EXPECT_TRUE(browse("_vimmera-v2._tcp.,_abc").empty());
    seen = browse("_vimmera-v2._tcp.,_xyz");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "0000000000001234");
    EXPECT_EQ(seen[0].second["hG"].stringValue(), "xyz");
}

}  // namespace

namespace {

// The advertisement on a private avahi daemon, read back by avahi's own tools.
class ShAdvertDNSSD : public AdvertisedContext {
protected:
    void SetUp() override {
        VTEST_START_PRIVATE_AVAHI(daemon);
        AdvertisedContext::SetUp();
        // An assertion that fails in the base SetUp returns only from that function, so the
        // failure is looked up before its context is used.
        if (HasFatalFailure()) return;
        makeMainDatabase(0xABCDEF);
        startServer();
    }
    void TearDown() override {
        // The context is still null when SetUp ended before creating it, and the base TearDown
        // would then have nothing to work on.
        if (context) AdvertisedContext::TearDown();
    }
    // avahi-browse's resolved lines for the type, once one names `instance` (the registration's
    // replies are handled between the tries).
    std::string browseUntil(const std::string& type, const std::string& instance) {
        std::string output;
        for (int attempt = 0; attempt < 30; ++attempt) {
            pump();
            output = daemon.runPeer({"avahi-browse", "-rpt", type}, 10);
            // Resolved entries start with =; in this output. The semicolons round the name make
            // the match exact, so 0000000000001234 is not found in 0000000000001234_1. After 30
            // tries the last output is returned as it is, and the caller has to check it.
            if (output.find("=;") != std::string::npos && output.find(";" + instance + ";") != std::string::npos)
                return output;
        }
        return output;
    }

    vtest::PrivateAvahiDaemon daemon;
};

TEST_F(ShAdvertDNSSD, RemoteControlServiceIsBrowsableWithItsTXT) {
    ASSERT_EQ(ShServerSetServiceAdvertised(context, kShServiceRemoteControl, true), 0);
    std::string output = browseUntil("_touch-able._tcp", "0000000000001234");
    std::string port = std::to_string(ShServerGetContextServer(context)->port());
    EXPECT_NE(output.find(";0000000000001234;"), std::string::npos) << output;
    EXPECT_NE(output.find(";" + port + ";"), std::string::npos) << output;
    // The quotes are part of the output and keep an entry from matching a longer one.
    for (const char* entry : {"\"txtvers=1\"", "\"Ver=131077\"", "\"DvSv=1792\"", "\"DbId=ABCDEF\"", "\"atSV=65541\"",
                              "\"atCV=65539\"", "\"DvTy=Vimmera\"", "\"CtlN=Living Room\""})
        EXPECT_NE(output.find(entry), std::string::npos) << entry << "\n" << output;

    // The renewed record, as a browse of this process reads it afresh.
    LMContextDeviceNameChanged(context, pf::Value("Kitchen"));
    FoundLog log;
    // Each try is a fresh browse, because a running one does not report a changed TXT record. An
    // old answer is possible at first, so the loop ends early only at the new name.
    for (int attempt = 0; attempt < 30; ++attempt) {
        log.found.clear();
        ASSERT_EQ(LintroBrowseStart("_touch-able._tcp.", "local.", 0, &log), 0);
        for (int i = 0; i < 100 && log.found.empty(); ++i) pump();
        LintroBrowseStop("_touch-able._tcp.");
        if (!log.found.empty() && log.found[0].second["CtlN"].stringValue() == "Kitchen") break;
    }
    ASSERT_FALSE(log.found.empty());
    EXPECT_EQ(log.found[0].first, "0000000000001234");
    EXPECT_EQ(log.found[0].second["CtlN"].stringValue(), "Kitchen");
}

TEST_F(ShAdvertDNSSD, ANameTakenOnTheNetworkIsRenamed) {
    pid_t peer = daemon.startPeer({"avahi-publish", "-s", "0000000000001234", "_touch-able._tcp", "1234"});
    // The peer's name should be on the network first, so that the conflict falls on our
    // registration.
    ASSERT_NE(browseUntil("_touch-able._tcp", "0000000000001234"), "");
    ASSERT_EQ(ShServerSetServiceAdvertised(context, kShServiceRemoteControl, true), 0);
    std::string output = browseUntil("_touch-able._tcp", "0000000000001234_1");
    EXPECT_NE(output.find(";0000000000001234_1;"), std::string::npos) << output;
    daemon.endPeer(peer);
}

TEST_F(ShAdvertDNSSD, TheBoxServiceCarriesTheLanshareGroupAsASubtype) {
    // The group is set before the service is advertised, so it is there when the subtype is
    // registered.
    LMContextSetLanshareGroupID(context, pf::Value("abc"));
    ASSERT_EQ(ShServerSetServiceAdvertised(context, kShServiceBox, true), 0);
    std::string output = browseUntil("_abc._sub._vimmera-v2._tcp", "0000000000001234");
    EXPECT_NE(output.find(";0000000000001234;"), std::string::npos) << output;
    EXPECT_NE(output.find("\"hG=abc\""), std::string::npos) << output;
    ASSERT_EQ(ShServerSetServiceAdvertised(context, kShServiceBox, false), 0);
    pump();
    std::string after;
    // The withdrawal may take time to show in a browse from outside, so the browse is repeated
    // until the name is gone.
    for (int attempt = 0; attempt < 30; ++attempt) {
        pump();
        after = daemon.runPeer({"avahi-browse", "-rpt", "_abc._sub._vimmera-v2._tcp"}, 10);
        if (after.find("0000000000001234") == std::string::npos) break;
    }
    EXPECT_EQ(after.find("0000000000001234"), std::string::npos) << after;
}

}  // namespace
