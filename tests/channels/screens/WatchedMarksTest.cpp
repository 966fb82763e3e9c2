// Watched marks on store list pages, over a recording double of the store's marks: which pages
// and rows have them, the context menu they offer, and how a burst of show-data changes reloads
// the list once.

#include "channels/screens/KRXListPreviewController.h"
#include "channels/screens/KRXListWatchedMarksInterface.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/ListScreenTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace listtest;
using Episode = KRXListWatchedMarksInterface::Episode;

// The double hands this name to the screen and the burst test posts it, so both ends must use the
// same constant.
constexpr const char* kShowDataChanged = "TestShowDataChanged";

// The store's marks as the test sets them; records what the screens ask.
class RecordingMarks final : public KRXListWatchedMarksInterface {
public:
    // Compares addresses. A null merchant is refused first, so it does not match while store is
    // null.
    bool isStoreMerchant(const GXMerchant* merchant) override { return merchant && merchant == store; }
    // An episode without an entry in states counts as watched. Each call is counted, and the burst
    // test uses that count to detect reloads.
    int watchedStateForEpisode(const Episode& episode) override {
        ++stateQueries;
        auto found = states.find(episode.itemID);
        return found == states.end() ? kWatched : found->second;
    }
    void fetchShowInfo(const std::vector<int64_t>& itemIDs, double timeout) override {
        fetched.push_back(itemIDs);
        fetchTimeout = timeout;
    }
    void markEpisodes(const std::vector<Episode>& episodes, bool watched, std::function<void()> completion) override {
        // Recorded before the completion runs, and the completion runs before this returns, so
        // nothing has to be waited for.
        marked.push_back({episodes, watched});
        if (completion) completion();
    }
    std::string showDataChangedNotificationName() override { return kShowDataChanged; }

    // Not owned; the fixture's own reference keeps the merchant alive.
    const GXMerchant* store = nullptr;
    std::map<int64_t, int> states;
    int stateQueries = 0;
    std::vector<std::vector<int64_t>> fetched;
    double fetchTimeout = 0;
    std::vector<std::pair<std::vector<Episode>, bool>> marked;
};

// Puts the episode's source in one of two places: directly under the menu item's "auto-blue-dot",
// or, with inOffer, down the path event-handlers, play, parameters, offer.
pf::Value episodeRow(const char* identifier, pf::Value source, bool inOffer = false) {
    pf::Value item = row(identifier);
    pf::Value menuItem = item["menu-item"];
    if (inOffer)
        menuItem.setObjectForKey(pf::Value::dictionary({{"play", pf::Value::dictionary({{"parameters",
                                                                                         pf::Value::dictionary({{"offer", source}})}})}}),
                                 "event-handlers");
    else
        menuItem.setObjectForKey(source, "auto-blue-dot");
    item.setObjectForKey(menuItem, "menu-item");
    return item;
}
// Without duration the key is left out altogether, not set to zero. The 1320 here is the duration
// expected later in the marked episodes.
pf::Value episode(int64_t id, const char* type = "tv-episode", bool duration = true) {
    pf::Value source = pf::Value::dictionary({{"item-id", id}, {"media-type", type}});
    if (duration) source.setObjectForKey(1320, "duration");
    return source;
}

// Installs the recording marks for each test, with the media store's merchant as the one they
// recognise, and builds pages that name that merchant.
class WatchedMarksTest : public FeedScreenSizesTest {
protected:
    std::vector<KRXFeedControlTypeRow> rows() const override { return testRows(); }
    void SetUp() override {
        FeedScreenSizesTest::SetUp();
        store = GXMerchant::lmrs();
        ASSERT_TRUE(store);
        marks.store = store.get();
        KRXListWatchedMarksInterface::setShared(&marks);
    }
    void TearDown() override {
        // Screens go first and the loop is drained while the marks are still installed, so work
        // the screens left queued still finds them.
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        KRXListWatchedMarksInterface::setShared(nullptr);
        FeedScreenSizesTest::TearDown();
    }
    // An empty use leaves "use-auto-blue-dots" out of the page, so the template decides; true or
    // false writes it explicitly, replacing the template parameters.
    pf::Ref<KRXListPreviewController> screenFor(std::vector<pf::Value> items, const char* templateName = "generic-collection",
                                                std::optional<bool> use = std::nullopt) {
        pf::Value shape = page(std::move(items), templateName);
        if (use) {
            pf::Value pageType = shape["page-type"];
            pageType.setObjectForKey(pf::Value::dictionary({{"use-auto-blue-dots", *use}}), "template-parameters");
            shape.setObjectForKey(pageType, "page-type");
        }
        // Store pages name the media store as their merchant.
        EXPECT_TRUE(store->assignToDictionary(shape));
        return KRXListPreviewController::initWithDictionary(shape);
    }
    // Gathers the texts in menu order across the providers. Providers that are not mediators are
    // skipped, and a row that is not a menu item becomes "?", so it shows up in the comparison
    // instead of vanishing.
    std::vector<std::string> menuTexts(KRXListPreviewController& screen) {
        std::vector<std::string> texts;
        for (const pf::IRef<GXProvider>& provider : screen.providersForContextMenu()) {
            auto* rowsProvider = dynamic_cast<GXMediatorProvider*>(provider.object().get());
            if (!rowsProvider) continue;
            for (int32_t i = 0; i < rowsProvider->dataCount(); ++i) {
                auto item = pf::dynamicCast<GXMenuItem>(rowsProvider->controlForData(rowsProvider->dataAtIndex(i), nullptr, nullptr));
                texts.push_back(item ? item->text() : "?");
            }
        }
        return texts;
    }

    RecordingMarks marks;
    pf::Ref<GXMerchant> store;
};

// Runs every test of the fixture once, with the parameter 720.
INSTANTIATE_TEST_SUITE_P(Sizes, WatchedMarksTest, testing::Values(720), FeedScreenSizesTest::sizeName);

// A page has marks when its merchant is the store, its template or parameter wants them, and a row
// has an item ID, a duration and an episode media type. The cases vary one condition at a time,
// with the source's place as a further variation.
TEST_P(WatchedMarksTest, OnlyStorePagesThatWantThemAndEpisodeRowsWithAllTheirPartsHaveMarks) {
    struct Case {
        const char* name;
        std::vector<pf::Value> rows;
        const char* templateName;
        std::optional<bool> use;
        bool marked;
    };
    const std::vector<Case> cases = {
        {"no item id", {episodeRow("a", pf::Value::dictionary({{"media-type", "tv-episode"}, {"duration", 1}}))},
         "list-by-navigation", std::nullopt, false},
        {"no duration", {episodeRow("a", episode(1, "tv-episode", false))}, "list-by-navigation", std::nullopt, false},
        {"not an episode", {episodeRow("a", episode(1, "movie"))}, "list-by-navigation", std::nullopt, false},
        {"episode in the play offer", {episodeRow("a", episode(1), true)}, "list-by-navigation", std::nullopt, true},
        {"turned off on a navigation page", {episodeRow("a", episode(1))}, "list-by-navigation", false, false},
        {"absent on a plain list", {episodeRow("a", episode(1))}, "generic-collection", std::nullopt, false},
        {"asked for on a plain list", {episodeRow("a", episode(1))}, "generic-collection", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The double outlives the screens of the cases, so earlier fetches would otherwise be
        // counted again.
        marks.fetched.clear();
        auto screen = screenFor(c.rows, c.templateName, c.use);
        EXPECT_EQ(screen->shouldUseLmrsPurchasePageBlueDots(), c.marked);
        // Creating the screen is enough to fetch: it is not pushed, and a marked page asks exactly
        // once.
        EXPECT_EQ(marks.fetched.size(), c.marked ? 1u : 0u);
        if (c.marked) {
            EXPECT_EQ(marks.fetched[0], std::vector<int64_t>{1});
            EXPECT_DOUBLE_EQ(marks.fetchTimeout, 30.0);
        }
    }
    // Another channel's page never has them.
    marks.store = nullptr;
    // This page would have marks with the store set; only the answer of isStoreMerchant differs.
    EXPECT_FALSE(screenFor({episodeRow("a", episode(1))}, "list-by-navigation")->shouldUseLmrsPurchasePageBlueDots());
}

TEST_P(WatchedMarksTest, TheContextMenuOffersWhatTheFocusedAndOtherEpisodesCanBecome) {
    struct Case {
        const char* name;
        int focused, other;
        std::vector<std::string> texts;
    };
    using W = KRXListWatchedMarksInterface;
    // The single entries follow the focused episode and the "All" entries the whole list. Watched
    // among unwatched: the focused one can only become unwatched, while the list holds both states
    // and so gets both "All" entries. With both unwatched, nothing can become unwatched and two
    // entries remain.
    const std::vector<Case> cases = {
        {"partly watched among watched", W::kPartlyWatched, W::kWatched,
         {"MarkAsWatched", "MarkAsUnwatched", "MarkAllAsWatched", "MarkAllAsUnwatched"}},
        {"unwatched among unwatched", W::kUnwatched, W::kUnwatched, {"MarkAsWatched", "MarkAllAsWatched"}},
        {"watched among unwatched", W::kWatched, W::kUnwatched,
         {"MarkAsUnwatched", "MarkAllAsWatched", "MarkAllAsUnwatched"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.states = {{1, c.focused}, {2, c.other}};
        // No row is focused explicitly; the first one, item 1, takes the focus, so c.focused
        // belongs to it.
        auto screen = screenFor({episodeRow("a", episode(1)), episodeRow("b", episode(2))}, "list-by-navigation");
        ui().pushController(screen);
        ui().settle();
        EXPECT_EQ(menuTexts(*screen), c.texts);
        EXPECT_FALSE(screen->cancelProviderForContextMenu());
        // Removed so that the next case's screen does not lie on top of this one.
        ui().stack().removeController(screen);
        ui().settle();
    }
    // The operations mark the focused episode or all of them.
    marks.marked.clear();
    auto screen = screenFor({episodeRow("a", episode(1)), episodeRow("b", episode(2))}, "list-by-navigation");
    ui().pushController(screen);
    ui().settle();
    // The operations are called directly, without choosing a menu entry.
    screen->_markAsWatched();
    screen->_markAllTVEpisodesAsUnwatched();
    ASSERT_EQ(marks.marked.size(), 2u);
    // Only the focused episode, with the ID and duration from its row's source.
    EXPECT_EQ(marks.marked[0].first, (std::vector<Episode>{{1, 1320}}));
    EXPECT_TRUE(marks.marked[0].second);
    // Both episodes, in the order of their rows.
    EXPECT_EQ(marks.marked[1].first, (std::vector<Episode>{{1, 1320}, {2, 1320}}));
    EXPECT_FALSE(marks.marked[1].second);

    // A page without marks has the screen's ordinary menu.
    auto plain = screenFor({episodeRow("a", episode(1, "movie"))}, "list-by-navigation");
    // The movie row yields no episode, so even a navigation page of the store adds no mark
    // entries.
    EXPECT_TRUE(plain->providersForContextMenu().empty());
}

TEST_P(WatchedMarksTest, ABurstOfShowDataChangesReloadsTheListOnce) {
    // Item 2 has no entry and so counts as watched.
    marks.states = {{1, KRXListWatchedMarksInterface::kUnwatched}};
    auto screen = screenFor({episodeRow("a", episode(1)), episodeRow("b", episode(2))}, "list-by-navigation");
    ui().pushController(screen);
    ui().settle();
    // Measures reloads by the state queries they cause. All posts are made before the loop runs,
    // so they form one burst, and the difference from the count before leaves out earlier queries.
    auto reloadsAfter = [&](int posts) {
        const int before = marks.stateQueries;
        for (int i = 0; i < posts; ++i)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kShowDataChanged, nullptr);
        ui().runUntilIdle();
        return marks.stateQueries - before;
    };
    // How many queries one reload makes is not fixed here, so a single post sets the measure: if
    // it costs n queries, three posts must also cost n, not 3n. The check above zero keeps the
    // comparison from passing when nothing reloads.
    const int one = reloadsAfter(1);
    EXPECT_GT(one, 0);
    EXPECT_EQ(reloadsAfter(3), one);
    // Once the screen is covered, changes reach it no more.
    screen->controlWasDeactivated();
    EXPECT_EQ(reloadsAfter(1), 0);
}

}  // namespace
