/*
 * Checks the plug-in host from both sides: the tests call its entries as a plug-in would, and
 * scripted plug-in, database and encoder entries note the messages the host sends back. Each entry
 * writes a line made of its name and the message code to a shared log, and the tests count those
 * lines or compare their positions. The global script decides what the entries answer, so it must
 * be set before the registration it is meant to affect. From there the tests follow instances and
 * plug-ins through failed starts, queued closing, unloading and idle calls, checking lists, counts
 * and ownership on the way.
 */
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "tests/mediacore/support/ContextFixture.h"

#include <cstring>
#include <string>

namespace {

using mctest::TapdeckServicesDouble;

// The entries are plain functions without access to the fixture, so SetUp points this at the log
// of the running test.
mctest::CallLog* hostLog = nullptr;

// What the test plug-ins answer, per test.
struct Script {
    OSStatus pluginInit = 0;
    uint32_t pluginFlags = 0;
    OSStatus instanceInit = 0;
    OSStatus encoderInit = 0;
    // Run inside the plug-in's 'init' or 'idle' (the plug-in record is the block's).
    std::function<void(LMPlugin*)> duringInit;
    // Called with null, unlike duringInit, so a hook that needs a plug-in has to capture it.
    std::function<void(LMPlugin*)> duringIdle;
};
Script script;

// Gives lines such as "P init". A code always keeps its four characters, so one padded with a
// space leaves that space at the end of the line, as in "own clr ".
std::string text(const char* name, LMFourCharCode message) {
    return std::string(name) + " " + TapdeckServicesDouble::fourCC(message);
}

OSStatus pluginEntry(LMFourCharCode message, void* block, void* refcon) {
    auto* b = static_cast<LMPluginMessageBlock*>(block);
    const char* name = static_cast<const char*>(refcon);
    // The two arguments are logged as well, so a test can see that a delayed message brings them
    // back unchanged, as in "P pdly 11 22".
    if (message == LMFourCC("pdly"))
        hostLog->add(text(name, message) + " " + std::to_string(b->arguments[0]) + " " +
                     std::to_string(b->arguments[1]));
    else
        hostLog->add(text(name, message));
    if (message == LMFourCC("init")) {
        // The flags travel back to the host in the message block, not in the return value, which
        // carries only the status.
        b->flags = script.pluginFlags;
        if (script.duringInit) script.duringInit(b->plugin);
        return script.pluginInit;
    }
    if (message == LMFourCC("idle") && script.duringIdle) script.duringIdle(nullptr);
    return 0;
}

OSStatus instanceEntry(LMFourCharCode message, void* block, void* refcon) {
    hostLog->add(text(static_cast<const char*>(refcon), message));
    if (message != LMFourCC("init")) return 0;
    auto* b = static_cast<LMDatabaseInstanceBlock*>(block);
    // By the time init arrives, the instance already has its database. The block must name that
    // same one and carry the entry for calls back to the host.
    EXPECT_EQ(b->header.version, kLMPluginBlockVersion);
    EXPECT_EQ(b->header.size, kLMDatabaseInstanceBlockSize);
    EXPECT_EQ(b->database, b->instance->database);
    EXPECT_EQ(b->hostEntry, LMDatabasePluginHostCallback);
    return script.instanceInit;
}

OSStatus encoderEntry(LMFourCharCode message, void* block, void* refcon) {
    hostLog->add(text(static_cast<const char*>(refcon), message));
    // Written to the block only. A later check finds 44 in the host's encoder record, so the host
    // has to take the value over after init.
    if (message == LMFourCC("init")) static_cast<LMEncoderInstanceBlock*>(block)->value = 44;
    return message == LMFourCC("init") ? script.encoderInit : 0;
}

OSStatus databaseHandler(LMDatabase* database, LMFourCharCode message, void* block, uintptr_t) {
    // Only notes the close. The default handler still gets each message, this one included, so the
    // database behaves as usual.
    if (message == LMFourCC("tdcl")) hostLog->add("database closed");
    return LMDatabaseDefaultHandler(database, message, block);
}

LMPluginRequestBlock request(const char* name, void* refcon) {
    LMPluginRequestBlock block;
    std::memset(&block, 0, sizeof block);
    // The name is stored as a length byte followed by its characters: "Lib" becomes 3, 'L', 'i',
    // 'b'. One byte of length allows at most 255 characters, and an empty name gives length 0,
    // which the host refuses for databases and encoders.
    block.name[0] = uint8_t(std::strlen(name));
    std::memcpy(block.name + 1, name, block.name[0]);
    block.refcon = refcon;
    return block;
}

class LMPluginHost : public mctest::ContextFixture {
protected:
    void SetUp() override {
        script = Script();
        hostLog = &log;
        create();
        // Making the context may log calls of its own. Clearing afterwards lets each test count
        // from zero.
        log.clear();
    }
    // The registration is zeroed first, so the result is the new plug-in on success and null when
    // init fails. The name is handed over as the refcon without a copy and is read at each
    // message, so it must outlive the plug-in; the tests pass literals.
    LMPlugin* registerPlugin(const char* name, OSStatus expected = 0) {
        LMPluginRegistration registration;
        std::memset(&registration, 0, sizeof registration);
        registration.context = context;
        registration.flags = 3;
        registration.mainEntry = pluginEntry;
        registration.refcon = const_cast<char*>(name);
        EXPECT_EQ(LMPluginRegister(&registration), expected);
        return registration.plugin;
    }
    // Static, so that a hook without captures can call it from inside a plug-in's init. The name
    // is what the host compares, while refcon is what shows up in the log, which keeps instances
    // of the same name apart.
    static OSStatus registerDatabase(LMPlugin* plugin, const char* name, uint32_t flags, const char* refcon) {
        LMPluginRequestBlock block = request(name, const_cast<char*>(refcon));
        block.database.kind = LMFourCC("plgd");
        block.database.flags = flags;
        block.database.handler = databaseHandler;
        block.database.entry = instanceEntry;
        return LMPluginSendRegisterDatabase(LMPluginHostCallback, plugin, &block);
    }
    static OSStatus registerEncoder(LMPlugin* plugin, const char* name, const char* refcon) {
        LMPluginRequestBlock block = request(name, const_cast<char*>(refcon));
        block.encoder.entry = encoderEntry;
        // A text in the same form as the name, a length byte and then two characters. The length 2
        // is looked for in the encoder record later.
        block.encoder.texts[0][0] = 2;
        block.encoder.texts[0][1] = 'M';
        block.encoder.texts[0][2] = 'P';
        // This request goes straight to the host entry and not through a send helper, so version,
        // kind and size have to be filled in here.
        block.header = {kLMPluginBlockVersion, kLMPluginBlockKind, kLMPluginRequestBlockSize, 0};
        return LMPluginHostCallback(plugin, LMFourCC("renc"), &block);
    }
    static int instanceCount() {
        int n = 0;
        for (auto* i = LMDatabasePluginInstanceGetFirst(); i; i = i->next) ++n;
        return n;
    }
    // Compares addresses and never follows the argument, so it can be asked about a database that
    // has already been disposed.
    bool contextHas(LMDatabase* database) {
        for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d))
            if (d == database) return true;
        return false;
    }
};

}  // namespace

TEST_F(LMPluginHost, HostEntriesAnswerTheirFixedMessagesAndRefuseOtherBlocks) {
    LMPlugin* plugin = registerPlugin("P");
    ASSERT_EQ(registerDatabase(plugin, "Lib", 0, "lib"), 0);
    ASSERT_EQ(registerEncoder(plugin, "Enc", "enc"), 0);
    LMDatabasePluginInstance* instance = LMDatabasePluginInstanceGetFirst();
    LMEncoderPluginInstance* encoder = LMEncoderPluginInstanceGetFirst();
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(encoder, nullptr);

    auto call = [&](int host, LMFourCharCode message, uint32_t version, uint32_t* answer) {
        LMPluginBlockHeader header{version, 9, sizeof header, 0};
        // host selects the entry and the record that goes with it: 0 the plug-in, 1 the database
        // instance, 2 the encoder instance. Results come back in the header's answer field, apart
        // from the status.
        OSStatus status = host == 0   ? LMPluginHostCallback(plugin, message, &header)
                          : host == 1 ? LMDatabasePluginHostCallback(instance, message, &header)
                                      : LMEncoderPluginHostCallback(encoder, message, &header);
        *answer = header.answer;
        return status;
    };
    for (int host = 0; host < 3; ++host) {
        uint32_t answer = 0;
        EXPECT_EQ(call(host, LMFourCC("exdt"), 10, &answer), 0) << host;
        EXPECT_EQ(call(host, LMFourCC("lmsz"), 10, &answer), 0) << host;
        EXPECT_EQ(answer, kLMTrackInfoRecordSize) << host;
        // The same size query is served at version 10 and refused at version 9, with the error an
        // unknown message gets.
        EXPECT_EQ(call(host, LMFourCC("lmsz"), 9, &answer), kLMParamErr) << host;
        EXPECT_EQ(call(host, LMFourCC("what"), 10, &answer), kLMParamErr) << host;
    }
    uint32_t answer = 0;
    // Answered with the unimplemented error, which a plug-in can tell from the parameter error for
    // an unknown message.
    EXPECT_EQ(call(0, LMFourCC("rdev"), 10, &answer), kLMUnimplementedErr);
    EXPECT_EQ(LMPluginHostCallback(plugin, LMFourCC("exdt"), nullptr), kLMParamErr);
    LMPluginBlockHeader header{10, 9, sizeof header, 0};
    int stranger = 0;
    auto* notAnInstance = reinterpret_cast<LMDatabasePluginInstance*>(&stranger);
    EXPECT_EQ(LMDatabasePluginHostCallback(notAnInstance, LMFourCC("exdt"), &header), kLMParamErr);

    EXPECT_EQ(LMPluginSendReply(LMPluginHostCallback, plugin, nullptr), kLMParamErr);  // an empty registration
    // Registering the plug-in, its database and its encoder comes to a single registration with
    // the player.
    EXPECT_EQ(log.count("player register"), 1);
    EXPECT_EQ(encoder->value, 44);
    EXPECT_EQ(encoder->texts[0][0], 2);
}

TEST_F(LMPluginHost, DatabaseInstanceNamesCompareCaseBlindAcrossPlugins) {
    LMPlugin* first = registerPlugin("P");
    LMPlugin* second = registerPlugin("Q");
    EXPECT_EQ(registerDatabase(first, "Lib", 0, "one"), 0);
    EXPECT_EQ(registerDatabase(first, "LIB", 0, "two"), 0);  // the same plug-in may
    // Refused because another plug-in already holds the name, whatever its case. The two requests
    // after it fail for a missing plug-in and an empty name.
    EXPECT_EQ(registerDatabase(second, "lib", 0, "three"), kLMParamErr);
    EXPECT_EQ(registerDatabase(nullptr, "Lib", 0, "four"), kLMParamErr);
    EXPECT_EQ(registerDatabase(first, "", 0, "five"), kLMParamErr);
    EXPECT_EQ(instanceCount(), 2);
    EXPECT_EQ(first->databaseCount, 2);
    // A refused request never reaches its entry, so the checks on plug-in and name have to come
    // before init is sent.
    EXPECT_EQ(log.count("three init") + log.count("four init") + log.count("five init"), 0);
    EXPECT_EQ(LMEncoderPluginInstanceGetFirst(), nullptr);

    EXPECT_EQ(registerEncoder(first, "Enc", "e1"), 0);
    EXPECT_EQ(registerEncoder(second, "ENC", "e2"), kLMParamErr);
    EXPECT_EQ(first->encoderCount, 1);
}

TEST_F(LMPluginHost, AnOwnDatabaseIsMadePublishedAndDisposedWhenItsInitFails) {
    LMPlugin* plugin = registerPlugin("P");
    ASSERT_EQ(registerDatabase(plugin, "Own", 0, "own"), 0);
    LMDatabasePluginInstance* instance = LMDatabasePluginInstanceGetFirst();
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->open);
    EXPECT_TRUE(instance->ownsDatabase);
    EXPECT_TRUE(contextHas(instance->database));
    EXPECT_EQ(instance->database->kind, LMFourCC("plgd"));

    // Every instance init fails from here on. An instance with its own database is then undone
    // completely: the counts return to 1 and the database is closed. No 'clr ' is sent, as init
    // did not succeed.
    script.instanceInit = kLMIOErr;
    EXPECT_EQ(registerDatabase(plugin, "Failing", 0, "failing"), kLMIOErr);
    EXPECT_EQ(instanceCount(), 1);
    EXPECT_EQ(plugin->databaseCount, 1);
    EXPECT_EQ(log.count("database closed"), 1);  // the new database went again
    EXPECT_EQ(log.count("failing clr "), 0);

    // Closing disposes the database first and sends 'clr ' last, so the entry can still be called
    // after its database has gone.
    EXPECT_EQ(LMDatabasePluginClose(instance), 0);
    EXPECT_EQ(log.calls().back(), "own clr ");  // after its database is gone
    EXPECT_EQ(log.count("database closed"), 2);
    EXPECT_EQ(plugin->databaseCount, 0);
    LMDatabasePluginInstance stranger{};  // no 'db  ' tag
    EXPECT_EQ(LMDatabasePluginClose(&stranger), kLMParamErr);
    EXPECT_EQ(LMDatabasePluginClose(nullptr), kLMParamErr);
}

TEST_F(LMPluginHost, ASharedInstanceUsesTheMainDatabaseEvenWhenItsInitFails) {
    LMDatabase* main = nullptr;
    ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("main"), &main), 0);
    // Marks this database as the main library, which is the one the sharing instance below is
    // given instead of a new one.
    main->flags |= kLMDatabaseMainLibrary;
    LMPlugin* plugin = registerPlugin("P");
    script.instanceInit = kLMIOErr;
    // A sharing instance outlives its failed init, unlike one with its own database. The error is
    // returned, yet the instance stays listed, open and counted, and still has to be closed.
    EXPECT_EQ(registerDatabase(plugin, "Shared", kLMDatabaseInstanceSharesMainDatabase, "shared"), kLMIOErr);
    LMDatabasePluginInstance* instance = LMDatabasePluginInstanceGetFirst();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->database, main);
    EXPECT_TRUE(instance->open);
    EXPECT_FALSE(instance->ownsDatabase);
    EXPECT_EQ(plugin->databaseCount, 1);
    EXPECT_EQ(LMDatabasePluginClose(instance), 0);
    EXPECT_TRUE(contextHas(main));  // not the instance's to dispose
}

TEST_F(LMPluginHost, AFailedEncoderInitGetsNoClear) {
    LMPlugin* plugin = registerPlugin("P");
    script.encoderInit = kLMIOErr;
    EXPECT_EQ(registerEncoder(plugin, "Enc", "enc"), kLMIOErr);
    // The failed encoder is taken out of the list and the count again, so nothing is left that
    // would need a 'clr '.
    EXPECT_EQ(LMEncoderPluginInstanceGetFirst(), nullptr);
    EXPECT_EQ(plugin->encoderCount, 0);
    EXPECT_EQ(log.count("enc clr "), 0);
    EXPECT_EQ(registerEncoder(plugin, "", "enc"), kLMParamErr);
}

TEST_F(LMPluginHost, DelayedMessagesComeBackThroughTheDeferredCalls) {
    LMPlugin* plugin = registerPlugin("P");
    LMPluginRequestBlock block = request("", nullptr);
    block.header = {10, 9, kLMPluginRequestBlockSize, 0};
    block.arguments[0] = 11;
    block.arguments[1] = 22;
    EXPECT_EQ(LMPluginHostCallback(plugin, LMFourCC("pdly"), &block), 0);
    // The host call only queues the message. Nothing reaches the plug-in until the deferred calls
    // are run.
    EXPECT_EQ(log.count("P pdly 11 22"), 0);
    LMDeferredCallRunPending(0);
    EXPECT_EQ(log.count("P pdly 11 22"), 1);

    // Queued while the plug-in exists but run after its disposal. The count stays at the 1 from
    // the first round, so the deferred call must not send to a plug-in that has gone.
    EXPECT_EQ(LMPluginHostCallback(plugin, LMFourCC("pdly"), &block), 0);
    LMPluginDispose(plugin);
    LMDeferredCallRunPending(0);  // the plug-in is gone: nothing is sent
    EXPECT_EQ(log.count("P pdly 11 22"), 1);
}

TEST_F(LMPluginHost, UnregisterMarksTheInstanceClosingAndQueuesACopyOfTheBlock) {
    LMPlugin* plugin = registerPlugin("P");
    ASSERT_EQ(registerDatabase(plugin, "Lib", 0, "lib"), 0);
    LMDatabasePluginInstance* instance = LMDatabasePluginInstanceGetFirst();
    LMPluginRequestBlock block = request("Lib", nullptr);
    // A recognisable value in the arguments, so that a copy holding just the header and the name
    // would fail the comparison at the end.
    block.arguments[1] = 0xBEEF;
    EXPECT_EQ(LMPluginSendUnregister(instance->hostEntry, instance, &block), 0);
    EXPECT_TRUE(instance->closing);
    EXPECT_TRUE(instance->open);  // closed later, by the queue's owner
    LMDeferredRequest* queued = context->deferredRequests;
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->kind, 3u);
    EXPECT_EQ(queued->instance, instance);
    EXPECT_EQ(queued->code, LMFourCC("unrg"));
    // The caller's block is a local and the request runs later, so the queue needs all its bytes
    // in storage of its own.
    EXPECT_EQ(std::memcmp(queued->block, &block, sizeof block), 0);
}

TEST_F(LMPluginHost, QueuedUnregistersCloseTheirInstancesOnce) {
    LMPlugin* plugin = registerPlugin("P");
    ASSERT_EQ(registerDatabase(plugin, "Lib", 0, "lib"), 0);
    // One plug-in may use a name twice, and the refcons tell the two apart. The first in the
    // instance list is the older one, "lib", whereas the plug-in list has its newest entry at the
    // head.
    ASSERT_EQ(registerDatabase(plugin, "Lib", 0, "kept"), 0);
    LMDatabasePluginInstance* instance = LMDatabasePluginInstanceGetFirst();
    // Noted now, because the instance that holds it is gone once the queue has run.
    LMDatabase* database = instance->database;
    EXPECT_EQ(LMPluginSendUnregister(instance->hostEntry, instance, nullptr), 0);
    EXPECT_EQ(LMPluginSendUnregister(instance->hostEntry, instance, nullptr), 0);  // asked twice
    // Both requests name the same instance. Only one may close it, the other must do no harm, and
    // the queue ends up empty.
    LMContextRunQueuedUnregisters(context);
    EXPECT_EQ(log.count("lib clr "), 1);
    EXPECT_EQ(log.count("kept clr "), 0);
    EXPECT_EQ(instanceCount(), 1);
    EXPECT_FALSE(contextHas(database));
    EXPECT_EQ(context->deferredRequests, nullptr);
    EXPECT_EQ(plugin->databaseCount, 1);
}

TEST_F(LMPluginHost, APartialUnloadRemovesOnlyIdlePluginsWithoutTheStayFlag) {
    LMPlugin* idle = registerPlugin("idle");
    // The flags are taken over at init, so this setting reaches only the plug-in registered next.
    // The idle one before it and the busy one after it both answer 0.
    script.pluginFlags = kLMPluginStaysLoaded;
    LMPlugin* stays = registerPlugin("stays");
    script.pluginFlags = 0;
    LMPlugin* busy = registerPlugin("busy");
    ASSERT_EQ(registerDatabase(busy, "Lib", 0, "lib"), 0);
    // With false, the idle plug-in is the only one to go. The busy one has no flag to keep it and
    // stays because of its database instance.
    LMPluginsUnload(false);
    EXPECT_EQ(log.count("idle clr "), 1);
    EXPECT_EQ(log.count("stays clr "), 0);
    EXPECT_EQ(log.count("busy clr "), 0);
    std::vector<LMPlugin*> left;
    for (LMPlugin* p = LMPluginGetFirst(); p; p = p->next) left.push_back(p);
    EXPECT_EQ(std::count(left.begin(), left.end(), idle), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), stays), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), busy), 1);

    // Cleared so that the positions found below belong to the full unload alone.
    log.clear();
    LMPluginsUnload(true);
    EXPECT_EQ(LMPluginGetFirst(), nullptr);
    int instanceClear = log.indexOf("lib clr "), pluginClear = log.indexOf("busy clr ");
    // Makes sure the line exists at all, since a negative index would also pass as coming before
    // the plug-in's own clear.
    EXPECT_GE(instanceClear, 0);
    EXPECT_LT(instanceClear, pluginClear);
    EXPECT_LT(log.indexOf("player unregister owner"), pluginClear);
}

TEST_F(LMPluginHost, APluginWhoseInitFailsIsNotRegisteredAndItsInstancesCloseFirst) {
    script.pluginInit = kLMIOErr;
    // Registers a database from inside the plug-in's init, which then fails. The host must accept
    // requests from a plug-in that is not fully registered yet, and must close what it made when
    // the plug-in is dropped.
    script.duringInit = [](LMPlugin* plugin) {
        script.duringInit = nullptr;
        ASSERT_EQ(registerDatabase(plugin, "Early", 0, "early"), 0);
    };
    EXPECT_EQ(registerPlugin("P", kLMIOErr), nullptr);
    EXPECT_EQ(log.count("early clr "), 1);
    EXPECT_EQ(log.count("database closed"), 1);
    EXPECT_EQ(instanceCount(), 0);
    // Looks for this test's entry function, so plug-ins from elsewhere in the list would not
    // disturb the check.
    for (LMPlugin* p = LMPluginGetFirst(); p; p = p->next) EXPECT_NE(p->mainEntry, pluginEntry);

    LMPluginRegistration none;
    std::memset(&none, 0, sizeof none);
    // Flags alone do not make a registration: with neither a context nor a main entry it is
    // refused.
    none.flags = 3;
    EXPECT_EQ(LMPluginRegister(&none), kLMParamErr);
}

TEST_F(LMPluginHost, APluginThatRemovesItselfDuringIdleDoesNotBreakTheWalk) {
    // Set before both registrations, so both plug-ins ask for idle calls.
    script.pluginFlags = kLMPluginWantsIdle;
    LMPlugin* first = registerPlugin("first");
    LMPlugin* second = registerPlugin("second");  // the head of the list: idled first
    script.duringIdle = [second](LMPlugin*) {
        static bool done = false;
        if (!done) {
            done = true;
            LMPluginDispose(second);
        }
    };
    // The second plug-in is called first and has been disposed by the time its call returns, so
    // the walk cannot take the next link from it afterwards. The first must still get its one idle
    // call.
    LMPluginsSendIdle();
    EXPECT_EQ(log.count("second idle"), 1);
    EXPECT_EQ(log.count("first idle"), 1);
    EXPECT_EQ(log.count("second clr "), 1);
    EXPECT_EQ(LMPluginGetFirst(), first);
    LMPluginsSendPrequit();
    EXPECT_EQ(log.count("first prqt"), 1);
}
