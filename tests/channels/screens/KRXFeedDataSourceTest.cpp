#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedCyclerController.h"
#include "channels/screens/KRXFeedDataSource.h"
#include "channels/screens/KRXFeedPagedGridDataSource.h"
#include "channels/script/KRXJSContext.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControlInterface.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/controllers/GXContentController.h"

#include <gtest/gtest.h>

namespace {

using F = KRXFeedControlFactory;

// What the makers of the test table were asked.
struct Asked {
    // Names in the order the makers ran, with repeats kept. A control served from a cache adds
    // nothing here, which is how the tests tell a reused control from a new one.
    std::vector<std::string> made;
    // Filled by the element form of the poster refresh only; the dictionary form leaves no trace.
    std::vector<std::string> updated;
    std::vector<std::string> heights;
    // The factory setting as it stood at the moment each poster was made, in step with the poster
    // entries in the list of made names.
    std::vector<bool> quietPosters;
};
// The table rows hold plain functions that cannot carry a fixture, so the record is reached
// through this pointer. It is valid between SetUp and TearDown, and the makers use it without a
// null check.
Asked* s_asked = nullptr;

// Falls back to the type when there is no identifier, so an unnamed item still leaves a readable
// entry. The dictionary overload follows the same rule.
std::string nameOf(KRXFeedElement& element) { return element.identifier().value_or(element.type()); }
std::string nameOf(const pf::Value& item) { return item["identifier"].stringValue(item["type"].stringValue()); }

// Shared by both poster makers, so XML and dictionary items are recorded in the same way. The
// setting is read during the call because it may differ a moment later.
template <typename Input>
pf::Ref<GXControl> makePoster(Input& item) {
    s_asked->made.push_back(nameOf(item));
    s_asked->quietPosters.push_back(F::config().posterLoadsWithoutAnimations);
    return pf::make<GXPosterControl>();
}
pf::Ref<GXControl> posterFromElement(KRXFeedElement& element) { return makePoster(element); }
pf::Ref<GXControl> posterFromDictionary(const pf::Value& item) { return makePoster(item); }
// A poster whose identifier starts with "rebuilt" cannot be refreshed in place.
pf::Ref<GXControl> updatePoster(GXControl& control, KRXFeedElement& element) {
    // The returned control is the verdict: the same control means it took the new item, a
    // different one means it had to be replaced. A name such as "rebuilt-b" therefore forces the
    // replacement path, while "b" stays in place.
    s_asked->updated.push_back(nameOf(element));
    if (nameOf(element).rfind("rebuilt", 0) == 0) return pf::make<GXPosterControl>();
    return pf::Ref<GXControl>(&control);
}
pf::Ref<GXControl> updatePosterDictionary(GXControl& control, const pf::Value&) { return pf::Ref<GXControl>(&control); }
pf::Value posterHeight(KRXFeedElement& element) {
    s_asked->heights.push_back(nameOf(element));
    // The fraction is deliberate: a grid is expected to report 150, which shows truncation, since
    // rounding would give 151.
    return 150.7;
}
pf::Value posterHeightDictionary(const pf::Value& item) {
    s_asked->heights.push_back(nameOf(item));
    // Differs from the element height, so a result shows which of the two functions was asked.
    return 120.0;
}
// A focusable cell, so that a grid can select it.
pf::Ref<GXControl> focusableCell() {
    auto cell = pf::make<GXControl>();
    cell->setAcceptsFocus(true);
    return cell;
}
pf::Ref<GXControl> plainFromElement(KRXFeedElement& element) {
    s_asked->made.push_back(nameOf(element));
    return focusableCell();
}
pf::Ref<GXControl> plainFromDictionary(const pf::Value& item) {
    s_asked->made.push_back(nameOf(item));
    return focusableCell();
}
pf::Ref<GXControl> gridFromElement(KRXFeedElement& element) {
    s_asked->made.push_back(nameOf(element));
    return pf::make<GXGridView>();
}
pf::Ref<GXControl> gridFromDictionary(const pf::Value& item) {
    s_asked->made.push_back(nameOf(item));
    return pf::make<GXGridView>();
}

class FeedDataSourceTest : public FeedScreenTest {
protected:
    void SetUp() override {
        linkThemePictures();
        FeedScreenTest::SetUp();
        s_asked = &asked;
        // Only the poster row has refresh and height functions; the label and grid rows leave them
        // null. Each row may list two type names, and the tests use "moviePoster" in XML and
        // "movie-poster" in dictionaries to reach the same row.
        registry = std::make_unique<F::ScopedRegistryForTesting>(std::vector<KRXFeedControlTypeRow>{
            {{"moviePoster", "movie-poster"}, &posterFromElement, &posterFromDictionary, &updatePoster,
             &updatePosterDictionary, 0, &posterHeight, &posterHeightDictionary, "GXPosterControl"},
            {{"label", "text"}, &plainFromElement, &plainFromDictionary, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
            {{"grid", nullptr}, &gridFromElement, &gridFromDictionary, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
        });
    }
    void TearDown() override {
        // The page goes first and the loop is run dry while the registry and the record still
        // exist, so work left over from the test can still call a maker. Clearing the pointer
        // earlier would make such a call dereference null.
        page.destroy();
        ui().runUntilIdle();
        registry.reset();
        s_asked = nullptr;
        FeedScreenTest::TearDown();
    }

    pf::Ref<KRXFeedElement> element(const std::string& xml) { return page.element(xml); }
    static std::string posters(std::initializer_list<const char*> ids) {
        std::string xml;
        for (const char* id : ids) xml += std::string("<moviePoster id=\"") + id + "\"/>";
        return xml;
    }
    // Titles are numbered from zero, so {{"a"}, {"b", "c"}} gives "Section 0" with one poster and
    // "Section 1" with two. The attributes are pasted in unescaped, so a script passed here must
    // not contain double quotes.
    std::string shelfXML(std::vector<std::vector<const char*>> sections, const std::string& attributes = "") {
        std::string xml = "<shelf id=\"s\" " + attributes + "><sections>";
        int n = 0;
        for (const auto& ids : sections) {
            xml += "<shelfSection><title>Section " + std::to_string(n++) + "</title><items>";
            for (const char* id : ids) xml += std::string("<moviePoster id=\"") + id + "\"/>";
            xml += "</items></shelfSection>";
        }
        return xml + "</sections></shelf>";
    }
    // The list keeps the order of the identifiers, and one type applies to the whole list. Mixed
    // lists are built by appending to the result.
    static pf::Value items(std::initializer_list<const char*> ids, const char* type = "movie-poster") {
        pf::Value list = pf::Value::array();
        for (const char* id : ids) list.append(pf::Value::dictionary({{"type", type}, {"identifier", id}}));
        return list;
    }
    void drainContext() { FeedScreenTest::drainContext(context); }

    Asked asked;
    std::unique_ptr<F::ScopedRegistryForTesting> registry;
    FeedScriptedPage page;
    // This and the context are references into the page, not copies, so the page has to be
    // declared before them and they follow whatever it holds.
    pf::Ref<vtest::ScriptTestMerchant>& channel = page.channel;
    pf::Ref<KRXJSContext>& context = page.context;
    pf::Ref<GXGridView> grid = pf::make<GXGridView>();
    pf::Ref<GXMediaShelfView> shelf = pf::make<GXMediaShelfView>();
};

// Shapes

TEST_F(FeedDataSourceTest, DictionaryShelvesServeTheirSectionsOrOneFlatList) {
    // The columns list may be longer than the section count. In the "sections" case the third
    // entry asks about section 2 of a two-section page and expects zero columns instead of a
    // failure.
    struct Case {
        const char* name;
        pf::Value page;
        int32_t sections;
        std::vector<int32_t> columns;
        std::vector<std::string> ids;  // section 0, then section 1
    };
    pf::Value sectioned = pf::Value::dictionary(
        {{"sections", pf::Value::array({pf::Value::dictionary({{"title", "One"}, {"items", items({"a", "b"})}}),
                                        pf::Value::dictionary({{"items", items({"c"})}})})}});
    // A page with neither key still reports one section, with no columns, so a shelf can ask about
    // section 0 without checking first.
    const std::vector<Case> cases = {
        {"neither", pf::Value::dictionary(), 1, {0}, {}},
        {"flat", pf::Value::dictionary({{"items", items({"a", "b", "c"})}}), 1, {3}, {"a", "b", "c"}},
        {"sections", sectioned, 2, {2, 1, 0}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = pf::make<KRXFeedDataSource>(c.page);
        EXPECT_EQ(source->numberOfSectionsInMediaShelf(*shelf), c.sections);
        for (size_t section = 0; section < c.columns.size(); ++section)
            EXPECT_EQ(source->mediaShelfNumberOfColumnsInSection(*shelf, int32_t(section)), c.columns[section]) << section;
        // Walks the page as a shelf would. For the sectioned page that is (0,0), (0,1), (1,0),
        // giving a, b, c; a missing identifier would show up as "?" in the comparison.
        std::vector<std::string> ids;
        for (int32_t section = 0; section < c.sections; ++section)
            for (int32_t column = 0; column < *source->mediaShelfNumberOfColumnsInSection(*shelf, section); ++column)
                ids.push_back(source->mediaShelfItemIDForIndexPath(*shelf, *pf::IndexPath::make(section, column)).value_or("?"));
        EXPECT_EQ(ids, c.ids);
        // Section 5 does not exist in these pages. The identifier comes back as an empty optional,
        // whereas the item and the title are present answers holding a null control, hence the
        // dereference.
        EXPECT_FALSE(source->mediaShelfItemIDForIndexPath(*shelf, *pf::IndexPath::make(5, 9)));
        EXPECT_FALSE(*source->mediaShelfItemAtIndexPath(*shelf, *pf::IndexPath::make(5, 9)));
        EXPECT_FALSE(*source->mediaShelfTitleForSectionAtIndex(*shelf, 7));
    }
    auto source = pf::make<KRXFeedDataSource>(sectioned);
    auto found = *source->mediaShelfIndexPathForItemID(*shelf, "c");
    ASSERT_TRUE(found);
    // Section first, then column: "c" is the only item of the second section.
    EXPECT_EQ(found->indexes(), (std::vector<int32_t>{1, 0}));
    EXPECT_FALSE(*source->mediaShelfIndexPathForItemID(*shelf, "zzz"));
    auto title = pf::dynamicCast<GXTextControl>(*source->mediaShelfTitleForSectionAtIndex(*shelf, 0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "One");
    EXPECT_FALSE(*source->mediaShelfTitleForSectionAtIndex(*shelf, 1)) << "no title, no text";
}

TEST_F(FeedDataSourceTest, LaterSectionsWithItemsAreDividedFromTheOnesBefore) {
    // The third section is empty on purpose. It still counts as a section but gets no divider, and
    // the first gets none because nothing stands before it.
    auto source = pf::make<KRXFeedDataSource>(element(shelfXML({{"a"}, {"b", "c"}, {}})));
    EXPECT_EQ(source->numberOfSectionsInMediaShelf(*shelf), 3);
    EXPECT_FALSE(*source->mediaShelfSectionHeaderForSection(*shelf, 0));
    EXPECT_TRUE(pf::dynamicCast<GXVerticalDividerControl>(*source->mediaShelfSectionHeaderForSection(*shelf, 1)));
    EXPECT_FALSE(*source->mediaShelfSectionHeaderForSection(*shelf, 2)) << "an empty section has none";
    auto title = pf::dynamicCast<GXTextControl>(*source->mediaShelfTitleForSectionAtIndex(*shelf, 1));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Section 1");
    auto found = *source->mediaShelfIndexPathForItemID(*shelf, "c");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->indexes(), (std::vector<int32_t>{1, 1}));
}

TEST_F(FeedDataSourceTest, GridsAnswerTheirItemsByIndexAndIdentifier) {
    auto source = pf::make<KRXFeedDataSource>(element("<grid id=\"g\"><items>" + posters({"a", "b", "c"}) + "</items></grid>"));
    // The column count is whatever was set, independent of the items: four columns are reported
    // for three items.
    source->setGridColumnCount(4);
    EXPECT_EQ(source->numberOfItemsInGrid(*grid), 3);
    EXPECT_EQ(source->numberOfColumnsInGrid(*grid), 4);
    EXPECT_EQ(source->gridItemIDAtIndex(*grid, 1), "b");
    EXPECT_EQ(source->gridIndexForItemID(*grid, "c"), 2);
    // An unknown identifier gives the largest int32 value, not -1, so a caller has to compare the
    // result with the item count before using it as an index.
    EXPECT_EQ(source->gridIndexForItemID(*grid, "unknown"), 2147483647);
    EXPECT_TRUE(pf::dynamicCast<GXPosterControl>(*source->gridItemAtIndex(*grid, 0)));
    EXPECT_FALSE(*source->gridItemAtIndex(*grid, 3));
    // One entry proves two things: the identifier lookups above made no controls, and index 3,
    // just past the end, was turned down before a maker was called.
    EXPECT_EQ(asked.made, std::vector<std::string>{"a"});
}

// Heights

TEST_F(FeedDataSourceTest, AUniformGridAsksTheFactoryForOneItemHeightOnly) {
    // The first request is for index 1 so that the record shows which item was measured. "b" is
    // asked once, and its 150 then serves indexes 0 and 2 as well.
    auto source = pf::make<KRXFeedDataSource>(element("<grid id=\"g\"><items>" + posters({"a", "b", "c"}) + "</items></grid>"));
    EXPECT_EQ(source->gridHeightForItemAtIndex(*grid, 1), 150) << "the fraction is cut off";
    EXPECT_EQ(source->gridHeightForItemAtIndex(*grid, 0), 150);
    EXPECT_EQ(source->gridHeightForItemAtIndex(*grid, 2), 150);
    EXPECT_EQ(asked.heights, std::vector<std::string>{"b"});

    // With variable heights the stored uniform height no longer answers, so index 2 is measured
    // itself and "c" joins the record.
    source->setUsesVariableItemHeight(true);
    source->gridHeightForItemAtIndex(*grid, 2);
    EXPECT_EQ(asked.heights, (std::vector<std::string>{"b", "c"}));

    auto preset = pf::make<KRXFeedDataSource>(pf::Value::dictionary({{"items", items({"x"})}}));
    // The dictionary height function would have said 120. Getting 90 with the record still at two
    // entries shows it was not consulted.
    preset->setItemHeight(90);
    EXPECT_EQ(preset->gridHeightForItemAtIndex(*grid, 0), 90) << "a height the maker set wins";
    EXPECT_EQ(asked.heights.size(), 2u);
}

TEST_F(FeedDataSourceTest, TallMoviePostersOfAnActionCollectionShowTheLargePlaceholder) {
    // The two heights lie on either side of the limit for the large placeholder. Both go through
    // screen scaling before they are set.
    for (auto [height, large] : {std::pair{250.0f, true}, std::pair{180.0f, false}}) {
        SCOPED_TRACE(height);
        pf::Value page = pf::Value::dictionary({{"items", items({"a"})}});
        page.mutableDictionary()["items"].append(pf::Value::dictionary({{"type", "text"}, {"identifier", "t"}}));
        auto source = pf::make<KRXFeedDataSource>(page, "action-collection");
        source->setItemHeight(GXScaleHeightToScreen(height));
        auto poster = pf::dynamicCast<GXPosterControl>(*source->gridItemAtIndex(*grid, 0));
        ASSERT_TRUE(poster);
        EXPECT_EQ(poster->defaultImage() != nullptr, large);
        EXPECT_TRUE(*source->gridItemAtIndex(*grid, 1)) << "other kinds are left as made";

        // Same page and same height, but another collection type: even at 250 the poster gets no
        // default image, so height alone does not decide.
        auto elsewhere = pf::make<KRXFeedDataSource>(page, "shelfList");
        elsewhere->setItemHeight(GXScaleHeightToScreen(height));
        EXPECT_FALSE(pf::dynamicCast<GXPosterControl>(*elsewhere->gridItemAtIndex(*grid, 0))->defaultImage());
    }
}

// Configuration and cache

TEST_F(FeedDataSourceTest, TheInitialConfigurationCoversTheItemsMadeInTheFirstTurn) {
    auto source = pf::make<KRXFeedDataSource>(pf::Value::dictionary({{"items", items({"a", "b", "c"})}}));
    KRXFeedControlFactoryConfig quiet;
    quiet.posterLoadsWithoutAnimations = true;
    source->setInitialControlFactoryConfig(quiet);
    // Two items are made before the loop runs again, and both must see the quiet setting. The
    // source has already given up its initial configuration by the check below, yet the setting
    // holds until the turn ends, so the record reads true, true, false.
    source->gridItemAtIndex(*grid, 0);
    source->gridItemAtIndex(*grid, 1);
    EXPECT_FALSE(source->initialControlFactoryConfig());
    ui().runUntilIdle();
    source->gridItemAtIndex(*grid, 2);
    EXPECT_EQ(asked.quietPosters, (std::vector<bool>{true, true, false}));
}

TEST_F(FeedDataSourceTest, CachedControlsAreHandedOutAgain) {
    auto source = pf::make<KRXFeedDataSource>(element(shelfXML({{"a", "b"}})));
    auto first = *source->mediaShelfItemAtIndexPath(*shelf, *pf::IndexPath::make(0, 0));
    // Compared with a reference that is still held, so the second control cannot merely reuse the
    // address of a freed first one.
    EXPECT_NE(*source->mediaShelfItemAtIndexPath(*shelf, *pf::IndexPath::make(0, 0)), first) << "no cache by default";
    source->setCacheControls(true);
    auto cached = *source->mediaShelfItemAtIndexPath(*shelf, *pf::IndexPath::make(0, 1));
    EXPECT_EQ(*source->mediaShelfItemAtIndexPath(*shelf, *pf::IndexPath::make(0, 1)), cached);
    // "a" appears twice because both requests came before caching was switched on; "b" appears
    // once because its second request was answered from the cache.
    EXPECT_EQ(asked.made, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(FeedDataSourceTest, AReloadedPageRefreshesCachedControlsInPlaceUnlessItsShapeChanged) {
    auto source = pf::make<KRXFeedDataSource>(element(shelfXML({{"a", "b"}, {"c"}})));
    source->setCacheControls(true);
    shelf->setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(source));
    shelf->setFrame({0, 0, 1000, 300});
    // Asking for all three items fills the cache, and holding them here keeps the old controls
    // alive so the later identity checks are reliable.
    std::vector<pf::Ref<GXControl>> before;
    for (auto [section, column] : {std::pair{0, 0}, {0, 1}, {1, 0}})
        before.push_back(*source->mediaShelfItemAtIndexPath(*shelf, *pf::IndexPath::make(section, column)));

    // A new element with the same sections and item counts. Each cached control is offered its new
    // item in section order, and since none refuses, the cache keeps its three entries.
    auto same = element(shelfXML({{"a", "b"}, {"c"}}));
    source->updateShelfWithFeedElement(*shelf, same);
    EXPECT_EQ(asked.updated, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(source->feedElement(), same);
    EXPECT_EQ(source->cachedControlCount(), 3u) << "kept: every control took its new item";
    EXPECT_EQ(*source->mediaShelfItemAtIndexPath(*shelf, *pf::IndexPath::make(0, 1)), before[1]);

    // Emptied so that the next check sees only what the repeated update did. An identical element
    // must return early without touching the controls.
    asked.updated.clear();
    source->updateShelfWithFeedElement(*shelf, same);
    EXPECT_TRUE(asked.updated.empty()) << "the same element again changes nothing";

    // Section 0 grows from two items to three. The cached positions can no longer be trusted to
    // match, so the cache is dropped and "b" is made anew even though its own item did not change.
    auto grown = element(shelfXML({{"a", "b", "d"}, {"c"}}));
    source->updateShelfWithFeedElement(*shelf, grown);
    EXPECT_EQ(source->feedElement(), grown);
    EXPECT_EQ(source->numberOfSectionsInMediaShelf(*shelf), 2);
    EXPECT_EQ(source->mediaShelfNumberOfColumnsInSection(*shelf, 0), 3);
    EXPECT_NE(*source->mediaShelfItemAtIndexPath(*shelf, *pf::IndexPath::make(0, 1)), before[1]) << "the cache went";

    // A control that cannot take its new item reloads the grid.
    auto gridSource = pf::make<KRXFeedDataSource>(element("<grid id=\"g\"><items>" + posters({"a", "b"}) + "</items></grid>"));
    gridSource->setCacheControls(true);
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(gridSource));
    // Only index 1 is cached, so the outcome of both updates below rests on this one control: "b"
    // keeps it, and "rebuilt-b" makes the refresh hand back another, which replaces it.
    auto kept = *gridSource->gridItemAtIndex(*grid, 1);
    gridSource->updateGridWithFeedElement(*grid, element("<grid id=\"g\"><items>" + posters({"a", "b"}) + "</items></grid>"));
    EXPECT_EQ(*gridSource->gridItemAtIndex(*grid, 1), kept);
    gridSource->updateGridWithFeedElement(*grid, element("<grid id=\"g\"><items>" + posters({"a", "rebuilt-b"}) + "</items></grid>"));
    EXPECT_NE(*gridSource->gridItemAtIndex(*grid, 1), kept);
    EXPECT_EQ(gridSource->gridItemIDAtIndex(*grid, 1), "rebuilt-b");
}

// Focus scripts

TEST_F(FeedDataSourceTest, FocusScriptsGetTheIndexPathOfTheFocusedItem) {
    auto shelfSource = pf::make<KRXFeedDataSource>(
        element(shelfXML({{"a"}, {"b"}}, "onItemFocused=\"shelfFocus = indexPath;\"")));
    // The script receives the path as an array, here [1,0] for section 1, column 0; a grid passes
    // an array of one number.
    shelfSource->mediaShelfDidFocusItemAtIndexPath(*shelf, *pf::IndexPath::make(1, 0));
    auto gridSource = pf::make<KRXFeedDataSource>(
        element("<grid id=\"g\" onItemFocused=\"gridFocus = indexPath;\"><items>" + posters({"a"}) + "</items></grid>"));
    // The grid holds a single item, yet index 3 is passed on to the script unchanged: the focus
    // call does not check it against the item count.
    EXPECT_TRUE(gridSource->gridDidFocusItemAtIndex(*grid, 3));
    // The context is drained before the globals are read, so both handlers have finished by then.
    drainContext();
    EXPECT_EQ(vtest::scriptJSON(context, "shelfFocus"), "[1,0]");
    EXPECT_EQ(vtest::scriptJSON(context, "gridFocus"), "[3]");
}

TEST_F(FeedDataSourceTest, ABrokenFocusScriptIsLoggedAndFocusGoesOn) {
    struct Case {
        const char* script;
        const char* prefix;
    };
    // One script compiles and fails when run, the other does not compile at all; each stage has
    // its own log prefix. Single quotes are used because the script sits inside a double-quoted
    // attribute.
    for (const Case& c : {Case{"throw new Error('no');", "Exception while executing onItemFocused script. "},
                          Case{"this is not a script", "Exception while compiling onItemFocused script. "}}) {
        SCOPED_TRACE(c.script);
        // Records from the previous pass are cleared, otherwise the second pass would count two
        // lines instead of one.
        ui().clearRecords();
        auto source = pf::make<KRXFeedDataSource>(element(
            std::string("<grid id=\"g\" onItemFocused=\"") + c.script + "\"><items>" + posters({"a"}) + "</items></grid>"));
        // Returns true although the script fails, so a faulty page cannot block focus from moving.
        EXPECT_TRUE(source->gridDidFocusItemAtIndex(*grid, 0));
        drainContext();
        const auto lines = jsLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.prefix, 0), 0u) << lines[0];
    }
    // A dictionary page has no focus script.
    auto plain = pf::make<KRXFeedDataSource>(pf::Value::dictionary({{"items", items({"a"})}}));
    EXPECT_TRUE(plain->gridDidFocusItemAtIndex(*grid, 0));
}

// Paged grids

TEST_F(FeedDataSourceTest, PagedGridsCarryTheSelectedRowToTheNextPage) {
    struct Case {
        uint32_t from, to;
        int32_t columns, selected, itemsOnNewPage, expected;
    };
    // With 4 columns, selection 6 lies in row 6 / 4 = 1. Going right lands on 1 * 4 = 4, going
    // left on 4 + 3 = 7. With only 5 items 7 does not exist, and the last row starts at 4. With 0
    // columns taken as 1, selection 3 is row 3, so the result is 3.
    const std::vector<Case> cases = {
        {1, 2, 4, 6, 8, 4},  // right: the row's first column
        {1, 0, 4, 6, 8, 7},  // left: its last
        {1, 0, 4, 6, 5, 4},  // past the end: the last row's first item
        {1, 0, 4, 6, 0, 2147483647},  // an empty page has nothing to select
        {1, 2, 0, 3, 8, 3},  // no columns count as one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " columns " << c.columns);
        pf::Value pages = pf::Value::array();
        for (int page = 0; page < 3; ++page) {
            // Only the page being entered gets the special item count; the others keep 8, enough
            // for the starting selection to be valid.
            const int32_t count = uint32_t(page) == c.to ? c.itemsOnNewPage : 8;
            pf::Value grid = pf::Value::dictionary({{"type", "grid"}, {"identifier", "page" + std::to_string(page)}});
            // The count travels in the page dictionary and is read back below, when the items for
            // that page's grid are built.
            grid.setObjectForKey(count, "count");
            pages.append(grid);
        }
        auto source = pf::make<KRXFeedPagedGridDataSource>(pages, nullptr);
        auto view = pf::make<GXPagedView>();
        std::vector<pf::Ref<KRXFeedDataSource>> feeds;
        for (uint32_t page = 0; page < 3; ++page) {
            auto made = pf::dynamicCast<GXGridView>(source->pagedViewItemForPage(*view, page));
            ASSERT_TRUE(made);
            EXPECT_TRUE(made->inhibitsScrollFocusForChildren());
            std::vector<const char*> ids(size_t(pages[page]["count"].intValue()), "x");
            pf::Value list = pf::Value::array();
            // The items share one identifier, so the expected positions can only come from index
            // arithmetic, not from matching names.
            for (size_t i = 0; i < ids.size(); ++i) list.append(pf::Value::dictionary({{"type", "text"}, {"identifier", "x"}}));
            auto feed = pf::make<KRXFeedDataSource>(pf::Value::dictionary({{"items", list}}));
            feed->setGridColumnCount(c.columns);
            made->setDataSource(pf::IWeak<GXGridViewDataSource>(feed));
            made->setFrame({0, 0, 1000, 600});
            made->setItemHeight(float(KRXNormFromHeight(40, kKRXReferenceResolutionScreen)));
            made->reload();
            // The grid was given only an IWeak to its source, so this list holds the owning
            // reference until the page switch has been checked.
            feeds.push_back(feed);
            EXPECT_EQ(source->pagedViewItemForPage(*view, page), made) << "made once";
        }
        // The pages side by side on the screen, the shown one focused, as the paged view has them.
        auto container = pf::make<GXControl>();
        container->setAcceptsFocus(true);
        std::vector<pf::Ref<GXControl>> grids;
        for (uint32_t page = 0; page < 3; ++page) grids.push_back(source->pagedViewItemForPage(*view, page));
        container->setControls(grids);
        ui().pushController(GXController::controllerWithContentControl(container));
        ui().runUntilIdle();
        // Focus is set after the controller has been pushed and the loop has settled, and the
        // selection only after that.
        container->setFocusedControl(grids[c.from].get());
        ui().runUntilIdle();
        pf::dynamicCast<GXGridView>(grids[c.from])->setSelection(c.selected);
        // Stops here if the starting selection did not take, since the carried row would then be
        // computed from the wrong position.
        ASSERT_EQ(pf::dynamicCast<GXGridView>(grids[c.from])->selection(), c.selected);
        // The order matters: the source is told before the switch, focus moves to the new page,
        // and then it is told again. The selection is checked after the second call.
        source->pagedViewWillSwitchToPageAtIndexFromPageAtIndex(*view, c.to, c.from);
        container->setFocusedControl(grids[c.to].get());
        source->pagedViewDidSwitchToPageAtIndexFromPageAtIndex(*view, c.to, c.from);
        EXPECT_EQ(pf::dynamicCast<GXGridView>(source->pagedViewItemForPage(*view, c.to))->selection(), c.expected);
    }
}

TEST_F(FeedDataSourceTest, APagedGridPageThatIsNoGridIsLoggedAndTriedAgain) {
    auto paged = element("<pagedGrid id=\"p\"><grid id=\"g0\"><items/></grid><label id=\"l\"/></pagedGrid>");
    auto source = pf::make<KRXFeedPagedGridDataSource>(paged);
    auto view = pf::make<GXPagedView>();
    // In the element form the label child is left out of the page count, so index 1 is past the
    // end and gives null without a maker being asked.
    EXPECT_EQ(source->pageCountForPagedView(*view), 1u) << "only the grid children are pages";
    EXPECT_TRUE(source->pagedViewItemForPage(*view, 0));
    EXPECT_FALSE(source->pagedViewItemForPage(*view, 1));

    // A dictionary list is not filtered this way: the text entry is a page, its maker runs, and
    // the result is rejected because it is not a grid.
    pf::Value pages = pf::Value::array({pf::Value::dictionary({{"type", "text"}, {"identifier", "t"}})});
    auto dictionaries = pf::make<KRXFeedPagedGridDataSource>(pages, nullptr);
    EXPECT_FALSE(dictionaries->pagedViewItemForPage(*view, 0));
    EXPECT_FALSE(dictionaries->pagedViewItemForPage(*view, 0));
    // A grid page is kept after it is first made, but a rejected one is not stored. Two requests
    // therefore mean two "t" entries and two log lines.
    EXPECT_EQ(asked.made, (std::vector<std::string>{"g0", "t", "t"})) << "each request tries again";
    const auto lines = feedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("4 paged grid has a non-grid page: ", 0), 0u) << lines[0];
    dictionaries->pagedViewDidSwitchToPageAtIndexFromPageAtIndex(*view, 0, 1);  // no grid: nothing
}

// Cyclers

TEST_F(FeedDataSourceTest, ACyclerMakesEachItemWhenItComesRound) {
    auto cycler = pf::make<KRXFeedCyclerController>(items({"a", "b"}), channel);
    auto control = pf::make<GXCyclerControl>();
    EXPECT_EQ(cycler->numberOfItemsInCycler(*control), 2);
    // Index 1 is asked for without index 0 ever being made. The record of just "b" shows that
    // items are not prepared ahead and that index 2, past the end, reaches no maker.
    EXPECT_TRUE(pf::dynamicCast<GXPosterControl>(cycler->cyclerItemAtIndex(*control, 1)));
    EXPECT_FALSE(cycler->cyclerItemAtIndex(*control, 2));
    // The cycler gives no answer of its own before a change, and being told of it does not make
    // the item either.
    EXPECT_EQ(cycler->cyclerWillCycleToItemAtIndex(*control, 1), std::nullopt);
    EXPECT_EQ(asked.made, std::vector<std::string>{"b"});
    // After an item is made, the factory's current merchant is the channel the cycler was
    // constructed with.
    EXPECT_EQ(F::currentMerchant(), channel);
}

}  // namespace
