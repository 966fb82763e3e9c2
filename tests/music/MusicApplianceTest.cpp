// The Music appliance over the process's cloud client, parental controls double and a recording
// shell seam, in the headless harness: its categories, the screens its identifiers open, and the
// cloud library's content read from files of the test root.
#include "music/KRXMusicAppliance.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "app/common/FixedDisplayHeight.h"
#include "music/KRXMusicLibraryContent.h"
#include "music/MusicApplianceShellInterface.h"
#include "music/MUSICTopShelfController.h"
#include "music/MusicCloudController.h"
#include "music/MusicMainController.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVURLBag.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/widgets/KRXImagePreviewView.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/base/IndexPath.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace {

// Stands in for the process-wide parental controls. Tests set its two answers directly and change
// them between requests; the per-asset answer stays 0 in these tests.
class Parental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return on; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    // Logs the appliance and category identifiers, joined by one space, before answering. A test
    // can thus check which category name was asked about, which differs from the identifier of the
    // category that is then shown.
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& appliance, const std::string& category) override {
        asked.push_back(appliance + " " + category);
        return mode;
    }
    bool on = true;
    int32_t mode = 0;
    std::vector<std::string> asked;
};

// The descriptor categories the shell would give, and the appliance screen it would make.
class Shell final : public MusicApplianceShellInterface {
public:
    // Builds fresh category objects from `orders` at each call, in the order given and with the
    // identifier doubling as the name. Nothing is sorted or filtered here, so the order and the
    // cut seen in a test's result are the appliance's own work.
    std::vector<pf::Ref<GXApplianceCategory>> descriptorCategoriesForAppliance(const pf::Ref<GXApplianceInfo>&) override {
        std::vector<pf::Ref<GXApplianceCategory>> categories;
        for (const auto& [identifier, order] : orders)
            categories.push_back(GXApplianceCategory::categoryWithNameIdentifierPreferredOrder(identifier, identifier, order));
        return categories;
    }
    pf::Ref<GXController> applianceControllerForAppliance(const pf::IRef<GXAppliance>& appliance) override {
        // Keeps a bare pointer for an identity check. It does not keep the appliance alive, so
        // compare it only while the fixture still holds its reference.
        screens.push_back(appliance.get());
        return pf::make<GXController>();
    }
    // A store page for "music-top" only.
    pf::Ref<GXController> storeCategoryControllerForAppliance(const pf::Ref<GXApplianceInfo>&, const std::string& identifier,
                                                             const pf::Value&) override {
        // Logged before the answer is chosen, so requests answered with null show up too. A test
        // uses this to prove that the cloud identifiers never get as far as the shell.
        asked.push_back(identifier);
        return identifier == "music-top" ? storePage : nullptr;
    }
    std::vector<std::pair<std::string, float>> orders;
    std::vector<std::string> asked;
    // Made once per shell, so a test can compare the opened screen with this very object instead
    // of only its type.
    pf::Ref<GXController> storePage = pf::make<GXController>();
    std::vector<GXAppliance*> screens;
};

// Joins the doubles, the forced network state and the shared cloud client. GoogleTest makes a new
// fixture for each test, so both logs start empty, but the cloud client outlives the fixture and
// has to be reset by hand.
class MusicApplianceTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        UIHarnessTest::SetUp();
        // Both shared pointers point at members of this fixture, so TearDown has to clear them
        // before the members are destroyed.
        GXParentalControlManagerInterface::setShared(&parental);
        MusicApplianceShellInterface::setShared(&shell);
        // Forces the physical link and the internet to read as available. Otherwise the opened
        // screens would depend on the machine running the tests, since a missing network replaces
        // them with an alert.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        resetCloud();
        pf::Value description = pf::Value::dictionary({{"DVApplianceIdentifier", kMusicApplianceIdentifier},
                                                       {"DVApplianceName", "Music"},
                                                       {"DVPrincipalClass", KRXMusicAppliance::kClassName}});
        // Made last, so that whatever it asks for already meets the doubles, the forced network
        // and the reset cloud client.
        appliance = pf::make<KRXMusicAppliance>(GXApplianceInfo::infoForApplianceDescription(description));
    }
    void TearDown() override {
        // Drops the fixture's reference while the doubles are still installed, the reverse of the
        // order in SetUp.
        appliance = nullptr;
        resetCloud();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        MusicApplianceShellInterface::setShared(nullptr);
        GXParentalControlManagerInterface::setShared(nullptr);
        UIHarnessTest::TearDown();
    }

    // The process's one cloud client as a box without content has it.
    void resetCloud() {
        // Both offers are on and nothing is bought. A test about a bought or enabled state has to
        // set it, and one that expects the row tied to Merrow to be missing has to turn Merrow
        // off, as it starts on.
        cloud->setStoreFrontOffers(true, true);
        cloud->setFennickPurchased(false);
        cloud->setFennickEnabled(false);
        cloud->setFennickMerrowEnabled(true);
    }

    std::vector<std::string> identifiers() {
        std::vector<std::string> out;
        // A category without an identifier becomes "?" and keeps its place, so it makes the list
        // comparison fail visibly instead of being dropped.
        for (const auto& category : appliance->applianceCategories()) out.push_back(category->identifier().value_or("?"));
        return out;
    }

    Parental parental;
    Shell shell;
    // The same object that the tests change and the appliance reads, which is why a setter call
    // here shows up in the appliance's next answer.
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    pf::Ref<KRXMusicAppliance> appliance;
};

// Runs the table through the one appliance. Mode 1 hides the category whether parental controls
// are on or off, while mode 2 leaves it visible. After that an offer must exist: with neither
// offer the list is empty even though the bought and enabled flags are set. The title then follows
// bought and enabled.
TEST_F(MusicApplianceTest, CategoriesFollowParentalControlsAndWhatTheCloudClientOffers) {
    struct Case {
        const char* what;
        bool parentalOn;
        int32_t mode;
        bool verdanza, fennick, purchased, enabled;
        const char* titleKey;  // null: no categories
    };
    const Case cases[] = {
        {"hidden by parental controls", true, 1, true, true, true, true, nullptr},
        {"parental controls ask: still shown", true, 2, true, false, false, false, "MusicVerdanzaPurchasedCategory"},
        {"Restrictions off: a stored hide still hides", false, 1, true, false, false, false, nullptr},
        {"neither offered", true, 0, false, false, true, true, nullptr},
        {"Verdanza alone", true, 0, true, false, false, false, "MusicVerdanzaPurchasedCategory"},
        {"Fennick offered, not bought", true, 0, false, true, false, false, "MusicVerdanzaPurchasedCategory"},
        {"Fennick bought, off", true, 0, true, true, true, false, "MusicLumoraMatchPurchasedCategory"},
        {"Fennick bought and on", true, 0, true, true, true, true, "MusicLumoraMatchEnabledCategory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass sets all six inputs, so no case depends on the one before it and cases can be
        // reordered or added freely.
        parental.on = c.parentalOn;
        parental.mode = c.mode;
        cloud->setStoreFrontOffers(c.verdanza, c.fennick);
        cloud->setFennickPurchased(c.purchased);
        cloud->setFennickEnabled(c.enabled);
        auto categories = appliance->applianceCategories();
        if (!c.titleKey) {
            EXPECT_TRUE(categories.empty());
            // Skips the title check as well, because a hidden category has no title to compare.
            continue;
        }
        // The shell has no descriptor categories in this test, so exactly one category is
        // expected. The assertion also guards the indexing below.
        ASSERT_EQ(categories.size(), 1u);
        EXPECT_EQ(categories[0]->identifier(), "music-purchases");
        EXPECT_FLOAT_EQ(categories[0]->preferredOrder(), 50.0f);
        EXPECT_TRUE(categories[0]->isStoreDependent());
        // Compared through the string lookup instead of literal text, so the check holds in
        // whatever language the strings load.
        EXPECT_EQ(categories[0]->name(), GXApplianceLocalizedString(c.titleKey, kMusicApplianceIdentifier));
        EXPECT_EQ(MUSICNEWAppliance::purchasesCategoryTitleKey(), c.titleKey);
    }
    ASSERT_FALSE(parental.asked.empty());
    // The question uses the library identifier, although the category that results is called
    // "music-purchases". Changing either name breaks one of the two checks.
    EXPECT_EQ(parental.asked.front(), std::string(kMusicApplianceIdentifier) + " krx-parvel-library");
}

TEST_F(MusicApplianceTest, DescriptorCategoriesAbove99FollowTheCloudCategoryAndEveryRequestAsksAgain) {
    // The limit is exclusive: 99 is dropped and 100 is kept. The cloud category comes first, with
    // its own order of 50, followed by 100 and 150.
    shell.orders = {{"music-top", 1}, {"at-99", 99}, {"at-100", 100}, {"at-150", 150}};
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"music-purchases", "at-100", "at-150"}));
    // Nothing is kept: a change of the offer shows at the next request.
    cloud->setStoreFrontOffers(false, false);
    // Losing the offer also takes away the descriptor categories at 100 and 150; they are not
    // shown on their own. With one offer back, the count is again one cloud category plus those
    // two.
    EXPECT_TRUE(identifiers().empty());
    cloud->setStoreFrontOffers(true, false);
    EXPECT_EQ(identifiers().size(), 3u);
}

TEST_F(MusicApplianceTest, TheCloudIdentifiersOpenTheCloudLibraryAndOthersAnEmptyController) {
    cloud->setFennickPurchased(true);
    cloud->setFennickEnabled(true);
    // Takes row 2 out of the expected menu below, while the enabled state keeps row 3 in.
    cloud->setFennickMerrowEnabled(false);
    for (const char* identifier : {"music-purchases", "krx-parvel-library", "krx-lumora-match-sign-in"}) {
        SCOPED_TRACE(identifier);
        pf::Ref<GXController> screen = appliance->controllerForIdentifierArgs(identifier, pf::Value());
        EXPECT_NE(dynamic_cast<MusicCloudController*>(screen.get()), nullptr);
        // The reference is held in a local because `menu` is a bare pointer into it and is used
        // until the end of the pass.
        pf::Ref<MusicMainController> mainMenu = MusicCloudController::musicCloudMainController();
        auto* menu = mainMenu.get();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->dataClient(), cloud.get());
        EXPECT_EQ(menu->controllerMenuItems(), (std::vector<uint32_t>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_EQ(menu->textEntryClient(), std::optional<std::string>("com.zelto.vimmera.cloudlibrarymusic"));
        EXPECT_EQ(menu->mediaMenuView()->title(),
                  GXApplianceLocalizedString("MusicLumoraMatchEnabledCategory", kMusicApplianceIdentifier));
    }
    // A store category opens what the store appliance opens for it; an identifier nobody knows an
    // empty controller, never none.
    EXPECT_EQ(appliance->controllerForIdentifierArgs("music-top", pf::Value()), shell.storePage);
    // The shell answers null for both of these, and the appliance turns that into a controller of
    // its own, so callers get a screen to push.
    for (const char* identifier : {"", "no-such-category"}) {
        SCOPED_TRACE(identifier);
        pf::Ref<GXController> screen = appliance->controllerForIdentifierArgs(identifier, pf::Value());
        ASSERT_NE(screen, nullptr);
        // Compares the exact type. A dynamic cast would also accept a derived screen, such as the
        // network alert, and so would not prove that the controller is the plain one.
        EXPECT_EQ(typeid(*screen), typeid(GXController));
    }
    EXPECT_EQ(shell.asked, (std::vector<std::string>{"music-top", "", "no-such-category"})) << "the cloud identifiers are the appliance's own";
    EXPECT_NE(pf::dynamicCast<KRXMusicTopShelfController>(appliance->topShelfController()), nullptr);
    // The base class, given the same appliance info, has to make the plain shelf. The second cast
    // is needed because the first does not rule out the more specific shelf.
    auto base = pf::make<MUSICNEWAppliance>(appliance->applianceInfo());
    pf::Ref<pf::Object> plainShelf = base->topShelfController();
    EXPECT_NE(pf::dynamicCast<MUSICTopShelfController>(plainShelf), nullptr);
    EXPECT_EQ(pf::dynamicCast<KRXMusicTopShelfController>(plainShelf), nullptr);
    EXPECT_TRUE(appliance->supportsPurchase());
    EXPECT_EQ(appliance->localizedSearchTitle(), "MusicStoreSearchMusic");
    EXPECT_FALSE(appliance->handlePlayUserInfo(pf::Value(), pf::Value()));
    EXPECT_EQ(MUSICNEWAppliance::matchLogoPath(), std::nullopt) << "no store front, no logo";
    EXPECT_NE(appliance->applianceController(), nullptr);
    ASSERT_EQ(shell.screens.size(), 1u);
    // The shell recorded a pointer to the base type, so the appliance is converted to that type
    // before the two addresses are compared.
    EXPECT_EQ(shell.screens[0], static_cast<GXAppliance*>(appliance.get()));
}

// Row 12 appears while Fennick is offered but not bought, and buying it removes the row. Row 3
// needs Fennick enabled, and row 2 needs both Fennick and Merrow enabled: the first three cases
// have Merrow on and still lack row 2.
TEST_F(MusicApplianceTest, TheCloudMainMenuRowsFollowTheCloudClient) {
    struct Case {
        const char* what;
        bool fennick, purchased, enabled, merrow;
        std::vector<uint32_t> rows;
    };
    const Case cases[] = {
        {"Verdanza only", false, false, false, true, {0, 1, 4, 5, 6, 7, 8, 9, 10}},
        {"Fennick offered, not bought: the advertisement row", true, false, false, true, {0, 1, 4, 5, 6, 7, 8, 9, 10, 12}},
        {"Fennick bought, off", true, true, false, true, {0, 1, 4, 5, 6, 7, 8, 9, 10}},
        {"Fennick on with Merrow", true, true, true, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"Fennick on, Merrow off", true, true, true, false, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud->setStoreFrontOffers(true, c.fennick);
        cloud->setFennickPurchased(c.purchased);
        cloud->setFennickEnabled(c.enabled);
        cloud->setFennickMerrowEnabled(c.merrow);
        auto menu = MUSICNEWAppliance::musicCloudMainController();
        EXPECT_EQ(menu->controllerMenuItems(), c.rows);
        // The menu title changes with the purchase alone. Bought but switched off already gives
        // the enabled title here, whereas the appliance's category uses a separate title for that
        // state.
        EXPECT_EQ(menu->mediaMenuView()->title(),
                  GXApplianceLocalizedString(c.purchased ? "MusicLumoraMatchEnabledCategory" : "MusicVerdanzaLibraryCategory",
                                             kMusicApplianceIdentifier));
    }
}

TEST_F(MusicApplianceTest, WithoutANetworkEveryIdentifierOpensTheNetworkAlert) {
    struct Case {
        bool physical, internet;
    };
    // Covers no link at all and a link without internet. One identifier belongs to the appliance
    // and the other is unknown, so the alert has to win over both the cloud library and the empty
    // controller.
    for (Case c : {Case{false, false}, Case{true, false}}) {
        pf::NetworkUtilities::setAvailabilityForTesting(c.physical, c.internet);
        for (const char* identifier : {"music-purchases", "other"}) {
            pf::Ref<GXController> screen = appliance->controllerForIdentifierArgs(identifier, pf::Value());
            EXPECT_NE(dynamic_cast<GXNetworkAlertController*>(screen.get()), nullptr) << identifier;
        }
    }
}

// The content document: tracks of the three kinds, albums, artists without a name, playlists in a
// folder.
std::string goodDocument() {
    // The malformed cases are made by replacing exact pieces of this text, so changing its
    // spacing, key order or values can leave a replacement without a match. Tracks 1 and 4 name no
    // kind and track 4 no artist, which exercises the defaults; track 2 has a plain http URL,
    // which is accepted.
    return R"({"tracks": [
      {"id": 1, "name": "First Light", "artist": "Ada Lane", "artistID": 11, "album": "Morning Tones", "albumID": 21,
       "genre": "Ambient", "composer": "E. Sine", "track": 1, "seconds": 5, "url": "https://127.0.0.1:9/media/music/t1.m4a",
       "dateAdded": "2024-03-01T09:00:00Z"},
      {"id": 2, "name": "Glass Bell", "kind": "music-video", "artist": "Cora Vell", "url": "http://127.0.0.1:9/t2.m4a"},
      {"id": 3, "name": "Chapter 1", "kind": "audiobook", "artist": "Dev Ross", "compilation": false,
       "url": "https://127.0.0.1:9/t3.m4a"},
      {"id": 4, "name": "Track 01", "url": "https://127.0.0.1:9/t4.m4a"}],
     "playlists": [
      {"id": 900, "name": "Mixes", "folder": true},
      {"id": 901, "name": "Evening", "parent": 900, "tracks": [1, 4]}]})";
}

class MusicLibraryContentTest : public vtest::UIHarnessTest {
protected:
    std::string write(const std::string& name, const std::string& text) {
        std::string path = root().pathFor(name);
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and cannot be used
        // in a function that returns a string.
        EXPECT_TRUE(pf::writeFileAtomically(path, text));
        return path;
    }
    // Empty at the start of each test. The refusal test reuses it for all its cases and relies on
    // it staying empty throughout.
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
};

TEST_F(MusicLibraryContentTest, AGoodFileFillsTheLibraryWithItsTracksAndPlaylists) {
    auto outcome = KRXMusicLibraryContent::addFileToLibrary(write("library.json", goodDocument()), *library);
    ASSERT_TRUE(outcome.loaded) << outcome.fault;
    EXPECT_EQ(outcome.tracks, 4u);
    // The folder counts as a playlist, so "Mixes" and "Evening" make two.
    EXPECT_EQ(outcome.playlists, 2u);
    auto contents = library->contents();
    ASSERT_EQ(contents.items.size(), 4u);
    const pf::Value& first = contents.items[0];
    EXPECT_EQ(first[kKRXDataPropertyID].intValue(), 1);
    EXPECT_EQ(first[kKRXDataPropertyName].stringValue(), "First Light");
    // The track names no kind, so this checks that song is the default.
    EXPECT_EQ(first[kKRXDataPropertyMediaType].objectValueAs<KRXDataType>(), kKRXDataTypeSong);
    EXPECT_EQ(first[kKRXDataPropertyArtistName].stringValue(), "Ada Lane");
    EXPECT_EQ(first[kKRXDataPropertyArtistIDForMedia].intValue(), 11);
    EXPECT_EQ(first[kKRXDataPropertyCollectionName].stringValue(), "Morning Tones");
    EXPECT_EQ(first[kKRXDataPropertyAlbumIDForItem].intValue(), 21);
    EXPECT_EQ(first[kKRXDataPropertyComposer].stringValue(), "E. Sine");
    EXPECT_DOUBLE_EQ(first[kKRXDataPropertyDuration].doubleValue(), 5);
    EXPECT_EQ(first[kKRXDataPropertyMediaItemPlaybackURL].stringValue(), "https://127.0.0.1:9/media/music/t1.m4a");
    EXPECT_TRUE(first[kKRXDataPropertyIsMediaAvailable].boolValue());
    // The document gives the date as text; the library has to hold it converted to a date value.
    EXPECT_TRUE(first[kKRXDataPropertyDateAdded].isDate());
    EXPECT_EQ(contents.items[1][kKRXDataPropertyMediaType].objectValueAs<KRXDataType>(), kKRXDataTypeMusicVideo);
    EXPECT_EQ(contents.items[2][kKRXDataPropertyMediaType].objectValueAs<KRXDataType>(), kKRXDataTypeAudioBook);
    // A track without an artist is found by its empty artist name.
    EXPECT_EQ(contents.items[3][kKRXDataPropertyArtistName], pf::Value(std::string()));
    ASSERT_EQ(contents.playlists.size(), 2u);
    EXPECT_TRUE(contents.playlists[0].properties[kKRXDataPropertyIsFolderPlaylist].boolValue());
    // A folder holds no item list of its own. The link runs the other way: playlist 901 names 900
    // as its parent.
    EXPECT_TRUE(contents.playlists[0].itemIDs.empty());
    EXPECT_EQ(contents.playlists[1].properties[kKRXDataPropertyParentContainerID].intValue(), 900);
    EXPECT_EQ(contents.playlists[1].itemIDs, (std::vector<int64_t>{1, 4}));
}

TEST_F(MusicLibraryContentTest, AMalformedOrMissingFileIsRefusedWholeAndTheLibraryStaysEmpty) {
    // Replaces the first match in a copy, so `good` stays intact for the other cases. If the text
    // is not found, the expectation reports it and the unchanged document is returned, which keeps
    // a stale replacement from passing unnoticed.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string good = goodDocument();
    struct Case {
        const char* what;
        std::string document;
        const char* fault;
    };
    // The fault texts are matched as fragments. In a message about a track's own fields the number
    // is its position counted from 1, not its id: giving the second track id 1 reports "track 2",
    // and id -4 reports "track 4". The playlist message names the id it failed to find, 44.
    const Case cases[] = {
        {"not JSON", "{\"tracks\": [", "not JSON"},
        {"not an object", "[1, 2]", "not an object"},
        {"no track list", "{\"playlists\": []}", "\"tracks\" is not a list"},
        {"a track's id taken twice", replaced(good, "\"id\": 2,", "\"id\": 1,"), "track 2: its id is taken"},
        {"a negative id", replaced(good, "\"id\": 4,", "\"id\": -4,"), "track 4: \"id\""},
        {"a track without a name", replaced(good, "\"name\": \"Glass Bell\",", ""), "track 2: \"name\""},
        {"an unknown kind", replaced(good, "\"music-video\"", "\"podcast\""), "track 2: \"kind\""},
        {"a file URL", replaced(good, "http://127.0.0.1:9/t2.m4a", "file:///etc/passwd"), "track 2: \"url\""},
        {"no URL", replaced(good, ", \"url\": \"https://127.0.0.1:9/t4.m4a\"", ""), "track 4: \"url\""},
        {"a bad date", replaced(good, "2024-03-01T09:00:00Z", "yesterday"), "\"dateAdded\""},
        {"seconds of zero", replaced(good, "\"seconds\": 5", "\"seconds\": 0"), "\"seconds\""},
        {"a playlist naming a missing track", replaced(good, "[1, 4]", "[1, 44]"), "track 44 is not in the library"},
        {"a parent that is no folder", replaced(good, "\"folder\": true", "\"folder\": false"), "not a folder"},
        {"a folder inside itself", replaced(good, "\"folder\": true}", "\"folder\": true, \"parent\": 900}"), "loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases go into the same library. The playlist faults lie behind four good tracks, yet
        // the count must still be 0, so the whole document has to be checked before anything is
        // added. Tracks left over from one case would also make later ones fail with a taken id.
        auto outcome = KRXMusicLibraryContent::addFileToLibrary(write("bad.json", c.document), *library);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_NE(outcome.fault.find(c.fault), std::string::npos) << outcome.fault;
        EXPECT_EQ(library->itemCount(), 0u);
        EXPECT_TRUE(library->contents().playlists.empty());
    }
    auto missing = KRXMusicLibraryContent::addFileToLibrary(root().pathFor("no-such.json"), *library);
    EXPECT_FALSE(missing.loaded);
    EXPECT_NE(missing.fault.find("cannot read"), std::string::npos);
    // A folder is not a file.
    auto folder = KRXMusicLibraryContent::addFileToLibrary(root().path(), *library);
    EXPECT_FALSE(folder.loaded);
    EXPECT_EQ(library->itemCount(), 0u);
}

TEST_F(MusicLibraryContentTest, TracksNeverTakeTheIDsOfItemsTheLibraryHolds) {
    (void)library->addItem(pf::Value::dictionary({{kKRXDataPropertyID, int64_t(3)}, {kKRXDataPropertyName, "Rental"}}));
    // Tracks 1 and 2 are free to use and the third clashes with the item already held. The count
    // below stays at 1, which shows that the two good tracks were not added either.
    auto outcome = KRXMusicLibraryContent::addDocumentToLibrary(goodDocument(), *library);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_NE(outcome.fault.find("track 3: its id is taken"), std::string::npos) << outcome.fault;
    EXPECT_EQ(library->itemCount(), 1u);
}

TEST_F(MusicLibraryContentTest, AStandInLibraryGetsAMixOfEachLargeGenrePicturedByItsFirstSongs) {
    std::string tracks;
    // Runs on across the groups, because an id used twice would have the whole document refused.
    // The twelve songs get ids 1 to 12.
    int id = 1;
    // Five rock songs of three artists and a fourth, four jazz songs, three folk songs.
    for (const auto& [genre, artist, count] : std::vector<std::tuple<std::string, std::string, int>>{
             {"Rock", "Ada", 2}, {"Rock", "Bo", 1}, {"Rock", "Cy", 1}, {"Rock", "Di", 1}, {"Jazz", "Ed", 4}, {"Folk", "Flo", 3}}) {
        for (int i = 0; i < count; ++i, ++id)
            tracks += std::string(tracks.empty() ? "" : ",") + R"({"id": )" + std::to_string(id) + R"(, "name": "Song )" +
                      std::to_string(id) + R"(", "genre": ")" + genre + R"(", "artist": ")" + artist +
                      R"(", "url": "https://127.0.0.1:9/t.m4a"})";
    }
    ASSERT_TRUE(KRXMusicLibraryContent::addDocumentToLibrary(R"({"tracks": [)" + tracks + "]}", *library).loaded);
    // Rock has five songs and Jazz four, so each gets a mix, while Folk with three gets none. The
    // smallest accepted size is therefore four.
    EXPECT_EQ(KRXMusicLibraryContent::addMerrowMixes(*library), 2u);
    auto client = pf::make<KRXLibraryDataClient>("Cloud", 32, library);
    client->connect();
    // The connection completes through the main loop, so the loop has to run until the status
    // changes before a query is sent.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return client->status() == kKRXDataClientStatusConnected; }));
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    bool done = false;
    // The completion is delivered on the main queue, which the wait below keeps running. `done` is
    // captured by reference and has to outlive that wait.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                        [&] { done = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
    std::vector<std::string> names;
    for (const pf::Value& result : query->results().arrayValue()) {
        auto mix = result.objectValueAs<KRXDataCollection>();
        ASSERT_TRUE(mix);
        EXPECT_EQ(mix->valueForProperty(kKRXDataPropertyPlaylistKind).intValue(), 16);
        names.push_back(mix->valueForProperty(kKRXDataPropertyName).stringValue());
        const pf::Value artwork = mix->valueForProperty(kKRXDataPropertyMerrowMixArtworkTracks);
        ASSERT_TRUE(artwork.isArray());
        // The mix must list as many artwork tracks as it has items, and the next check reads the
        // first of them as a data item.
        EXPECT_EQ(int64_t(artwork.count()), mix->valueForProperty(kKRXDataPropertyCollectionItemCount).intValue());
        EXPECT_TRUE(artwork[size_t(0)].objectValueAs<KRXDataItem>());
        if (names.back() == "Rock Mix") {
            // The Rock songs come as Ada, Ada, Bo, Cy, Di. Ada is named once despite her two
            // songs, the list stops after three artists so Di is left out, and the names are
            // joined by three commas.
            EXPECT_EQ(mix->valueForProperty(kKRXDataPropertyMerrowMixArtists).stringValue(), "Ada,,,Bo,,,Cy");
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Rock Mix", "Jazz Mix"}));
}

}  // namespace

// The matching row's logo is the artwork of the store front's one "krx-about-lumora-match" item
// of the songs menu ("music"), at the display's height when the item has one, else its plain URL.
TEST_F(MusicApplianceTest, TheMatchLogoIsTheStoreItemsArtworkForTheDisplaysHeight) {
    // The store, the verifier and both heights are locals, while pointers to the verifier and the
    // heights are installed process-wide. The last lines of the test clear those pointers and
    // reset the store front before the locals go away.
    vtest::FakeStore store;
    ASSERT_TRUE(store.isRunning());
    vtest::TestBagVerifier verifier(store.caPath());
    QVURLBag::setVerifier(&verifier);
    FixedDisplayHeight height("1080"), lower("720");
    KRXSettingsFacadeInterface::setShared(&height);
    auto match = [](pf::Value artwork) {
        return pf::Value::dictionary({{"canonical-name", "krx-about-lumora-match"}, {"artwork-url", std::move(artwork)}});
    };
    // Has a plain URL and an entry under "1080" but none under "720", so the same item gives the
    // sized picture at one height and falls back to the plain one at the other.
    const pf::Value sized = pf::Value::dictionary(
        {{"url", "https://127.0.0.1/match.png"}, {"1080", pf::Value::dictionary({{"url", "https://127.0.0.1/match-1080.png"}})}});
    struct Case {
        const char* what;
        pf::Value items;
        // Kept apart from the logo because an item can be found and still have no artwork URL. Two
        // matching items count as not found, and the first case puts another item in front to show
        // that the name decides, not the position.
        bool found;  // the one match item
        std::optional<std::string> logo;
        std::optional<std::string> logoAt720;
    };
    const Case cases[] = {
        {"one item, sized", pf::Value::array({pf::Value::dictionary({{"canonical-name", "top"}}), match(sized)}), true,
         "https://127.0.0.1/match-1080.png", "https://127.0.0.1/match.png"},
        {"one item, one URL", pf::Value::array({match(pf::Value::dictionary({{"url", "https://127.0.0.1/m.png"}}))}),
         true, "https://127.0.0.1/m.png", "https://127.0.0.1/m.png"},
        {"two items", pf::Value::array({match(sized), match(sized)}), false, std::nullopt, std::nullopt},
        {"no artwork URL", pf::Value::array({match(pf::Value::dictionary())}), true, std::nullopt, std::nullopt},
        {"none", pf::Value::array(), false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.setScript(pf::Value::dictionary({{"menus", pf::Value::dictionary({{"music", pf::Value::dictionary({{"items", c.items}})}})}}));
        bool done = false;
        // The store front is connected again for each script so that it picks up the new items.
        // The flag is set whatever the result; what was loaded is judged by the checks that
        // follow.
        KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { done = true; });
        ASSERT_TRUE(spinMainUntil([&] { return done; }));
        EXPECT_EQ(MUSICNEWAppliance::matchLogoPath(), c.logo);
        EXPECT_EQ(MUSICNEWAppliance::matchStoreCategory().isNull(), !c.found);
        EXPECT_EQ(MUSICNEWAppliance::aboutLumoraMatchDescriptionKey(),
                  c.found ? std::optional<std::string>("MusicLumoraMatchSubscribe") : std::nullopt);
        // Switches the height without connecting again, so the logo has to be worked out from the
        // current height at each call. The first height is put back for the next case.
        KRXSettingsFacadeInterface::setShared(&lower);
        EXPECT_EQ(MUSICNEWAppliance::matchLogoPath(), c.logoAt720);
        KRXSettingsFacadeInterface::setShared(&height);
    }
    EXPECT_EQ(MUSICNEWAppliance::_descriptionKeyForStoreCategory(pf::Value::dictionary({{"canonical-name", "top"}})),
              std::nullopt);

    // The matching row's preview shows that logo over its words.
    store.setScript(pf::Value::dictionary({{"menus", pf::Value::dictionary({{"music", pf::Value::dictionary({{"items", cases[0].items}})}})}}));
    bool done = false;
    // The last case left the store front without items, so it is connected again with the sized
    // item before the screen is made.
    KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { done = true; });
    ASSERT_TRUE(spinMainUntil([&] { return done; }));
    if (ui().controllerStack().empty()) ui().pushController(pf::make<GXController>());
    auto screen = pf::make<MusicMainController>(pf::Ref<KRXDataClient>(cloud), 32);
    // Sets the rows by hand, so the advertisement row is there whatever the cloud client would
    // have chosen.
    screen->setControllerMenuItems({0, 12});
    ui().pushController(screen);
    ui().settle();
    GXListView* list = screen->mediaMenuView()->list();
    ASSERT_NE(list, nullptr);
    // Calls the focus handler directly instead of moving the focus with key presses; the preview
    // read below is the one it leaves in the menu.
    screen->listDidFocusItemAtIndexPath(*list, pf::IndexPath::make(2, 1).get());
    auto preview = pf::dynamicCast<KRXImagePreviewView>(pf::Ref<GXControl>(screen->mediaMenuView()->preview()));
    ASSERT_TRUE(preview);
    // Looks at the URL the picture is to be loaded from, so the check does not need the image to
    // be downloaded or decoded.
    auto* proxy = dynamic_cast<GXURLImageProxy*>(preview->image()->imageProxy().get());
    ASSERT_NE(proxy, nullptr) << "the row's picture";
    EXPECT_EQ(proxy->url().absoluteString(), "https://127.0.0.1/match-1080.png");

    KRXSettingsFacadeInterface::setShared(nullptr);
    QVURLBag::setVerifier(nullptr);
    KRXStoreFront::sharedInstance()->resetForTesting();
}
