#include "radio/screens/KRXRadioHistoryController.h"

#include "platform/base/IndexPath.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioAlbumOfferActionButtonControl.h"
#include "radio/screens/KRXRadioButtonControl.h"
#include "radio/screens/KRXRadioPlayerViewController.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/service/KRXHistorySectionData.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioHistoryDataSource.h"
#include "radio/service/KRXRadioPlayer.h"
#include "radio/service/KRXRadioWishListDataSource.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "tests/radio/RadioHistoryTestSupport.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "musicmenus/MusicContextMenuUtility.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

// Played tracks as the radio service lists them.
V played(int64_t storeID, V fields = V::dictionary()) {
    // The title carries the id, "Song 2001" for 2001, so a row can be matched to its track by its
    // text. The extra fields are laid on last and can replace these defaults as well as add to
    // them.
    V track = V::dictionary({{"storeID", storeID}, {"title", "Song " + std::to_string(storeID)}, {"artistName", "Artist"}});
    for (const auto& [key, value] : fields.dictionaryValue()) track.setObjectForKey(value, key);
    return V::dictionary({{"type", 1}, {"track", track}});
}
V stationOf(int64_t id, V items) {
    return V::dictionary({{"stationID", id}, {"stationHash", "h" + std::to_string(id)}, {"name", "Station " + std::to_string(id)},
                          {"items", items}});
}
// Has no buy parameters, so it suits tests that look at the buttons; the purchase test builds its
// own offer.
V priced() { return V::array({V::dictionary({{"offerType", "buy"}, {"formattedPrice", "$0.99"}, {"price", 0.99}})}); }
// These fields belong on the track itself, not in its "offers" list. A caller that wants both
// buttons adds "offers" to the returned dictionary.
V albumOffer() {
    return V::dictionary({{"albumURL", "https://127.0.0.1:9/album/5"}, {"albumBuyButtonType", 1}, {"albumBuyButtonText", "Complete My Album"}});
}

class KRXRadioHistoryControllerTest : public radiotest::RadioMediaTest {
protected:
    void SetUp() override { start(1920, 1080); }
    // Kept apart from SetUp so that the gallery can choose its own size. The size and the pictures
    // are set before the base SetUp runs, and started is set last, so TearDown does its work only
    // after a start that reached its end.
    void start(int width, int height) {
        useSize(width, height);
        radiotest::useBuiltThemePictures(root().path());  // the rows' accessory pictures
        radiotest::RadioMediaTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(rig->connect());
        started = true;
    }
    void TearDown() override {
        if (!started) return;
        // The handler is reached through a static call, so an application context left on it could
        // still be there for the next test.
        if (auto handler = KRXMusicStoreCatalogAgent::catalogHandler()) handler->setApplicationContext(V());
        // Screens left on the stack hold the rows' items, and with them the test's radio client.
        while (ui().stack().controllers().size() > 1) {
            // The loop stops at one controller, leaving the bottom of the stack in place. Settling
            // after each pop lets it take effect before the next.
            ui().stack().popController();
            ui().settle();
        }
        radiotest::RadioMediaTest::TearDown();
    }
    // Replaces the whole list. Stage it before show(), whose load reads it.
    void useHistory(V stations) {
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) { fixture.setObjectForKey(stations, "history"); });
    }
    void useWishList(V tracks) {
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) { fixture.setObjectForKey(tracks, "wishList"); });
    }
    // The screen shown, its tab's rows loaded.
    pf::Ref<KRXRadioHistoryController> show() {
        // The wait is checked with EXPECT because ASSERT cannot be used in a function that returns
        // a value; a screen that did not finish loading is still handed back.
        auto screen = pf::make<KRXRadioHistoryController>();
        ui().pushController(screen);
        ui().settle();
        EXPECT_TRUE(loaded(*screen));
        return screen;
    }
    // Tells only that no query is running, not that rows came. Callers settle the UI first, so
    // that a load set off by a push or a tab change has had its chance to begin.
    bool loaded(KRXRadioHistoryController& screen) {
        return spinUntil([&] { return !screen.historyDataSource()->itemsQuery() && !screen.wishListDataSource()->itemsQuery(); });
    }
    static GXListView& list(KRXRadioHistoryController& screen) { return *screen.mediaMenuView()->list(); }
    // -1 means the screen gave no answer, which keeps that apart from the 0 of an empty list.
    static int32_t sections(KRXRadioHistoryController& screen) { return screen.numberOfSectionsInList(list(screen)).value_or(-1); }
    // Asks the screen for the row as the list would, so the row need not be visible. Use
    // buttonRow() to look at the row the list is showing, with its current active control and
    // accessories.
    static pf::Ref<GXControl> row(KRXRadioHistoryController& screen, int32_t section, int32_t row) {
        return screen.listMenuItemForRowAtIndexPath(list(screen), *pf::IndexPath::make(section, row)).value_or(nullptr);
    }
    // The second settle lets the list take up the rows that came with the load. Wrap calls in
    // ASSERT_NO_FATAL_FAILURE, since the ASSERT in here ends only this helper.
    void selectTab(KRXRadioHistoryController& screen, int32_t index) {
        screen._tabControl()->selectTabItemAtIndex(index);
        ui().settle();
        ASSERT_TRUE(loaded(screen));
        ui().settle();
    }
    size_t requests(const char* requestClass) const { return radiotest::requestsOf(requestClass).size(); }
    // Looks in section 0, the first station's tracks. Null when the row is not visible or is a
    // plain menu item without room for buttons.
    KRXActionButtonMenuItem* buttonRow(KRXRadioHistoryController& screen, int32_t r) {
        return dynamic_cast<KRXActionButtonMenuItem*>(list(screen).visibleRowAtIndexPath(*pf::IndexPath::make(0, r)));
    }
    // A context menu entry with nothing but its identifier set, which is enough for the screen to
    // tell which action was picked.
    static pf::Value entry(const char* identifier) {
        auto item = pf::make<GXMenuItem>();
        item->setIdentifier(identifier);
        return pf::Value(pf::Ref<pf::Object>(item));
    }

    // False until start() has gone through, so TearDown leaves a fixture alone that was never
    // started.
    bool started = false;
};

// On the history tab there is one section per station and one more for the clear-all row, so two
// stations give 3. A wish list of one track gives 2. An empty list gives 0: the clear-all row goes
// too and does not stand there alone.
TEST_F(KRXRadioHistoryControllerTest, EachTabListsItsSectionsAndTheClearAllRowLast) {
    struct Case {
        const char* name;
        V history;
        V wishList;
        int32_t tab;
        int32_t sections;
        const char* clearTitle;
        const char* reporting;
    } cases[] = {
        {"two stations", V::array({stationOf(17, V::array({played(1001)})), stationOf(18, V::array({played(1002), played(1003)}))}),
         V::array(), 0, 3, "RadioHistoryRecentClearTitle", "reporting=quenbyhistory"},
        {"no history", V::array(), V::array(), 0, 0, nullptr, "reporting=quenbyhistory"},
        {"a wish list", V::array(), V::array({V::dictionary({{"storeID", 1002}, {"title", "b"}, {"inWishList", true}})}), 1, 2,
         "RadioHistoryWishListClearTitle", "reporting=quenbywishlist"},
        {"no wish list", V::array(), V::array(), 1, 0, nullptr, "reporting=quenbywishlist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useHistory(c.history);
        useWishList(c.wishList);
        auto screen = show();
        // Tab 0 is up when the screen is first shown, so only the wish list cases have to switch.
        if (c.tab != 0) {
            ASSERT_NO_FATAL_FAILURE(selectTab(*screen, c.tab));
        }
        EXPECT_EQ(screen->_currentReportingString(), std::optional<std::string>(c.reporting));
        EXPECT_EQ(sections(*screen), c.sections);
        GXScrollControl* scroll = list(*screen)._parentScrollControl();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->acceptsFocus(), c.sections > 0) << "an empty list takes no focus";
        if (c.sections > 0) {
            // The clear-all row has the last section to itself, so its index follows from the
            // section count: 2 for the two stations, 1 for the wish list.
            const int32_t last = c.sections - 1;
            EXPECT_EQ(screen->listNumberOfRowsInSection(list(*screen), last), 1);
            pf::Ref<GXControl> clearRow = row(*screen, last, 0);
            auto* clear = dynamic_cast<GXMenuItem*>(clearRow.get());
            ASSERT_NE(clear, nullptr);
            EXPECT_EQ(clear->text(), c.clearTitle);
            screen->listDidFocusItemAtIndexPath(list(*screen), pf::IndexPath::make(last, 0).get());
            EXPECT_TRUE(dynamic_cast<GXImageControl*>(screen->mediaMenuView()->preview())) << "the radio icon";
            // The offset is given in units of the 1080 reference and compared after normalising,
            // with a tolerance because the results are floating point.
            EXPECT_NEAR(screen->mediaMenuView()->previewOffsetY(), KRXNormFromHeight(-61, kKRXReferenceResolution1080), 1e-6);
        }
        // The next case pushes a screen of its own, which then loads the lists staged for that
        // case.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioHistoryControllerTest, TheTabsAndTheStationSectionHeaders) {
    useHistory(V::array({stationOf(17, V::array({played(1001)}))}));
    auto screen = show();
    auto items = screen->_tabControl()->tabItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->opaqueIdentifier(), V("HistoryTabIdentifier"));
    EXPECT_EQ(items[1]->opaqueIdentifier(), V("WishListTabIdentifier"));
    EXPECT_EQ(items[0]->label(), "RadioHistoryRecentLabel");
    // Only the data source of the tab on show is active, and that is the history one from the
    // start.
    EXPECT_TRUE(screen->historyDataSource()->active());
    EXPECT_FALSE(screen->wishListDataSource()->active());
    auto header = screen->listSectionHeaderForSection(list(*screen), 0).value_or(nullptr);
    EXPECT_TRUE(header) << "the station's name over its tracks";
    // With one station, section 1 is the clear-all row.
    EXPECT_FALSE(screen->listSectionHeaderForSection(list(*screen), 1).value_or(nullptr)) << "none over the clear-all row";
}

TEST_F(KRXRadioHistoryControllerTest, RowButtonsFollowTheItemsOffers) {
    V withBoth = albumOffer();
    withBoth.setObjectForKey(priced(), "offers");
    // types lists the buttons by index, the album offer before the price. plain marks a row that
    // is an ordinary menu item. A track with no offers is not plain: it still comes as a button
    // row, with zero buttons, whereas a re-downloadable one has no button row at all.
    struct Case {
        const char* name;
        V fields;
        bool plain;
        std::vector<int32_t> types;
    } cases[] = {
        {"price only", V::dictionary({{"offers", priced()}}), false, {KRXRadioHistoryController::kActionBuy}},
        {"album offer and price", withBoth, false, {KRXRadioHistoryController::kActionAlbumOffer, KRXRadioHistoryController::kActionBuy}},
        {"album offer only", albumOffer(), false, {KRXRadioHistoryController::kActionAlbumOffer}},
        {"re-downloadable", V::dictionary({{"offers", V::array({V::dictionary({{"offerType", "redownload"}})})}}), true, {}},
        {"no offers", V::dictionary(), false, {}},
    };
    V tracks = V::array();
    // Ids count up from 2001 in the order of the cases, so row i belongs to case i and reads "Song
    // " followed by 2001 + i.
    for (size_t i = 0; i < std::size(cases); ++i) tracks.append(played(int64_t(2001 + i), cases[i].fields));
    useHistory(V::array({stationOf(17, tracks)}));
    auto screen = show();
    ASSERT_EQ(screen->listNumberOfRowsInSection(list(*screen), 0), int32_t(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        pf::Ref<KRXDataItem> item = screen->_dataItemAtIndexPath(*pf::IndexPath::make(0, int32_t(i)));
        ASSERT_TRUE(item);
        EXPECT_EQ(KRXRadioHistoryController::_actionTypesForDataItem(*item), c.types);
        // An index equal to the number of buttons means the row: 2 for a track with both buttons,
        // 0 for a track with none.
        EXPECT_EQ(KRXRadioHistoryController::_actionTypeForButtonAtIndex(c.types.size(), *item), KRXRadioHistoryController::kActionRow)
            << "past the buttons is the row itself";
        pf::Ref<GXControl> control = row(*screen, 0, int32_t(i));
        if (c.plain) {
            auto* menuItem = dynamic_cast<GXMenuItem*>(control.get());
            ASSERT_NE(menuItem, nullptr);
            EXPECT_TRUE(menuItem->hasAccessoryOfType(18)) << "the cloud";
            continue;
        }
        auto* buttons = dynamic_cast<KRXActionButtonMenuItem*>(control.get());
        ASSERT_NE(buttons, nullptr);
        ASSERT_EQ(buttons->actionButtons().size(), c.types.size());
        for (size_t b = 0; b < c.types.size(); ++b) {
            GXControl* button = buttons->actionButtons()[b].get();
            // A cast to the general button type could also succeed for an album offer button if
            // that derives from it, so the price button must pass the one cast and fail the other.
            if (c.types[b] == KRXRadioHistoryController::kActionAlbumOffer)
                EXPECT_TRUE(dynamic_cast<KRXRadioAlbumOfferActionButtonControl*>(button));
            else
                EXPECT_TRUE(dynamic_cast<KRXRadioButtonControl*>(button) && !dynamic_cast<KRXRadioAlbumOfferActionButtonControl*>(button));
        }
        EXPECT_EQ(buttons->menuItem()->text(), "Song " + std::to_string(2001 + i));
    }
}

// Focus keeps its distance from the right edge, while button indexes count from the left. In a row
// of two, index 1 is the rightmost and index 0 the second from the right. Going from row 1 to row
// 2, which has one button, index 1 lands on index 0, and index 0 finds no button at its distance
// and falls back to the row itself.
TEST_F(KRXRadioHistoryControllerTest, FocusKeepsTheButtonsPlaceFromTheRight) {
    V withBoth = albumOffer();
    withBoth.setObjectForKey(priced(), "offers");
    useHistory(V::array({stationOf(17, V::array({played(3001, withBoth), played(3002, withBoth), played(3003, V::dictionary({{"offers", priced()}}))}))}));
    auto screen = show();
    GXListView& l = list(*screen);
    ui().settle();
    // Gives null for a row that is not visible or has no button row. The assertion below rules
    // that out for all three, so the loop can use the result unchecked.
    auto rowAt = [&](int32_t r) { return dynamic_cast<KRXActionButtonMenuItem*>(l.visibleRowAtIndexPath(*pf::IndexPath::make(0, r))); };
    ASSERT_TRUE(rowAt(0) && rowAt(1) && rowAt(2));
    struct Case {
        const char* name;
        int32_t from, to;
        int fromButton;  // -1: the row itself
        int expected;
    } cases[] = {
        {"second from the right to the second from the right", 0, 1, 0, 0},
        {"rightmost to rightmost", 0, 1, 1, 1},
        {"second from the right to a row of one", 1, 2, 0, -1},
        {"rightmost to the one button", 1, 2, 1, 0},
        {"the row to the row", 0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l.selectRowAtIndexPath(*pf::IndexPath::make(0, c.from));
        ui().settle();
        KRXActionButtonMenuItem* from = rowAt(c.from);
        // Puts the focus on the starting control by hand; a negative index stands for the row's
        // own menu item.
        from->setActiveControl(c.fromButton < 0 ? static_cast<GXControl*>(from->menuItem()) : from->actionButtons()[size_t(c.fromButton)].get());
        // Called while the old row is still the selected one, as the place to keep is read from
        // the row being left. The result is the active control of the row about to get the focus.
        screen->listWillFocusItemAtIndexPath(l, pf::IndexPath::make(0, c.to).get());
        KRXActionButtonMenuItem* to = rowAt(c.to);
        GXControl* expected = c.expected < 0 ? static_cast<GXControl*>(to->menuItem()) : to->actionButtons()[size_t(c.expected)].get();
        EXPECT_EQ(to->activeControl(), expected);
    }
}

// The store's flows as the store screens would run them: what was bought.
class RecordingFlows final : public KRXMusicStoreCatalogFlows {
public:
    bool openItem(const pf::Value&, const pf::Value&) override { return true; }
    bool startOfferAction(const pf::Value& offer, const pf::Value&) override {
        // Keeps the action parameters and not the offer, because the tab's reporting string is
        // looked for in them.
        bought.push_back(offer["KRXMusicStoreItemActionParams"].stringValue());
        return true;
    }
    bool playOffer(const pf::Value&) override { return false; }
    // Grows with each purchase until it is cleared, which the test does before each case.
    std::vector<std::string> bought;
};

// The same index means different things in different rows: the album offer takes index 0 where
// there is one and moves the price to index 1. Row 0 has both buttons here and row 1 has the price
// alone.
TEST_F(KRXRadioHistoryControllerTest, EachButtonDoesWhatItsPlaceSays) {
    V withBoth = albumOffer();
    V buyOffer = V::array({V::dictionary({{"offerType", "buy"}, {"formattedPrice", "$0.99"}, {"buyParameters", "id=4001"}})});
    withBoth.setObjectForKey(buyOffer, "offers");
    useHistory(V::array({stationOf(17, V::array({played(4001, withBoth), played(4002, V::dictionary({{"offers", buyOffer}}))}))}));
    RecordingFlows flows;
    KRXMusicStoreCatalogAgent::catalogHandler()->setFlows(&flows);
    auto screen = show();
    struct Case {
        const char* name;
        int32_t row;
        int button;  // -1: the row itself
        bool buys;
        bool opensAlbum;
    } cases[] = {
        {"price only: index 0 buys", 1, 0, true, false},
        {"both: index 0 opens the album offer", 0, 0, false, true},
        {"both: index 1 buys", 0, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flows.bought.clear();
        // Without this, the album flag left by the second case would still be set in the third,
        // which expects a purchase and no album.
        KRXMusicStoreCatalogAgent::catalogHandler()->setApplicationContext(V());
        KRXActionButtonMenuItem* row = buttonRow(*screen, c.row);
        ASSERT_NE(row, nullptr);
        // The selection callback gets an index path and no button, so the row's active control is
        // what tells which button was meant.
        row->setActiveControl(c.button < 0 ? static_cast<GXControl*>(row->menuItem()) : row->actionButtons()[size_t(c.button)].get());
        screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(0, c.row).get());
        ui().settle();
        EXPECT_EQ(flows.bought.size(), c.buys ? 1u : 0u);
        if (c.buys && !flows.bought.empty()) {
            // The purchase has to carry the name of the tab it was made from.
            EXPECT_NE(flows.bought[0].find("quenbyhistory"), std::string::npos) << flows.bought[0];
        }
        V context = KRXMusicStoreCatalogAgent::catalogHandler()->applicationContext();
        // A missing key compares unequal to true, so the cases that buy also check that the album
        // was not opened.
        EXPECT_EQ(context[KRXCatalogApplicationContextHighlightCollectionOfferRow] == V(true), c.opensAlbum) << context.description();
        if (c.opensAlbum) {
            EXPECT_EQ(context[KRXCatalogApplicationContextApplication], V(KRXCatalogApplicationContextApplicationQuenby));
            EXPECT_NE(context[KRXCatalogApplicationContextReportingParam].stringValue().find("quenbyhistory"), std::string::npos);
        }
    }
    // flows is a local of this test and the handler was given its address, so the handler has to
    // let go of it before the test returns.
    KRXMusicStoreCatalogAgent::catalogHandler()->setFlows(nullptr);
}

TEST_F(KRXRadioHistoryControllerTest, ClearingAsksWithTheTabsTextsAndSendsTheDelete) {
    useHistory(V::array({stationOf(17, V::array({played(1001)}))}));
    useWishList(V::array({V::dictionary({{"storeID", 1002}, {"title", "b"}, {"inWishList", true}})}));
    struct Case {
        const char* name;
        int32_t tab;
        const char* request;
        const char* title;
        const char* cleared;
    } cases[] = {
        {"recent", 0, "RadioClearPlayHistoryRequest", "RadioHistoryRecentDeletionConfirmationDialogTitle", "RadioHistoryNoRecentItems"},
        {"wish list", 1, "RadioRemoveAllFromWishListRequest", "RadioHistoryWishListDeletionConfirmationDialogTitle",
         "RadioHistoryNoWishListItems"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = show();
        if (c.tab) {
            ASSERT_NO_FATAL_FAILURE(selectTab(*screen, c.tab));
        }
        // One section for the single station or the wish list, and one for the clear-all row,
        // which is therefore at section 1, row 0 below.
        ASSERT_EQ(sections(*screen), 2);
        screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(1, 0).get());
        ui().settle();
        ASSERT_TRUE(dialogUp(KRXRadioHistoryController::kClearAllDialogIdentifier));
        ASSERT_NE(popupContent(), nullptr);
        EXPECT_EQ(popupContent()->title(), c.title);
        // Dismissed without an answer: asking alone must leave the rows in place.
        GXDialog::dismissDialogWithIdentifier(KRXRadioHistoryController::kClearAllDialogIdentifier);
        ui().settle();
        EXPECT_EQ(sections(*screen), 2) << "nothing cleared unconfirmed";

        // Counted beforehand, so that the wait below looks for exactly one request more than there
        // already were.
        size_t before = requests(c.request);
        // Called directly, in place of confirming the dialog. The sections are checked straight
        // afterwards with no turn of the loop between, so the list must empty before the service
        // has answered.
        screen->_clearAllItems();
        EXPECT_EQ(sections(*screen), 0) << "emptied at once";
        ASSERT_TRUE(screen->mediaMenuView()->listError());
        EXPECT_EQ(screen->mediaMenuView()->listError()->text(), c.cleared);
        ASSERT_TRUE(spinUntil([&] { return requests(c.request) == before + 1; }));
        V sent = radiotest::lastRequestOf(c.request);
        if (c.tab == 1) {
            // Clearing the wish list names the tracks to remove, so the staged track's id has to
            // appear in the request.
            EXPECT_NE(sent.description().find("1002"), std::string::npos) << "the wish list's tracks: " << sent.description();
        }
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioHistoryControllerTest, AFailedClearBringsTheRowsBack) {
    useHistory(V::array({stationOf(17, V::array({played(1001)}))}));
    auto screen = show();
    ASSERT_EQ(sections(*screen), 2);
    // Scripted ahead of the clear, so that the delete the screen sends is the request that fails.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioClearPlayHistoryRequest", V::dictionary({{"status", 3}, {"errorCode", 1}}));
    size_t loads = requests("RadioGetHistoryRequest");
    screen->_clearAllItems();
    EXPECT_EQ(sections(*screen), 0);
    // Both conditions are needed. Right after the clear no query may be running yet, so an idle
    // data source alone could end the wait before the reload has begun; the new request shows that
    // it has.
    ASSERT_TRUE(spinUntil([&] { return requests("RadioGetHistoryRequest") > loads && !screen->historyDataSource()->itemsQuery(); }));
    ui().settle();
    EXPECT_EQ(sections(*screen), 2) << "the service kept them, so the list shows them again";
}

TEST_F(KRXRadioHistoryControllerTest, SelectingAPlayingRowStopsItAndAnAdPlaysFullScreen) {
    // The preview is made thirty times as long as the ad: it must still be playing when its row is
    // selected again, while the ad has to end by itself within the wait.
    std::string preview = clip("preview.m4a", 30);
    std::string adAudio = clip("ad.m4a", 1);
    useHistory(V::array({stationOf(17, V::array({played(5001, V::dictionary({{"previewURL", preview}}))}))}));
    auto screen = show();
    // Looks the row up on every call instead of keeping a pointer, since the list is reloaded
    // halfway through the test. Null when there is no button row at that place.
    auto menuItemAt = [&](int32_t r) {
        auto* buttons = dynamic_cast<KRXActionButtonMenuItem*>(list(*screen).visibleRowAtIndexPath(*pf::IndexPath::make(0, r)));
        return buttons ? buttons->menuItem() : nullptr;
    };
    ASSERT_TRUE(menuItemAt(0));
    screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(0, 0).get());
    ASSERT_TRUE(screen->headlessPlayer());
    EXPECT_TRUE(menuItemAt(0)->accessories().count(7) && menuItemAt(0)->progressAccessory()) << "the round progress";
    // The same call as before, now on the row that is playing, so it stops the preview and does
    // not start it over.
    screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(0, 0).get());
    ASSERT_TRUE(spinUntil([&] { return !screen->headlessPlayer(); }));
    ui().settle();
    ASSERT_TRUE(menuItemAt(0));
    EXPECT_FALSE(menuItemAt(0)->accessories().count(7)) << "stopped, the progress goes";

    // An audio ad among the rows: its own screen comes up and goes when the ad ends.
    auto ad = pf::make<KRXRadioAdItem>(rig->client, V::dictionary({{"PXAdIdentifier", "ad-1"}, {"audioURL", adAudio}}),
                                       KRXRadioAdItem::kAudioAd);
    auto section = pf::make<KRXHistorySectionData>(std::string("Station 17"));
    section->addTrack(V(pf::Ref<pf::Object>(ad)));
    // The rows are put straight into the data source, with no request to the service, so the list
    // has to be told to reload.
    screen->historyDataSource()->setHistorySectionData({section});
    list(*screen).reload();
    ui().settle();
    ASSERT_TRUE(menuItemAt(0));
    EXPECT_EQ(menuItemAt(0)->rightJustifiedText(), "RadioHistoryAdRowIndicator");
    EXPECT_TRUE(screen->providersForContextMenu().empty()) << "no context menu for an ad";
    screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(0, 0).get());
    ui().settle();
    // Holding a reference keeps the ad's screen alive after it has left the stack, so the search
    // for it below compares against a live object.
    pf::Ref<GXController> adScreen(ui().stack().peekController());
    ASSERT_TRUE(dynamic_cast<KRXRadioPlayerViewController*>(adScreen.get()));
    EXPECT_TRUE(screen->isPresentingPlayerViewController());
    ASSERT_TRUE(screen->headlessPlayer()) << "leaving for the ad's screen does not stop it";
    // A screen that came over the ad's stays; only the ad's screen goes, from under it.
    auto over = pf::make<GXController>();
    ui().stack().pushController(over);
    ui().settle();
    ASSERT_TRUE(spinUntil([&] { return !screen->headlessPlayer(); }));
    ui().settle();
    auto stack = ui().stack().controllers();
    // The screen has to be taken out from the middle of the stack: popping the top would remove
    // the wrong one.
    EXPECT_EQ(std::find(stack.begin(), stack.end(), adScreen), stack.end()) << "the ad's screen went with its end";
    EXPECT_EQ(ui().stack().peekController(), over.get()) << "a screen it did not push stays";
    EXPECT_FALSE(screen->isPresentingPlayerViewController());
}

TEST_F(KRXRadioHistoryControllerTest, AnotherRowKeepsTheFirstPreviewsDecisionToResume) {
    std::string preview = clip("preview.m4a", 30);
    useHistory(V::array({stationOf(17, V::array({played(6001, V::dictionary({{"previewURL", preview}})),
                                                 played(6002, V::dictionary({{"previewURL", preview}}))}))}));
    // The box's player plays the station: the first preview will hand it back afterwards.
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    auto screen = show();
    screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(0, 0).get());
    ASSERT_TRUE(screen->headlessPlayer());
    // Held here because the screen moves on to another player at the second selection, while the
    // first is still examined afterwards.
    pf::Ref<KRXRadioPlayer> first(screen->headlessPlayer());
    const bool resume = first->resumeActivePlayerPlayback();
    EXPECT_TRUE(resume);
    screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(0, 1).get());
    ASSERT_TRUE(screen->headlessPlayer());
    EXPECT_NE(screen->headlessPlayer(), first.get());
    EXPECT_EQ(screen->headlessPlayer()->resumeActivePlayerPlayback(), resume) << "carried over";
    // One player at a time may hold the decision. If the first kept it, its end would start the
    // box's player under the second preview.
    EXPECT_FALSE(first->resumeActivePlayerPlayback()) << "the first no longer resumes it";
    EXPECT_TRUE(buttonRow(*screen, 1)->menuItem()->progressAccessory());
    // Either state counts as the end of the first player. The check after it needs that end to
    // have happened, or it would prove nothing about the second player.
    ASSERT_TRUE(spinUntil([&] { return first->currentState() == std::optional<std::string>(KRXRadioPlayer::kCompletedState) ||
                                       first->currentState() == std::optional<std::string>(KRXRadioPlayer::kIdleState); }));
    ui().settle();
    // The end of an earlier player must not be taken for the end of the current one.
    EXPECT_TRUE(screen->headlessPlayer()) << "the first one's end leaves the second playing";
}

TEST_F(KRXRadioHistoryControllerTest, TheContextMenuCreatesStationsAndViewsTheAlbumInTheStore) {
    MusicContextMenuUtility::install();
    V withBoth = albumOffer();
    withBoth.setObjectForKey(priced(), "offers");
    useHistory(V::array({stationOf(17, V::array({played(7001, withBoth)}))}));
    auto screen = show();
    EXPECT_TRUE(screen->providersForContextMenu().empty()) << "none without the list's focus";
    // The context menu acts on the selected row, so one has to be selected before any entry is
    // handled.
    list(*screen).selectRowAtIndexPath(*pf::IndexPath::make(0, 0));
    ui().settle();
    ASSERT_TRUE(buttonRow(*screen, 0));

    size_t adds = requests("RadioAddStationRequest");
    screen->handleContextMenuSelection(entry("CreateStationFromItem"));
    // Looked at with no turn of the loop in between: the spinner has to be there at once, not when
    // the service answers.
    EXPECT_TRUE(buttonRow(*screen, 0)->menuItem()->accessories().count(6)) << "the spinner while the station is made";
    // The request alone shows that the add has begun; the spinner's going shows that the screen
    // has dealt with the answer.
    ASSERT_TRUE(spinUntil([&] { return requests("RadioAddStationRequest") > adds && !buttonRow(*screen, 0)->menuItem()->accessories().count(6); }));
    // The new station starts under a wait prompt; the list's context menu is back once it has
    // gone and the screen has its rows again.
    ASSERT_TRUE(spinUntil([&] { return ui().stack().peekController() == screen.get(); }));
    ui().settle();
    ASSERT_TRUE(loaded(*screen));
    ASSERT_TRUE(list(*screen).selectedIndexPath()) << "the row keeps its selection";

    screen->handleContextMenuSelection(entry("ViewAlbum"));
    V context = KRXMusicStoreCatalogAgent::catalogHandler()->applicationContext();
    EXPECT_EQ(context[KRXCatalogApplicationContextApplication], V(KRXCatalogApplicationContextApplicationQuenby));
    // Opened from the context menu, the album is reported as "quenbystore", where the row's album
    // button reports "quenbyhistory".
    EXPECT_NE(context[KRXCatalogApplicationContextReportingParam].stringValue().find("quenbystore"), std::string::npos)
        << context.description();
    // Takes the utility factory away again, so that later tests in the same process do not find
    // it.
    GXMusicContextMenuUtility::registerUtilityFactory(nullptr);
}

// Works without pushing a screen: what counts is that the maker's controller comes back with its
// type and identifier intact.
TEST_F(KRXRadioHistoryControllerTest, TheInstalledMakerMakesTheHistoryTab) {
    KRXRadioSubScreens::setHistoryMaker([] { return pf::Ref<GXController>(pf::make<KRXRadioHistoryController>()); });
    pf::Ref<GXController> made = KRXRadioSubScreens::makeHistoryController();
    EXPECT_TRUE(dynamic_cast<KRXRadioHistoryController*>(made.get()));
    EXPECT_EQ(made->identifier(), "RadioHistory");
    // The maker is set through a static call and would otherwise stay in place for the tests that
    // follow.
    KRXRadioSubScreens::setHistoryMaker(nullptr);
}

}  // namespace

namespace {

// The History tab drawn to test-artifacts/ for a look by eye.
class KRXRadioHistoryGallery : public KRXRadioHistoryControllerTest {
protected:
    // Left empty so that nothing starts at the default size; shoot() calls start() with the size
    // it is given.
    void SetUp() override {}
    // Stages the three looks a row can have here: both buttons, the price alone, and the
    // re-downloadable row without buttons, spread over two stations so that a second header exists
    // too.
    void shoot(int width, int height, const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(start(width, height));
        V withBoth = albumOffer();
        withBoth.setObjectForKey(priced(), "offers");
        useHistory(V::array({stationOf(17, V::array({played(8001, withBoth), played(8002, V::dictionary({{"offers", priced()}}))})),
                             stationOf(18, V::array({played(8003, V::dictionary({{"offers", V::array({V::dictionary({{"offerType", "redownload"}})})}}))}))}));
        auto screen = show();
        ui().settle();
        // The path is relative to the working directory, and a directory that exists already is no
        // error. The check covers the writing of the picture, not what it shows.
        std::filesystem::create_directories("test-artifacts");
        EXPECT_TRUE(ui().screenshot()->writePNGToFile("test-artifacts/" + name));
    }
};

// Each size has a test of its own, because start() runs the base SetUp and TearDown undoes it once
// per test.
TEST_F(KRXRadioHistoryGallery, At1080) { shoot(1920, 1080, "radio-history-1080.png"); }
TEST_F(KRXRadioHistoryGallery, At720) { shoot(1280, 720, "radio-history-720.png"); }

}  // namespace
