/*
 * Drives the two photo source choosers, one that stores a screen saver source and one that hands a
 * single picked image to a block, against in-memory doubles. The shared fixture installs those
 * doubles, opens a plain base screen and fills the merchant coordinator. A test then writes a
 * screen saver archive where it needs one, opens a chooser above the base screen, reads its rows
 * through the list's own callbacks, and selects one. Results are read back from the stored
 * archive, the controller stack, the recorded sounds and what the doubles noted. The archive,
 * merchants and modes have to be in place before the chooser opens.
 */
#include "apps/settings/SettingsChooseScreenSaverPhotosController.h"
#include "apps/settings/SettingsChooseSinglePhotoController.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProviderForCollection.h"
#include "media/model/GXPhotoProviderForCollectionImpl.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/GXPhotoBrowserController.h"
#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/NetworkUtilities.h"
#include "apps/settings/SettingsCloudPhotoRootMaker.h"
#include "apps/settings/SettingsPhotoQueryControllerMaker.h"
#include "apps/settings/SettingsScreenSaverController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace settingstest;

// Builds one entry of a merchant's "screensaver" array. Optional keys are left out altogether when
// not given, so the choosers meet an absent key and not an empty or null value.
pf::Value source(const char* canonical, int64_t order, const char* collection = nullptr, bool local = false,
                 const char* name = nullptr) {
    pf::Value entry = pf::Value::dictionary({{"canonical-name", canonical}, {"preferred-order", order}});
    if (name) entry.setObjectForKey(pf::Value(name), "name");
    if (collection) entry.setObjectForKey(pf::Value(collection), "photo-collection-identifier");
    // Written only when true, so an entry without the key stands for a source that is not read
    // locally.
    if (local) entry.setObjectForKey(pf::Value(true), "KRXScreensaverIsReadFromLocal");
    return entry;
}

// Wraps the sources in a vendor bag for one merchant. The identifier doubles as the menu title,
// which is why the tests can look for rows called "news", "flickr" or "fotorill" when a source
// carries no name of its own.
pf::Ref<GXMerchantInfo> infoFor(const char* identifier, pf::Value sources) {
    auto info = pf::make<GXMerchantInfo>(KRXVendorBag::vendorBagWithDictionary(pf::Value::dictionary(
        {{"merchant", identifier}, {"minimum-required-version", "0"}, {"menu-title", identifier}, {"screensaver", sources}})));
    info->setEnabled(true);
    return info;
}

class ScreenSaverScreen final : public GXViewController {};

// A channel whose screen-saver photo screen the test sees.
class Channel final : public KRXMerchant {
public:
    explicit Channel(pf::Ref<GXMerchantInfo> info) : KRXMerchant(std::move(info)) {}
    // Builds a new screen on each call. The label is what the tests look for on the top controller
    // to tell this screen from the passcode one.
    pf::Ref<GXController> controllerForScreensaverPhotosSelection() override {
        auto screen = pf::make<GXViewController>();
        screen->setView(GXControl::control());
        screen->addLabel("channel photos");
        return screen;
    }

private:
    // Private, so a Channel can't be put on the stack or deleted directly; it has to be held
    // through a reference.
    ~Channel() override = default;
};

// Stands in for the service that finds computers sharing photos. Only the shared list matters: a
// test fills it before opening a chooser, and each entry is expected to become a row titled with
// the computer's name.
class SharedComputers final : public KRXLNSManagerInterface {
public:
    std::vector<pf::Ref<KRXDataServer>> shared;
    std::optional<std::string> lnsGroupID() override { return std::nullopt; }
    void cleanUpOrEnableLanshareState() override {}
    bool connectToServer(KRXDataServer*) override { return false; }
    // Ignores the type mask and returns the whole list, so a test can't use this double to check
    // which types were asked for.
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t) override { return shared; }
};

// Returns a screen labelled "passcode" in place of the guarded one and keeps the guarded
// controller. A test can therefore check both that the passcode is asked for and which screen
// would follow it.
class Passcodes final : public GXParentalControlsPasscodeControllerInterface {
public:
    pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded, bool hideDigits) override {
        // Checked on every request, so any test that reaches a passcode also verifies that the
        // digits are asked to be hidden.
        EXPECT_TRUE(hideDigits);
        guardedScreens.push_back(guarded);
        auto screen = pf::make<GXViewController>();
        screen->setView(GXControl::control());
        screen->addLabel("passcode");
        return screen;
    }
    std::vector<pf::Ref<GXController>> guardedScreens;
};

// A photo whose image proxy the single-photo chooser hands on.
class Proxy final : public pf::Object, public GXImageProxy {
public:
    // The same fixed identifier for every size, and the image getters return null. The test that
    // uses this proxy compares its address, so no real image is needed.
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return "picked"; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

private:
    ~Proxy() override = default;
};

// Parental controls: on or off, with modes by category and by merchant.
class Parental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return enabled; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    // Looks only at the category and ignores the first identifier. The count comes before the
    // subscript because operator[] would add an entry for an unknown key; unlisted categories get
    // mode 0.
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string&, const std::string& category) override {
        return categoryModes.count(category) ? categoryModes[category] : 0;
    }
    int32_t accessModeForMerchantIdentifier(const std::string& merchant) override {
        return merchantModes.count(merchant) ? merchantModes[merchant] : 0;
    }
    // On by default, so a mode set by a test takes effect at once. In these tests mode 0 opens a
    // screen, 1 refuses or hides it and 2 puts the passcode in front.
    bool enabled = true;
    std::map<std::string, int32_t> categoryModes;
    std::map<std::string, int32_t> merchantModes;
};

class PhotoSourcesTest : public SettingsScreenTest {
protected:
    // Installs the doubles before the first screen opens, so nothing that runs on the stack can
    // meet the real services. The setters get the addresses of fixture members, which is why
    // TearDown has to take each one out again before the members are destroyed.
    void SetUp() override {
        SettingsScreenTest::SetUp();
        KRXDefaultPhotos::setShared(&photos);
        GXParentalControlManagerInterface::setShared(&parental);
        GXParentalControlsPasscodeControllerInterface::setShared(&passcodes);
        KRXScreenSaverArchiver::installShared();
        KRXLNSManagerInterface::setShared(&computers);
        // The two flags are physical network and internet, in that order. Both are on so that the
        // cloud service can be opened unless a test turns one off.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        // Stands in for the cloud photo screen. It records the mode of each request and keeps the
        // block, so a test can check who asked (1 from the screen saver chooser, 2 from the single
        // photo chooser) and play the part of the user picking a photo.
        SettingsCloudPhotoRootMaker::setShared([this](int32_t mode, SettingsCloudPhotoRootMaker::PhotoBlock block) {
            cloudModes.push_back(mode);
            cloudBlock = std::move(block);
            auto screen = pf::make<GXViewController>();
            screen->setView(GXControl::control());
            screen->addLabel("cloud root");
            return pf::Ref<GXController>(screen);
        });
        coordinator = useOwnCoordinator();
        // The base screen under each chooser. Tests pop back to it between cases, and it must be
        // on top again once a chooser has removed itself.
        saver = pf::make<ScreenSaverScreen>();
        saver->setView(GXControl::control());
        saver->addLabel(kSettingsScreenSaverControllerLabel);
        open(saver);
        // The full set of merchants is the default; a test that wants no store calls offer(false),
        // which replaces the whole list.
        offer(true);
    }
    void TearDown() override {
        // Controllers go first, followed by a run until idle, so that no screen or pending work is
        // left to call a double that has been taken out. The rest undoes SetUp in reverse order,
        // and the base fixture comes last.
        ui().stack()._removeAllControllersForTesting();
        ui().runUntilIdle();
        KRXMerchantCoordinator::setSingleton(nullptr);
        SettingsCloudPhotoRootMaker::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        KRXLNSManagerInterface::setShared(nullptr);
        KRXScreenSaverArchiver::_resetForTesting();
        GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXDefaultPhotos::setShared(nullptr);
        SettingsScreenTest::TearDown();
    }

    // The store's sources (or none), the cloud service, a channel and the photo-sharing channel.
    void offer(bool store) {
        std::vector<pf::Ref<KRXMerchant>> merchants;
        // The order numbers run from 1 to 11 across the merchants, and tests rely on the resulting
        // positions: row 0 is the built-in photos, 1 Animals, 2 Flowers, 3 Seasonal. Animals,
        // Flowers and Seasonal are flagged as read locally, while Landscapes is not and names its
        // own collection.
        if (store)
            merchants.push_back(pf::make<KRXMerchant>(infoFor(
                "lmrs", pf::Value::array({source("KRXNativeScreensaverDefaultPhotos", 1),
                                          source("KRXFeedScreensaverPhotos", 2, "KRXStoreAnimalPhotosCollectionID", true, "Animals"),
                                          source("KRXFeedScreensaverPhotos", 3, "KRXStoreFlowerPhotosCollectionID", true, "Flowers"),
                                          source("KRXFeedScreensaverPhotos", 4, "KRXStoreSeasonalPhotos", true, "Seasonal"),
                                          source("KRXFeedScreensaverPhotos", 5, "store-landscapes", false, "Landscapes"),
                                          source("KRXAdhocScreensaverPhotos", 6),
                                          source("KRXNativeScreensaverAlbumArtworks", 7),
                                          source("KRXNativeScreensaverComputers", 8)}))));
        // The cloud service has no collection identifier and is a plain KRXMerchant, not a
        // Channel, since its screen comes from the cloud root maker and not from the merchant.
        merchants.push_back(pf::make<KRXMerchant>(infoFor("fotorill", pf::Value::array({source("KRXFeedScreensaverPhotos", 9)}))));
        // Lists exactly one collection, "news-1". An archive naming another one, such as
        // "news-99", therefore matches no source and needs the ad hoc row.
        merchants.push_back(pf::make<Channel>(infoFor("news", pf::Value::array({source("KRXFeedScreensaverPhotos", 10, "news-1")}))));
        pf::Value flickr = source("KRXFeedScreensaverPhotos", 11);
        // With this flag and no collection identifier, the row stands for the whole service: an
        // archive with "set-77" still marks it.
        flickr.setObjectForKey(pf::Value(true), "has-multiple-photo-collections");
        merchants.push_back(pf::make<Channel>(infoFor("flickr", pf::Value::array({flickr}))));
        // Both lists are set, to the same merchants, so a source missing from a chooser was left
        // out by the chooser or by parental controls and not for being disabled.
        coordinator->setAllMerchants(merchants);
        coordinator->setEnabledMerchants(merchants);
    }
    // Writes the archive straight into the preferences, replacing the previous one whole.
    // Arguments left null produce no key, so nothing of an earlier case's server, collection or
    // name lingers.
    static void storeArchive(const char* type, const char* serverID = nullptr, const char* collectionID = nullptr,
                             const char* name = nullptr) {
        pf::Value archive = pf::Value::dictionary({{KRXScreenSaverArchiverType, type}});
        if (serverID) archive.setObjectForKey(pf::Value(serverID), KRXScreenSaverArchiverServerID);
        if (collectionID) archive.setObjectForKey(pf::Value(collectionID), KRXScreenSaverArchiverCollectionID);
        if (name) archive.setObjectForKey(pf::Value(name), KRXScreenSaverArchiverCollectionName);
        sharedDorvanePreferences()->setObjectForKey(archive, "ScreenSaverPrefKey");
    }
    // Reads back through the settings facade, the other end from storeArchive, so the checks see
    // the archive as the program does.
    static std::string storedType() {
        return KRXScreenSaverArchiver::screenSaverTypeFromArchive(KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive());
    }
    static pf::Value storedCollectionID() {
        return KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(
            KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive());
    }

    // Every row: its title, right text and marks, section by section.
    struct Row {
        std::string title;
        std::optional<std::string> right;
        bool marked, arrow;
    };
    // Asks the chooser's list callbacks for each item and needs no drawing or scrolling. A missing
    // section or row count is taken as zero. Entries that aren't menu items are skipped, so an
    // index in the result matches the list's own row number only while nothing has been skipped.
    std::vector<Row> rows(SettingsChoosePhotosController& chooser) {
        std::vector<Row> seen;
        GXListView& list = *chooser.menuView()->list();
        const int32_t sections = chooser.numberOfSectionsInList(list).value_or(0);
        for (int32_t section = 0; section < sections; ++section)
            for (int32_t row = 0; row < chooser.listNumberOfRowsInSection(list, section).value_or(0); ++row) {
                auto item = chooser.listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(section, row));
                // Two ways to have no item are covered: an empty answer is tested first, and a
                // null reference inside it makes the cast yield null.
                auto* menuItem = item ? dynamic_cast<GXMenuItem*>(item->get()) : nullptr;
                if (!menuItem) continue;
                seen.push_back({menuItem->text(), menuItem->rightJustifiedText(),
                                menuItem->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark),
                                menuItem->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow)});
            }
        return seen;
    }
    // Keeps list order and repeated titles, so comparing the result with a one-element vector also
    // proves that no second row is marked.
    static std::vector<std::string> marked(const std::vector<Row>& seen) {
        std::vector<std::string> titles;
        for (const Row& row : seen)
            if (row.marked) titles.push_back(row.title);
        return titles;
    }
    // Selects the row whose title is `title`.
    void choose(SettingsChoosePhotosController& chooser, const std::string& title) {
        GXListView& list = *chooser.menuView()->list();
        for (int32_t section = 0; section < chooser.numberOfSectionsInList(list).value_or(0); ++section)
            for (int32_t row = 0; row < chooser.listNumberOfRowsInSection(list, section).value_or(0); ++row) {
                auto item = chooser.listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(section, row));
                auto* menuItem = item ? dynamic_cast<GXMenuItem*>(item->get()) : nullptr;
                if (!menuItem || menuItem->text() != title) continue;
                // Cleared just before the selection, so soundsPlayed() afterwards holds only what
                // this one choice played and nothing from opening the chooser.
                ui().clearRecords();
                chooser.listDidSelectItemAtIndexPath(list, pf::IndexPath::make(section, row).get());
                ui().settle();
                // Returns at once because the selection may have closed the chooser or changed its
                // rows, and the loop would go on asking for them.
                return;
            }
        ADD_FAILURE() << "no row " << title;
    }
    static std::string title(const char* merchant) { return merchant; }
    // Searches the whole stack and not just its top, so a chooser covered by the screen it opened
    // still counts as present.
    bool onStack(const GXController* screen) {
        for (const auto& controller : ui().stack().controllers())
            if (controller.get() == screen) return true;
        return false;
    }

    vtest::BuiltInPhotos photos;
    Parental parental;
    Passcodes passcodes;
    SharedComputers computers;
    pf::Ref<KRXMerchantCoordinator> coordinator;
    pf::Ref<ScreenSaverScreen> saver;
    std::vector<int32_t> cloudModes;
    SettingsCloudPhotoRootMaker::PhotoBlock cloudBlock;
};

class SettingsChooseScreenSaverPhotosTest : public PhotoSourcesTest {
protected:
    // The returned reference keeps the chooser alive after it leaves the stack, so tests can still
    // compare its address once it has closed itself.
    pf::Ref<SettingsChooseScreenSaverPhotosController> openChooser() {
        auto chooser = pf::make<SettingsChooseScreenSaverPhotosController>();
        open(chooser);
        return chooser;
    }

    // The sources the program ships and the stand-in store's bags, as the running box lists them,
    // with a computer sharing photos, for the life of the scope.
    struct ShippedSources {
        // Remembers the current bundle path before switching to the program's bundle. The
        // coordinator's merchants are replaced too, so the ones from SetUp play no part while this
        // scope is in use.
        explicit ShippedSources(SettingsChooseScreenSaverPhotosTest& test) : bundle(pf::Bundle::mainBundle()->bundlePath()) {
            const std::vector<pf::Ref<KRXMerchant>> merchants = vtest::standInPhotoSourceMerchants();
            // Fatal assertions can't be used in a constructor, so the result is kept here and each
            // test asserts it before relying on the rows.
            listed = merchants.size() == 3u;
            test.coordinator->setAllMerchants(merchants);
            test.coordinator->setEnabledMerchants(merchants);
            pf::Bundle::setMainBundlePath(VIMMERA_PROGRAM_BUNDLE);
            // Without the store's sets a chooser asks to go back to the built-in photos, in a
            // dialog nobody here answers.
            test.onceModalWhen([] { return true; }, [] {
                ADD_FAILURE() << "a chooser found none of the store's sources in " VIMMERA_PROGRAM_BUNDLE
                                 " and asked to reset";
            });
            test.computers.shared = {pf::make<KRXDataServer>("Study", pf::Value("server-1"), 2)};
        }
        // Runs even when a fatal assertion leaves the test early, so later tests in the same
        // process get the earlier bundle path back.
        ~ShippedSources() { pf::Bundle::setMainBundlePath(bundle); }
        std::string bundle;
        bool listed = false;
    };
};

TEST_F(SettingsChooseScreenSaverPhotosTest, TheSourceInUseIsMarked) {
    // Has to be shared before the choosers open, since the "a computer" case expects a "Study" row
    // whose identifier equals the archive's "server-1".
    computers.shared = {pf::make<KRXDataServer>("Study", pf::Value("server-1"), 2)};
    struct Case {
        const char* what;
        const char* type;
        const char* serverID;
        const char* collectionID;
        std::vector<std::string> marked;
    } cases[] = {
        {"built-in nature photos", KRXScreenSaverArchiverTypeDefaultNaturePhotos, nullptr, nullptr, {"Nature"}},
        {"built-in animals read as the store's animal set", KRXScreenSaverArchiverTypeDefaultAnimalPhotos, nullptr, nullptr, {"Animals"}},
        {"a store collection", KRXScreenSaverArchiverTypeFeed, "lmrs", "store-landscapes", {"Landscapes"}},
        {"a computer", KRXScreenSaverArchiverTypeLocal, "server-1", "album", {"Study"}},
        {"the cloud service", KRXScreenSaverArchiverTypeHalvern, "fotorill", "stream", {"fotorill"}},
        {"the listed channel collection", KRXScreenSaverArchiverTypeFeed, "news", "news-1", {"news"}},
        {"the photo-sharing service, whatever its collection", KRXScreenSaverArchiverTypeFlickr, "flickr", "set-77", {"flickr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeArchive(c.type, c.serverID, c.collectionID);
        auto chooser = openChooser();
        std::vector<std::string> got = marked(rows(*chooser));
        // The program's own list of sources may give the photo-sharing channel a row of its own too.
        if (std::string(c.type) == KRXScreenSaverArchiverTypeFlickr) got.erase(std::unique(got.begin(), got.end()), got.end());
        EXPECT_EQ(got, c.marked);
        EXPECT_EQ(chooser->menuView()->title(), text("WQUSettingScreenSaverChoosePhotos"));
        // Takes the chooser off by hand because nothing was chosen, so the next case opens over
        // the base screen again.
        ui().stack().removeController(chooser);
        ui().settle();
    }
}

TEST_F(SettingsChooseScreenSaverPhotosTest, TheAdHocRowStandsForAChannelCollectionNoSourceLists) {
    struct Case {
        const char* what;
        const char* collectionID;
        bool adhoc;
    } cases[] = {{"unlisted", "news-99", true}, {"listed", "news-1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeArchive(KRXScreenSaverArchiverTypeFeed, "news", c.collectionID, "Front Pages");
        auto chooser = openChooser();
        auto seen = rows(*chooser);
        // Found by its right-hand text and not its title, because the channel's own row is called
        // "news" as well. The ad hoc entry has order 6 and the channel 10, so the ad hoc row is
        // also the one that choose() reaches first.
        auto adhoc = std::find_if(seen.begin(), seen.end(), [](const Row& row) { return row.right == std::optional<std::string>("Front Pages"); });
        EXPECT_EQ(adhoc != seen.end(), c.adhoc);
        if (c.adhoc) {
            EXPECT_TRUE(adhoc->marked);
            EXPECT_EQ(adhoc->title, "news") << "titled by the archive's channel";
            EXPECT_EQ(marked(seen).size(), 1u) << "the channel's own row is another collection";
            // Choosing it (the first row of that title) changes nothing and closes the chooser.
            choose(*chooser, "news");
            EXPECT_FALSE(onStack(chooser.get()));
            EXPECT_EQ(storedCollectionID(), pf::Value(c.collectionID));
        } else {
            // With "news-1" the channel's row carries the mark itself, and no row shows the
            // archive's collection name.
            EXPECT_EQ(marked(seen), std::vector<std::string>{"news"});
        }
        // Works for both cases: the first chooser has already closed itself, while the second is
        // still on the stack.
        ui().stack().popToController(saver);
        ui().settle();
    }
}

TEST_F(SettingsChooseScreenSaverPhotosTest, DirectChoicesStoreTheSourceAndClose) {
    // Starts from a source that none of the cases choose, so the first case has to change the
    // archive to pass. Later cases start from what the one before them stored.
    storeArchive(KRXScreenSaverArchiverTypeFlickr, "flickr", "set-1");
    struct Case {
        const char* what;
        size_t row;
        std::string type;
        std::string collectionID;
        bool closes;
    } cases[] = {
        {"built-in photos", 0, KRXScreenSaverArchiverTypeDefaultNaturePhotos, kKRXScreenSaverNaturePhotoCollectionID, true},
        {"the store's animal set", 1, KRXScreenSaverArchiverTypeFeed, kKRXStoreAnimalPhotosCollectionID, true},
        {"the store's flower set", 2, KRXScreenSaverArchiverTypeFeed, kKRXStoreFlowerPhotosCollectionID, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto chooser = openChooser();
        GXListView& list = *chooser->menuView()->list();
        ui().clearRecords();
        // Selects by position and not by title, which also pins the order of the first rows:
        // built-in, animals, flowers.
        chooser->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, int32_t(c.row)).get());
        ui().settle();
        EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{1});
        EXPECT_EQ(storedType(), c.type);
        // The built-in choice stores a collection identifier as well as its type, so both parts of
        // the archive are checked in every case.
        EXPECT_EQ(storedCollectionID(), pf::Value(c.collectionID));
        EXPECT_EQ(onStack(chooser.get()), !c.closes);
        ui().stack().popToController(saver);
        ui().settle();
    }
    // A locally read identifier that is neither set: nothing stored, the chooser stays.
    storeArchive(KRXScreenSaverArchiverTypeFlickr, "flickr", "set-1");
    auto chooser = openChooser();
    // Row 3 is "Seasonal", flagged as read locally but with an identifier other than the animal or
    // flower set. The archive was just put back to the photo-sharing type, so finding that type
    // afterwards shows that nothing was written.
    chooser->listDidSelectItemAtIndexPath(*chooser->menuView()->list(), pf::IndexPath::make(0, 3).get());
    ui().settle();
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeFlickr);
    EXPECT_TRUE(onStack(chooser.get()));
}

TEST_F(SettingsChooseScreenSaverPhotosTest, TheBoxsOwnSourcesOfferTheNaturePhotosTheCloudServiceAndTheComputers) {
    // Must stay alive for the whole test, because the second chooser below reads the same bundle
    // and merchants as the first.
    ShippedSources shipped(*this);
    ASSERT_TRUE(shipped.listed);
    auto titles = [this](SettingsChoosePhotosController& chooser) {
        std::vector<std::string> seen;
        for (const Row& row : rows(chooser)) seen.push_back(row.title);
        return seen;
    };
    auto has = [](const std::vector<std::string>& seen, const char* title) {
        return std::find(seen.begin(), seen.end(), title) != seen.end();
    };

    // Any type other than nature would do here; it makes the later choice of "Nature" a visible
    // change in the archive.
    storeArchive(KRXScreenSaverArchiverTypeDefaultAnimalPhotos);
    auto saverPhotos = openChooser();
    std::vector<std::string> seen = titles(*saverPhotos);
    // Fatal, because front() and back() below are undefined on an empty vector.
    ASSERT_EQ(seen.size(), 6u) << "nature, animals, flowers, cloud photos, photo sharing, the computer";
    EXPECT_EQ(seen.front(), "Nature");
    EXPECT_TRUE(has(seen, "Cloud Photos"));
    EXPECT_TRUE(has(seen, "Flickr"));
    EXPECT_EQ(seen.back(), "Study");
    // The way back to the box's own photos.
    choose(*saverPhotos, "Nature");
    EXPECT_EQ(storedType(), KRXScreenSaverArchiverTypeDefaultNaturePhotos);
    ui().stack().popToController(saver);
    ui().settle();

    // Opened over the same sources for comparison. The photo-sharing row is the one that drops
    // out, taking the count from six to five.
    auto singlePhoto = pf::make<SettingsChooseSinglePhotoController>();
    open(singlePhoto);
    seen = titles(*singlePhoto);
    ASSERT_EQ(seen.size(), 5u) << "nature, animals, flowers, cloud photos, the computer";
    EXPECT_EQ(seen.front(), "Nature");
    EXPECT_TRUE(has(seen, "Cloud Photos"));
    EXPECT_FALSE(has(seen, "Flickr"));
    EXPECT_EQ(seen.back(), "Study");
}

TEST_F(SettingsChooseScreenSaverPhotosTest, EveryShippedSourceThatOpensAScreenOfChoicesHasTheArrow) {
    ShippedSources shipped(*this);
    ASSERT_TRUE(shipped.listed);
    storeArchive(KRXScreenSaverArchiverTypeDefaultNaturePhotos);
    auto chooser = openChooser();
    // Collected in list order, so the comparison below checks the order of the arrowed rows as
    // well as which ones they are.
    std::vector<std::string> arrowed;
    for (const Row& row : rows(*chooser))
        if (row.arrow) arrowed.push_back(row.title);
    // The photo-sharing channel opens its own list of photo sets, as the cloud service and a
    // computer open theirs; the store's sets are chosen on the spot.
    EXPECT_EQ(arrowed, (std::vector<std::string>{"Cloud Photos", "Flickr", "Study"}));
}

TEST_F(SettingsChooseScreenSaverPhotosTest, WithoutStoreSourcesOnlyTheResetIsOffered) {
    // Replaces the merchants that SetUp offered, leaving the cloud service and the two channels
    // but no store.
    offer(false);
    // The program's own list names store sources too; parental controls hide the store's.
    parental.merchantModes["lmrs"] = 1;
    struct Case {
        const char* what;
        const char* type;
        bool reset;  // chooses the reset option when offered
        std::vector<std::string> options;
        std::string storedAfter;
    } cases[] = {
        {"built-in photos in use", KRXScreenSaverArchiverTypeDefaultNaturePhotos, false, {GXLocalizedString("OK")},
         KRXScreenSaverArchiverTypeDefaultNaturePhotos},
        {"another source, cancelled", KRXScreenSaverArchiverTypeHalvern, false,
         {text("WQUSettingScreenSaverDefaultPhotosResetOption"), GXLocalizedString("Cancel")}, KRXScreenSaverArchiverTypeHalvern},
        {"another source, reset", KRXScreenSaverArchiverTypeHalvern, true,
         {text("WQUSettingScreenSaverDefaultPhotosResetOption"), GXLocalizedString("Cancel")},
         KRXScreenSaverArchiverTypeDefaultNaturePhotos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name "Family Stream" is stored because the two-option dialog is expected to mention
        // the collection in use.
        storeArchive(c.type, "fotorill", "stream", "Family Stream");
        std::vector<std::string> shown;
        std::string label;
        // Set up before the chooser opens, as the dialog appears while it is opening and needs an
        // answer. If no dialog comes up, the list of options stays empty and the comparison
        // further down fails.
        onceModal([&] {
            for (GXControl* control : ui().focusChain())
                if (auto* dialog = dynamic_cast<GXModalOptionDialog*>(control)) {
                    // Copied while the dialog is on screen, because it has been dismissed by the
                    // time the checks run.
                    shown = dialog->options();
                    label = dialog->primaryInfoTextControl() ? dialog->primaryInfoTextControl()->text() : "";
                }
            // The last option has the focus at first: Select alone takes Cancel, or OK when it is
            // the only one, and Up before it moves to the reset option.
            if (c.reset) ui().press(kGXRemoteUpButton);
            ui().press(kGXRemoteSelectButton);
        });
        auto chooser = openChooser();
        ui().settle();
        EXPECT_EQ(shown, c.options);
        if (c.options.size() == 2) {
            // Looks for the formatted sentence inside the label and does not demand equality, so
            // other text around it is allowed.
            EXPECT_NE(label.find(pf::format(text("WQUSettingScreenSaverDefaultPhotosAlertWithOptionsText"), "Family Stream")),
                      std::string::npos)
                << label;
        }
        EXPECT_EQ(storedType(), c.storedAfter);
        EXPECT_FALSE(onStack(chooser.get())) << "the chooser removes itself after the dialog";
        EXPECT_EQ(top(), saver.get());
    }
}

TEST_F(SettingsChooseScreenSaverPhotosTest, TheCloudServiceNeedsTheNetworkAndMayNeedThePasscode) {
    storeArchive(KRXScreenSaverArchiverTypeDefaultNaturePhotos);
    struct Case {
        const char* what;
        bool physical, internet;
        int32_t mode;
        const char* expectedTop;  // "network", "internet", "passcode", "cloud root" or nothing
    } cases[] = {
        {"no network", false, false, 0, "network"},
        {"no internet", true, false, 0, "internet"},
        {"open", true, true, 0, "cloud root"},
        {"asking", true, true, 2, "passcode"},
        {"hidden", true, true, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the chooser is opened and the row selected. The first two cases differ only
        // in the physical flag.
        pf::NetworkUtilities::setAvailabilityForTesting(c.physical, c.internet);
        parental.categoryModes["fotorill"] = c.mode;
        auto chooser = openChooser();
        // Requests from the previous case would otherwise still be in the list and break the exact
        // comparison below.
        cloudModes.clear();
        choose(*chooser, "fotorill");
        GXController* shown = top();
        if (!c.expectedTop) {
            EXPECT_EQ(shown, chooser.get());
            // Mode 1 leaves the row in the list but refuses it when selected: sound 1 is followed
            // by 17, and the chooser remains on top.
            EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{1, 17}));
        } else if (std::string(c.expectedTop) == "network" || std::string(c.expectedTop) == "internet") {
            EXPECT_TRUE(dynamic_cast<GXNetworkAlertController*>(shown));
            // The network is checked before the cloud screen is requested, so the maker has not
            // been called at all.
            EXPECT_TRUE(cloudModes.empty());
        } else {
            EXPECT_TRUE(shown->isLabelled(c.expectedTop));
            // Holds for the passcode case too: the cloud screen is built first and then handed to
            // the passcode controller as the one to guard.
            EXPECT_EQ(cloudModes, std::vector<int32_t>{1});
        }
        if (c.mode == 2) {
            ASSERT_FALSE(passcodes.guardedScreens.empty());
            // Passcode requests pile up over the cases, so the last entry is the one made by this
            // case.
            EXPECT_TRUE(passcodes.guardedScreens.back()->isLabelled("cloud root"));
        }
        ui().stack().popToController(saver);
        ui().settle();
    }
}

TEST_F(SettingsChooseScreenSaverPhotosTest, AChannelOpensItsOwnPhotoScreen) {
    storeArchive(KRXScreenSaverArchiverTypeDefaultNaturePhotos);
    // The first case shows that mode 2 has no effect while parental controls are off. With them
    // on, mode 0 still opens the channel's screen directly, and only mode 2 brings up the
    // passcode.
    struct Case {
        bool restricted;
        int32_t mode;
        const char* expectedTop;
    } cases[] = {{false, 2, "channel photos"}, {true, 0, "channel photos"}, {true, 2, "passcode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.restricted) + "/" + std::to_string(c.mode));
        parental.enabled = c.restricted;
        parental.merchantModes["news"] = c.mode;
        auto chooser = openChooser();
        choose(*chooser, "news");
        EXPECT_TRUE(top()->isLabelled(c.expectedTop));
        // Unlike a choice that is stored on the spot, opening a further screen must not close the
        // chooser, so the user can come back to it.
        EXPECT_TRUE(onStack(chooser.get())) << "the chooser stays beneath";
        ui().stack().popToController(saver);
        ui().settle();
    }
}

class SettingsChooseSinglePhotoTest : public PhotoSourcesTest {
protected:
    pf::Ref<SettingsChooseSinglePhotoController> openChooser() {
        auto chooser = pf::make<SettingsChooseSinglePhotoController>();
        // Set before the chooser opens. Each proxy is kept in a vector and not a single slot, so a
        // test can tell one delivery from two.
        chooser->setSelectionBlock([this](pf::IRef<GXImageProxy> proxy) { picked.push_back(proxy); });
        open(chooser);
        return chooser;
    }
    std::vector<pf::IRef<GXImageProxy>> picked;
};

TEST_F(SettingsChooseSinglePhotoTest, OffersTheStoreComputersAndCloudOnlyAndMarksNothing) {
    computers.shared = {pf::make<KRXDataServer>("Study", pf::Value("server-1"), 2)};
    // The cloud service is stored as the screen saver source, so its row would be marked if this
    // chooser took any notice of the archive.
    storeArchive(KRXScreenSaverArchiverTypeHalvern, "fotorill", "stream");
    auto chooser = openChooser();
    auto seen = rows(*chooser);
    std::vector<std::string> titles;
    for (const Row& row : seen) {
        titles.push_back(row.title);
        EXPECT_FALSE(row.marked) << row.title;
        // Even the store's sets have an arrow here, while the screen saver chooser gives them none
        // because it applies them at once.
        EXPECT_TRUE(row.arrow) << row.title;
    }
    // Built-in photos, the four store collections, the computer, the cloud service: no ad hoc
    // row, no album artwork, no channels.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(titles.front(), "Nature");
    // Index 0 is the built-in set and 1 to 4 are Animals, Flowers, Seasonal and Landscapes, which
    // puts the computer at 5 and the cloud service at 6. The fatal size check above keeps these
    // indexes in range.
    EXPECT_EQ(titles[5], "Study");
    EXPECT_EQ(titles[6], "fotorill");
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "news"), 0);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "flickr"), 0);
    EXPECT_EQ(chooser->menuView()->title(), text("WQUSettingChooseSinglePhotoTitle"));
}

TEST_F(SettingsChooseSinglePhotoTest, TheBuiltInPhotosOpenABrowserWhosePhotoReachesTheBlock) {
    // The photo browser needs a real provider and control factory. Both makers are shared by the
    // whole process, so the guard below clears them on every way out of the test, including a
    // failed assertion.
    GXPhotoProviderForCollection::setMaker(&GXPhotoProviderForCollectionImpl::make);
    GXInstallStandardPhotoControlFactory();
    struct Reset {
        ~Reset() {
            GXPhotoProviderForCollection::setMaker(nullptr);
            GXPhotoControlFactory::setMaker(nullptr);
        }
    } reset;
    auto chooser = openChooser();
    ui().clearRecords();
    // Row 0 is the built-in set. Selecting it directly, without choose(), leaves the records
    // cleared just above to show any sound that the selection plays.
    chooser->listDidSelectItemAtIndexPath(*chooser->menuView()->list(), pf::IndexPath::make(0, 0).get());
    ui().settle();
    EXPECT_TRUE(ui().soundsPlayed().empty()) << "no sound of its own";
    auto* browser = dynamic_cast<GXPhotoBrowserController*>(top());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->style(), 0);
    ASSERT_TRUE(browser->photoSelectionBlock());
    // Fetched from the same double that the chooser uses, so the photo belongs to the set on
    // offer.
    auto collection = photos.zeltoDefaultPhotosCollection(0);
    auto* set = dynamic_cast<GXPhotoMediaCollection*>(collection.get());
    ASSERT_TRUE(set && !set->photoAssets().empty());
    // The assets are held through an interface, so object() is used to reach the underlying object
    // before casting it to the concrete photo type the block takes.
    auto photo = pf::Ref<GXPhotoMediaAsset>(dynamic_cast<GXPhotoMediaAsset*>(set->photoAssets().front().object().get()));
    ASSERT_TRUE(photo);
    // Calls the browser's block directly, in place of a user picking the photo. The chooser has to
    // turn that photo into its image proxy before passing it on.
    browser->photoSelectionBlock()(photo);
    ASSERT_EQ(picked.size(), 1u);
    // Compares image identifiers and not addresses, so the test holds whether or not imageProxy()
    // returns the same object twice.
    EXPECT_EQ(picked.front()->imageIDForImageSize(GXImageSizeLarge), photo->imageProxy()->imageIDForImageSize(GXImageSizeLarge));
    EXPECT_TRUE(onStack(chooser.get())) << "the chooser neither stores nor leaves";
}

TEST_F(SettingsChooseSinglePhotoTest, TheCloudRootHandsItsPhotoBackThroughTheBlock) {
    auto chooser = openChooser();
    choose(*chooser, "fotorill");
    EXPECT_TRUE(top()->isLabelled("cloud root"));
    // Mode 2 marks a request for a single photo; the screen saver chooser asks for the same screen
    // with mode 1.
    EXPECT_EQ(cloudModes, std::vector<int32_t>{2});
    ASSERT_TRUE(cloudBlock);
    auto proxy = pf::make<Proxy>();
    // The reference pairs the object that is kept alive with a pointer to its interface, as Proxy
    // inherits from both.
    cloudBlock(pf::IRef<GXImageProxy>(proxy, proxy.get()));
    ASSERT_EQ(picked.size(), 1u);
    // Cast to the interface first, since with two base classes its address may differ from that of
    // the Proxy itself. Equality means the very same proxy arrived and not a copy.
    EXPECT_EQ(picked.front().get(), static_cast<GXImageProxy*>(proxy.get()));
}

TEST_F(SettingsChooseSinglePhotoTest, AComputerNeedsTheComputersScreen) {
    computers.shared = {pf::make<KRXDataServer>("Study", pf::Value("server-1"), 2)};
    auto chooser = openChooser();
    choose(*chooser, "Study");
    EXPECT_EQ(top(), chooser.get());
    // No maker is installed at this point, so the row is refused with sound 17 alone and nothing
    // is opened.
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{17}) << "without the Computers appliance's screen";

    // Records what the chooser asks for and returns a labelled screen, so the second attempt at
    // the same row can succeed.
    struct Maker final : SettingsPhotoQueryControllerMaker {
        pf::Ref<GXController> makePhotoQueryController(int32_t mode, const pf::Value& serverID, PhotoBlock block) override {
            seen = {mode, serverID};
            auto screen = pf::make<GXViewController>();
            screen->setView(GXControl::control());
            screen->addLabel("computer photos");
            // The parameter has the same name as the member, so this-> is needed to reach the
            // member.
            this->block = std::move(block);
            return screen;
        }
        std::pair<int32_t, pf::Value> seen;
        PhotoBlock block;
    } maker;
    SettingsPhotoQueryControllerMaker::setShared(&maker);
    choose(*chooser, "Study");
    // The maker is a local object known to the program only by its address, so it is taken out as
    // soon as the selection is done and before the assertions, well ahead of its destruction.
    SettingsPhotoQueryControllerMaker::setShared(nullptr);
    EXPECT_TRUE(top()->isLabelled("computer photos"));
    EXPECT_EQ(maker.seen.first, 2);
    // The identifier comes from the shared computer set up at the top of the test, which shows
    // that the chosen row passes on its own server.
    EXPECT_EQ(maker.seen.second, pf::Value("server-1"));
    EXPECT_TRUE(maker.block);
}

}  // namespace
