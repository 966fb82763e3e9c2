// The video lists of a shared library (the common video list and the rentals list) in the
// headless harness, over an in-memory library on a listed server whose client answers as a
// computer's does.
#include "apps/computers/RentalsController.h"
#include "apps/computers/VideoController.h"

#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "apps/computers/ComputersBrowsers.h"
#include "tests/apps/computers/ComputersTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace computerstest;

constexpr double kHour = 3600, kDay = 86400;

class RootScreen final : public GXViewController {};

// The list every video list is: the library's movies in section 1, the playlists row in
// section 0 when it is shown, and a tab bar when the test adds one.
class MovieRows final : public VideoController {
public:
    using VideoController::VideoController;
    pf::Ref<KRXDataQuery> newDataQuery() override {
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        query->addDataQueryFilter(
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, pf::Value(kKRXDataTypeMovie)));
        return query;
    }
    pf::Value currentItems() override { return data(); }
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override {
        if (path.section() != 1 || path.row() < 0) return nullptr;
        return data()[size_t(path.row())].objectValueAs<KRXDataItem>();
    }
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 2; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override {
        return section == 0 ? int32_t(displayPlaylistsMenuItem()) : int32_t(data().arrayValue().size());
    }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath&) override {
        return pf::Ref<GXControl>(GXMenuItem::control());
    }

protected:
    ~MovieRows() override = default;
};

pf::Value movie(const std::string& name, pf::Value::Dictionary extra = {}) {
    pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                  {kKRXDataPropertyMediaType, kKRXDataTypeMovie},
                                                  {kKRXDataPropertyDuration, 6000.0}});
    for (auto& [key, value] : extra) properties.setObjectForKey(value, key);
    return properties;
}
// The three watched states as a library keeps them.
pf::Value::Dictionary watched() { return {{kKRXDataPropertyUserPlayCount, 1}, {kKRXDataPropertyHasBeenPlayed, true}}; }
pf::Value::Dictionary partly() { return {{kKRXDataPropertyHasBeenPlayed, true}, {kKRXDataPropertyBookmarkTime, 600.0}}; }

class VideoListsTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui().pushController(pf::make<RootScreen>());
        now = pf::Date::now();
        // Entering the library's content menu connected it.
        computer.client->connect();
    }
    template <typename Screen> pf::Ref<Screen> open(pf::Ref<Screen> screen) {
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    pf::Ref<MovieRows> openMovies() {
        return open(pf::make<MovieRows>(computer.client, kKRXDataClientTypeSharedLibrary));
    }
    static pf::Ref<KRXDataItem> named(GXDataQueryController& screen, const std::string& name) {
        for (const pf::Value& value : screen.data().arrayValue())
            if (auto item = value.objectValueAs<KRXDataItem>(); item && item->valueForProperty(kKRXDataPropertyName) == pf::Value(name))
                return item;
        return nullptr;
    }
    void focus(GXDataQueryController& screen, int32_t section, int32_t row) {
        screen.mediaMenuView()->list()->selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
    }
    // The context menu's rows, as their texts.
    static std::vector<std::string> menuTexts(VideoController& screen) {
        std::vector<std::string> texts;
        for (const auto& provider : screen.providersForContextMenu()) {
            auto* mediators = dynamic_cast<GXMediatorProvider*>(provider.object().get());
            if (!mediators) return {"not a mediator provider"};
            for (const auto& mediator : mediators->mediators())
                if (auto* row = dynamic_cast<GXMenuItem*>(mediator->control())) texts.push_back(row->text());
        }
        return texts;
    }

    Computer computer{"Den", 0x7100, {}, kKRXDataServerTypeLibrary, false};
    pf::Date now;
};

}  // namespace

TEST_F(VideoListsTest, AGroupsWatchedStateIsUnwatchedAsSoonAsOneIsElsePartlyWhenOneIsPartly) {
    computer.library->addItem(movie("watched", watched()));
    computer.library->addItem(movie("partly", partly()));
    computer.library->addItem(movie("unwatched"));
    auto screen = openMovies();
    auto items = [&](std::vector<std::string> names) {
        pf::Value::Array found;
        for (const auto& name : names) found.emplace_back(pf::Ref<pf::Object>(named(*screen, name)));
        return pf::Value(found);
    };
    struct Case {
        std::vector<std::string> items;
        int32_t state;
    };
    for (const Case& c : {Case{{}, 0}, Case{{"watched"}, 0}, Case{{"watched", "partly"}, 1},
                          Case{{"partly", "unwatched", "watched"}, 2}, Case{{"watched", "unwatched"}, 2}}) {
        SCOPED_TRACE(testing::PrintToString(c.items));
        EXPECT_EQ(VideoController::getWatchedState(items(c.items)), c.state);
    }
    EXPECT_FALSE(VideoItemIsUnwatched(named(*screen, "watched").get()));
    EXPECT_TRUE(VideoItemIsUnwatched(named(*screen, "partly").get()));
    EXPECT_TRUE(VideoItemIsUnwatched(named(*screen, "unwatched").get()));

    // The unwatched subset keeps the results' order (by name here).
    std::vector<std::string> unwatched;
    for (const pf::Value& item : screen->unwatchedItems().arrayValue())
        unwatched.push_back(item.objectValueAs<KRXDataItem>()->valueForProperty(kKRXDataPropertyName).stringValue());
    EXPECT_EQ(unwatched, (std::vector<std::string>{"partly", "unwatched"}));
}

// The context menu offers what the item is not yet, and marks it through the library.
TEST_F(VideoListsTest, TheContextMenuOffersTheOtherStatesAndMarksTheItemInTheLibrary) {
    computer.library->addItem(movie("a partly", partly()));
    computer.library->addItem(movie("b watched", watched()));
    computer.library->addItem(movie("c unwatched"));
    auto screen = openMovies();
    screen->setDisplayPlaylistsMenuItem(true);
    screen->mediaMenuView()->list()->reload();
    ui().settle();
    struct Case {
        int32_t section, row;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {1, 0, {"ContextMenuMarkAsWatchedLabel", "ContextMenuMarkAsUnwatchedLabel"}},
        {1, 1, {"ContextMenuMarkAsUnwatchedLabel"}},
        {1, 2, {"ContextMenuMarkAsWatchedLabel"}},
        {0, 0, {}},  // the playlists row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.section) + "/" + std::to_string(c.row));
        focus(*screen, c.section, c.row);
        EXPECT_EQ(menuTexts(*screen), c.texts);
    }

    focus(*screen, 1, 2);
    auto menu = screen->providersForContextMenu();
    ASSERT_EQ(menu.size(), 1u);
    auto* row = dynamic_cast<GXMediatorProvider*>(menu[0].object().get())->mediators()[0]->control();
    ASSERT_TRUE(row->selectionHandler());
    row->selectionHandler()->handleSelectionForControl(*row);
    ui().settle();
    auto item = named(*screen, "c unwatched");
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyUserPlayCount).intValue(), 1);
    EXPECT_FALSE(VideoItemIsUnwatched(item.get()));
    EXPECT_EQ(menuTexts(*screen), (std::vector<std::string>{"ContextMenuMarkAsUnwatchedLabel"}));
}

TEST_F(VideoListsTest, RowsAreKnownByTheirItemIDsAndEachTabKeepsItsOwnIdentity) {
    computer.library->addItem(movie("First"));
    computer.library->addItem(movie("Second"));
    auto screen = openMovies();
    GXListView& list = *screen->mediaMenuView()->list();
    const std::string second = named(*screen, "Second")->valueForProperty(kKRXDataPropertyID).description();
    EXPECT_EQ(screen->listItemIDForIndexPath(list, *pf::IndexPath::make(0, 0)), "playlists");
    EXPECT_EQ(screen->listItemIDForIndexPath(list, *pf::IndexPath::make(1, 1)), second);
    EXPECT_EQ(screen->listItemIDForIndexPath(list, *pf::IndexPath::make(1, 7)), std::nullopt) << "past the rows";

    struct Back {
        std::string itemID;
        pf::Ref<pf::IndexPath> path;  // null: none
    };
    for (const Back& c : {Back{"playlists", pf::IndexPath::make(0, 0)}, Back{second, pf::IndexPath::make(1, 1)},
                          Back{"999999", nullptr}}) {
        SCOPED_TRACE(c.itemID);
        auto path = screen->listIndexPathForItemID(list, c.itemID);
        ASSERT_TRUE(path.has_value());
        if (!c.path) {
            EXPECT_FALSE(*path);
        } else {
            ASSERT_TRUE(*path);
            EXPECT_TRUE((*path)->isEqual(*c.path));
        }
    }

    // Group rows: a group by its collection ID, a genre by its name; nothing else has one.
    struct Row {
        pf::Value object;
        std::optional<std::string> itemID;
    };
    const Row rows[] = {
        {pf::Value::dictionary({{VideoController::kMediaCollectionIDKey, int64_t(42)}}), "42"},
        {pf::Value("Drama"), "Drama"},
        {pf::Value(int64_t(5)), std::nullopt},
        {pf::Value(), std::nullopt},
    };
    for (const Row& c : rows) {
        SCOPED_TRACE(c.object.description());
        EXPECT_EQ(VideoController::itemIDForRowObject(*pf::IndexPath::make(1, 0), c.object), c.itemID);
    }

    // Without tabs the identity is the screen's; with them it ends in the selected tab's number.
    const std::optional<std::string> base = screen->controllerIdentifier();
    EXPECT_EQ(screen->_listIdentifier(), std::nullopt);
    screen->addTabControlToListHeader();
    ASSERT_TRUE(screen->tabControl());
    screen->tabControl()->addTabItems({VideoController::tabControlItemWithIdentifier("Two", 2),
                                       VideoController::tabControlItemWithIdentifier("One", 1)});
    EXPECT_EQ(screen->tabControlItemForIdentifier(1)->label(), "One");
    EXPECT_EQ(screen->tabControlItemForIdentifier(7), nullptr);
    screen->tabControl()->selectTabItem(screen->tabControlItemForIdentifier(1));
    EXPECT_EQ(screen->_listIdentifier(), ".1");
    EXPECT_EQ(screen->controllerIdentifier(), base.value_or("") + ".1");
}

// MARK: Rentals

namespace {

class RentalsTest : public VideoListsTest {
protected:
    pf::Value rental(const std::string& name, pf::Value::Dictionary extra) {
        pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                      {kKRXDataPropertyMediaType, kKRXDataTypeMovieRental},
                                                      {kKRXDataPropertyDuration, 5400.7},
                                                      {kKRXDataPropertyDateAdded, pf::Value(now)}});
        for (auto& [key, value] : extra) properties.setObjectForKey(value, key);
        return properties;
    }
    pf::Ref<RentalsController> openRentals() {
        return open(pf::make<RentalsController>(computer.client, kKRXDataClientTypeSharedLibrary));
    }
    GXMenuItem* row(RentalsController& screen, int32_t index) {
        return dynamic_cast<GXMenuItem*>(screen.mediaMenuView()->list()->visibleRowAtIndexPath(*pf::IndexPath::make(0, index)));
    }
};

}  // namespace

TEST_F(RentalsTest, TheListAsksForBothKindsOfRentalWithTheirDatesGroupedByDateAdded) {
    computer.library->addItem(rental("Heat", {}));
    computer.library->addItem(movie("Not a rental"));
    auto screen = openRentals();
    EXPECT_EQ(screen->mediaMenuView()->title(), "Rentals");
    auto queries = computer.client->asked(kKRXDataQueryTypeItems);
    ASSERT_EQ(queries.size(), 1u);
    const KRXDataQuery& query = *queries[0];
    EXPECT_EQ(query.groupingProperty(), kKRXDataPropertyDateAdded);
    EXPECT_EQ(query.properties(),
              (std::vector<std::string>{
                  kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyShowName,
                  kKRXDataPropertyArtistName, kKRXDataPropertyAlbumIDForItem, kKRXDataPropertyDateAdded,
                  kKRXDataPropertyEpisodeNumber, kKRXDataPropertySeasonNumber, kKRXDataPropertyDateReleased,
                  kKRXDataPropertyHasBeenPlayed, kKRXDataPropertyBookmarkTime, kKRXDataPropertyUserPlayCount,
                  kKRXDataPropertyDuration, kKRXDataPropertyIsHD, kKRXDataPropertyContentRating,
                  kKRXDataPropertyExtendedContentRating, kKRXDataPropertyDescription, kKRXDataPropertyLongDescription,
                  kKRXDataPropertyMediaType, kKRXDataPropertyMovieDetails, kKRXDataPropertyStartTime,
                  kKRXDataPropertyStopTime, kKRXDataPropertyMediaItemPlaybackURL, kKRXDataPropertyGenre,
                  kKRXDataPropertyRentalStartDate, kKRXDataPropertyRentalDurationSeconds,
                  kKRXDataPropertyRentalPlaybackStartDate, kKRXDataPropertyRentalPlaybackDurationSeconds}));
    ASSERT_EQ(query.dataQueryFilters().size(), 1u);
    auto* either = dynamic_cast<KRXDataQueryCompoundFilter*>(query.dataQueryFilters()[0].get());
    ASSERT_NE(either, nullptr);
    EXPECT_EQ(either->op(), 0);
    ASSERT_EQ(screen->data().arrayValue().size(), 1u) << "the movie is not a rental";
}

// Each row: its title and duration (a TV rental: show and episode), its badges and when it
// stops playing.
TEST_F(RentalsTest, EachRowShowsItsTitlesBadgesAndWhenItExpires) {
    const pf::Date start = now.dateByAddingTimeInterval(-10 * kDay);
    struct Case {
        const char* name;
        pf::Value::Dictionary extra;
        std::string text, detail, expiry;
        std::vector<int32_t> accessories;
    };
    const Case cases[] = {
        {"a 30 days, not watched",
         {{kKRXDataPropertyRentalStartDate, pf::Value(now)}, {kKRXDataPropertyRentalDurationSeconds, 30 * kDay}},
         "a 30 days, not watched", "90 DurationMinutes", "ExpiresInDays", {kGXMenuItemAccessoryUnplayedDot}},
        // Viewing started an hour ago with 48 hours to watch; the rental has 20 days left.
        {"b viewing",
         {{kKRXDataPropertyRentalStartDate, pf::Value(start)},
          {kKRXDataPropertyRentalDurationSeconds, 30 * kDay},
          {kKRXDataPropertyRentalPlaybackStartDate, pf::Value(now.dateByAddingTimeInterval(-kHour))},
          {kKRXDataPropertyRentalPlaybackDurationSeconds, 48 * kHour},
          {kKRXDataPropertyHasBeenPlayed, true},
          {kKRXDataPropertyBookmarkTime, 600.0}},
         "b viewing", "90 DurationMinutes", "ExpiresInHours", {kGXMenuItemAccessoryPartiallyPlayedDot}},
        {"c episode",
         {{kKRXDataPropertyMediaType, kKRXDataTypeTVShowRental},
          {kKRXDataPropertyShowName, "Harbour Lights"},
          {kKRXDataPropertyIsHD, 1},
          {kKRXDataPropertyUserPlayCount, 1}},
         "Harbour Lights", "c episode", "", {kGXMenuItemAccessoryHD}},
    };
    for (const Case& c : cases) computer.library->addItem(rental(c.name, c.extra));
    auto screen = openRentals();
    ASSERT_EQ(screen->data().arrayValue().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        GXMenuItem* item = row(*screen, int32_t(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), c.text);
        EXPECT_EQ(item->detailedText(), c.detail);
        EXPECT_EQ(item->rightJustifiedText(), c.expiry);
        std::vector<int32_t> accessories(item->accessories().begin(), item->accessories().end());
        EXPECT_EQ(accessories, c.accessories);
        EXPECT_EQ(item->object().objectValueAs<KRXDataItem>(), screen->dataItemAtIndexPath(*pf::IndexPath::make(0, int32_t(i))));
    }
}

TEST_F(RentalsTest, FocusPreviewsTheRentalAndSelectOrPlayPlaysItButNotPastTheRows) {
    computer.library->addItem(rental("Heat", {{kKRXDataPropertyGenre, "Crime"}, {kKRXDataPropertyDescription, "A heist."}}));
    PresentedItems players;
    auto screen = openRentals();
    GXListView& list = *screen->mediaMenuView()->list();
    focus(*screen, 0, 0);
    auto* preview = dynamic_cast<GXMetadataPreviewControl*>(screen->mediaMenuView()->preview());
    ASSERT_NE(preview, nullptr);
    const std::string shown = preview->metadataControl()->accessibilityLabel();
    for (const char* text : {"Heat", "A heist.", "Crime", "MetadataGenre"}) EXPECT_NE(shown.find(text), std::string::npos) << text;

    auto stale = pf::IndexPath::make(0, 5);
    EXPECT_FALSE(screen->listDidFocusItemAtIndexPath(list, stale.get()));
    EXPECT_EQ(screen->listMenuItemForRowAtIndexPath(list, *stale), pf::Ref<GXControl>());
    EXPECT_FALSE(screen->listDidSelectItemAtIndexPath(list, stale.get()));
    EXPECT_FALSE(screen->listDidPlayItemAtIndexPath(list, stale.get()));
    EXPECT_TRUE(players.names.empty());

    auto first = pf::IndexPath::make(0, 0);
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, first.get()));
    EXPECT_TRUE(screen->listDidPlayItemAtIndexPath(list, first.get()));
    EXPECT_EQ(players.names, (std::vector<std::string>{"Heat", "Heat"}));
}

TEST_F(RentalsTest, ALibraryWithoutRentalsShowsTheNoRentalsError) {
    computer.library->addItem(movie("Not a rental"));
    auto screen = openRentals();
    EXPECT_NE(dynamic_cast<GXAlertControl*>(screen->view()), nullptr);
    EXPECT_EQ(screen->errorForNoContent()->code(), 300);
}

TEST_F(RentalsTest, TheProgramsBrowsersOpenTheRentalsList) {
    ComputersBrowsers browsers;
    auto screen = pf::dynamicCast<RentalsController>(
        browsers.rentalsControllerWithDataClient(computer.client, kKRXDataClientTypeSharedLibrary));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->dataClient(), computer.client.get());
}
