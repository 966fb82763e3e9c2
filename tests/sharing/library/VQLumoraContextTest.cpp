/*
 * Checks the handle that owns the shell's one media core: its creation with folder, names and data
 * clients, the timer and notifications that drive it, and its closing at termination. A test sets
 * up bundle, device and clock, calls create, then posts notifications or moves the clock and reads
 * the effects from scripted clients, counters and logs. The handle and its context belong to the
 * process, and a closed context is not made again, so each test starts with inFreshProcess and
 * returns at once when that is false. What a test wants to differ at creation must be set before
 * it calls create.
 */
#include "sharing/library/VQLumoraContext.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/store/MusicStore.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/prefs/PreferenceDomain.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataItem.h"
#include "platform/store/QVDevice.h"
#include "sharing/library/VQLumoraDataClientFactories.h"
#include "sharing/library/VQLumoraPhotoDatabase.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Replaces what the file held; the folder must exist, and a failure to open is silent. The stream
// is a temporary, so the file is closed and complete when the function returns.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The body goes in as it is, so it must already be valid XML.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// A library client whose connection and answers the test sets.
class ScriptedClient final : public KRXDataClient {
public:
    // With connects false the client never reports an outcome and stays at status 1, connecting,
    // after connect.
    ScriptedClient(uint32_t type, bool connects = true) : KRXDataClient("scripted", type), _connects(connects) {}
    // Holds a reference to each query, so its filters can still be read after it has completed.
    std::vector<pf::Ref<KRXDataQuery>> submitted;
    pf::Value answer = pf::Value::array();
    // Answered on the submitting thread, so that a test sees its queries at once.
    bool processQueryAsync(KRXDataQuery*) const override { return false; }

protected:
    void concreteDataClientConnect() override {
        // Reports success from inside the connect call, so status 2, connected, is reached before
        // connect returns.
        if (_connects) connectionCompletedWithStatus(2);
    }
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        // Recorded before it is completed, and given its results before completeQuery, so the
        // handler finds them in place.
        submitted.push_back(query);
        query->setResults(answer);
        completeQuery(query.get(), 4, queue, handler);
    }

private:
    // Private, so a client cannot be put on the stack or deleted by hand; it goes with its last
    // reference.
    ~ScriptedClient() override = default;
    const bool _connects;
};

// The connection is already complete on return, with no run-loop pass in between.
pf::Ref<ScriptedClient> connected(uint32_t type) {
    auto client = pf::make<ScriptedClient>(type);
    client->connect();
    return client;
}

// Photo databases that parse into a counted token; each one made must be disposed of once.
class PhotoLibraryServices final : public LMLibraryServices {
public:
    // Installs itself for the whole process and leaves null behind, so it must outlive the photo
    // databases of a test: their disposal is counted here.
    PhotoLibraryServices() { LMSetLibraryServices(this); }
    ~PhotoLibraryServices() override { LMSetLibraryServices(nullptr); }
    OSStatus photoLibraryCreateFromData(const pf::Value& data, LMPhotoLibrary** out) override {
        *out = nullptr;
        // Empty data is a parse error and is not counted, so made is the number of libraries
        // handed out. Any other bytes are accepted.
        if (data.dataValue().empty()) return -50;
        ++made;
        *out = reinterpret_cast<LMPhotoLibrary*>(new char[8]);
        return 0;
    }
    void photoLibraryDispose(LMPhotoLibrary* library) override {
        ++disposed;
        // The token was allocated as a char array and has to be freed as one; it is never used as
        // a real library.
        delete[] reinterpret_cast<char*>(library);
    }
    int made = 0, disposed = 0;
};

// Counts the media core's 'idle' broadcasts.
class IdleCounter {
public:
    // The receiver is a member and its function captures this, so the counter must stay where it
    // was made. EXPECT is used because ASSERT cannot stand in a constructor.
    explicit IdleCounter(AppContext* context) {
        EXPECT_EQ(LMMessageReceiverInitWithFunction(&_receiver,
                                                    [this](LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t) {
                                                        if (code == LMFourCC("idle")) ++count;
                                                    }),
                  0);
        EXPECT_EQ(LMMessageSenderAddReceiver(&context->sender, &_receiver), 0);
    }
    // The receiver's memory and the captured pointer go with this object, so the receiver is
    // disposed of first.
    ~IdleCounter() { LMMessageReceiverDispose(&_receiver); }
    int count = 0;

private:
    LMMessageReceiverRecord _receiver{};
};

// A box root with the program's bundle (its version and sort prefixes) and the device's name.
class VQLumoraContextTest : public testing::Test {
protected:
    // Info.plist is left out here, because its version is what a test may want to choose before
    // the context is made.
    VQLumoraContextTest() {
        bundle = root.pathFor("bundle");
        EXPECT_TRUE(pf::createDirectory(bundle, true));
        writeFile(bundle + "/SortPrefixes.plist",
                  plist("<dict><key>SortPrefixes</key><array><string>The</string></array></dict>"));
    }
    // The main bundle is process-wide, while its folder disappears with root right after this
    // body.
    ~VQLumoraContextTest() override { pf::Bundle::setMainBundlePath(""); }
    // A null version still writes a valid Info.plist, only without the version key.
    void useBundleVersion(const char* version) {
        std::string info = version ? "<dict><key>PFBundleVersion</key><string>" + std::string(version) + "</string></dict>"
                                   : "<dict><key>PFBundleName</key><string>vimmera</string></dict>";
        writeFile(bundle + "/Info.plist", plist(info));
        // Set after the file is written, so that a bundle read from now on finds the new content.
        pf::Bundle::setMainBundlePath(bundle);
    }
    // The handle with its media core, made on a manual clock.
    AppContext* create() {
        // Installed before the context exists, so the timers made with it follow the manual clock.
        // A second call keeps the same clock.
        if (!clock) clock = pf::ManualClock::install(pf::Date::dateWithTimeIntervalSince1970(1700000000));
        // Supplies the default version only when the test has not set up this bundle itself; a
        // version chosen through useBundleVersion, or none, is left alone.
        if (!pf::Bundle::mainBundle() || pf::Bundle::mainBundle()->bundlePath() != bundle) useBundleVersion("7.1.0");
        return VQLumoraContext::lumoraContext();
    }
    // Moving the clock only makes timers due; the passes that follow let them fire. Three passes
    // also cover work queued by the timers themselves.
    void advance(double seconds) {
        clock->advance(seconds);
        for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    }
    static void post(const char* name, pf::Value userInfo = {}) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(userInfo));
    }

    // Declared first: the constructor body writes into it, and it is destroyed after the other
    // members.
    vtest::TestRoot root;
    // In place before create is called, so the context takes this name as its device name.
    shtest::DeviceDouble device{"Living Room"};
    std::string bundle;
    std::shared_ptr<pf::ManualClock> clock;
};

// Looks at the entry itself and not at what a link points to, so a link is never mistaken for a
// folder. A missing path gives 0, which is no file type at all.
mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

}  // namespace

TEST_F(VQLumoraContextTest, CreationMakesTheMediaFolderAndNamesEverythingTheMediaCoreNeeds) {
    if (!shtest::inFreshProcess()) return;
    AppContext* context = create();
    ASSERT_NE(context, nullptr);
    const std::string folder = root.path() + "/var/mobile/Library/Caches/Vimmera/VimmeraMedia";
    EXPECT_EQ(mediaFolderPath(), folder);
    // Each level is checked, since the root starts without them and creation has to make the whole
    // chain, each folder open to its owner only.
    for (const char* level : {"/var", "/var/mobile", "/var/mobile/Library", "/var/mobile/Library/Caches",
                              "/var/mobile/Library/Caches/Vimmera", "/var/mobile/Library/Caches/Vimmera/VimmeraMedia"}) {
        SCOPED_TRACE(level);
        mode_t mode = modeOf(root.path() + level);
        EXPECT_TRUE(S_ISDIR(mode));
        EXPECT_EQ(mode & 0777, 0700u);
    }
    EXPECT_EQ(std::string(context->mediaFolder.path), folder);
    EXPECT_EQ(LMPrefGetApplicationID(), "com.zelto.dorvane.Lumora");
    EXPECT_EQ(LMContextSoftwareVersion(), pf::Value("7.1.0"));
    EXPECT_EQ(std::string(context->userAgent.getUTF8CString()), QVDevice::currentDevice()->userAgent());
    EXPECT_EQ(std::string(context->deviceName.getUTF8CString()), "Living Room");
    EXPECT_EQ(LMContextDeviceNameNotification(), "UserDeviceName");
    // The callback is the shell's: what the media core posts arrives as the shell's notification.
    shtest::NotificationLog log({VQLumoraNetworkLogFinishedNotification});
    LMAppNotification n{};
    n.words[1] = 12;
    // The status travels in an unsigned word: -36 is stored as 4294967260 and must come out as -36
    // again in the notification.
    n.words[2] = uint32_t(-36);
    ASSERT_EQ(LMContextPostAppNotification(context, &n), 0);
    // Read without a run-loop pass: the callback posts the notification before the call above
    // returns.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].userInfo, pf::Value::dictionary({{"status", -36}}));
}

TEST_F(VQLumoraContextTest, WhatStandsInTheMediaFoldersPlaceIsReplacedWithoutFollowingLinks) {
    if (!shtest::inFreshProcess()) return;
    const std::string caches = root.pathFor("var/mobile/Library/Caches");
    ASSERT_TRUE(pf::createDirectory(caches, true));
    writeFile(caches + "/kept", "a folder that stands stays as it is");
    writeFile(caches + "/Vimmera", "a file where a folder belongs");
    vtest::TestRoot outside;  // another folder, not below this box's root
    const std::string elsewhere = outside.path() + "/kept";
    ASSERT_TRUE(pf::createDirectory(elsewhere, true));
    writeFile(elsewhere + "/precious", "untouched");
    // The second root changed $VIMMERA_ROOT; the box is the first one.
    setenv("VIMMERA_ROOT", root.path().c_str(), 1);
    // First round: the plain file at Vimmera has to give way to a folder before the media folder
    // can be made inside it.
    VQLumoraContext::makeMediaFolder(caches + "/Vimmera/VimmeraMedia");
    ASSERT_TRUE(S_ISDIR(modeOf(caches + "/Vimmera")));
    // rmdir removes only an empty folder, so success also proves that the media folder was made
    // and is empty.
    ASSERT_EQ(::rmdir((caches + "/Vimmera/VimmeraMedia").c_str()), 0);
    // Second round: the last level is now a link to a folder with content outside the root.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (caches + "/Vimmera/VimmeraMedia").c_str()), 0);
    // Creation runs the same folder step again, this time with the link in the way.
    ASSERT_NE(create(), nullptr);
    EXPECT_TRUE(S_ISDIR(modeOf(caches + "/Vimmera/VimmeraMedia")));
    EXPECT_FALSE(S_ISLNK(modeOf(caches + "/Vimmera/VimmeraMedia")));
    // The file behind the link is still there, so the link itself was removed and its target was
    // not emptied.
    EXPECT_TRUE(S_ISREG(modeOf(elsewhere + "/precious")));
    EXPECT_TRUE(S_ISDIR(modeOf(elsewhere)));
    EXPECT_TRUE(S_ISREG(modeOf(caches + "/kept")));
}

TEST_F(VQLumoraContextTest, WithoutASoftwareVersionThereIsNoMediaCoreAndNothingStarts) {
    if (!shtest::inFreshProcess()) return;
    // Called before create, which then finds the bundle set up and does not put in its default
    // version.
    useBundleVersion(nullptr);
    int factoriesAsked = 0;
    // Both factories only count and return no client; the count shows that creation stops before
    // it asks for data clients.
    VQLumoraDataClientFactories::setInternetRadioDataClientFactory([&](AppContext*) {
        ++factoriesAsked;
        return pf::Ref<KRXDataClient>();
    });
    VQLumoraDataClientFactories::setCachedPhotoDataClientFactory([&] {
        ++factoriesAsked;
        return pf::Ref<KRXDataClient>();
    });
    shtest::LogCapture capture(6);
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(factoriesAsked, 0);
    // No observer acts and no timer runs: these find nothing to call.
    post(LNSAccountsChangedNotification);
    post(GXUserActionNotification);
    // With a running pump, five seconds would bring five ticks.
    advance(5);
    // The handle itself exists even when it has no media core.
    EXPECT_EQ(VQLumoraContext::sharedInstance()->context(), nullptr);
    EXPECT_TRUE(capture.lines().empty());
    // The factories are process-wide and capture a local by reference, so they are removed before
    // the test returns.
    VQLumoraDataClientFactories::setInternetRadioDataClientFactory(nullptr);
    VQLumoraDataClientFactories::setCachedPhotoDataClientFactory(nullptr);
}

TEST_F(VQLumoraContextTest, TheDataClientsAreMadeWithTheContextOnTheDefaultServer) {
    if (!shtest::inFreshProcess()) return;
    AppContext* given = nullptr;
    auto radio = pf::make<ScriptedClient>(8);
    auto photos = pf::make<ScriptedClient>(16);
    VQLumoraDataClientFactories::setInternetRadioDataClientFactory([&](AppContext* context) {
        // Kept to show that the radio factory is handed the finished context, so the context has
        // to exist before the data clients are made.
        given = context;
        return pf::Ref<KRXDataClient>(radio);
    });
    VQLumoraDataClientFactories::setCachedPhotoDataClientFactory([&] { return pf::Ref<KRXDataClient>(photos); });
    AppContext* context = create();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(given, context);
    // The test registers nothing itself: what a factory returns is put on the default server and
    // found there by its type.
    EXPECT_EQ(KRXDataServer::defaultServer()->dataClientOfType(8).get(), radio.get());
    EXPECT_EQ(KRXDataServer::defaultServer()->dataClientOfType(16).get(), photos.get());
}

TEST_F(VQLumoraContextTest, TheIdlePumpTicksEverySecondAndWaitsASecondAfterUserActions) {
    if (!shtest::inFreshProcess()) return;
    AppContext* context = create();
    ASSERT_NE(context, nullptr);
    // Attached after creation and before the clock moves, so it sees the ticks from the first one
    // on.
    IdleCounter idle(context);
    std::vector<int> counts;
    for (int second = 0; second < 3; ++second) {
        advance(0.5);
        counts.push_back(idle.count);
        advance(0.5);
        counts.push_back(idle.count);
    }
    // Read every half second from 0.5 to 3.0: the first tick comes at 1.0 and not at creation,
    // then one at each full second.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 2, 2, 3}));
    // Two actions half a second apart: the next tick comes a second after the second one.
    advance(0.2);
    // The clock stands at 3.2 here. This action moves the tick due at 4.0 to 4.2, and the one at
    // 3.7 moves it on to 4.7. So the count is still 3 at 4.6 and becomes 4 at 4.7.
    post(GXUserActionNotification);
    advance(0.5);
    post(GXUserActionNotification);
    advance(0.9);
    EXPECT_EQ(idle.count, 3);
    advance(0.1);
    EXPECT_EQ(idle.count, 4);
    // After the delayed tick the pump is back to one a second, now counted from 4.7.
    advance(1.0);
    EXPECT_EQ(idle.count, 5);
}

TEST_F(VQLumoraContextTest, TheStoreFrontAndTheLanshareGroupReachTheMediaCore) {
    if (!shtest::inFreshProcess()) return;
    AppContext* context = create();
    ASSERT_NE(context, nullptr);
    int storeFronts = 0;
    LMMessageReceiverRecord receiver{};
    ASSERT_EQ(LMMessageReceiverInitWithFunction(&receiver,
                                                [&](LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t) {
                                                    if (code == LMFourCC("sfch")) ++storeFronts;
                                                }),
              0);
    // Listens at the store's own broadcaster, not at the context's sender as the idle counter
    // does.
    ASSERT_EQ(LMMessageSenderAddReceiver(MusicStore::sharedStore()->broadcaster(), &receiver), 0);
    auto handle = VQLumoraContext::sharedInstance();
    // No identifier: nothing passes down.
    QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
    handle->_setStoreFront(nullptr);
    EXPECT_EQ(storeFronts, 0);
    QVDevice::currentDevice()->setStoreFrontIdentifier("143441-1,12");
    // Changing the identifier already notifies the handle, by a number of passes this test leaves
    // open. The direct call below is therefore measured against this count.
    int afterChange = storeFronts;
    EXPECT_GE(afterChange, 1);
    handle->_setStoreFront(nullptr);
    EXPECT_EQ(storeFronts, afterChange + 1);  // one pass per handling
    // The receiver's function writes to a local, so it is taken out of use before the test goes
    // on.
    LMMessageReceiverDispose(&receiver);

    shtest::LNSManagerDouble lanshare;
    // Asks the media core for the group on each call, so it shows what has arrived there and not
    // what the double holds.
    auto groupID = [&] {
        pf::Value id;
        EXPECT_EQ(LMContextCopyLanshareGroupID(context, &id), 0);
        return id.stringValue();
    };
    lanshare.groupID = "G1";
    // Changing the double does nothing by itself; the notification makes the handle ask for the
    // group and pass it down.
    post(LNSEnabledNotification);
    EXPECT_EQ(groupID(), "G1");
    lanshare.groupID = std::nullopt;  // a failed group request switches Lanshare off
    // A different notification from the one above, and it must lead to the same renewed request.
    post(LNSAccountsChangedNotification);
    EXPECT_EQ(groupID(), "");
}

TEST_F(VQLumoraContextTest, TheStoreFrontChosenInOneRunIsTakenUpAtTheNext) {
    if (!shtest::inFreshProcess()) return;
    ASSERT_NE(create(), nullptr);
    auto storeFront = KRXStoreFront::sharedInstance();
    // Clears what the process remembers, so the locale set next is surely a change.
    storeFront->resetForTesting();
    storeFront->setLocale(pf::make<KRXStoreFrontLocale>("143443-4,29", "DE", "de", "Deutschland"));
    // The change reaches the media core through the device's notice, and the media core keeps it.
    const std::string file = pf::PreferenceStore::sharedInstance()->domainPath(
        "com.zelto.dorvane.Lumora", pf::kPFPreferencesCurrentUser, pf::kPFPreferencesAnyHost);
    // Opens the domain anew on each call, so it reads the file and not values that the preference
    // store holds in memory.
    auto onDisk = [&] { return pf::make<pf::PreferenceDomain>(file)->copyValue("storefront"); };
    // The value reaches the file only some time after the change, so the main loop is turned until
    // it is there.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return onDisk() == pf::Value("143443-4,29"); })) << file;

    // The next run knows no store front until the start-up hands it the kept one.
    storeFront->resetForTesting();
    // The reset stands for a restart: memory is cleared while the preference file keeps the value.
    EXPECT_EQ(storeFront->identifier(), "");
    VQLumoraContext::restoreStoreFront();
    EXPECT_EQ(storeFront->identifier(), "143443-4,29");
    // Restoring reaches the device as well as the store front.
    EXPECT_EQ(QVDevice::currentDevice()->storeFrontIdentifier(), "143443-4,29");
    storeFront->resetForTesting();
}

TEST_F(VQLumoraContextTest, APhotoDatabaseRequestBecomesOneQueryOfTheComputersLibrary) {
    if (!shtest::inFreshProcess()) return;
    ASSERT_NE(create(), nullptr);
    // Declared ahead of the log that will hold the database, and in place before the first
    // request, so both parsing and disposal run through it.
    PhotoLibraryServices photoServices;
    auto server = pf::make<KRXDataServer>("Mac", pf::Value("mac-1"), 2);
    KRXDataServer::addServer(server);
    auto library = connected(2);
    auto requester = pf::make<ScriptedClient>(4);
    // Library and requester sit on the same server: the handle finds the library to ask through
    // the server of the requesting client.
    server->registerDataClient(library);
    server->registerDataClient(requester);
    // Held by pointer so that the test can destroy the log, and with it the database in its
    // entries, before the services go away.
    auto answers = std::make_unique<shtest::NotificationLog>(std::vector<std::string>{GXNewPhotoDatabaseAvailable});

    struct Case {
        pf::Value albumID;
        const char* sortOrder;
        std::vector<std::pair<std::string, pf::Value>> filters;
        const char* grouping;
    };
    // The same maximum of 750 ends up under different properties. With album 5 it limits the
    // photos per album, next to the album filter; without an album it limits the whole count, next
    // to a filter that includes videos. Shuffle is also passed on as the grouping property.
    const Case cases[] = {
        {5, kKRXDataPropertyPhotoShuffle,
         {{kKRXDataPropertyPhotoAlbumID, 5}, {kKRXDataPropertyPhotoMaxPhotosPerAlbum, 750}}, kKRXDataPropertyPhotoShuffle},
        {pf::Value(), "kKRXDataPropertyName",
         {{kKRXDataPropertyPhotoIncludeVideos, 1}, {kKRXDataPropertyPhotoMaxCount, 750}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortOrder);
        // Both cases use the same library client, so the first query must not be counted again.
        library->submitted.clear();
        pf::Value info = pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(requester)},
                                                {VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey, 750},
                                                {VQLumoraPhotoClientPhotoDBRequestedSortOrder, c.sortOrder}});
        if (!c.albumID.isNull()) info.setObjectForKey(c.albumID, VQLumoraPhotoClientPhotoDBRequestedAlbumID);
        post(VQLumoraPhotoClientPhotoDBRequestedNotifiation, info);
        // The scripted client answers on the submitting thread, so the query is there as soon as
        // post returns. Fatal, because the next line reads the first element.
        ASSERT_EQ(library->submitted.size(), 1u);
        const auto& query = library->submitted[0];
        EXPECT_EQ(query->queryType(), 12);
        auto filters = query->dataQueryFilters();
        ASSERT_EQ(filters.size(), c.filters.size());
        for (size_t i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(filters[i]->property(), c.filters[i].first);
            EXPECT_EQ(filters[i]->op(), 0);
            EXPECT_EQ(filters[i]->value(), c.filters[i].second);
        }
        EXPECT_EQ(query->groupingProperty(), c.grouping);
        if (*c.grouping) {
            EXPECT_EQ(query->groupingDirection(), 1);
        }
    }
    // The completion handlers are queued, so the answers are posted only while the run loop turns.
    for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0);
    // Both queries had no result: one empty answer each.
    ASSERT_EQ(answers->entries().size(), 2u);
    EXPECT_TRUE(answers->entries()[0].userInfo.isNull());

    // One parsable result: the database, held by the answer, and its requester.
    auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(library));
    // The bytes only have to be non-empty for the services above to accept them.
    item->setValueWithoutTransactionForProperty(pf::Value(pf::Bytes{'m', 'h', 'f', 'd'}), kKRXDataPropertyPhotoDB);
    library->answer = pf::Value::array({pf::Value(item)});
    post(VQLumoraPhotoClientPhotoDBRequestedNotifiation,
         pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(requester)},
                                {VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey, 10}}));
    for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0);
    {
        // A copy, which holds the database as well. The block ends its life, so that afterwards
        // the log is the only one of the two still holding it.
        auto entries = answers->entries();
        ASSERT_EQ(entries.size(), 3u);
        const pf::Value& info = entries[2].userInfo;
        auto database = info[GXPhotoDatabaseKey].objectValueAs<VQLumoraPhotoDatabase>();
        ASSERT_TRUE(database);
        EXPECT_NE(database->photoLibrary(), nullptr);
        EXPECT_EQ(info[VQLumoraPhotoClientPhotoDBRequestedClientKey].objectValue().get(), requester.get());
        EXPECT_EQ(photoServices.made, 1);
        // The answer still holds the database, so the library must not have been disposed of yet.
        EXPECT_EQ(photoServices.disposed, 0);
    }
    // Two results are no answer either.
    library->answer = pf::Value::array({pf::Value(item), pf::Value(item)});
    post(VQLumoraPhotoClientPhotoDBRequestedNotifiation,
         pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(requester)}}));
    for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0);
    auto entries = answers->entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[3].userInfo.isNull());
    // This second copy of the entries holds the database too; unless it is emptied, destroying the
    // log would not release the last reference.
    entries.clear();
    answers.reset();
    // Matches the one library made, so it was disposed of exactly once.
    EXPECT_EQ(photoServices.disposed, 1);  // the last holder let go
    KRXDataServer::removeServer(server);
}

TEST_F(VQLumoraContextTest, RequestsThatDoNotQualifyAreDroppedOrAnsweredEmpty) {
    if (!shtest::inFreshProcess()) return;
    ASSERT_NE(create(), nullptr);
    shtest::NotificationLog answers({GXNewPhotoDatabaseAvailable});
    // Sends nothing but the requester, so whether a request is dropped or answered depends only on
    // that client and its server.
    auto ask = [](const pf::Ref<KRXDataClient>& requester) {
        post(VQLumoraPhotoClientPhotoDBRequestedNotifiation,
             pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(requester)}}));
    };
    // An older sharing version's server, and a requester of no server: nothing at all.
    auto old = pf::make<KRXDataServer>("Old Mac", pf::Value("mac-old"), 4);
    KRXDataServer::addServer(old);
    auto oldLibrary = connected(2);
    auto oldRequester = pf::make<ScriptedClient>(4);
    old->registerDataClient(oldLibrary);
    old->registerDataClient(oldRequester);
    ask(oldRequester);
    ask(pf::make<ScriptedClient>(4));
    // A request without user info names no requester and must be dropped like the two before it.
    post(VQLumoraPhotoClientPhotoDBRequestedNotifiation);
    EXPECT_TRUE(oldLibrary->submitted.empty());
    EXPECT_TRUE(answers.entries().empty());
    // A library still connecting: one empty answer, no query.
    auto server = pf::make<KRXDataServer>("Mac", pf::Value("mac-2"), 2);
    KRXDataServer::addServer(server);
    auto connecting = pf::make<ScriptedClient>(2, false);
    connecting->connect();
    // A precondition of this part: with status 2 the library would be sent a query and the check
    // below would mean nothing.
    ASSERT_EQ(connecting->status(), 1);
    auto requester = pf::make<ScriptedClient>(4);
    server->registerDataClient(connecting);
    server->registerDataClient(requester);
    ask(requester);
    EXPECT_TRUE(connecting->submitted.empty());
    // This answer is there without a run-loop pass: no query is made, so it is posted while the
    // request is being handled.
    ASSERT_EQ(answers.entries().size(), 1u);
    EXPECT_TRUE(answers.entries()[0].userInfo.isNull());
    KRXDataServer::removeServer(old);
    KRXDataServer::removeServer(server);
}

TEST_F(VQLumoraContextTest, CleanUpDisconnectsConnectedClientsAndLeavesNoContext) {
    if (!shtest::inFreshProcess()) return;
    ASSERT_NE(create(), nullptr);
    // The servers differ in their last argument: clean-up reaches into those with 2 and 8 and into
    // the default server, but not into the one with 4.
    auto library = pf::make<KRXDataServer>("Mac", pf::Value("mac-3"), 2);
    auto older = pf::make<KRXDataServer>("Old", pf::Value("mac-4"), 4);
    auto photos = pf::make<KRXDataServer>("Photos", pf::Value("mac-5"), 8);
    for (const auto& server : {library, older, photos}) KRXDataServer::addServer(server);
    auto onBox = connected(32), onLibrary = connected(2), onOlder = connected(2), onPhotos = connected(4);
    // Stays at status 1, to show that clean-up touches only clients that are connected.
    auto connecting = pf::make<ScriptedClient>(6, false);
    connecting->connect();
    KRXDataServer::defaultServer()->registerDataClient(onBox);
    library->registerDataClient(onLibrary);
    library->registerDataClient(connecting);
    older->registerDataClient(onOlder);
    photos->registerDataClient(onPhotos);

    // The handle observes this notification and cleans up before post returns, so the states are
    // read straight away.
    post(pf::kApplicationWillTerminateNotification);
    EXPECT_EQ(onBox->status(), 0);
    EXPECT_EQ(onLibrary->status(), 0);
    EXPECT_EQ(onPhotos->status(), 0);
    // Still connecting although it shares a server with a client that was disconnected.
    EXPECT_EQ(connecting->status(), 1);
    EXPECT_EQ(onOlder->status(), 2);  // an older sharing version's server is not ours to close
    EXPECT_EQ(VQLumoraContext::sharedInstance()->context(), nullptr);
    // Asking for the context again gives null and does not start a new media core.
    EXPECT_EQ(VQLumoraContext::lumoraContext(), nullptr);
    EXPECT_FALSE(LMContextIsCreated());
    // The handle stays and no second media core is made; the pump has nothing to drive.
    advance(2);
    EXPECT_FALSE(LMContextIsCreated());
    post(pf::kApplicationWillTerminateNotification);  // a second clean-up finds nothing to do
    for (const auto& server : {library, older, photos}) KRXDataServer::removeServer(server);
}
