#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMDatabasePlugin.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/runtime/LMPluginHost.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using mctest::fourCC;
using mctest::UStr;

namespace {

// A plug-in host that makes the databases it is asked for in the test's context, hands them to
// the plug-in's instance entry as the host does, and records what it is sent.
struct RecordingHost {
    static RecordingHost* current;
    struct Instance {
        LMPluginEntry entry;
        void* refcon;
        LMDatabase* database;
    };
    AppContext* context = nullptr;
    LMFourCharCode refused = 0;
    std::vector<std::pair<std::string, std::string>> registered;  // name, kind
    std::vector<std::string> instanceMessages;
    std::vector<Instance> instances;

    RecordingHost() { current = this; }
    ~RecordingHost() { current = nullptr; }

    static OSStatus host(LMPlugin*, LMFourCharCode message, void* block) {
        RecordingHost& self = *current;
        if (message != LMFourCC("rdb ")) return kLMParamErr;
        auto* request = static_cast<LMPluginRequestBlock*>(block);
        EXPECT_EQ(request->header.size, sizeof(LMPluginRequestBlock));
        self.registered.emplace_back(std::string(reinterpret_cast<const char*>(request->name + 1), request->name[0]),
                                     fourCC(request->database.kind));
        if (request->database.kind == self.refused) return kLMParamErr;
        LMDatabase* database = nullptr;
        if (OSStatus status = LMDatabaseCreate(self.context, request->database.kind, &database)) return status;
        LMDatabasePublish(database);
        LMDatabaseInstanceBlock instance{};
        instance.header = {kLMPluginBlockVersion, kLMPluginBlockKind, sizeof instance, 0};
        instance.instance = reinterpret_cast<LMDatabasePluginInstance*>(self.instances.size() + 1);
        instance.hostEntry = instanceHost;
        instance.database = database;
        instance.refcon = request->refcon;
        OSStatus status = request->database.entry(LMFourCC("init"), &instance, request->refcon);
        if (status != kLMNoErr) {
            LMDatabaseDispose(database);
            return status;
        }
        self.instances.push_back({request->database.entry, instance.refcon, database});
        return kLMNoErr;
    }
    static OSStatus instanceHost(LMDatabasePluginInstance*, LMFourCharCode message, void*) {
        current->instanceMessages.push_back(fourCC(message));
        return kLMNoErr;
    }
    // The host's closing of one instance: its database goes, then the instance hears 'clr '.
    OSStatus close(size_t index) {
        Instance& instance = instances[index];
        LMDatabaseDispose(instance.database);
        instance.database = nullptr;
        return instance.entry(LMFourCC("clr "), nullptr, instance.refcon);
    }
};
RecordingHost* RecordingHost::current = nullptr;

class LMDatabasePluginTest : public mctest::LibraryContextTest {
protected:
    void SetUp() override {
        LibraryContextTest::SetUp();
        host.context = context;
        block.header = {kLMPluginBlockVersion, kLMPluginBlockKind, sizeof block, 0};
        block.hostEntry = &RecordingHost::host;
        block.refcon = context;
        states = LMDatabasePluginLiveStates();
    }
    OSStatus send(const char (&code)[5]) { return LMDatabasePluginMainEntry(LMFourCC(code), &block, block.refcon); }
    static std::vector<std::u16string> playlistNames(LMDatabase* database) {
        std::vector<std::u16string> names;
        for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) {
            UStr name;
            EXPECT_EQ(LMPlaylistGetName(p, name), 0);
            names.push_back(name.text());
            EXPECT_TRUE(p->flags & kLMPlaylistLibrary);
        }
        return names;
    }

    RecordingHost host;
    LMPluginMessageBlock block{};
    uint32_t states = 0;
};

TEST_F(LMDatabasePluginTest, InitRegistersTheLibraryAndTheBoxSource) {
    ASSERT_EQ(send("init"), 0);
    EXPECT_EQ(LMDatabasePluginLiveStates(), states + 1);
    EXPECT_EQ(host.registered, (std::vector<std::pair<std::string, std::string>>{{"_KRXDBPlugin_", "lib "},
                                                                                 {"_KRXDBPlugin_", "KRXR"}}));
    EXPECT_TRUE(block.flags & kLMPluginStaysLoaded);
    ASSERT_EQ(host.instances.size(), 2u);
    LMDatabase* library = host.instances[0].database;
    LMDatabase* own = host.instances[1].database;
    EXPECT_TRUE(library->flags & kLMDatabaseMainLibrary);
    EXPECT_FALSE(own->flags & kLMDatabaseMainLibrary);
    for (LMDatabase* d : {library, own}) EXPECT_EQ(playlistNames(d), std::vector<std::u16string>{u"Library"});

    // The handler answers what it keeps out of without changing anything.
    for (LMFourCharCode message : {LMFourCC("tdfl"), LMFourCC("tdul"), LMFourCC("tdsd")}) {
        const int32_t playlists = library->playlistCount;
        const uint32_t tracks = library->trackCount;
        LMDatabaseMessageBlock request{};
        EXPECT_EQ(LMDatabaseSendMessage(library, message, &request), 0) << fourCC(message);
        EXPECT_EQ(library->playlistCount, playlists);
        EXPECT_EQ(library->trackCount, tracks);
    }

    // Before quitting each open database hears that it will close.
    mctest::HandlerLog libraryLog, ownLog;
    libraryLog.attach(library);
    ownLog.attach(own);
    EXPECT_EQ(send("prqt"), 0);
    EXPECT_EQ(libraryLog.count("tdao"), 1);
    EXPECT_EQ(ownLog.count("tdao"), 1);
    EXPECT_EQ(send("idle"), 0);
    EXPECT_EQ(send("AppR"), 0);
    EXPECT_EQ(send("zzzz"), kLMUnimplementedErr);

    // Leaving with both registrations: each is unregistered once, and the state goes with the
    // host's closing of the last instance.
    EXPECT_EQ(LMDatabasePluginMainEntry(LMFourCC("clr "), nullptr, block.refcon), 0);
    EXPECT_EQ(host.instanceMessages, (std::vector<std::string>{"unrg", "unrg"}));
    EXPECT_EQ(host.close(0), 0);
    EXPECT_EQ(LMDatabasePluginLiveStates(), states + 1);
    EXPECT_EQ(host.close(1), 0);
    EXPECT_EQ(LMDatabasePluginLiveStates(), states);
}

TEST_F(LMDatabasePluginTest, ARefusedLibraryStopsInitAndLeavesNothing) {
    host.refused = LMFourCC("lib ");
    EXPECT_EQ(send("init"), kLMParamErr);
    EXPECT_EQ(host.registered.size(), 1u);
    EXPECT_TRUE(host.instances.empty());
    EXPECT_EQ(LMDatabasePluginLiveStates(), states);
    EXPECT_EQ(LMContextGetFirstDatabase(context), nullptr);
}

TEST_F(LMDatabasePluginTest, ClearWithNothingLeftFreesTheStateAtOnce) {
    ASSERT_EQ(send("init"), 0);
    ASSERT_EQ(host.close(0), 0);
    ASSERT_EQ(host.close(1), 0);
    EXPECT_EQ(LMDatabasePluginLiveStates(), states + 1);
    EXPECT_EQ(LMDatabasePluginMainEntry(LMFourCC("clr "), nullptr, block.refcon), 0);
    EXPECT_TRUE(host.instanceMessages.empty());
    EXPECT_EQ(LMDatabasePluginLiveStates(), states);
}

// Through the real host, as the media core registers it.
TEST_F(LMDatabasePluginTest, TheRealHostMakesBothSourcesAndDisposesThem) {
    LMPlugin* plugin = nullptr;
    ASSERT_EQ(LMPluginRegisterBuiltIn(context, LMDatabasePluginMainEntry, &plugin, false), 0);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->initFlags & kLMPluginStaysLoaded);
    LMDatabase* library = LMContextFindDatabaseByKind(context, LMFourCC("lib "));
    LMDatabase* own = LMContextFindDatabaseByKind(context, LMFourCC("KRXR"));
    ASSERT_NE(library, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(LMContextFindMainDatabase(context), library);
    EXPECT_EQ(playlistNames(own), std::vector<std::u16string>{u"Library"});
    LMPluginDispose(plugin);
    EXPECT_EQ(LMContextGetFirstDatabase(context), nullptr);
    EXPECT_EQ(LMDatabasePluginLiveStates(), states);
}

}  // namespace
