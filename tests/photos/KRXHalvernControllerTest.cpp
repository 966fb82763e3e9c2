// The cloud photo root screen over a data client whose queries the test answers: its sections,
// rows, choices by mode, invitations and refreshes.
#include "photos/KRXHalvernController.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "photos/KRXBackgroundPhotoReceiver.h"
#include "photos/KRXHalvernPhotoBatchBrowserController.h"
#include "photos/KRXHalvernPhotoGridController.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/CloudRootScreens.h"
#include "tests/photos/HeldQueriesClient.h"
#include "tests/photos/PlaceholderPictures.h"
#include "tests/photos/ShippedStrings.h"
#include "tests/support/ui/GallerySheet.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXWindow.h"
#include "ui/controllers/GXDialog.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXProxyViewController.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using phototest::HeldQueriesClient;
using Root = KRXHalvernController;

// Answers every category question with the one settable mode and keeps the last question as
// appliance, one space, category, so a test can both steer the screen and check what it asked.
class InvitationModes final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return true; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& appliance, const std::string& category) override {
        asked = appliance + " " + category;
        return mode;
    }
    // Zero lets invitations be listed while browsing; the first test below also sets 1 and 2 and
    // expects them to be left out.
    int32_t mode = 0;
    std::string asked;
};

// Wires a cloud photo client into the default server and leaves its queries open until the test
// answers them. A test normally calls show() first, because the helpers that read rows go through
// the screen that show() creates.
class KRXHalvernControllerTest : public ShippedStringsTest {
protected:
    // The shared archiver and parental manager are set to the addresses of fixture members, so
    // they are in place before a test builds a screen and must be reset before the fixture is
    // destroyed.
    void SetUp() override {
        loadShippedStrings();
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        GXParentalControlManagerInterface::setShared(&parental);
        client = pf::make<HeldQueriesClient>("cloud photos", kKRXDataClientTypeCloudPhotos);
        client->connect();
        KRXDataServer::defaultServer()->registerDataClient(client);
    }
    // Undoes SetUp: the client leaves the default server, and both shared pointers go back to null
    // while the members they point to are still alive. Skipping the resets would leave them
    // dangling into the next test.
    void TearDown() override {
        KRXDataServer::defaultServer()->unregisterDataClient(client);
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        client->forgetQueries();
        ShippedStringsTest::TearDown();
    }
    // Builds a collection owned by the fixture's client. A null type makes an untyped collection,
    // and the default count of 3 makes it non-empty, which matters because choosing or opening
    // depends on the count.
    pf::Ref<KRXDataCollection> collection(const std::string& id, const char* type, int64_t count = 3,
                                          phototest::Properties more = {}) {
        return phototest::cloudCollection(client, id, type, count, std::move(more));
    }
    // Pushes a root screen of the mode and answers its list query with the collections.
    void show(std::vector<pf::Ref<KRXDataCollection>> collections, int32_t mode = Root::kModeBrowse) {
        // Replaces the fixture's screen without removing the earlier one from the stack, so a test
        // that shows several roots takes the old one off first.
        screen = Root::rootControllerWithMode(mode);
        ui().pushController(screen);
        // The root's list query has to be out before answerList() looks for it, hence the run to
        // idle between push and answer.
        ui().runUntilIdle();
        answerList(collections);
    }
    void answerList(const std::vector<pf::Ref<KRXDataCollection>>& collections) {
        auto lists = client->queriesOfType(kKRXDataQueryTypeCollections);
        // A failed assertion returns only from this helper; show() and the test calling it carry
        // on.
        ASSERT_FALSE(lists.empty());
        pf::Value::Array results;
        for (const auto& c : collections) results.push_back(phototest::object(c));
        // The client keeps the queries of earlier screens too, so the newest one is answered.
        client->answer(lists.back(), results);
        ui().settle();
    }
    GXListView& list() { return *screen->mediaMenuView()->list(); }
    // The rows' IDs by section.
    std::vector<std::vector<std::string>> rows() {
        // Every section gets an entry, even an empty one, so the result compares directly with a
        // list of kSectionCount vectors. A section that gives no row count reads as empty, and a
        // row without an ID shows as "?" so that a mismatch is visible in the failure text.
        std::vector<std::vector<std::string>> ids;
        for (int32_t s = 0; s < Root::kSectionCount; ++s) {
            ids.emplace_back();
            for (int32_t r = 0; r < screen->listNumberOfRowsInSection(list(), s).value_or(0); ++r)
                ids.back().push_back(screen->listItemIDForIndexPath(list(), *pf::IndexPath::make(s, r)).value_or("?"));
        }
        return ids;
    }
    // An unanswered request and a null header both come out as false.
    bool hasHeader(int32_t section) { return bool(screen->listSectionHeaderForSection(list(), section).value_or(nullptr)); }
    // Null when the screen gives no item or one that is not a GXMenuItem; callers dereference the
    // result directly, so they ask only for rows they have just listed.
    pf::Ref<GXMenuItem> row(int32_t section, int32_t index) {
        return pf::dynamicCast<GXMenuItem>(screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, index)).value_or(nullptr));
    }
    // Posts an update with the client as sender and the changed properties nested two dictionaries
    // deep, then settles, so a caller can count the resulting queries as soon as this returns.
    void postChange(pf::Value changed) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kKRXDataClientDataUpdateNotification, client.get(),
            pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo,
                                    pf::Value::dictionary({{kKRXDataPropertyDataClientDataUpdateDataChanged, changed}})}}));
        ui().settle();
    }
    void clearStack() {
        // Works on a copy of the controller list, because removing controllers changes the stack
        // while the loop runs. It goes from the last entry to the first and settles after each
        // removal.
        auto shown = ui().stack().controllers();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            ui().stack().removeController(*it);
            ui().settle();
        }
    }
    std::string idOfRow(int32_t section, int32_t row) {
        return screen->listItemIDForIndexPath(list(), *pf::IndexPath::make(section, row)).value_or("");
    }
    // Counts whole-list and single-collection queries together, since both have the same type.
    // Tests tell them apart by the ID on the query: set for one collection, null for the whole
    // list.
    size_t listQueries() { return client->queriesOfType(kKRXDataQueryTypeCollections).size(); }

    phototest::IDArchiver archiver;
    InvitationModes parental;
    pf::Ref<HeldQueriesClient> client;
    pf::Ref<Root> screen;
};

// Feeds one jumbled list to several pairings of screen mode and parental mode. Invitations appear
// only when both are 0; the other pairings drop them and leave the remaining rows alone.
TEST_F(KRXHalvernControllerTest, CollectionsFallIntoTheirSectionsWithInvitationsFirst) {
    auto stream = collection("me", kKRXDataPropertyFotorillLegacyCollectionType);
    auto recents = collection("rec", kKRXDataPropertyFotorillRecentsCollectionType);
    auto own = collection("A", kKRXDataPropertyFotorillSharedCollectionType);
    auto sub = collection("S", kKRXDataPropertyFotorillSubscribedCollectionType);
    auto inv1 = collection("I1", kKRXDataPropertyFotorillInvitationCollectionType, 0);
    auto inv2 = collection("I2", kKRXDataPropertyFotorillInvitationCollectionType, 0);
    auto inv3 = collection("I3", kKRXDataPropertyFotorillInvitationCollectionType, 0);
    // An unknown type still gets a row, in section 0 after the stream, while the collection
    // without a type appears in no section at all.
    auto odd = collection("odd", "someOtherType");
    auto untyped = collection("none", nullptr);
    // The invitations are scattered among the others on purpose: I1, I2 and I3 must come out ahead
    // of A and S, with each group keeping its order of arrival.
    const std::vector<pf::Ref<KRXDataCollection>> all{own, inv1, stream, sub, inv2, recents, untyped, inv3, odd};
    using Sections = std::vector<std::vector<std::string>>;
    struct Row {
        int32_t mode;
        int32_t parentalMode;
        Sections expected;
    } table[] = {
        {0, 0, {{"me", "odd"}, {"rec"}, {"I1", "I2", "I3", "A", "S"}, {}, {}}},
        {1, 0, {{"me", "odd"}, {"rec"}, {"A", "S"}, {}, {}}},
        {2, 0, {{"me", "odd"}, {"rec"}, {"A", "S"}, {}, {}}},
        {0, 1, {{"me", "odd"}, {"rec"}, {"A", "S"}, {}, {}}},
        {0, 2, {{"me", "odd"}, {"rec"}, {"A", "S"}, {}, {}}},
        {1, 1, {{"me", "odd"}, {"rec"}, {"A", "S"}, {}, {}}},
    };
    for (const Row& r : table) {
        // Set before the screen is shown, since the rows are sorted out from the answer that
        // show() delivers.
        parental.mode = r.parentalMode;
        show(all, r.mode);
        EXPECT_EQ(r.expected, rows()) << "mode " << r.mode << " parental " << r.parentalMode;
        EXPECT_EQ("com.zelto.dorvane.appliance.internet fotorill.invitation", parental.asked);
        EXPECT_TRUE(hasHeader(1) && hasHeader(2));
        // Section 0 has rows but never a header here, while 3 and 4 have none because they are
        // empty.
        EXPECT_FALSE(hasHeader(0) || hasHeader(3) || hasHeader(4));
        ui().stack().removeController(screen);
        ui().settle();
    }
    // The list asks for the names in order and only their metadata.
    auto query = client->queriesOfType(kKRXDataQueryTypeCollections).back();
    EXPECT_EQ(kKRXDataPropertyName, query->groupingProperty());
    EXPECT_EQ(1, query->groupingDirection());
}

// Section 1's header depends on two things: it needs rows of its own and rows in section 0 above
// it. Section 2's header shows in the second case even though section 0 is empty.
TEST_F(KRXHalvernControllerTest, SectionHeadersOnlyForSectionsWithRows) {
    auto stream = collection("me", kKRXDataPropertyFotorillLegacyCollectionType);
    auto recents = collection("rec", kKRXDataPropertyFotorillRecentsCollectionType);
    show({stream, recents});
    EXPECT_TRUE(hasHeader(1));
    EXPECT_FALSE(hasHeader(2));
    ui().stack().removeController(screen);
    ui().settle();
    // Without the personal stream the recent updates stand alone, without a divider.
    show({recents, collection("A", kKRXDataPropertyFotorillSharedCollectionType)});
    EXPECT_FALSE(hasHeader(1));
    EXPECT_TRUE(hasHeader(2));
    // An empty list is a list.
    ui().stack().removeController(screen);
    ui().settle();
    show({});
    EXPECT_EQ(screen.get(), ui().stack().peekController());
    // Compares the optional itself, so a section that gave no answer would fail here; an empty
    // list has to report a count of 0.
    EXPECT_EQ(0, screen->listNumberOfRowsInSection(list(), 0));
}

// The dot for new content is decided by type as well as by the flag: the stream has the flag and
// no dot, the shared album has both, and the invitation has a dot without the flag.
TEST_F(KRXHalvernControllerTest, RowsShowNameCountAndWhatIsNew) {
    auto stream = collection("me", kKRXDataPropertyFotorillLegacyCollectionType, 5, {{kKRXDataPropertyHasNewContent, pf::Value(true)}});
    auto own = collection("A", kKRXDataPropertyFotorillSharedCollectionType, 2, {{kKRXDataPropertyHasNewContent, pf::Value(true)}});
    auto inv = collection("I", kKRXDataPropertyFotorillInvitationCollectionType, 0, {{kKRXDataPropertyFullName, pf::Value("Bob Stone")}});
    show({stream, own, inv});
    auto streamRow = row(0, 0);
    EXPECT_EQ("Album me", streamRow->text());
    EXPECT_EQ("5", streamRow->rightJustifiedText());
    EXPECT_FALSE(streamRow->accessories().count(kGXMenuItemAccessoryUnplayedDot));
    auto invitationRow = row(2, 0);
    EXPECT_EQ(pf::format(localizedStoreString("FotorillPendingDescriptionFormat"), "Bob Stone"), invitationRow->detailedText());
    // An invitation's count is left blank, not shown as "0".
    EXPECT_EQ("", invitationRow->rightJustifiedText());
    EXPECT_TRUE(invitationRow->accessories().count(kGXMenuItemAccessoryUnplayedDot));
    // The shared album is at index 1 although it was passed before the invitation, because
    // invitations are listed first.
    EXPECT_TRUE(row(2, 1)->accessories().count(kGXMenuItemAccessoryUnplayedDot));
    EXPECT_FLOAT_EQ(75.0f, screen->listHeightForItemAtIndexPath(list(), *pf::IndexPath::make(0, 0)).value_or(0));
}

// Row 0 is an album with no photos and row 1 one with four. The empty one is refused alike in
// every mode; only the full one leads to something that differs by mode.
TEST_F(KRXHalvernControllerTest, ChoosingACollectionDependsOnTheMode) {
    auto empty = collection("E", kKRXDataPropertyFotorillSharedCollectionType, 0);
    auto full = collection("S", kKRXDataPropertyFotorillSubscribedCollectionType, 4);
    for (int32_t mode : {0, 1, 2}) {
        show({empty, full}, mode);
        // Drops the sounds made while the root was being pushed, so the lists below hold only
        // those of the two choices.
        ui().clearRecords();
        // The selection still counts as handled for an empty album: it returns true, plays a sound
        // and leaves the root on top.
        EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(2, 0).get()));
        ui().settle();
        EXPECT_EQ(std::vector<int32_t>{17}, ui().soundsPlayed()) << mode;
        EXPECT_EQ(screen.get(), ui().stack().peekController()) << mode;
        EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(2, 1).get()));
        ui().settle();
        // The records are not cleared between the two choices, so the 17 of the refused one is
        // still in front of the 1 of the accepted one.
        EXPECT_EQ((std::vector<int32_t>{17, 1}), ui().soundsPlayed()) << mode;
        GXController* top = ui().stack().peekController();
        if (mode == 0) {
            EXPECT_TRUE(dynamic_cast<KRXHalvernPhotoBatchBrowserController*>(top)) << mode;
        }
        if (mode == 1) {
            EXPECT_EQ(screen.get(), top);
            // This mode opens nothing: the choice is stored in the settings through the fixture's
            // archiver, which records the collection's ID under "id".
            EXPECT_EQ(pf::Value("S"), KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive().objectForKey("id"));
        }
        if (mode == 2) {
            EXPECT_TRUE(dynamic_cast<KRXHalvernPhotoGridController*>(top)) << mode;
        }
        // Two of the modes leave another screen above the root, so the whole stack is emptied and
        // not just the root.
        clearStack();
        client->forgetQueries();
    }
}

// Runs the invitation dialog through accept, decline, cancel and an accept that fails. Only the
// successful accept opens the album; cancelling sends no query at all.
TEST_F(KRXHalvernControllerTest, AnInvitationIsAnsweredBeforeItsAlbumOpens) {
    auto inv = collection("I", kKRXDataPropertyFotorillInvitationCollectionType, 0,
                          {{kKRXDataPropertyFullName, pf::Value("Bob Stone")}, {kKRXDataPropertyEmail, pf::Value("bob@example.com")}});
    // In the last row, for example, no Down press leaves Accept chosen, one membership query goes
    // out, it fails, and the browser must stay closed.
    struct Row {
        int downs;  // 0 Accept, 1 Decline, 2 Cancel
        bool fails;
        bool browserOpens;
        size_t membershipQueries;
    } table[] = {{0, false, true, 1}, {1, false, false, 1}, {2, false, false, 0}, {0, true, false, 1}};
    for (const Row& r : table) {
        show({inv});
        // Queries from earlier rounds stay with the client, so each round is judged by the
        // increase, not by the total.
        const size_t before = client->queriesOfType(15).size();
        // The dialog is modal, so its key presses are arranged before the selection that brings it
        // up.
        onceModal([&] {
            EXPECT_NE(std::string::npos, ui().dump().find("bob@example.com"));
            for (int i = 0; i < r.downs; ++i) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemoteSelectButton);
        });
        ASSERT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(2, 0).get()));
        ui().settle();
        auto updates = client->queriesOfType(15);
        ASSERT_EQ(before + r.membershipQueries, updates.size()) << r.downs;
        if (r.membershipQueries) {
            // The change is carried by the collection type written into the query: subscribed for
            // accept, rejected for decline.
            EXPECT_EQ(pf::Value(r.downs == 0 ? kKRXDataPropertyFotorillSubscribedCollectionType : kKRXDataPropertyFotorillRejectedCollectionType),
                      updates.back()->objectForKey(kKRXDataPropertyFotorillCollectionType));
            if (r.fails) {
                // The error goes onto the query before it is answered, so the same empty answer
                // below counts as a failure in this round and as a success in the others.
                updates.back()->setError(pf::Error::withDescription("test", 1, "The album is gone"));
                onceModal([&] {
                    EXPECT_NE(std::string::npos, ui().dump().find("The album is gone"));
                    EXPECT_NE(std::string::npos, ui().dump().find(localizedStoreString("FotorillErrorDialogTitle")));
                    ui().press(kGXRemoteSelectButton);
                });
            }
            client->answer(updates.back(), {});
            ui().settle(10);
        }
        GXController* top = ui().stack().peekController();
        EXPECT_EQ(r.browserOpens, bool(dynamic_cast<KRXHalvernPhotoBatchBrowserController*>(top))) << r.downs;
        // Whatever the outcome, the proxy controller must not be left on top of the stack.
        EXPECT_FALSE(dynamic_cast<KRXProxyViewController*>(top)) << r.downs;
        // The invitation stays listed until the service says otherwise.
        EXPECT_EQ(1, screen->listNumberOfRowsInSection(list(), 2));
        clearStack();
    }
}

// Each kind of collection in the list has its own set of actions. A shared album can be deleted, a
// subscribed one unsubscribed from, and an invitation only accepted or rejected; it is not offered
// for the screen saver.
TEST_F(KRXHalvernControllerTest, ContextMenusOfferWhatTheCollectionsKindAllows) {
    show({collection("me", kKRXDataPropertyFotorillLegacyCollectionType), collection("rec", kKRXDataPropertyFotorillRecentsCollectionType),
          collection("I", kKRXDataPropertyFotorillInvitationCollectionType, 0), collection("A", kKRXDataPropertyFotorillSharedCollectionType),
          collection("S", kKRXDataPropertyFotorillSubscribedCollectionType)});
    struct Row {
        int32_t section, row;
        // Compared in order and letter for letter, including the leading "k" that only some of the
        // identifiers have.
        std::vector<std::string> actions;
    } rows[] = {
        {0, 0, {"KRXHalvernActionUseForScreensaver"}},
        {1, 0, {"KRXHalvernActionUseForScreensaver"}},
        {2, 0, {"KRXHalvernActionItemAcceptInvitation", "kKRXHalvernActionItemRejectInvitation"}},
        {2, 1, {"KRXHalvernActionItemDeleteFotorill", "KRXHalvernActionUseForScreensaver"}},
        {2, 2, {"KRXHalvernActionUseForScreensaver", "kKRXHalvernActionItemUnsubscribeFotorill"}},
    };
    for (const Row& r : rows) {
        // The menu is asked for without an index path and follows the list's selection, so the row
        // must be selected and settled first.
        list().selectRowAtIndexPath(*pf::IndexPath::make(r.section, r.row));
        ui().settle();
        std::vector<std::string> actions;
        for (const auto& provider : screen->providersForContextMenu()) {
            auto* mediator = dynamic_cast<GXMediatorProvider*>(provider.object().get());
            ASSERT_TRUE(mediator);
            ASSERT_EQ(1u, mediator->mediators().size());
            GXControl* entry = mediator->mediators()[0]->control();
            ASSERT_TRUE(entry);
            actions.push_back(entry->identifier());
            // The action has to carry the collection of the selected row, not merely the right
            // identifier.
            EXPECT_EQ(idOfRow(r.section, r.row), entry->object().objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyID).stringValue());
        }
        EXPECT_EQ(r.actions, actions) << r.section << "/" << r.row;
    }
}

// The collection claims three photos by default, so the screen does send an item query; the sound
// comes only once that query is answered with nothing.
TEST_F(KRXHalvernControllerTest, PlayingACollectionWithoutPhotosPlaysTheLimitSound) {
    show({collection("A", kKRXDataPropertyFotorillSharedCollectionType)});
    ui().clearRecords();
    ASSERT_TRUE(screen->listDidPlayItemAtIndexPath(list(), pf::IndexPath::make(2, 0).get()));
    ui().settle();
    auto plays = client->queriesOfType(kKRXDataQueryTypeItems);
    ASSERT_FALSE(plays.empty());
    auto play = plays.back();
    // The play query is narrowed to the chosen collection by a filter on its ID.
    EXPECT_EQ(pf::Value("A"), play->filterValueForProperty(kKRXDataPropertyID));
    client->answer(play, {});
    ui().settle();
    EXPECT_EQ(std::vector<int32_t>{18}, ui().soundsPlayed());
    // Choosers build no play query.
    clearStack();
    show({collection("A", kKRXDataPropertyFotorillSharedCollectionType)}, Root::kModeScreenSaverChoice);
    EXPECT_FALSE(screen->newPlayQueryForIndexPath(*pf::IndexPath::make(2, 0)));
}

// Posts the result notification by hand, without a sender, as a menu action's outcome. The error
// has no description, so the generic text is expected, unlike the failed accept above, which shows
// its own description.
TEST_F(KRXHalvernControllerTest, AFailedMembershipChangeFromAMenuShowsItsError) {
    show({collection("S", kKRXDataPropertyFotorillSubscribedCollectionType)});
    onceModal([&] {
        EXPECT_NE(std::string::npos, ui().dump().find(localizedStoreString("GenericError")));
        ui().press(kGXRemoteSelectButton);
    });
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        "KRXHalvernMembershipQueryResultsNotification", nullptr,
        pf::Value::dictionary({{"error", pf::Value(pf::Ref<pf::Object>(pf::make<pf::Error>("test", 3)))},
                               {"updatedZFCollectionType", kKRXDataPropertyFotorillUnsubscribedCollectionType}}));
    ui().settle();
    // The Select press must have closed the dialog and ended its modal loop.
    EXPECT_FALSE(GXDialog::isInModalLoop());
}

// The conference-room display's settings screen as the single-photo mode reaches it.
class BackgroundScreen final : public GXViewController, public KRXBackgroundPhotoReceiver {
public:
    BackgroundScreen() { addLabel(kControllerLabel); }
    // Keeps each proxy it is handed, so the test can check that exactly one arrived.
    void selectedBackgroundImageProxy(pf::IRef<GXImageProxy> imageProxy) override { chosen.push_back(std::move(imageProxy)); }
    std::vector<pf::IRef<GXImageProxy>> chosen;
};

// First makes the choice with no receiving screen on the stack, where it only leaves a log
// message, and then with one beneath the chooser, where the picture is handed over.
TEST_F(KRXHalvernControllerTest, AChosenSinglePhotoGoesToTheDisplayScreenOnly) {
    auto photo = phototest::dataObject<KRXDataItem>(client, {{kKRXDataPropertyID, pf::Value("p1")}});
    show({collection("A", kKRXDataPropertyFotorillSharedCollectionType)}, Root::kModeSinglePhotoChoice);
    ui().captureLog({"system"}, 3);
    screen->_setSelectedSinglePhoto(photo);
    bool logged = false;
    for (const auto& line : ui().logLines())
        logged = logged || line.message.find("Single photo selection controller used out of context.") != std::string::npos;
    EXPECT_TRUE(logged);
    clearStack();

    auto display = pf::make<BackgroundScreen>();
    // Pushed before the chooser, so that it lies below it in the stack when the photo is chosen.
    ui().pushController(display);
    ui().settle();
    show({collection("A", kKRXDataPropertyFotorillSharedCollectionType)}, Root::kModeSinglePhotoChoice);
    screen->_setSelectedSinglePhoto(photo);
    // Stops the test when nothing arrived, because the next line indexes the first entry.
    ASSERT_EQ(1u, display->chosen.size());
    EXPECT_TRUE(display->chosen[0]);
}

// The album is found through the photo's parent container ID. "Z" matches no row, so nothing
// opens; "B" opens the browser.
TEST_F(KRXHalvernControllerTest, ShowingAPhotoInItsAlbumOpensTheAlbumAtThePhoto) {
    show({collection("A", kKRXDataPropertyFotorillSharedCollectionType), collection("B", kKRXDataPropertyFotorillSharedCollectionType)});
    auto photo = phototest::dataObject<KRXDataItem>(client, {{kKRXDataPropertyID, pf::Value("p1")},
                                                              {kKRXDataPropertyParentContainerID, pf::Value("B")}});
    auto elsewhere = phototest::dataObject<KRXDataItem>(client, {{kKRXDataPropertyParentContainerID, pf::Value("Z")}});
    // The photo travels as the notification's object; the user info is empty.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo("KRXHalvernShowInAlbumNotification", elsewhere.get(), {});
    ui().settle();
    EXPECT_EQ(screen.get(), ui().stack().peekController());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo("KRXHalvernShowInAlbumNotification", photo.get(), {});
    ui().settle();
    auto* browser = dynamic_cast<KRXHalvernPhotoBatchBrowserController*>(ui().stack().peekController());
    ASSERT_TRUE(browser);
    // Checks for the very same object that was posted, not just one with an equal ID.
    EXPECT_EQ(photo.get(), browser->initialSelection());
    // The root's own selection moves to the album as well, beneath the browser that now covers it.
    auto selected = list().selectedIndexPath();
    ASSERT_TRUE(selected);
    EXPECT_EQ("B", idOfRow(selected->section(), selected->row()));
}

// Follows one screen through a chain of changes, each starting from the state the previous one
// left. At most one single-collection reload is pending at a time; a change to a different album
// gives it up in favour of the whole list.
TEST_F(KRXHalvernControllerTest, ChangesRefreshOneCollectionOrTheWholeList) {
    show({collection("A", kKRXDataPropertyFotorillSharedCollectionType), collection("B", kKRXDataPropertyFotorillSharedCollectionType)});
    const size_t lists = listQueries();
    // A photo changed: nothing to do here.
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, "p1"}, {kKRXDataPropertyParentContainerID, "A"}}));
    EXPECT_EQ(lists, listQueries());
    // An album changed: only it is asked for again.
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, "A"}}));
    ASSERT_EQ(lists + 1, listQueries());
    auto first = client->queriesOfType(kKRXDataQueryTypeCollections).back();
    EXPECT_EQ(pf::Value("A"), first->objectForKey(kKRXDataPropertyID));
    // The ID stays set for as long as the single reload is waiting for its answer.
    EXPECT_EQ(std::optional<std::string>("A"), screen->collectionIDToReload());
    // Again while pending: the first is dropped for a new one.
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, "A"}}));
    ASSERT_EQ(lists + 2, listQueries());
    auto second = client->queriesOfType(kKRXDataQueryTypeCollections).back();
    EXPECT_EQ(second.get(), screen->reloadCollectionQuery());
    // The answer replaces the row.
    auto renamed = collection("A", kKRXDataPropertyFotorillSharedCollectionType, 9);
    client->answer(second, {phototest::object(renamed)});
    ui().settle();
    // The count goes from the default 3 to the answered 9 without a whole-list query, and the
    // pending ID is cleared.
    EXPECT_EQ("9", row(2, 0)->rightJustifiedText());
    EXPECT_FALSE(screen->collectionIDToReload());
    // Another album while one is pending: the pending one goes and the whole list is asked again.
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, "A"}}));
    // Taken after A's reload has gone out, so the increase of one further down is the whole-list
    // query alone.
    const size_t pendingLists = listQueries();
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, "B"}}));
    EXPECT_FALSE(screen->collectionIDToReload());
    EXPECT_EQ(pendingLists + 1, listQueries());
    auto whole = client->queriesOfType(kKRXDataQueryTypeCollections).back();
    EXPECT_EQ(pf::Value(), whole->objectForKey(kKRXDataPropertyID));
    // Answered before the next change so that no whole-list query is still waiting when the
    // derived IDs are tried.
    client->answer(whole, {phototest::object(collection("A", kKRXDataPropertyFotorillSharedCollectionType))});
    ui().settle();
    // Derived IDs always ask for the whole list.
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, "A"}, {kKRXDataPropertyDerivedIDs, pf::Value::array({"rec"})}}));
    EXPECT_FALSE(screen->collectionIDToReload());
    EXPECT_EQ(pf::Value(), client->queriesOfType(kKRXDataQueryTypeCollections).back()->objectForKey(kKRXDataPropertyID));
}


// Being on top of the stack is not enough for a single-album reload: the screen must also be
// active. Otherwise the same change that asks for one album in the test above asks for the whole
// list.
TEST_F(KRXHalvernControllerTest, ARootCoveredByItsSlideshowLeavesAChangedAlbumToTheListQuery) {
    show({collection("A", kKRXDataPropertyFotorillSharedCollectionType)});
    // The slideshow plays in an opaque window of its own, over the root's: the root stays on top
    // of its stack but no longer shows.
    auto slideshow = pf::make<GXWindow>();
    slideshow->setLevel(0);
    slideshow->setIsOpaque(true);
    slideshow->setContent(GXControl::control());
    slideshow->orderFront();
    ui().settle();
    // These two conditions are the whole point of the setup; if either did not hold, the query
    // checked below would prove nothing about a covered root.
    ASSERT_TRUE(screen->topOfStack());
    ASSERT_FALSE(screen->active());
    const size_t lists = listQueries();
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, "A"}}));
    ASSERT_EQ(lists + 1, listQueries());
    EXPECT_EQ(pf::Value(), client->queriesOfType(kKRXDataQueryTypeCollections).back()->objectForKey(kKRXDataPropertyID))
        << "the whole list, not the album's row";
    EXPECT_FALSE(screen->collectionIDToReload());
    slideshow->orderOut();
    ui().settle();
    // Answers the whole-list query that the change left open, now that the root shows again.
    answerList({collection("A", kKRXDataPropertyFotorillSharedCollectionType)});
}
}  // namespace

namespace {

// The root list of an account with every kind of collection, in the shipped texts, for a person
// to look at.
class KRXHalvernControllerGallery : public KRXHalvernControllerTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The parameter is the height, and the width follows at 16 to 9: 720 gives 11520 / 9 =
        // 1280, and 1080 gives 1920. Multiplying first matters, as 16 / 9 alone is 1 in integers.
        useSize(GetParam() * 16 / 9, GetParam());
        KRXHalvernControllerTest::SetUp();
        copyPlaceholderPictures(root(), {"FotorillAlbumThumbCloud", "Cursor_LowerRIGHT_Square", "Cursor_LowerLEFT_Square",
                                         "Cursor_UpperRIGHT_Square", "Cursor_UpperLEFT_Square"});
    }
};

// Writes one sheet per height with two pictures: the list as first shown, and after two Down
// presses. The pictures are not compared with anything; the only check is on the number of rows.
TEST_P(KRXHalvernControllerGallery, StreamsAlbumsAndAnInvitation) {
    pf::Value subscribers = pf::Value::array({"Grace Hopper", "Alan Kay"});
    show({collection("me", kKRXDataPropertyFotorillLegacyCollectionType, 120),
          collection("rec", kKRXDataPropertyFotorillRecentsCollectionType, 14, {{kKRXDataPropertyHasNewContent, pf::Value(true)}}),
          collection("A", kKRXDataPropertyFotorillSharedCollectionType, 32, {{kKRXDataPropertyFotorillSubscribers, subscribers}}),
          collection("S", kKRXDataPropertyFotorillSubscribedCollectionType, 8,
                     {{kKRXDataPropertyFullName, pf::Value("Grace Hopper")}, {kKRXDataPropertyHasNewContent, pf::Value(true)}}),
          collection("I", kKRXDataPropertyFotorillInvitationCollectionType, 0, {{kKRXDataPropertyFullName, pf::Value("Bob Stone")}})});
    std::vector<pf::Ref<pf::Image>> shots{ui().screenshot()};
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ui().press(kGXRemoteDownButton);
    ui().settle();
    shots.push_back(ui().screenshot());
    vtest::writeGallerySheet(shots, "halvern-root", GetParam());
    // One row for the stream, one for the recent updates and three for the invitation and the two
    // albums make five.
    EXPECT_EQ(5, screen->listNumberOfRowsInSection(list(), 0).value_or(0) + screen->listNumberOfRowsInSection(list(), 1).value_or(0) +
                     screen->listNumberOfRowsInSection(list(), 2).value_or(0));
}

INSTANTIATE_TEST_SUITE_P(Lines, KRXHalvernControllerGallery, testing::Values(720, 1080));

}  // namespace
