/*
 * Tests the life of a media core context: what creation starts and in which order, how a failure
 * takes it down again, how broadcasts and posts become notifications for the shell's callback,
 * what an idle pass runs, and what cleanup ends. Service doubles write to one call log and a
 * recorder keeps the notifications, so order is proved by comparing places in the log. Tests clear
 * both before the step they look at. A post on the main thread is delivered before it returns,
 * while a cooperative thread waits until the main thread has drained the queue.
 */
#include "mediacore/library/LMDatabase.h"
#include "mediacore/runtime/LMCoopManager.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/ShParsedRequest.h"
#include "mediacore/store/MusicStore.h"
#include "tests/mediacore/support/ContextFixture.h"

#include <atomic>
#include <thread>

using mctest::ContextFixture;

namespace {

using LMContextInterface = ContextFixture;

// The first byte of the name is its length and the characters follow without a terminating zero,
// so the length is passed explicitly.
std::string pluginName(const LMPlugin* plugin) {
    return std::string(reinterpret_cast<const char*>(plugin->registration.name + 1), plugin->registration.name[0]);
}

// Nothing of the media core runs: no runtime, no threading, no plug-in, no context.
void expectNothingRunning() {
    // This is expected to return 0 after a failed creation, where there is nothing left to
    // terminate.
    EXPECT_EQ(LMRuntimeTerminate(), 0);
    EXPECT_FALSE(LMThreadingIsInitialized());
    EXPECT_EQ(LMPluginGetFirst(), nullptr);
    EXPECT_EQ(LMContextGetCurrent(), nullptr);
    EXPECT_FALSE(LMContextIsCreated());
}

}  // namespace

TEST_F(LMContextInterface, MissingParametersAndAMediaFolderThatIsAFileStartNothing) {
    LMContextParams noCallback = params();
    noCallback.callback = nullptr;
    EXPECT_EQ(LMContextCreate(&noCallback), kLMParamErr);
    EXPECT_EQ(LMContextCreate(nullptr), kLMParamErr);
    // An empty log shows that the parameters are checked before any service is started.
    EXPECT_TRUE(log.calls().empty());
    expectNothingRunning();

    std::string file = root.pathFor("Media/file.txt");
    ASSERT_TRUE(pf::writeFileAtomically(file, "x", nullptr, 0644));
    LMContextParams onFile = params();
    onFile.mediaFolder = pf::URL::fileURLWithPath(file);
    context = reinterpret_cast<AppContext*>(&file);  // the call sets it to null first
    EXPECT_EQ(LMContextCreate(&onFile), kLMParamErr);
    EXPECT_EQ(context, nullptr);
    expectNothingRunning();
}

TEST_F(LMContextInterface, CreationFillsTheContextAndRegistersTheBuiltInPluginsInOrder) {
    create();
    EXPECT_STREQ(context->deviceName.getUTF8CString(), "Box");
    cleanup();
    LMContextParams longName = params();
    // A device name of 300 characters is cut to 255, and creation still succeeds.
    longName.deviceName = std::string(300, 'n');
    ASSERT_EQ(LMContextCreate(&longName), 0);
    EXPECT_EQ(context->deviceName.getLength(), 255);
    EXPECT_EQ(context->libraryRevision, 3);
    EXPECT_EQ(context->initialised, 1);
    EXPECT_EQ(context->preferenceBlock, context->userPreferences);
    EXPECT_EQ(LMContextSoftwareVersion(), pf::Value("1.0"));
    EXPECT_EQ(LMCoopThreads().mainThreadID(), kLMCoopMainThreadID);  // the manager's
    EXPECT_TRUE(LMThreadIsMainThread());

    auto calls = log.calls();
    int playlist = log.indexOf("playlist plugin init"), database = log.indexOf("database plugin init"),
        remote = log.indexOf("remote plugin init");
    // indexOf gives -1 for a call that was not logged, and -1 would pass the less-than checks
    // below. The first place is therefore checked on its own.
    ASSERT_GE(playlist, 0);
    EXPECT_LT(playlist, database);
    EXPECT_LT(database, remote);
    EXPECT_LT(log.indexOf("dnssd init"), log.indexOf("network state"));
    EXPECT_LT(log.indexOf("device info"), playlist);
    EXPECT_LT(remote, log.indexOf("radio source"));

    // Newest first in the host's list.
    std::vector<uint32_t> flags;
    for (LMPlugin* plugin = LMPluginGetFirst(); plugin; plugin = plugin->next) {
        flags.push_back(plugin->registration.flags);
        EXPECT_EQ(pluginName(plugin), "Lumora");
        EXPECT_EQ(plugin->registration.refcon, context);
        EXPECT_EQ(plugin->context, context);
    }
    // Plug-ins are put at the head of the list, so it reads remote, database, playlist, the
    // reverse of the order in which they were initialised. The database plug-in is therefore the
    // second entry.
    EXPECT_EQ(flags, (std::vector<uint32_t>{3, 3, 7}));
    EXPECT_EQ(LMContextDatabasePlugin(), LMPluginGetFirst()->next);
}

TEST_F(LMContextInterface, AFailingDatabasePluginOrStoreClientEndsEverythingStarted) {
    library.initStatus = kLMIOErr;
    LMContextParams p = params();
    EXPECT_EQ(LMContextCreate(&p), kLMIOErr);
    EXPECT_EQ(context, nullptr);
    // The playlist plug-in comes before the failing one and has to be taken back, while the remote
    // plug-in after it must never be initialised.
    EXPECT_EQ(log.count("playlist plugin clr "), 1);  // the plug-in registered before it went again
    EXPECT_EQ(log.indexOf("remote plugin init"), -1);
    EXPECT_EQ(log.count("network state end"), 1);
    EXPECT_EQ(log.count("device info end"), 1);
    expectNothingRunning();

    library.initStatus = 0;
    log.clear();
    {
        // The refusal is confined to this block, so the creation at the end of the test can
        // succeed.
        mctest::RefusingStoreServices refusing;
        EXPECT_EQ(LMContextCreate(&p), kLMMemFullErr);
    }
    EXPECT_EQ(context, nullptr);
    // This failure comes later than the one above: the remote plug-in was already registered and
    // is cleared as well.
    EXPECT_EQ(log.count("remote plugin clr "), 1);
    expectNothingRunning();

    create();  // and a later creation starts afresh
}

TEST_F(LMContextInterface, UtilHandlersAreInstalledWithoutAMainDatabase) {
    create();
    ASSERT_EQ(LMContextGetMainDatabase(context), nullptr);
    for (LMFourCharCode id : {kYBAppEventLetCoopThreadsRun, kYBAppEventRunDeferredCalls}) {
        YBAppEventPair pair{kYBAppEventClassUtility, id};
        // Trying to install a second handler for the same pair is how the test finds out that the
        // context has installed its own. The empty lambda is refused and never called.
        EXPECT_EQ(YBAppEventInstallHandler(&pair, 1, [](LMFourCharCode, LMFourCharCode, void*, size_t, const void*) {},
                                           nullptr),
                  kLMEventHandlerAlreadyInstalledErr);
    }
    struct Case {
        LMFourCharCode eventClass, eventID;
        OSStatus expected;
    };
    const Case cases[] = {
        {LMFourCC("Xtra"), kYBAppEventLetCoopThreadsRun, kLMEventNotHandledErr},
        {kYBAppEventClassUtility, LMFourCC("abcd"), kLMEventNotHandledErr},
        {kYBAppEventClassUtility, kYBAppEventLetCoopThreadsRun, 0},
        {kYBAppEventClassUtility, kYBAppEventRunDeferredCalls, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LMContextUtilEventHandler(c.eventClass, c.eventID, context), c.expected);
}

TEST_F(LMContextInterface, CreationWithAMainDatabaseFollowsItAndTheRemoteSources) {
    std::vector<LMDatabase*> made;
    // The hook runs inside the database plug-in's initialisation, so these databases exist before
    // the context begins to listen. It has to find them itself, since their attach broadcasts went
    // unheard.
    library.onInit = [&](AppContext* c, LMPluginMessageBlock*) {
        for (LMFourCharCode kind : {LMFourCC("libr"), LMFourCC("KRXR"), LMFourCC("KRXS"), LMFourCC("othr")}) {
            LMDatabase* database = nullptr;
            ASSERT_EQ(LMDatabaseCreate(c, kind, &database), 0);
            if (kind == LMFourCC("libr")) database->flags |= kLMDatabaseMainLibrary;
            LMDatabasePublish(database);  // nobody hears 'apat' yet
            made.push_back(database);
        }
    };
    create();
    ASSERT_EQ(made.size(), 4u);
    ASSERT_EQ(LMContextGetMainDatabase(context), made[0]);
    // Four databases send the change and three notifications arrive: the main library and the two
    // remote kinds are followed, and the fourth kind is not.
    for (LMDatabase* database : made) LMMessageBroadcast(&database->sender, LMFourCC("sfch"));
    EXPECT_EQ(recorder().kinds(), (std::vector<uintptr_t>{14, 14, 14}));  // not from 'othr'
}

TEST_F(LMContextInterface, ADeferredCallFromAWorkerThreadRunsOnTheMainRunLoopWithoutAnIdleTick) {
    create();
    std::atomic<bool> ran{false};
    pthread_t ranOn{};
    std::thread worker([&] {
        LMDeferredCallDescriptor call;
        call.function = [&] {
            // The thread is stored before the atomic flag is set, and the main thread reads it
            // after seeing the flag, so the plain variable needs no lock.
            ranOn = pthread_self();
            ran = true;
        };
        EXPECT_EQ(LMDeferredCallPost(call), 1);
    });
    // Joining first makes sure that the call is queued before the run loop is pumped, and that the
    // worker has gone when the call runs.
    worker.join();
    EXPECT_TRUE(runUntil([&] { return ran.load(); }));
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
}

// A context that ended with a wake-up of the deferred calls still queued took that wake-up away
// with its event queue; the next context's calls are still woken without an idle tick.
TEST_F(LMContextInterface, ADeferredCallRunsWithoutAnIdleTickAfterAContextEndedWithAWakeUpQueued) {
    create();
    bool earlierRan = false;
    LMDeferredCallDescriptor earlier;
    earlier.function = [&] { earlierRan = true; };
    // The call is posted and the run loop is not given a turn, so its wake-up is still queued when
    // cleanup takes the context down.
    ASSERT_EQ(LMDeferredCallPost(earlier), 1);
    cleanup();
    EXPECT_FALSE(earlierRan);
    create();
    bool ran = false;
    LMDeferredCallDescriptor call;
    call.function = [&] { ran = true; };
    ASSERT_EQ(LMDeferredCallPost(call), 1);
    EXPECT_TRUE(runUntil([&] { return ran; }));
    EXPECT_TRUE(earlierRan);  // still queued: it runs with the next
}

TEST_F(LMContextInterface, PostingChecksItsArgumentsAndDropsWhatComesBeforeTheCallback) {
    OSStatus duringInit = -1;
    library.onInit = [&](AppContext* c, LMPluginMessageBlock*) {
        auto n = notification(kLMAppNotificationStoreFrontChanged);
        // The plug-in is initialised before the shell's callback is in place. The post returns 0
        // and the notification is dropped, not kept for later.
        duringInit = LMContextPostAppNotification(c, &n);
    };
    create();
    EXPECT_EQ(duringInit, 0);
    auto zero = notification(0);
    EXPECT_EQ(LMContextPostAppNotification(context, &zero), kLMParamErr);
    auto n = notification(kLMAppNotificationStoreFrontChanged);
    EXPECT_EQ(LMContextPostAppNotification(nullptr, &n), kLMParamErr);
    EXPECT_EQ(LMContextPostAppNotification(context, nullptr), kLMParamErr);
    // An idle pass drains the queue, so anything a refused or dropped post had left there would
    // show up now.
    LMContextIdle(context);
    EXPECT_TRUE(recorder().seen().empty());
    LMContextIdle(nullptr);  // nothing at all
}

TEST_F(LMContextInterface, APostFromTheCallbackIsDeliveredAfterItInTheSameDrain) {
    create();
    std::vector<std::string> order;
    recorder().onNotification = [&](LMAppNotification* n) {
        // The third word carries the number given when the notification was made, which tells the
        // outer post from the inner one.
        order.push_back("in " + std::to_string(n->words[2]));
        if (n->words[2] == 1) {
            auto inner = notification(kLMAppNotificationRemoteLoggedIn, 2);
            EXPECT_EQ(LMContextPostAppNotification(context, &inner), 0);
            order.push_back("posted 2");
        }
        order.push_back("out " + std::to_string(n->words[2]));
    };
    auto first = notification(kLMAppNotificationRemoteLoggedIn, 1);
    EXPECT_EQ(LMContextPostAppNotification(context, &first), 0);
    // The inner post returns before its notification is delivered, so the callback is never
    // entered twice at once: 2 begins after "out 1". Both are delivered before the outer post
    // returns, without an idle pass.
    EXPECT_EQ(order, (std::vector<std::string>{"in 1", "posted 2", "out 1", "in 2", "out 2"}));
    EXPECT_EQ(recorder().seen().size(), 2u);
}

TEST_F(LMContextInterface, RemotePromptsArriveAtOnceOnThePostingThreadAndOtherKindsNeedACooperativeThread) {
    create();
    OSStatus prompt = -1, plain = -1;
    pthread_t poster{};
    size_t seenDuringPost = 0;
    std::thread worker([&] {
        poster = pthread_self();
        auto n = notification(kLMAppNotificationRemotePrompt, 7);
        n.words[3] = LMAppNotificationMakeValue(pf::Value::dictionary({{"1", "Code"}}));
        prompt = LMContextPostAppNotification(context, &n);
        // Reading the count on the worker, right after the post, shows that the prompt was
        // delivered before the post returned and did not wait for the main thread.
        seenDuringPost = recorder().seen().size();
        auto other = notification(kLMAppNotificationStoreFrontChanged);
        plain = LMContextPostAppNotification(context, &other);
    });
    worker.join();
    EXPECT_EQ(prompt, 0);
    EXPECT_EQ(seenDuringPost, 1u);
    // A plain system thread cannot wait cooperatively for the main thread's drain, so a
    // notification of another kind is refused and not queued.
    EXPECT_EQ(plain, kLMNotCoopThreadErr);
    auto seen = recorder().seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(pthread_equal(seen[0].thread, poster));
    EXPECT_EQ(seen[0].values[0]["1"], pf::Value("Code"));
    LMContextIdle(context);
    EXPECT_EQ(recorder().seen().size(), 1u);  // nothing was queued
}

TEST_F(LMContextInterface, CooperativePostersShareOneDrainAndBothGetZeroOnceDelivered) {
    create();
    // The start value of -1 shows that a post has not returned yet, since a delivered one gives 0.
    std::atomic<int> results[2] = {{-1}, {-1}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(LMCoopThreadCreateWithFunction(
                      [&, i](uint32_t) {
                          auto n = notification(kLMAppNotificationRemoteLoggedIn, 10 + i);
                          results[i] = LMContextPostAppNotification(context, &n);
                      },
                      "poster", nullptr, false),
                  0);
    }
    ASSERT_EQ(LMCoopYieldToReadyThreads(), 0);  // both post and wait
    EXPECT_EQ(results[0].load(), -1);
    EXPECT_EQ(results[1].load(), -1);
    LMDeferredCallDescriptor probe;
    probe.function = [] {};
    // A deferred call is identified by its key. This one is built like the key of the drain, so a
    // result of 0 means that a call with that key is already pending, and the empty probe is not
    // queued.
    probe.key = LMDeferredCallMakeKey1(reinterpret_cast<const void*>(&LMContextDrainAppNotifications), context);
    EXPECT_EQ(LMDeferredCallPost(probe), 0);  // one drain is pending for both

    EXPECT_TRUE(runUntil([&] { return results[0].load() == 0 && results[1].load() == 0; }));
    auto seen = recorder().seen();
    ASSERT_EQ(seen.size(), 2u);
    // Delivery follows the order of posting, so 10 comes before 11.
    EXPECT_EQ(seen[0].word(2), 10u);
    EXPECT_EQ(seen[1].word(2), 11u);
    for (const auto& s : seen) EXPECT_TRUE(pthread_equal(s.thread, pthread_self()));  // the main thread
}

TEST_F(LMContextInterface, BroadcastsBecomeNotifications) {
    create();
    struct Case {
        LMFourCharCode code;
        uintptr_t kind;
    };
    const Case cases[] = {
        {LMFourCC("sfch"), 14}, {LMFourCC("avT1"), 16}, {LMFourCC("avT2"), 17},
        {LMFourCC("63Tr"), 18}, {LMFourCC("avTl"), 19}, {LMFourCC("avTO"), 20},
    };
    TapdeckAnnouncement remote{"svc-1", "Phone", "iPhone"};
    for (const Case& c : cases) {
        recorder().reset();
        // Kinds 16 to 18 carry the address of an announcement and the others a plain number.
        // Sending 42 for one of the former would make the context read it as an address.
        bool record = c.kind >= 16 && c.kind <= 18;
        uintptr_t argument = record ? reinterpret_cast<uintptr_t>(&remote) : 42;
        LMMessageBroadcast(&context->sender, c.code, c.kind == 14 ? 0 : argument);
        auto seen = recorder().seen();
        ASSERT_EQ(seen.size(), 1u) << c.kind;
        EXPECT_EQ(seen[0].kind(), c.kind);
        EXPECT_EQ(seen[0].word(0), reinterpret_cast<uintptr_t>(context));
        if (record) {
            EXPECT_EQ(seen[0].values[0], pf::Value("svc-1"));
        }
        if (c.kind == 19 || c.kind == 20) {
            EXPECT_EQ(seen[0].word(2), 42u);
        }
    }

    recorder().reset();
    recorder().log = &log;
    log.clear();
    LMMessageBroadcast(&context->sender, LMFourCC("63Tf"), reinterpret_cast<uintptr_t>(&remote));
    // The advertising change has to come before the shell hears of it. The recorder writes to the
    // same log, so one comparison covers both.
    EXPECT_EQ(log.calls(), (std::vector<std::string>{"advertise 32 on", "notified 15"}));
    auto seen = recorder().seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].values, (std::vector<pf::Value>{"svc-1", "Phone", "iPhone"}));

    recorder().reset();
    pf::Value fields = pf::Value::dictionary({{"12", "Enter the code"}});
    LMMessageBroadcast(&context->sender, LMFourCC("avTe"), 5, reinterpret_cast<uintptr_t>(&fields));
    seen = recorder().seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind(), 21u);
    EXPECT_EQ(seen[0].word(2), 5u);
    EXPECT_EQ(seen[0].values[0], fields);

    recorder().reset();
    // Codes without an entry, and the idle broadcast the context sends itself, must not reach the
    // shell.
    LMMessageBroadcast(&context->sender, LMFourCC("zzzz"), 1, 2, 3);
    LMMessageBroadcast(&context->sender, LMFourCC("idle"));
    EXPECT_TRUE(recorder().seen().empty());
}

TEST_F(LMContextInterface, ARequestBroadcastPostsTheRequestKeptAliveUntilTheShellReleasesIt) {
    create();
    auto event = std::make_shared<ShServerEvent>(kShServerEventRequest, nullptr, nullptr, 0);
    ShParsedRequest parsed;
    size_t keptDuringCallback = 0;
    int aliveDuringCallback = 0;
    // The counts are taken inside the callback because the recorder releases the request there;
    // after the broadcast the request no longer exists.
    recorder().onNotification = [&](LMAppNotification* n) {
        keptDuringCallback = reinterpret_cast<KRXServerRequest*>(n->words[2])->keepAliveCount();
        aliveDuringCallback = sharing.requestsAlive.load();
    };
    LMMessageBroadcast(&context->sender, LMFourCC("avsq"), reinterpret_cast<uintptr_t>(&parsed),
                       reinterpret_cast<uintptr_t>(event.get()));
    EXPECT_EQ(log.count("request create"), 1);  // with the connection made strong again
    EXPECT_EQ(recorder().kinds(), (std::vector<uintptr_t>{22}));
    EXPECT_EQ(keptDuringCallback, 1u);
    EXPECT_EQ(aliveDuringCallback, 1);
    EXPECT_EQ(sharing.requestsAlive.load(), 0);  // the shell released it in its callback
    EXPECT_TRUE(sharing.lastRequest.expired());

    recorder().reset();
    // If no request can be made, the shell must hear nothing, as there would be no object to hand
    // over.
    sharing.requestStatus = kKRXServerRequestCannotBeMade;
    LMMessageBroadcast(&context->sender, LMFourCC("avsq"), reinterpret_cast<uintptr_t>(&parsed),
                       reinterpret_cast<uintptr_t>(event.get()));
    EXPECT_TRUE(recorder().seen().empty());
}

TEST_F(LMContextInterface, AnAttachedDatabaseIsFollowed) {
    create();
    LMDatabase* database = nullptr;
    ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("shar"), &database), 0);
    // Publishing makes the context follow the new database but tells the shell nothing. The change
    // sent next arrives only because the context now listens to that database.
    LMDatabasePublish(database);  // 'apat'
    EXPECT_TRUE(recorder().seen().empty());
    LMMessageBroadcast(&database->sender, LMFourCC("sfch"));
    EXPECT_EQ(recorder().kinds(), (std::vector<uintptr_t>{14}));
}

namespace {
mctest::CallLog* idleLog = nullptr;
OSStatus idlePlugin(LMFourCharCode message, void* block, void*) {
    // A plug-in asks for idle messages by setting this flag in the block of its init message. The
    // quiet plug-in below leaves the flag out and would log if it were called all the same.
    if (message == LMFourCC("init")) static_cast<LMPluginMessageBlock*>(block)->flags = kLMPluginWantsIdle;
    if (message == LMFourCC("idle")) idleLog->add("plugin idle");
    return 0;
}
OSStatus quietPlugin(LMFourCharCode message, void*, void*) {
    if (message == LMFourCC("idle")) idleLog->add("quiet plugin idle");
    return 0;
}
OSStatus instanceEntry(LMFourCharCode message, void*, void* refcon) {
    if (message == LMFourCC("null")) idleLog->add(std::string("null ") + static_cast<const char*>(refcon));
    return 0;
}
OSStatus registerInstance(LMPlugin* plugin, const char* name, uint32_t flags, void* refcon) {
    LMPluginRequestBlock block{};
    // The name is stored with its length in the first byte and the characters after it, so it must
    // be shorter than 256 characters and fit the block.
    block.name[0] = uint8_t(strlen(name));
    memcpy(block.name + 1, name, block.name[0]);
    block.refcon = refcon;
    block.database.kind = LMFourCC("test");
    block.database.flags = flags;
    block.database.entry = instanceEntry;
    return LMPluginSendRegisterDatabase(plugin->hostEntry, plugin, &block);
}
}  // namespace

TEST_F(LMContextInterface, IdleRunsPluginsInstancesBroadcastDrainAndDeferredCallsInOrder) {
    create();
    // The plug-in entries are plain functions and log through this pointer, so it has to be set
    // before the first of them is registered.
    idleLog = &log;
    LMPlugin *idler = nullptr, *quiet = nullptr;
    ASSERT_EQ(LMPluginRegisterBuiltIn(context, idlePlugin, &idler, false), 0);
    ASSERT_EQ(LMPluginRegisterBuiltIn(context, quietPlugin, &quiet, false), 0);
    static char wants[] = "wants", ignores[] = "ignores";
    ASSERT_EQ(registerInstance(idler, "A", kLMDatabaseInstanceWantsNull, wants), 0);
    ASSERT_EQ(registerInstance(idler, "B", 0, ignores), 0);
    LMMessageReceiverRecord receiver{};
    ASSERT_EQ(LMMessageReceiverInitWithFunction(&receiver, [&](LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t) {
        if (code == LMFourCC("idle")) log.add("broadcast idle");
    }), 0);
    ASSERT_EQ(LMMessageSenderAddReceiver(&context->sender, &receiver), 0);
    // A notification waits in the queue: its poster is a cooperative thread.
    ASSERT_EQ(LMCoopThreadCreateWithFunction(
                  [&](uint32_t) {
                      auto n = notification(kLMAppNotificationStoreFrontChanged);
                      (void)LMContextPostAppNotification(context, &n);
                  },
                  "poster", nullptr, false),
              0);
    ASSERT_EQ(LMCoopYieldToReadyThreads(), 0);
    LMDeferredCallDescriptor call;
    call.function = [&] { log.add("deferred"); };
    ASSERT_EQ(LMDeferredCallPost(call), 1);
    recorder().log = &log;
    // Registration and the poster's start are over, so from here the log holds only what the one
    // idle pass does.
    log.clear();

    LMContextIdle(context);
    // The whole log is compared, so it also proves what did not run: the quiet plug-in and the
    // instance registered without the flag leave no entry.
    EXPECT_EQ(log.calls(), (std::vector<std::string>{"plugin idle", "null wants", "broadcast idle", "notified 14",
                                                     "deferred"}));
    // The receiver is a local variable and the context's sender still refers to it, so it has to
    // be taken off before this function returns.
    LMMessageReceiverDispose(&receiver);
    // The poster waits for its notification to be delivered and needs a few more turns to finish.
    // The condition never holds, so this runs for its full time.
    runUntil([] { return false; }, 20);  // the poster ends
}

namespace {
mctest::CallLog* cleanupLog = nullptr;
OSStatus loggingHandler(LMDatabase* database, LMFourCharCode message, void* block, uintptr_t) {
    // The disposal is logged before the default handler does the work, so the log shows the order
    // in which disposals begin.
    if (message == LMFourCC("tdcl"))
        cleanupLog->add("dispose " + mctest::TapdeckServicesDouble::fourCC(database->kind));
    return LMDatabaseDefaultHandler(database, message, block);
}
std::vector<uint32_t> pauses;
// Stands in for the real pause during cleanup, so the test can check the lengths without waiting
// for them.
void recordPause(uint32_t milliseconds) { pauses.push_back(milliseconds); }
}  // namespace

TEST_F(LMContextInterface, CleanupQuitsPluginsThenDisposesDatabasesFromTheHeadAndSavesPreferences) {
    create();
    cleanupLog = &log;
    for (LMFourCharCode kind : {LMFourCC("aaaa"), LMFourCC("bbbb"), LMFourCC("cccc")}) {
        LMDatabase* database = nullptr;
        ASSERT_EQ(LMDatabaseCreate(context, kind, &database), 0);
        LMDatabaseSetHandler(database, loggingHandler, 0);
        LMDatabasePublish(database);
    }
    // The value is changed in memory only. Finding it in the stored resource after cleanup shows
    // that cleanup wrote the block.
    LMPrefBlockSet32(context->userPreferences, 900, 0x12345678);
    log.clear();
    cleanup();

    // The latest quit message is compared with the earliest clear, so every plug-in must have been
    // told to quit before the first one is cleared. The check that the minimum is not negative
    // catches a clear that was never logged.
    int lastQuit = std::max({log.indexOf("playlist plugin prqt"), log.indexOf("database plugin prqt"),
                             log.indexOf("remote plugin prqt")});
    int firstClear = std::min({log.indexOf("playlist plugin clr "), log.indexOf("database plugin clr "),
                               log.indexOf("remote plugin clr ")});
    EXPECT_GE(firstClear, 0);
    EXPECT_LT(lastQuit, firstClear);
    int a = log.indexOf("dispose aaaa"), b = log.indexOf("dispose bbbb"), c = log.indexOf("dispose cccc");
    EXPECT_GT(a, firstClear);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, log.indexOf("close sources"));
    EXPECT_LT(log.indexOf("close sources"), log.indexOf("network state end"));

    uint8_t stored[kLMUserPreferencesSize];
    size_t length = 0;
    ASSERT_EQ(LMPrefResourceRead(LMPrefUserStore(), kLMPrefType, 130, "Preferences", sizeof stored, stored, &length),
              0);
    EXPECT_EQ(LMPrefBlockGet32(stored, 900), 0x12345678u);

    EXPECT_EQ(LMContextGetCurrent(), nullptr);
    EXPECT_FALSE(LMThreadingIsInitialized());
    EXPECT_EQ(LMRuntimeTerminate(), 0);
    log.clear();
    // The pointer does not lead to a context. With none created, cleanup has to return without
    // reading through it.
    LMContextCleanup(reinterpret_cast<AppContext*>(&length));  // nothing is created: nothing happens
    EXPECT_TRUE(log.calls().empty());
}

TEST_F(LMContextInterface, CleanupWaitsForAServerThatStaysThenForcesItDownBeforeAnyDatabaseGoes) {
    struct Case {
        int staysFor;
        int shutdowns;
        size_t pauseCount;
        int forced;
    };
    // A server gone at the first request needs one shutdown and no pause. One that stays for three
    // needs four shutdowns with three pauses between them. One that never goes gets five
    // shutdowns, each followed by a pause, and is then forced down.
    const Case cases[] = {{0, 1, 0, 0}, {3, 4, 3, 0}, {-1, 5, 5, 1}};
    for (const Case& c : cases) {
        create();
        cleanupLog = &log;
        LMDatabase* database = nullptr;
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("aaaa"), &database), 0);
        LMDatabaseSetHandler(database, loggingHandler, 0);
        ASSERT_EQ(LMContextInitializeServer(context), 0);
        sharing.staysFor = c.staysFor;
        pauses.clear();
        LMContextSetCleanupPause(recordPause);
        log.clear();
        cleanup();
        EXPECT_EQ(log.count("shutdown"), c.shutdowns) << c.staysFor;
        EXPECT_EQ(pauses, std::vector<uint32_t>(c.pauseCount, 2000)) << c.staysFor;
        EXPECT_EQ(log.count("force shutdown"), c.forced) << c.staysFor;
        EXPECT_EQ(log.indexOf("advertise 4 off"), 0);
        EXPECT_LT(log.indexOf("stop listening"), log.indexOf("shutdown"));
        // The shutdown requests stand next to each other in the log, so the last one is at the
        // first one's place plus the count minus one. If the server was forced down, that call is
        // the last. Databases may go only after it.
        int lastServerCall = c.forced ? log.indexOf("force shutdown") : log.indexOf("shutdown") + c.shutdowns - 1;
        EXPECT_LT(lastServerCall, log.indexOf("dispose aaaa"));
        EXPECT_EQ(sharing.server(), nullptr);
        EXPECT_FALSE(LMThreadingIsInitialized());
    }
}

TEST_F(LMContextInterface, StoreCommandsReportTheirStatusAndResult) {
    create();
    EXPECT_EQ(LMContextRunStoreCommand(context, "https://127.0.0.1/x", nullptr), kLMParamErr);
    EXPECT_EQ(LMContextRunStoreCommand(nullptr, "https://127.0.0.1/x", "r"), kLMParamErr);

    MusicStoreRequest request;
    ASSERT_EQ(MusicStoreRequestInit(&request), 0);
    request.context = context;
    request.status = kLMIOErr;
    request.result = pf::Value::dictionary({{"status", 5}});
    // The finishing step is called directly with a filled-in request, so the report is tested
    // without talking to a store.
    LMContextStoreCommandFinished(&request);
    auto seen = recorder().seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind(), 8u);
    // The word is unsigned and as wide as a pointer, so a negative status has to be narrowed to 32
    // bits to be compared.
    EXPECT_EQ(int32_t(seen[0].word(2)), kLMIOErr);
    EXPECT_EQ(seen[0].values[0], request.result);
    MusicStoreRequestRelease(&request);
}

TEST_F(LMContextInterface, StoreDialogsAskTheShellAndPerformTheChosenAction) {
    create();
    std::vector<std::string> performed;
    MusicStoreSetDialogActionPerformer([&](MusicStore*, MusicStoreRequest*, const pf::Value& action) {
        performed.push_back(action["name"].stringValue());
    });
    auto dialog = [](const char* defaultButton, const char* explanation) {
        return pf::Value::dictionary({
            {"windowTitle", "Title"},
            {"message", "Buy?"},
            {"explanation", explanation},
            {"okButtonString", "Buy"},
            {"cancelButtonString", "Cancel"},
            {"otherButtonString", "Later"},
            {"defaultButton", defaultButton},
            {"protocol-dictionary", pf::Value::dictionary({{"p", 1}})},
            {"okButtonAction", pf::Value::dictionary({{"name", "ok"}})},
            {"cancelButtonAction", pf::Value::dictionary({{"name", "cancel"}})},
            {"otherButtonAction", pf::Value::dictionary({{"name", "other"}})},
        });
    };
    struct Case {
        const char* defaultButton;
        const char* explanation;
        int32_t answer;
        uintptr_t defaultWord;
        const char* action;
    };
    // Answer 0 performs the ok action and 2 the other one; -1 and the unknown 7 both fall back to
    // cancel. The default button is sent as 0 for ok, 1 for cancel and 2 for other, and an unknown
    // name such as "bogus" becomes 0.
    const Case cases[] = {
        {"other", "Why", 0, 2, "ok"},
        {"bogus", "Why", 2, 0, "other"},
        {"cancel", "Buy?", -1, 1, "cancel"},
        {"ok", "Why", 7, 0, "cancel"},
    };
    for (const Case& c : cases) {
        recorder().reset();
        recorder().dialogAnswer = c.answer;
        performed.clear();
        EXPECT_EQ(LMContextStoreShowServerDialog(nullptr, nullptr, dialog(c.defaultButton, c.explanation)), 0);
        auto seen = recorder().seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind(), 9u);
        EXPECT_EQ(seen[0].word(9), c.defaultWord) << c.defaultButton;
        EXPECT_EQ(seen[0].values[0], pf::Value::dictionary({{"p", 1}}));
        EXPECT_EQ(seen[0].values[1], pf::Value("Title"));
        // An explanation that only repeats the message is sent as an empty value, so the shell
        // does not show the same text twice.
        EXPECT_EQ(seen[0].values[3], std::string(c.explanation) == "Buy?" ? pf::Value() : pf::Value("Why"));
        EXPECT_EQ(seen[0].values[6], pf::Value("Later"));
        EXPECT_TRUE(performed.empty());  // queued as a deferred call
        LMDeferredCallRunPending(0);
        EXPECT_EQ(performed, (std::vector<std::string>{c.action})) << c.answer;
    }

    recorder().reset();
    performed.clear();
    pf::Value authorization = dialog("ok", "Why");
    // The entries are changed in a separate dictionary and wrapped again. A dialog of this kind is
    // not shown to the shell and is answered as cancelled.
    auto entries = authorization.dictionaryValue();
    entries["kind"] = "authorization";
    LMStoreShowServerDialog(nullptr, nullptr, pf::Value(entries));  // as the store client calls it
    LMDeferredCallRunPending(0);
    EXPECT_TRUE(recorder().seen().empty());
    EXPECT_EQ(performed, (std::vector<std::string>{"cancel"}));
    // The performer refers to a local vector, so it must be removed before the test returns.
    MusicStoreSetDialogActionPerformer(nullptr);
}

TEST_F(LMContextInterface, AStoreFrontChangeIsStoredAndComesBackFromTheStoreClient) {
    create();
    EXPECT_EQ(LMContextSetStoreFront(nullptr, "143441-1,32"), 0);  // the context is not needed
    pf::Value stored;
    ASSERT_TRUE(LMPrefCopyString("storefront", &stored));
    EXPECT_EQ(stored, pf::Value("143441-1,32"));
    // The notification comes by way of the store's own broadcast, which is why it arrives although
    // the call was given no context.
    EXPECT_EQ(recorder().kinds(), (std::vector<uintptr_t>{14}));  // 'sfch' from the store's broadcaster
}

TEST_F(LMContextInterface, ADialogFromACooperativeThreadWaitsForTheShellsAnswer) {
    create();
    std::vector<std::string> performed;
    MusicStoreSetDialogActionPerformer([&](MusicStore*, MusicStoreRequest*, const pf::Value& action) {
        performed.push_back(action["name"].stringValue());
    });
    recorder().dialogAnswer = 2;
    std::atomic<bool> returned{false};
    ASSERT_EQ(LMCoopThreadCreateWithFunction(
                  [&](uint32_t) {
                      // The dialog offers no ok action, and the answer 2 set above selects the
                      // other one.
                      pf::Value dialog = pf::Value::dictionary({
                          {"message", "Rent?"},
                          {"otherButtonAction", pf::Value::dictionary({{"name", "other"}})},
                          {"cancelButtonAction", pf::Value::dictionary({{"name", "cancel"}})},
                      });
                      // The call returns only once the shell has answered. Meanwhile the
                      // cooperative thread gives way, so that the main thread can deliver the
                      // dialog.
                      EXPECT_EQ(LMContextStoreShowServerDialog(nullptr, nullptr, dialog), 0);
                      returned = true;
                  },
                  "store", nullptr, false),
              0);
    // Both conditions are needed: the action is queued as a deferred call, so it need not have run
    // yet when the dialog function returns.
    EXPECT_TRUE(runUntil([&] { return returned.load() && !performed.empty(); }));
    auto seen = recorder().seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(pthread_equal(seen[0].thread, pthread_self()));  // the shell answered on the main thread
    EXPECT_EQ(seen[0].values[2], pf::Value("Rent?"));
    EXPECT_EQ(performed, (std::vector<std::string>{"other"}));
    MusicStoreSetDialogActionPerformer(nullptr);
}
