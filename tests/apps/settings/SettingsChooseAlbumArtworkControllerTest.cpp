/*
 * Drives the album artwork chooser on a real controller stack and checks which screen ends on top,
 * what is stored in the screen saver preference and how often the completion handler runs. Small
 * doubles stand in for the network computers, their library clients, the cover collections and the
 * parental controls. The fixture installs them as process-wide shared objects before it makes the
 * chooser, and takes them away again in its teardown. A test then sets up libraries, sends a
 * request or picks a row, lets the interface settle, and reads the result back through the
 * settings facade.
 */
#include "apps/settings/SettingsChooseAlbumArtworkController.h"

#include "apps/settings/SettingsAlbumArtworkConnectorController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreenSaverController.h"
#include "media/images/GXImageManager.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "music/KRXMusicCoversCollection.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JSON.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <fstream>

namespace {

constexpr const char* kCloudLibraryName = "Cloud Music Library";

// A computer's music library: its connection ends at once with the answer the test gives.
class LibraryClient final : public KRXDataClient {
public:
    explicit LibraryClient(int32_t result) : KRXDataClient("library", 2), _result(result) {}

protected:
    // Reports the final status from inside the connect call, so a test has no connecting phase to
    // wait for. With a failing result the same path delivers the failure.
    void concreteDataClientConnect() override { connectionCompletedWithStatus(_result); }

private:
    // Private, so an instance cannot live on the stack or be deleted directly by a test; it has to
    // be made with pf::make and held by reference.
    ~LibraryClient() override = default;
    int32_t _result;
};

// The Lanshare manager: the computers it shares, and a connection that makes the library client.
class SharedComputers final : public KRXLNSManagerInterface {
public:
    std::optional<std::string> lnsGroupID() override { return std::nullopt; }
    void cleanUpOrEnableLanshareState() override {}
    // Returns true even when connectionResult is a failure: the request was accepted, and the
    // failure arrives through the client's status. The client is registered before it connects
    // because connect() reports its result at once, and by then the server must already know the
    // client.
    bool connectToServer(KRXDataServer* server) override {
        asked.push_back(server->name());
        auto client = pf::make<LibraryClient>(connectionResult);
        server->registerDataClient(client);
        client->connect();
        return true;
    }
    // Answers for one type mask, 10, and gives an empty list for others. The list is returned as a
    // copy, so a test that changes `shared` affects the next query and not a list already handed
    // out.
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t typeMask) override {
        return typeMask == 10 ? shared : std::vector<pf::Ref<KRXDataServer>>{};
    }
    std::vector<pf::Ref<KRXDataServer>> shared;
    // Names of the computers a connection was requested for, in order. It stays empty when a
    // test's libraries were connected beforehand, which is how tests prove that no connection was
    // attempted.
    std::vector<std::string> asked;
    // Read when a connection is requested, so a test can change it after adding its computers.
    int32_t connectionResult = kKRXDataClientStatusConnected;
};

// Album covers of a library, named as the saver names them: the computer, or the cloud library.
class Covers final : public GXPhotoMediaCollection, public KRXMusicCoversCollection {
public:
    // Uses one string as both collection ID and name, so a test can compare the stored collection
    // ID with a readable name. A client of type 32 gives "Cloud Music Library", a client on the
    // server "Den" gives "Den", and a client with no server gives an empty string.
    explicit Covers(pf::Ref<KRXDataClient> client) : GXPhotoMediaCollection(pf::Value::dictionary()), _client(client) {
        pf::Ref<KRXDataServer> server = client->dataServer();
        std::string name = client->clientType() == 32 ? kCloudLibraryName : server ? server->name() : "";
        setCollectionID(name);
        setCollectionName(name);
    }
    bool hasMediaAssets() const override { return true; }
    pf::Ref<KRXDataClient> dataClient() const override { return _client; }
    pf::Ref<KRXDataQuery> newAlbumsQuery() const override { return nullptr; }
    void setAlbums(const pf::Value&) override {}

private:
    ~Covers() override = default;
    pf::Ref<KRXDataClient> _client;
};

// Parental controls that may hide the music appliance's cloud-library category.
class Parental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return enabled; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    // Gives the configured mode for this exact appliance and category pair and 0 for others. It
    // ignores `enabled` on purpose of the interface's split: whoever asks has to check
    // accessControlEnabled() first, which the availability test relies on.
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& appliance, const std::string& category) override {
        return appliance == "com.zelto.dorvane.appliance.music" && category == "krx-parvel-library" ? cloudLibraryMode : 0;
    }
    int32_t accessModeForMerchantIdentifier(const std::string&) override { return 0; }
    bool enabled = false;
    int32_t cloudLibraryMode = 0;
};

// A channel offering the saver's sources, album artwork among them or not.
pf::Ref<KRXMerchant> sourcesOffering(bool albumArtwork) {
    // The default photos source is present in both variants, so switching album artwork off still
    // leaves a channel with a screen saver source. The two variants differ in the album artwork
    // entry alone.
    pf::Value sources = pf::Value::array({pf::Value::dictionary({{"canonical-name", "KRXNativeScreensaverDefaultPhotos"}})});
    if (albumArtwork) sources.append(pf::Value::dictionary({{"canonical-name", "KRXNativeScreensaverAlbumArtworks"}}));
    auto info = pf::make<GXMerchantInfo>(
        KRXVendorBag::vendorBagWithDictionary(pf::Value::dictionary(
            {{"merchant", "covers"}, {"minimum-required-version", "0"}, {"screensaver", sources}})));
    info->setEnabled(true);
    return pf::make<KRXMerchant>(info);
}

// Fixture that owns the doubles and the stack's bottom screen, and offers helpers to add
// libraries, send a request and read back what was stored. The shared objects point at members of
// this fixture, so they must be cleared before it is destroyed.
class SettingsAlbumArtworkTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        // The doubles go in before the chooser is made at the end, so that it finds them from its
        // first query on.
        KRXDefaultPhotos::setShared(&photos);
        GXParentalControlManagerInterface::setShared(&parental);
        KRXScreenSaverArchiver::installShared();
        KRXLNSManagerInterface::setShared(&computers);
        KRXMusicCoversCollection::setMaker(
            [](const pf::Ref<KRXDataClient>& client) -> pf::Ref<pf::Object> { return pf::make<Covers>(client); });
        coordinator = useOwnCoordinator();
        // The second value is internet availability, the one the test of the cloud library's
        // conditions switches off.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        cloud = KRXCloudDataClient::cloudDataClient();
        // The screen the choosers return to.
        saver = pf::make<GXViewController>();
        saver->setView(GXControl::control());
        saver->addLabel(kSettingsScreenSaverControllerLabel);
        open(saver);
        // The coordinator's first update is through, and with it the store's own merchant it listed.
        offerAlbumArtwork(true);
        chooser = SettingsChooseAlbumArtworkController::init();
    }
    void TearDown() override {
        // The screens go first and pending work is run down while the doubles are still installed;
        // otherwise a late callback could reach a shared object that is already cleared.
        chooser = nullptr;
        ui().stack()._removeAllControllersForTesting();
        ui().runUntilIdle();
        // The cloud client is fetched from a static accessor rather than made here, so its switch,
        // connection and configured result are put back for the next test.
        cloud->setFennickEnabled(false);
        cloud->disconnect();
        cloud->setConnectionResult(kKRXDataClientStatusConnected);
        // Servers are registered with the class itself and would outlive the fixture, so each one
        // that computer() announced is withdrawn.
        for (auto& server : added) KRXDataServer::removeServer(server);
        KRXScreenSaverManager::sharedInstance()->_resetForTesting();
        // The choosers' pictures made the process's image caches under this test's root, which
        // goes now: a later test would find them there (the background photo's copy failed so).
        GXImageManager::_resetSharedManagersForTesting();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        // From here the shared pointers are cleared. Several of them refer to members such as
        // `computers` and `parental`, which die with the fixture. The base teardown comes last,
        // mirroring the setup.
        KRXMerchantCoordinator::setSingleton(nullptr);
        KRXMusicCoversCollection::setMaker(nullptr);
        KRXLNSManagerInterface::setShared(nullptr);
        KRXScreenSaverArchiver::_resetForTesting();
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXDefaultPhotos::setShared(nullptr);
        settingstest::SettingsScreenTest::TearDown();
    }

    void offerAlbumArtwork(bool offered) {
        auto channel = sourcesOffering(offered);
        // Replaces both lists with one new channel, so a second call swaps the offer and does not
        // add to it.
        coordinator->setAllMerchants({channel});
        coordinator->setEnabledMerchants({channel});
    }
    // The cloud library switched on and connected.
    void cloudLibrary(bool connected = true) {
        cloud->setFennickEnabled(true);
        // Leaves the library switched on but unconnected, the state in which the chooser has to
        // make the connection itself.
        if (!connected) return;
        cloud->connect();
        ui().runUntilIdle();
        // A fatal assertion in a helper leaves the helper alone; the calling test runs on and is
        // reported as failed.
        ASSERT_EQ(cloud->status(), kKRXDataClientStatusConnected);
    }
    // A computer on the network, sharing its library; with `connected` its library client is up.
    pf::Ref<KRXDataServer> computer(const char* name, const char* identifier, bool connected = true) {
        auto server = pf::make<KRXDataServer>(name, pf::Value(identifier), kKRXDataServerTypeLibrary);
        // Shared before it is announced: the chooser lists the computers again on the news.
        computers.shared.push_back(server);
        KRXDataServer::addServer(server);
        // Remembered so that the teardown, or the end of a table case, can withdraw it.
        added.push_back(server);
        server->setServerStatus(kKRXDataServerStatusAvailable);
        if (connected) {
            // The client is attached here directly and not through SharedComputers, so `asked`
            // stays empty and connectionResult has no say. With `connected` false the server has
            // no client and the chooser must ask for one.
            auto client = pf::make<LibraryClient>(kKRXDataClientStatusConnected);
            server->registerDataClient(client);
            client->connect();
        }
        return server;
    }
    // Writes the archive straight into the preferences, as if an earlier session had stored it.
    // The name serves as collection ID and collection name, just as Covers does it. Keys for null
    // arguments are left out, so a call with the type alone is enough for the cloud library.
    static void storeArchive(const char* type, const char* serverID = nullptr, const char* name = nullptr) {
        pf::Value archive = pf::Value::dictionary({{KRXScreenSaverArchiverType, type}});
        if (serverID) archive.setObjectForKey(pf::Value(serverID), KRXScreenSaverArchiverServerID);
        if (name) {
            archive.setObjectForKey(pf::Value(name), KRXScreenSaverArchiverCollectionID);
            archive.setObjectForKey(pf::Value(name), KRXScreenSaverArchiverCollectionName);
        }
        sharedDorvanePreferences()->setObjectForKey(archive, "ScreenSaverPrefKey");
    }
    // Reads through the facade, not the raw preference, because the facade supplies a value when
    // nothing is stored: the tests then see the default nature photos type.
    static pf::Value archive() { return KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive(); }
    static std::string storedType() { return KRXScreenSaverArchiver::screenSaverTypeFromArchive(archive()); }
    static std::string storedName() {
        return KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(archive()).stringValue();
    }

    // Sends the choice to the chooser and lets everything it started come to rest before
    // returning. Running the idle work can push or pop further screens, hence the second settle.
    // The returned value is the chooser's immediate answer, taken before any of that; the
    // handler's calls are counted in `completions`.
    bool request(bool selectDefault) {
        ++completions.requests;
        bool taken = chooser->handleSelectionUsingStack(&ui().stack(), selectDefault,
                                                        [this](SettingsChooseAlbumArtworkController&) { ++completions.calls; });
        ui().settle();
        ui().runUntilIdle();
        ui().settle();
        return taken;
    }
    GXListView& list() { return *chooser->menuView()->list(); }
    // Null when the chooser supplies no item for the path or the item is not a GXMenuItem, so
    // callers check it before use where a missing row is possible.
    pf::Ref<GXMenuItem> row(int32_t section, int32_t index) {
        auto made = chooser->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, index));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }
    // Section 1 holds the computers and section 0 the cloud library. A checked row gets " *" after
    // its title, so one comparison covers order, titles and marks: a stored "Attic" beside "Den"
    // reads {"Attic *", "Den"}. A missing row count is taken as 0.
    std::vector<std::string> computerRows() {
        std::vector<std::string> titles;
        const int32_t count = chooser->listNumberOfRowsInSection(list(), 1).value_or(0);
        for (int32_t i = 0; i < count; ++i) {
            auto item = row(1, i);
            titles.push_back(item->text() + (item->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark) ? " *" : ""));
        }
        return titles;
    }
    // Calls the list's selection callback directly, so the outcome does not depend on focus or key
    // handling, then waits as request() does.
    void choose(int32_t section, int32_t index) {
        chooser->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(section, index).get());
        ui().settle();
        ui().runUntilIdle();
        ui().settle();
    }

    vtest::BuiltInPhotos photos;
    Parental parental;
    SharedComputers computers;
    pf::Ref<KRXMerchantCoordinator> coordinator;
    pf::Ref<KRXCloudDataClient> cloud;
    pf::Ref<GXViewController> saver;
    pf::Ref<SettingsChooseAlbumArtworkController> chooser;
    // Servers announced by computer() and not yet withdrawn.
    std::vector<pf::Ref<KRXDataServer>> added;
    struct {
        int requests = 0;
        int calls = 0;
    } completions;
};

// The screen expected on top of the stack after a request.
enum class Top { saver, chooser, connector };

// Runs each combination of libraries with and without selectDefault. A single library is taken
// outright; with several, selectDefault takes the cloud library or else the first computer, and
// without it the list is shown. A stored computer counts as a library even while it is offline.
TEST_F(SettingsAlbumArtworkTest, AHandOverTakesTheOnlyOrPreferredLibraryAndListsThemWhenTheUserMustChoose) {
    struct Case {
        const char* what;
        bool cloud;
        int computers;        // online and connected: "Den", then "Study"
        bool offlineStored;   // the stored computer "Attic" is not on the network
        bool selectDefault;
        // Expected results of isAlbumArtAvailable(), hasMultipleOptions() and
        // handleSelectionUsingStack(), in that order.
        bool available, multiple, taken;
        Top top;
        const char* stored;   // the stored type afterwards (the built-in photos while nothing is stored)
        const char* name;     // and the library's name
    } cases[] = {
        {"only the cloud library", true, 0, false, false, true, false, true, Top::saver, KRXScreenSaverArchiverTypeLumoraMatch, kCloudLibraryName},
        {"only the cloud library, default", true, 0, false, true, true, false, true, Top::saver, KRXScreenSaverArchiverTypeLumoraMatch, kCloudLibraryName},
        {"one computer", false, 1, false, false, true, false, true, Top::saver, KRXScreenSaverArchiverTypeAlbumArtLanshare, "Den"},
        {"one computer, default", false, 1, false, true, true, false, true, Top::saver, KRXScreenSaverArchiverTypeAlbumArtLanshare, "Den"},
        {"two computers", false, 2, false, false, true, true, true, Top::chooser, KRXScreenSaverArchiverTypeDefaultNaturePhotos, ""},
        {"two computers, default", false, 2, false, true, true, true, true, Top::saver, KRXScreenSaverArchiverTypeAlbumArtLanshare, "Den"},
        {"cloud and a computer", true, 1, false, false, true, true, true, Top::chooser, KRXScreenSaverArchiverTypeDefaultNaturePhotos, ""},
        {"cloud and a computer, default", true, 1, false, true, true, true, true, Top::saver, KRXScreenSaverArchiverTypeLumoraMatch, kCloudLibraryName},
        {"no library", false, 0, false, false, false, false, false, Top::saver, KRXScreenSaverArchiverTypeDefaultNaturePhotos, ""},
        {"no library, default", false, 0, false, true, false, false, false, Top::saver, KRXScreenSaverArchiverTypeDefaultNaturePhotos, ""},
        {"only the stored computer, offline, default", false, 0, true, true, true, false, false, Top::saver, KRXScreenSaverArchiverTypeAlbumArtLanshare, "Attic"},
        {"only the stored computer, offline", false, 0, true, false, true, false, true, Top::saver, KRXScreenSaverArchiverTypeAlbumArtLanshare, "Attic"},
        {"the stored computer offline and one online", false, 1, true, false, true, true, true, Top::chooser, KRXScreenSaverArchiverTypeAlbumArtLanshare, "Attic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the preference left by the previous case is cleared
        // first.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "ScreenSaverPrefKey");
        // No server with the identifier "attic" is ever added here, which is what makes the stored
        // computer offline.
        if (c.offlineStored) storeArchive(KRXScreenSaverArchiverTypeAlbumArtLanshare, "attic", "Attic");
        if (c.cloud) cloudLibrary();
        const char* names[][2] = {{"Den", "den"}, {"Study", "study"}};
        for (int i = 0; i < c.computers; ++i) computer(names[i][0], names[i][1]);
        chooser = SettingsChooseAlbumArtworkController::init();
        completions = {};

        EXPECT_EQ(chooser->isAlbumArtAvailable(), c.available);
        EXPECT_EQ(chooser->hasMultipleOptions(nullptr), c.multiple);
        EXPECT_EQ(request(c.selectDefault), c.taken);
        GXController* shown = top();
        EXPECT_EQ(shown == saver.get(), c.top == Top::saver);
        EXPECT_EQ(shown == chooser.get(), c.top == Top::chooser);
        // The handler runs when a new choice is stored. "one computer" ends on the saver and is
        // taken, so 1 call; "two computers" stops at the chooser, so 0; "no library" is not taken,
        // so 0; "only the stored computer, offline" is taken, but the choice was stored already,
        // so 0.
        const bool stores = c.top == Top::saver && c.taken && !c.offlineStored;
        EXPECT_EQ(completions.calls, stores ? 1 : 0);
        EXPECT_EQ(storedType(), c.stored);
        // Cases with an empty name store no library, so there is no collection name to compare.
        if (c.name[0]) {
            EXPECT_EQ(storedName(), c.name);
        }
        // The record is not cleared between cases, so this covers the cases run so far as well.
        EXPECT_TRUE(computers.asked.empty()) << "connected libraries are taken without a connection screen";

        // Returns to the starting state for the next case: the chooser may still be on the stack,
        // and computers or a cloud library left over would change the next case's options.
        ui().stack().popToController(saver);
        ui().settle();
        for (auto& server : added) KRXDataServer::removeServer(server);
        added.clear();
        computers.shared.clear();
        cloud->setFennickEnabled(false);
        cloud->disconnect();
    }
}

// With no library the title argument is left untouched, which the "unset" marker shows. A single
// computer gives its name while the answer is still false, so the title is useful without a
// choice. The cloud library needs to be switched on but not connected to take first place.
TEST_F(SettingsAlbumArtworkTest, TheTitleOfferedFirstIsTheCloudLibraryElseTheFirstComputer) {
    std::string title = "unset";
    EXPECT_FALSE(chooser->hasMultipleOptions(&title));
    EXPECT_EQ(title, "unset");
    computer("Den", "den");
    chooser = SettingsChooseAlbumArtworkController::init();
    EXPECT_FALSE(chooser->hasMultipleOptions(&title));
    EXPECT_EQ(title, "Den");
    cloudLibrary(false);
    EXPECT_TRUE(chooser->hasMultipleOptions(&title));
    EXPECT_EQ(title, kCloudLibraryName);
}

// Covers the whole chain for an unconnected computer: the request opens the connection screen, the
// client connects at once, the covers are stored and both screens leave the stack.
TEST_F(SettingsAlbumArtworkTest, AComputerNotYetConnectedIsConnectedOnItsOwnScreenThenItsCoversAreStored) {
    computer("Den", "den", false);
    EXPECT_TRUE(request(false));
    EXPECT_EQ(computers.asked, std::vector<std::string>{"Den"});
    EXPECT_EQ(top(), saver.get()) << "the connection screen left once the library was up, and the chooser with it";
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeAlbumArtLanshare);
    EXPECT_EQ(storedName(), "Den");
    // The identifier is stored beside the name, and it is what tells two computers of the same
    // name apart.
    EXPECT_EQ(KRXScreenSaverArchiver::screenSaverServerIDFromArchive(archive()), pf::Value("den"));
    EXPECT_EQ(completions.calls, 1);
    EXPECT_EQ(chooser->connectionController(), nullptr);
}

TEST_F(SettingsAlbumArtworkTest, TheConnectionScreenStaysWhileTheComputerIsNotAvailable) {
    auto den = computer("Den", "den", false);
    // computer() has marked it available, so the status is set back afterwards. The library client
    // still connects successfully here; the server's status is what keeps the screen open and the
    // choice unstored.
    den->setServerStatus(kKRXDataServerStatusResolving);
    EXPECT_TRUE(request(false));
    EXPECT_EQ(computers.asked, std::vector<std::string>{"Den"});
    EXPECT_NE(dynamic_cast<SettingsAlbumArtworkConnectorController*>(top()), nullptr);
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeDefaultNaturePhotos);
    EXPECT_EQ(completions.calls, 0);
}

// The cloud library counts as an option while unconnected, and the request itself brings the
// connection up before storing.
TEST_F(SettingsAlbumArtworkTest, TheCloudLibraryIsConnectedWhenItIsNotYet) {
    cloudLibrary(false);
    EXPECT_TRUE(request(true));
    EXPECT_EQ(top(), saver.get());
    EXPECT_EQ(cloud->status(), kKRXDataClientStatusConnected);
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeLumoraMatch);
    EXPECT_EQ(completions.calls, 1);
}

TEST_F(SettingsAlbumArtworkTest, AFailedConnectionStoresNothingAndShowsTheRefreshedList) {
    // Stores a type other than the default, so the check at the end can tell an untouched choice
    // from one that was reset.
    storeArchive(KRXScreenSaverArchiverTypeLumoraMatch);
    computer("Den", "den", false);
    computer("Study", "study", false);
    chooser = SettingsChooseAlbumArtworkController::init();
    // Set before the request, since the result is handed to the client when the connection is
    // asked for.
    computers.connectionResult = kKRXDataClientStatusFailed;
    ASSERT_TRUE(request(false));
    ASSERT_EQ(top(), chooser.get());
    EXPECT_EQ(computerRows(), (std::vector<std::string>{"Den", "Study"}));

    // Rows are sorted by name, so index 1 is "Study".
    choose(1, 1);
    EXPECT_EQ(computers.asked, std::vector<std::string>{"Study"});
    auto* connector = dynamic_cast<SettingsAlbumArtworkConnectorController*>(top());
    ASSERT_NE(connector, nullptr) << "the failure is shown on the connection screen";
    EXPECT_EQ(chooser->connectionController(), connector);

    // Study went away meanwhile; the user leaves the failure.
    computers.shared.pop_back();
    // The computer was dropped from the manager's list alone, without KRXDataServer::removeServer,
    // so the shorter list below shows that the chooser asks again when the connection screen is
    // left.
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(top(), chooser.get());
    EXPECT_EQ(chooser->connectionController(), nullptr);
    EXPECT_EQ(computerRows(), (std::vector<std::string>{"Den"}));
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeLumoraMatch);
    EXPECT_EQ(completions.calls, 0);
}

// Two computers named "Attic" separate matching by name from matching by identifier: the check
// mark follows the name and lands on both, while the row chosen below is the stored, offline one.
TEST_F(SettingsAlbumArtworkTest, TheStoredComputerOfflineStaysListedAndMarkedAndChoosingItDoesNotConnect) {
    storeArchive(KRXScreenSaverArchiverTypeAlbumArtLanshare, "attic-1", "Attic");
    computer("Den", "den");
    computer("Attic", "attic-2");  // another computer of the same name, online
    cloudLibrary();
    chooser = SettingsChooseAlbumArtworkController::init();
    ASSERT_TRUE(request(false));
    ASSERT_EQ(top(), chooser.get());
    // Sorted by name, equal names by identifier; the stored computer's name is marked.
    ASSERT_EQ(chooser->augmentedServers().size(), 3u);
    EXPECT_EQ(chooser->augmentedServers()[0]->serverID(), pf::Value("attic-1"));
    EXPECT_EQ(chooser->augmentedServers()[1]->serverID(), pf::Value("attic-2"));
    EXPECT_EQ(computerRows(), (std::vector<std::string>{"Attic *", "Attic *", "Den"}));
    auto header = chooser->listSectionHeaderForSection(list(), 1);
    ASSERT_TRUE(header);
    EXPECT_EQ(pf::dynamicCast<GXHorizontalDividerControl>(*header)->label(), "Computers");
    EXPECT_FALSE(chooser->listSectionHeaderForSection(list(), 0));
    auto cloudRow = row(0, 0);
    ASSERT_TRUE(cloudRow);
    EXPECT_EQ(cloudRow->text(), kCloudLibraryName);
    // The stored type belongs to a computer, so the cloud library's row carries no mark although
    // it is connected.
    EXPECT_FALSE(cloudRow->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark));

    // Index 0 is "attic-1", the stored computer. Since the choice is unchanged, the chooser just
    // returns: no connection is asked for, the identifier stays and the handler is not called.
    choose(1, 0);
    EXPECT_EQ(top(), saver.get());
    EXPECT_TRUE(computers.asked.empty());
    EXPECT_EQ(KRXScreenSaverArchiver::screenSaverServerIDFromArchive(archive()), pf::Value("attic-1"));
    EXPECT_EQ(completions.calls, 0);
    EXPECT_FALSE(chooser->hasCompletionHandler()) << "leaving the list forgets the handler";
}

TEST_F(SettingsAlbumArtworkTest, ChoosingTheCloudLibraryStoresItOnceAndAgainOnlyReturns) {
    computer("Den", "den");
    cloudLibrary();
    chooser = SettingsChooseAlbumArtworkController::init();
    ASSERT_TRUE(request(false));
    choose(0, 0);
    EXPECT_EQ(top(), saver.get());
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeLumoraMatch);
    EXPECT_EQ(completions.calls, 1);

    // The same chooser is used again with a fresh handler, now that the cloud library is the
    // stored choice. The count stays at 1 from the first round.
    ASSERT_TRUE(request(false));
    EXPECT_TRUE(row(0, 0)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark));
    choose(0, 0);
    EXPECT_EQ(top(), saver.get());
    EXPECT_EQ(completions.calls, 1) << "an unchanged choice stores nothing";
}

// One chooser serves all cases without being made anew, so it has to evaluate the conditions at
// each call. No computer is added, which makes overall availability depend on the cloud library
// alone, and the library is never connected here because being offered does not require it.
TEST_F(SettingsAlbumArtworkTest, TheCloudLibraryIsOfferedOnlyWhenEnabledAllowedAndOnline) {
    struct Case {
        const char* what;
        bool enabled, parentalOn;
        int32_t mode;
        bool internet;
        bool offered;
    } cases[] = {
        {"enabled, online", true, false, 1, true, true},
        {"parental controls off ignore the mode", true, false, 1, true, true},
        {"the cloud-library category allowed", true, true, 0, true, true},
        {"the cloud-library category hidden", true, true, 1, true, false},
        {"no internet", true, false, 0, false, false},
        {"switched off", false, false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud->setFennickEnabled(c.enabled);
        parental.enabled = c.parentalOn;
        parental.cloudLibraryMode = c.mode;
        pf::NetworkUtilities::setAvailabilityForTesting(true, c.internet);
        EXPECT_EQ(chooser->listNumberOfRowsInSection(list(), 0), c.offered ? 1 : 0);
        EXPECT_EQ(chooser->isAlbumArtAvailable(), c.offered);
    }
}

// Libraries alone are not enough. The source is withdrawn while the chooser exists, so the answer
// must follow the merchants' current sources.
TEST_F(SettingsAlbumArtworkTest, WithoutTheAlbumArtworkSourceAlbumArtworkIsNeverAvailable) {
    cloudLibrary(false);
    computer("Den", "den");
    chooser = SettingsChooseAlbumArtworkController::init();
    EXPECT_TRUE(chooser->isAlbumArtAvailable());
    offerAlbumArtwork(false);
    EXPECT_FALSE(chooser->isAlbumArtAvailable());
}

TEST_F(SettingsAlbumArtworkTest, TheProgramsShippedSourcesAndTheStandInStoresBagOfferAlbumArtworkAndTheStoresPhotos) {
    // The store's bag as the stand-in serves it to the running box, and the program's own bundle.
    std::ifstream file(VIMMERA_RADIODIRECTORY_FIXTURES "/../content/store/storefront.json");
    // The extra parentheses keep the line from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<pf::Value> storefront = pf::JSONObjectWithData(text);
    ASSERT_TRUE(storefront);
    pf::Value storeBag;
    for (const pf::Value& bag : (*storefront)["vendorBags"].arrayValue())
        if (bag["merchant"] == pf::Value("lmrs")) storeBag = bag;
    ASSERT_TRUE(storeBag.isDictionary()) << "the stand-in serves the store's own bag";
    auto info = pf::make<GXMerchantInfo>(KRXVendorBag::vendorBagWithDictionary(storeBag));
    info->setEnabled(true);
    auto store = pf::make<KRXMerchant>(info);
    coordinator->setAllMerchants({store});
    coordinator->setEnabledMerchants({store});
    // The main bundle path is process-wide, so it is kept and put back as soon as the sources are
    // read, before any check can end the test.
    const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
    pf::Bundle::setMainBundlePath(VIMMERA_PROGRAM_BUNDLE);
    const pf::Value sources = screensaverDictionaries(*coordinator);
    pf::Bundle::setMainBundlePath(bundle);

    std::vector<std::string> offered;
    // Joins three fields with single spaces, a missing field counting as empty. The album artwork
    // source has just a canonical name, so its entry ends in the two separators, as the first
    // expected string does.
    for (const pf::Value& source : sources.arrayValue())
        offered.push_back(source["canonical-name"].stringValue() + " " + source["photo-collection-identifier"].stringValue() +
                          " " + source["name"].stringValue());
    for (const char* expected : {"KRXNativeScreensaverAlbumArtworks  ",
                                 "KRXFeedScreensaverPhotos KRXStoreAnimalPhotosCollectionID WQUSettingScreenSaverDefaultAnimalPhotos",
                                 "KRXFeedScreensaverPhotos KRXStoreFlowerPhotosCollectionID WQUSettingScreenSaverDefaultFlowersPhotos"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), expected), offered.end()) << expected;
    // With a library to show, the saver's screen offers album artwork.
    cloudLibrary(false);
    computer("Den", "den");
    // The bundle is switched again because availability is worked out from the sources during the
    // call. The check in between is non-fatal, so the path is restored even when it fails.
    pf::Bundle::setMainBundlePath(VIMMERA_PROGRAM_BUNDLE);
    chooser = SettingsChooseAlbumArtworkController::init();
    EXPECT_TRUE(chooser->isAlbumArtAvailable());
    pf::Bundle::setMainBundlePath(bundle);
}

// The first path is the cloud library's row and the second is Den's; both must show the same
// picture with the same placement.
TEST_F(SettingsAlbumArtworkTest, EveryRowPreviewsTheCloudLibraryIconAndTheListIsTitled) {
    cloudLibrary(false);
    computer("Den", "den");
    chooser = SettingsChooseAlbumArtworkController::init();
    EXPECT_EQ(chooser->menuView()->title(), text("WQUSettingScreenSaverChooseAlbumArtwork"));
    for (auto path : {pf::IndexPath::make(0, 0), pf::IndexPath::make(1, 0)}) {
        chooser->listDidFocusItemAtIndexPath(list(), path.get());
        auto* preview = dynamic_cast<SettingsPreviewView*>(chooser->menuView()->preview());
        ASSERT_NE(preview, nullptr);
        auto* icon = dynamic_cast<KRXResourceImageProxy*>(preview->image()->imageProxy().get());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->imageName(), "LumoraMatchAppIcon");
        EXPECT_EQ(icon->imageType(), "png");
        // Loads the actual picture, so a resource that is renamed or left out fails here even
        // though the proxy's name and type still match.
        EXPECT_TRUE(icon->imageForImageSize(GXImageSizeDefault)) << "the picture ships";
        EXPECT_EQ(preview->imageOffset(), (pf::Point{0, 50}));
        EXPECT_EQ(preview->imageScale(), (pf::Size{0.68, 0.68}));
    }
}

TEST_F(SettingsAlbumArtworkTest, TheScreenSaverScreenOffersAlbumArtworkThroughItsOwnChooser) {
    KRXSettingsFacade& facade = *KRXSettingsFacade::sharedInstance();
    (void)facade.screensaverThemes();
    KRXScreenSaverTheme::Fields fields;
    fields.screensaverIdentifier = kKRXScreenSaverPhotoIdentifier;
    fields.slideShowKey = "A";
    fields.localizableKey = "ATitle";
    fields.usableForPhotos = true;
    fields.usableForAlbumArtwork = true;
    // One theme usable for both kinds gives section 1 exactly two rows, photos at index 0 and
    // album artwork at index 1, so the selection below does not depend on the shipped themes.
    facade.setSaverThemes(std::vector<pf::Ref<KRXScreenSaverTheme>>{pf::make<KRXScreenSaverTheme>(std::move(fields))});
    cloudLibrary();

    auto screen = SettingsScreenSaverController::init();
    open(screen);
    ASSERT_NE(screen->albumArtworkController(), nullptr);
    GXListView& rows = *screen->menuView()->list();
    ASSERT_EQ(screen->listNumberOfRowsInSection(rows, 1), 2) << "the theme with photos and with album artwork";
    screen->listDidSelectItemAtIndexPath(rows, pf::IndexPath::make(1, 1).get());
    ui().settle();
    ui().runUntilIdle();
    // With the cloud library as the single option, its covers are stored without the chooser being
    // shown.
    EXPECT_EQ(top(), screen.get());
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeLumoraMatch);
    // The facade is shared, so the substituted themes are withdrawn for later tests.
    facade.setSaverThemes(std::nullopt);
}

// Takes screenshots at two screen sizes; the parameter is the height in pixels.
class SettingsAlbumArtworkGallery : public SettingsAlbumArtworkTest, public testing::WithParamInterface<int> {
protected:
    SettingsAlbumArtworkGallery() {
        // Done in the constructor because it runs before SetUp(), so the size is in place when the
        // base fixture starts. The value 720 keeps the base fixture's own size.
        if (GetParam() == 1080) screenSize = {1920, 1080};
    }
};

TEST_P(SettingsAlbumArtworkGallery, TheChooserWithTheStoredComputerOffline) {
    storeArchive(KRXScreenSaverArchiverTypeAlbumArtLanshare, "attic", "Attic");
    computer("Den", "den");
    cloudLibrary();
    chooser = SettingsChooseAlbumArtworkController::init();
    ASSERT_TRUE(request(false));
    ASSERT_EQ(top(), chooser.get());
    // Puts the selection on the offline "Attic", which sorts before "Den" and carries the check
    // mark, so the picture shows both states on one row.
    list().selectRowAtIndexPath(*pf::IndexPath::make(1, 0));
    ui().settle();
    // The error-code overload does not throw, and an existing directory is no error. If the
    // directory cannot be made, the screenshot check below reports it.
    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    // The parameter is part of the name, for example settings-albumartwork-720.png, so the two
    // runs do not overwrite each other.
    EXPECT_TRUE(ui().writeScreenshot("test-artifacts/settings-albumartwork-" + std::to_string(GetParam()) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(AlbumArtwork, SettingsAlbumArtworkGallery, testing::Values(720, 1080));

}  // namespace
