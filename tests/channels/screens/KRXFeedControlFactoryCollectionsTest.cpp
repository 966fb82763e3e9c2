/*
 * Builds grids, paged grids, shelves and adorned shelves through the factory, on a 720-line and a
 * 1080-line screen, and checks the layout they get. A test describes a collection as a dictionary
 * or an element, then reads columns, margins, gaps and heights back from the view and from the
 * data source attached to it under kKRXFeedCollectionDataSourceKey. Template name, column count
 * and the first item decide the layout, so the larger tests run tables of such combinations. Gaps
 * are stored normalised to the screen and are converted back to points before they are compared.
 * Order matters around height lookups, which take no template name and therefore follow a make
 * call that does.
 */
#include "channels/pages/GXAdornedMediaShelfView.h"
#include "channels/screens/KRXFeedCollectionLayout.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedDataSource.h"
#include "channels/screens/KRXFeedPagedGridDataSource.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPagedView.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using F = KRXFeedControlFactory;

// Grids and shelves on both screens; values in 720-line points, with their 1080-line forms.
class KRXFeedControlFactoryCollections : public FeedMakerTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        // The size is chosen before the base fixture sets up, so whatever that prepares already
        // sees the right screen.
        useSize(GetParam().first, GetParam().second);
        FeedMakerTest::SetUp();
    }
    bool large() const { return GetParam().second == 1080; }
    // Picks the expected value for the current screen, the first argument for 720 lines and the
    // second for 1080.
    float at(float at720, float at1080) const { return large() ? at1080 : at720; }

    // Type and identifier are set last, so they win over the same keys in extra. Identifiers run
    // "item0", "item1" and so on, and a count of 0 gives an empty array.
    static pf::Value items(const char* type, int count, pf::Value extra = pf::Value::dictionary()) {
        pf::Value list = pf::Value::array();
        for (int i = 0; i < count; ++i) {
            pf::Value item = extra.isDictionary() ? extra : pf::Value::dictionary();
            item.setObjectForKey(type, "type");
            item.setObjectForKey("item" + std::to_string(i), "identifier");
            list.append(item);
        }
        return list;
    }
    // A null name is passed on as no template at all.
    pf::Ref<GXControl> make(const pf::Value& dictionary, const char* templateName) {
        return F::controlForDictionaryMerchantTemplateName(
            dictionary, merchant, templateName ? std::optional<std::string>(templateName) : std::nullopt);
    }
    // Fits grids and shelves. A paged grid keeps a KRXFeedPagedGridDataSource under the same key,
    // so its test reads the key itself.
    static pf::Ref<KRXFeedDataSource> sourceOf(GXControl& view) {
        return view.valueForKey(kKRXFeedCollectionDataSourceKey).objectValueAs<KRXFeedDataSource>();
    }
};

TEST_P(KRXFeedControlFactoryCollections, GridLayoutFollowsTheTemplateAndTheFirstItem) {
    // An untouched grid that supplies the default margins and gaps for rows where the layout sets
    // none.
    const auto bare = pf::make<GXGridView>();
    // Marks a value that the layout leaves alone. It has to be tested with isnan, because NAN is
    // not equal even to itself.
    const float none = NAN;
    // count is the number of items, columnCount what the page asks for, and columns what the data
    // source must report. Margins are fractions, the same on both screens. Gaps and heights are
    // points, the 1080 form being 1.5 times the 720 one with halves rounded up: 9 gives 13.5,
    // hence 14.
    struct Case {
        const char* name;
        const char* templateName;
        const char* type;
        int count;
        int columnCount;
        bool subtitle;
        int32_t columns;
        float leftMargin, margin, gap720, gap1080, height720, height1080, hgap720, hgap1080;
        int32_t navigation;
    } cases[] = {
        {"default count", "", "movie-poster", 2, 0, true, 7, 0.05f, 0.05f, 9, 14, none, none, none, none, 1},
        {"movie without subtitle", nullptr, "movie-poster", 2, -3, false, 7, 0.05f, 0.05f, 25, 38, none, none, none, none, 1},
        {"action 3 of 5", "action-collection", "movie-poster", 3, 5, false, 3, 0.139f, 0.139f, 0, 0, 460, 690, 78, 117, 1},
        {"action 5 of 4", "action-collection", "movie-poster", 5, 4, false, 4, 0.06f, 0.06f, 0, 0, 412, 618, 70, 105, 1},
        {"action 2 of 2", "action-collection", "movie-poster", 2, 2, false, 2, 0.269f, 0.269f, 0, 0, 460, 690, 78, 117, 1},
        {"action empty", "action-collection", "movie-poster", 0, 4, false, 1, none, none, none, none, none, none, none, none, 1},
        {"action of buttons", "action-collection", "action-button", 2, 0, false, 2, none, none, none, none, none, none, none, none, 1},
        {"split square", "listScrollerSplit", "squarePoster", 2, 3, false, 3, none, none, 23, 35, none, none, none, none, 0},
        {"dashed split square", "list-scroller-split", "square-poster", 2, 3, false, 3, none, none, 0, 0, none, none, none, none, 0},
        {"split 16:9", "list-scroller-split", "16By9-poster", 2, 3, false, 3, 0.0112f, 0.0112f, 20, 30, none, none, none, none, 0},
        {"square", nullptr, "square-poster", 2, 3, false, 3, 0.045f, 0.045f, 23, 35, none, none, none, none, 1},
        {"4:3", nullptr, "4By3-poster", 2, 3, false, 3, 0.05f, 0.05f, 20, 30, none, none, none, none, 1},
        {"user", nullptr, "parvel-user-poster", 2, 3, false, 3, 0.018f, 0.05f, 24, 36, none, none, none, none, 1},
        {"menu row", nullptr, "one-line-menu-item", 2, 3, false, 3, none, none, none, none, none, none, none, none, 1},
    };
    // An action collection has no more columns than items, but at least one: 3 items with a count
    // of 5 give 3, 5 items with a count of 4 give 4, and none give 1. Movie posters outside it
    // keep the requested count even with fewer items, and a count of 0 or -3 falls back to 7. A
    // subtitle on the first movie narrows the vertical gap from 25 points to 9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Value grid = pf::Value::dictionary(
            {{"type", "grid"},
             {"identifier", "g"},
             {"column-count", c.columnCount},
             {"items", items(c.type, c.count, pf::Value::dictionary({{"subtitle", c.subtitle ? "2019" : ""}}))}});
        auto view = pf::dynamicCast<GXGridView>(make(grid, c.templateName));
        ASSERT_TRUE(view);
        auto source = sourceOf(*view);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->gridColumnCount(), c.columns);
        EXPECT_FLOAT_EQ(view->leftMargin(), std::isnan(c.leftMargin) ? bare->leftMargin() : c.leftMargin);
        EXPECT_FLOAT_EQ(view->rightMargin(), std::isnan(c.margin) ? bare->rightMargin() : c.margin);
        const float gap = large() ? c.gap1080 : c.gap720;
        // The vertical gap is normalised to the screen's height and the horizontal one to its
        // width, so each needs its own conversion back to points.
        if (std::isnan(gap)) EXPECT_FLOAT_EQ(view->verticalGap(), bare->verticalGap());
        else EXPECT_NEAR(KRXNormToHeight(view->verticalGap()), gap, 0.01);
        const float height = large() ? c.height1080 : c.height720;
        // The item height is held in points already, so it is compared without conversion; 0 means
        // that the layout fixed none.
        EXPECT_NEAR(source->itemHeight(), std::isnan(height) ? 0 : height, 0.01);
        const float hgap = large() ? c.hgap1080 : c.hgap720;
        if (std::isnan(hgap)) EXPECT_FLOAT_EQ(view->horizontalGap(), bare->horizontalGap());
        else EXPECT_NEAR(KRXNormToWidth(view->horizontalGap()), hgap, 0.01);
        EXPECT_EQ(view->navigationBehavior(), c.navigation);
        // The two settings go together: the split rows, with behaviour 0, are also the ones that
        // ignore directional information.
        EXPECT_EQ(view->ignoreDirectionalInfoForFocus(), c.navigation == 0);
        EXPECT_EQ(view->identifier(), "g");
        EXPECT_EQ(view->defaultFocusIndex(), INT32_MAX) << "a dictionary names no default item";
        EXPECT_EQ(source->templateName(), c.templateName ? std::optional<std::string>(c.templateName) : std::nullopt);
        // The source serves both grids and shelves and so has more than one base; the cast
        // compares the same base pointer that the view holds.
        EXPECT_EQ(view->dataSource().get(), static_cast<GXGridViewDataSource*>(source.get()));
    }
    EXPECT_TRUE(feedLines().empty());
}

TEST_P(KRXFeedControlFactoryCollections, GridAndPagedGridElementsAndTheirDataSourcesLiveWithTheView) {
    // A columnCount of 0 asks for the default of 7. Only the first poster has a subtitle, and that
    // alone gives the 9 point gap checked below.
    auto grid = element("<grid id=\"g\" columnCount=\"0\" defaultSelection=\"1\"><items>"
                        "<moviePoster id=\"a\"><subtitle>S</subtitle></moviePoster><moviePoster id=\"b\"/></items></grid>");
    auto view = pf::dynamicCast<GXGridView>(F::controlForFeedElement(*grid));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->defaultFocusIndex(), 1);
    EXPECT_EQ(view->identifier(), "g");
    // Held weakly on purpose: a strong reference here would keep the source alive and defeat the
    // check after the view is released.
    pf::Weak<KRXFeedDataSource> source(sourceOf(*view));
    ASSERT_TRUE(source.strongRef());
    EXPECT_EQ(source.strongRef()->gridColumnCount(), 7);
    EXPECT_EQ(source.strongRef()->feedElement(), grid);
    EXPECT_NEAR(KRXNormToHeight(view->verticalGap()), at(9, 14), 0.01);
    // Drops the test's only strong reference to the grid, which must take the data source with it.
    view = nullptr;
    EXPECT_FALSE(source.strongRef()) << "the data source went with its grid";

    // A paged grid: one page per entry of "items", served with the current merchant.
    pf::Value paged = pf::Value::dictionary(
        {{"type", "paged-grid"},
         {"identifier", "p"},
         {"items", pf::Value::array({pf::Value::dictionary({{"type", "grid"}, {"items", items("movie-poster", 2)}}),
                                     pf::Value::dictionary({{"type", "grid"}, {"items", items("movie-poster", 1)}})})}});
    auto pages = pf::dynamicCast<GXPagedView>(make(paged, nullptr));
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->identifier(), "p");
    auto pagedSource = pages->valueForKey(kKRXFeedCollectionDataSourceKey).objectValueAs<KRXFeedPagedGridDataSource>();
    ASSERT_TRUE(pagedSource);
    EXPECT_EQ(pagedSource->pageCountForPagedView(*pages), 2u);
    EXPECT_EQ(pagedSource->merchant().get(), static_cast<GXMerchant*>(merchant.get()));
    // Pages are made on request by the data source, and each must be a full grid with a data
    // source of its own.
    auto firstPage = pf::dynamicCast<GXGridView>(pagedSource->pagedViewItemForPage(*pages, 0));
    ASSERT_TRUE(firstPage) << "each page is a grid of the factory";
    EXPECT_TRUE(sourceOf(*firstPage));

    // In an element the grids are direct children of the paged grid, where the dictionary lists
    // them under "items".
    auto pagedElement = element("<pagedGrid id=\"pe\"><grid id=\"g0\"><items/></grid><grid id=\"g1\"><items/></grid></pagedGrid>");
    auto fromElement = pf::dynamicCast<GXPagedView>(F::controlForFeedElement(*pagedElement));
    ASSERT_TRUE(fromElement);
    EXPECT_EQ(fromElement->identifier(), "pe");
    EXPECT_EQ(fromElement->dataSource()->pageCountForPagedView(*fromElement), 2u);
    // Must hold before the refusals below, so that the two lines compared at the end come from
    // them alone.
    EXPECT_TRUE(feedLines().empty());
    // Each maker takes only its own kind of element.
    EXPECT_FALSE(F::recordForTypeKey("pagedGrid")->createElement(*grid));
    EXPECT_FALSE(F::recordForTypeKey("shelf")->createElement(*grid));
    // The line names the type of the element handed in, not the maker that refused it, so both
    // read 'grid'.
    EXPECT_EQ(feedLines(), (std::vector<std::string>{"3 Unhandled type key 'grid'", "3 Unhandled type key 'grid'"}));
}

TEST_P(KRXFeedControlFactoryCollections, ShelfLayoutFollowsTheTemplateAndTheFirstItem) {
    // columnCount is what the page asks for and columns what the shelf must end up with. The
    // margin is a fraction that is the same on both screens, while the gap is in points for each.
    struct Case {
        const char* name;
        const char* templateName;
        pf::Value firstItems;  // the shelf's "items"
        int columnCount;
        int32_t columns;
        double margin;
        float gap720, gap1080;
        bool ignoresOnDemand, centered;
    };
    // These flags sit on the items, not on the shelf; the layout picks them up from the first
    // item.
    const pf::Value related = pf::Value::dictionary({{"related", true}});
    const pf::Value featured = pf::Value::dictionary({{"is-featured", true}});
    // With no positive count a shelf gets 7 columns, except golden posters in a shelf list, which
    // get 2, or 1 for a single item. In an action collection of movies the count also sets the
    // spacing: 3 columns give a margin of 0.139 and a gap of 78, 4 give 0.06 and 70, and 5 give
    // 0.06 and 55.
    const std::vector<Case> cases = {
        {"golden list of 5", "shelfList", items("golden-ratio-poster", 5), 0, 2, 0.11, 70, 105, true, false},
        {"golden list of 1", "shelf-list", items("golden-ratio-poster", 1), 0, 1, 0.11, 70, 105, true, false},
        {"list of movies", "shelfList", items("movie-poster", 3), 4, 4, 0.05, 0, 0, true, false},
        {"action buttons", "action-collection", items("action-button", 2), 0, 7, 0.05, 0, 0, true, true},
        {"action movies of 4", "action-collection", items("movie-poster", 6), 4, 4, 0.06, 70, 105, true, false},
        {"action movies of 3", "action-collection", items("movie-poster", 6), 3, 3, 0.139, 78, 117, true, false},
        {"action movies of 5", "action-collection", items("movie-poster", 6), 5, 5, 0.06, 55, 83, true, false},
        {"related", nullptr, items("movie-poster", 2, related), 0, 7, 0.05547, 33, 50, true, false},
        {"featured", nullptr, items("movie-poster", 2, featured), 0, 7, 0.057, 0, 0, false, false},
        {"button", nullptr, items("action-button", 2), 0, 7, 0.05, 23, 35, false, false},
        {"plain", "", items("16By9-poster", 2), -1, 7, 0.05, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Value shelfPage = pf::Value::dictionary(
            {{"type", "shelf"}, {"identifier", "s"}, {"column-count", c.columnCount}, {"items", c.firstItems}});
        auto shelf = pf::dynamicCast<GXMediaShelfView>(make(shelfPage, c.templateName));
        ASSERT_TRUE(shelf);
        EXPECT_EQ(shelf->columnCount(), c.columns);
        EXPECT_NEAR(shelf->coverflowMargin(), c.margin, 1e-6);
        EXPECT_NEAR(KRXNormToWidth(shelf->horizontalGap()), at(c.gap720, c.gap1080), 0.01);
        EXPECT_EQ(shelf->ignoresLoadAndDisplayOnDemand(), c.ignoresOnDemand);
        EXPECT_EQ(shelf->centered(), c.centered);
        EXPECT_EQ(shelf->identifier(), "s");
        auto source = sourceOf(*shelf);
        ASSERT_TRUE(source);
        // Compared through the shelf's data source base, the counterpart of the cast in the grid
        // test.
        EXPECT_EQ(shelf->dataSource().get(), static_cast<GXMediaShelfViewDataSource*>(source.get()));
        EXPECT_EQ(source->merchant().get(), static_cast<GXMerchant*>(merchant.get()));
        ASSERT_TRUE(source->initialControlFactoryConfig());
        EXPECT_FLOAT_EQ(shelf->frame().size.width, 0);
        // The width is left at 0 while the height is already final. The lookup comes after the
        // shelf is made, so it answers for the same template.
        EXPECT_FLOAT_EQ(shelf->frame().size.height, F::preferredHeightForDictionary(shelfPage));
    }
    EXPECT_TRUE(feedLines().empty());
}

TEST_P(KRXFeedControlFactoryCollections, ShelfHeightsItemsAndSections) {
    // The action collection's movie rows have fixed heights.
    pf::Value action = pf::Value::dictionary({{"type", "shelf"}, {"column-count", 4}, {"items", items("movie-poster", 6)}});
    // The control is dropped; the call is made for its template name, which the height lookup
    // below cannot be given.
    make(action, "action-collection");
    // Four columns of movies are 412 points high, the same figure as for the four-column action
    // grid.
    EXPECT_FLOAT_EQ(F::preferredHeightForDictionary(action), at(412, 618));
    // Elsewhere the shelf is as tall as its first item.
    pf::Value golden = pf::Value::dictionary({{"type", "shelf"}, {"items", items("golden-ratio-poster", 2)}});
    // Made without a template, so that the action collection's fixed heights no longer apply to
    // the lookups that follow.
    make(golden, nullptr);
    EXPECT_FLOAT_EQ(F::preferredHeightForDictionary(golden),
                    F::preferredHeightForDictionary(pf::Value::dictionary({{"type", "golden-ratio-poster"}})));

    // Without "items" the first section's items count for the margin and gap, but the golden
    // shelf list's narrow column count looks at "items" only.
    pf::Value sectioned = pf::Value::dictionary(
        {{"type", "shelf"},
         {"sections", pf::Value::array({pf::Value::dictionary({{"items", items("golden-ratio-poster", 1)}}),
                                        pf::Value::dictionary({{"items", items("golden-ratio-poster", 2)}})})}});
    auto shelf = pf::dynamicCast<GXMediaShelfView>(make(sectioned, "shelfList"));
    ASSERT_TRUE(shelf);
    // One golden item listed under "items" would give 1 column in this template; listed under
    // "sections" it leaves the default of 7.
    EXPECT_EQ(shelf->columnCount(), 7);
    EXPECT_NEAR(shelf->coverflowMargin(), 0.11, 1e-6);
    EXPECT_NEAR(KRXNormToWidth(shelf->horizontalGap()), at(70, 105), 0.01);
    // Only the first section is used: 1 item, not the 2 of the second section or all 3.
    EXPECT_EQ(KRXFeedShelfItems(sectioned).count(), 1u);

    // A first item of no registered height: none, said for the item and for the shelf.
    ui().clearRecords();
    pf::Value dividers = pf::Value::dictionary({{"type", "shelf"}, {"items", items("text-divider", 2)}});
    // Puts "no template" in force again after the shelf list above. Whatever this call logs is
    // cleared on the next line, so that only the height lookup is counted.
    make(pf::Value::dictionary({{"type", "text"}}), nullptr);
    ui().clearRecords();
    EXPECT_FLOAT_EQ(F::preferredHeightForDictionary(dividers), 0);
    const auto lines = feedLines();
    ASSERT_EQ(lines.size(), 2u);
    // Finding the text at position 0 makes this a prefix check, which leaves the rest of each line
    // open.
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("3 Error looking up height for ", 0), 0u) << line;

    // Shelf elements read their sections.
    auto fromElement = element("<shelf id=\"se\" center=\"true\" columnCount=\"0\"><sections>"
                               "<shelfSection><items><goldenPoster id=\"a\"/><goldenPoster id=\"b\"/></items></shelfSection>"
                               "<shelfSection><items><goldenPoster id=\"c\"/></items></shelfSection></sections></shelf>");
    make(pf::Value::dictionary({{"type", "text"}}), "shelfList");
    shelf = pf::dynamicCast<GXMediaShelfView>(F::controlForFeedElementTemplateName(*fromElement, "shelfList"));
    ASSERT_TRUE(shelf);
    // For an element the sections do count towards the narrow layout: the golden posters give 2
    // columns, where the dictionary with sections kept 7.
    EXPECT_EQ(shelf->columnCount(), 2);
    EXPECT_TRUE(shelf->centered());
    EXPECT_EQ(shelf->identifier(), "se");
    // The height of a golden poster, 341 points, or 512 on the larger screen (511.5 rounded up).
    EXPECT_FLOAT_EQ(shelf->frame().size.height, at(341, 512));
    // Weak again, to show that the shelf alone keeps its data source alive.
    pf::Weak<KRXFeedDataSource> source(sourceOf(*shelf));
    shelf = nullptr;
    EXPECT_FALSE(source.strongRef());
}

TEST_P(KRXFeedControlFactoryCollections, AdornedShelvesSetTheirPartsAndHeight) {
    // Not an adorned shelf: nothing, said in the system log.
    ui().captureLog({"FEED_PARSER", "system"}, 6);
    auto plain = element("<shelf id=\"s\"><sections/></shelf>");
    // Asks the adorned shelf's maker directly, so that a plain shelf reaches it at all.
    EXPECT_FALSE(F::recordForTypeKey("adornedShelf")->createElement(*plain));
    bool said = false;
    // Other lines may have been captured too, so one match on component, level and text is enough.
    for (const auto& line : ui().logLines())
        said |= line.component == "system" && line.level == 3 && line.message == "Incorrect feed element for adorned shelf.";
    EXPECT_TRUE(said);
    EXPECT_FALSE(make(pf::Value::dictionary({{"type", "adornedShelf"}}), nullptr)) << "elements only";

    // Pages may name pictures inside the shell's own folders.
    const std::string folder = pf::Bundle::mainBundle()->bundlePath();
    // Succeeds quietly if the folder is already there.
    std::filesystem::create_directories(folder);
    const std::string picture = folder + "/background.png";
    {
        // The picture's height of 800 is the number that returns as the view's height in the last
        // case below.
        const pf::Bytes png = vtest::markedPNG(1920, 800);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before any element refers to it.
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Without a loaded background the view is 700 points high at 1080 lines, scaled to 700 / 1.5 =
    // 466.667 at 720. A picture that cannot be found gives the same height. A loaded one gives its
    // own 800 on both screens, unscaled.
    struct Case {
        const char* name;
        std::string parts;
        float height720, height1080;
    } cases[] = {
        {"bare", "", 466.667f, 700},
        {"missing background", "<backgroundImage><src>file:///nowhere.png</src></backgroundImage>", 466.667f, 700},
        {"loaded background", "<backgroundImage><src>file://" + picture + "</src></backgroundImage>", 800, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto adorned = element("<adornedShelf id=\"a\" columnCount=\"3\">" + c.parts +
                               "<sections><shelfSection><items><moviePoster id=\"m\"/></items></shelfSection></sections>"
                               "</adornedShelf>");
        auto view = pf::dynamicCast<GXAdornedMediaShelfView>(F::controlForFeedElement(*adorned));
        ASSERT_TRUE(view);
        EXPECT_NEAR(view->frame().size.height, at(c.height720, c.height1080), 0.01);
        // Unlike a plain shelf, which starts with a width of 0, the adorned view and its inner
        // shelf span the whole interface at once.
        EXPECT_FLOAT_EQ(view->frame().size.width, GXWindow::interfaceFrame().size.width);
        // A plain pointer into the adorned view, good only while view is held.
        GXMediaShelfView* inner = view->mediaShelf();
        ASSERT_TRUE(inner);
        EXPECT_FLOAT_EQ(inner->frame().size.width, GXWindow::interfaceFrame().size.width);
        EXPECT_EQ(inner->columnCount(), 3);
        EXPECT_EQ(inner->identifier(), "a");
        // The data source hangs on the inner shelf, the view that shows the items, so it is looked
        // up there.
        EXPECT_TRUE(inner->valueForKey(kKRXFeedCollectionDataSourceKey).objectValueAs<KRXFeedDataSource>());
        EXPECT_FALSE(view->slug());
        EXPECT_FALSE(view->title());
        EXPECT_FALSE(view->titleImage());
        EXPECT_FALSE(view->subtitle());
        EXPECT_FALSE(view->logoImage());
        EXPECT_FALSE(view->actionButton());
        // The background control exists whenever the element names a picture, even one that fails
        // to load; only the height tells the two cases apart.
        EXPECT_EQ(bool(view->backgroundImage()), !c.parts.empty());
    }

    auto full = element("<adornedShelf id=\"f\"><slug>NEW</slug><title>Title</title><subtitle>Sub</subtitle>"
                        "<actionButton id=\"b\" accessibilityLabel=\"Play all\"><title>Play</title></actionButton>"
                        "<sections><shelfSection><items><moviePoster id=\"m\"/></items></shelfSection></sections>"
                        "</adornedShelf>");
    auto view = pf::dynamicCast<GXAdornedMediaShelfView>(F::controlForFeedElement(*full));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->slug());
    EXPECT_EQ(view->slug()->text(), "NEW");
    ASSERT_TRUE(view->title());
    // The title may shrink to half its size to fit.
    EXPECT_FLOAT_EQ(view->title()->minimumScaleFactor(), 0.5f);
    ASSERT_TRUE(view->subtitle());
    EXPECT_EQ(view->subtitle()->text(), "Sub");
    ASSERT_TRUE(view->actionButton());
    // The visible title comes from the title child and not from the accessibility label "Play
    // all".
    EXPECT_EQ(view->actionButton()->title(), "Play");
    // The padding is 18 points against the 1080-line reference whatever the screen, so one
    // normalised value holds for both runs.
    EXPECT_NEAR(view->actionButton()->padding(), KRXNormFromWidth(18, kKRXReferenceResolution1080), 1e-9);
    EXPECT_FALSE(view->backgroundImage());
}

// Runs every TEST_P above twice. The pairs are width and height, and the height is what large()
// and at() go by.
INSTANTIATE_TEST_SUITE_P(Screens, KRXFeedControlFactoryCollections, testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
