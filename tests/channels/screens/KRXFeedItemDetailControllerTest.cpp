// The item-detail template (the detail table's columns, rows, header and wrapped cells, display
// modes on Up, more info on Down) and the plain item-detail screen it serves (what it reads from
// either form of page, its cells, headers, metadata lines and in-place updates).

#include "channels/pages/KRXItemDetailView.h"
#include "channels/screens/KRXFeedItemDetailController.h"
#include "channels/screens/KRXFeedItemDetailControllerTemplate.h"
#include "channels/screens/KRXWrapperControl.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/KRXFeedItemDetailDoubles.h"
#include "tests/channels/screens/RecordingMoreInfoScreen.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXTableView.h"
#include "ui/widgets/KRXImageAndTextControl.h"

#include <cmath>
#include <set>

using namespace detailtest;

namespace {

// A detail screen of the test's own: a 1000-wide table, cells of 120 × 20 that ask for wrapping
// when told to, and the display modes it is given.
class TestDetail final : public KRXFeedItemDetailControllerTemplate {
public:
    // Neither constructor builds the view. A screen made this way has no table until _initView has
    // run, so tests go through make() or call _initViewForTesting() themselves.
    TestDetail(const pf::Ref<KRXFeedRootElement>& element, std::set<int32_t> modes, bool wraps)
        : KRXFeedItemDetailControllerTemplate(element), supported(std::move(modes)), wrapsCells(wraps) {}
    TestDetail(const pf::Value& dictionary, std::set<int32_t> modes, bool wraps)
        : KRXFeedItemDetailControllerTemplate(dictionary), supported(std::move(modes)), wrapsCells(wraps) {}
    // The defaults give a screen that supports mode 0 alone and asks for wrapped cells, so a test
    // names a mode set or a wrap flag just when it matters there.
    static pf::Ref<TestDetail> make(const pf::Ref<KRXFeedRootElement>& element, std::set<int32_t> modes = {0},
                                    bool wraps = true) {
        auto detail = pf::make<TestDetail>(element, std::move(modes), wraps);
        // Must follow construction: the view setup reaches the override below that creates the
        // table, and a virtual call made from a base constructor would not get to it.
        detail->_initView();
        return detail;
    }
    // Borrowed pointer, owned by the screen; null until _initView has run. The tests dereference
    // it straight after make(), which has already done that step.
    GXTableView* table() const { return _table.get(); }
    // Lets a test finish a screen built from a dictionary, since make() accepts an element page
    // and nothing else.
    void _initViewForTesting() { _initView(); }

    std::set<int32_t> supported;
    // Read again for each cell request, so a test can flip it on a live screen and see the effect
    // on the next cell without building another page.
    bool wrapsCells;

private:
    // Private, so a TestDetail cannot be put on the stack or deleted directly through its own
    // type; the tests hold it by pf::Ref.
    ~TestDetail() override = default;
    void _initViewWithData() override {
        _table = pf::make<GXTableView>();
        setView(_table);
    }
    void _updateViewWithDataLoadType(KRXFeedRootElement&, int) override {}
    GXTableView* _tableView() const override { return _table.get(); }
    // A round width keeps the shares easy to check: two columns of weight 50 get 500 each, and a
    // lone column of weight 100 gets the full 1000.
    float _maxTableWidth() const override { return 1000; }
    pf::Ref<GXControl> _viewForTableCellColumnDefinitionDataColumnWidthWrapControlForAlignment(
        const pf::Value&, const pf::Value&, float, bool& wrap) override {
        // wrap is an out-parameter: the template reads it after the call to decide whether the
        // returned cell is to be sized and aligned or left alone. The fixed 120 × 20 size is what
        // makes the expected offsets computable.
        wrap = wrapsCells;
        return pf::make<Sized<GXControl>>(pf::Size{120, 20});
    }
    // No header control is supplied, yet the height test expects 42 for a titled column, so that
    // height has to come from the page's titles and not from a control made here.
    pf::Ref<GXControl> _viewForTableColumnHeaderColumnWidth(const pf::Value&, float) override { return nullptr; }
    bool _supportsViewDisplayMode(int32_t mode) override { return supported.count(mode) > 0; }
    GXMetadataLinesLayer* _linesLayer() const override { return nullptr; }

    pf::Ref<GXTableView> _table;
};

// Each part serves a case: equal weights for the width split, one titled and one untitled column
// for the headers, a row of labels against a row with an image for the heights, and a query on the
// image URL to show that logging drops it.
constexpr const char* kTablePage =
    "<itemDetail id=\"d\"><title>Film</title><table><columnDefinitions>"
    "<columnDefinition alignment=\"right\" width=\"50\"><title>Length</title></columnDefinition>"
    "<columnDefinition alignment=\"center\" width=\"50\"/></columnDefinitions>"
    "<rows><row><label>a</label><label>b</label></row>"
    "<row><label>c</label><image>http://127.0.0.1:9/x.png?token=secret</image></row></rows></table></itemDetail>";

// The value 1 marks a press; a release carries 0 and has to be sent without this helper. The
// result tells whether the screen took the event.
bool press(GXControl& screen, int32_t action) {
    return screen.gxEventAction(*GXEvent::eventWithActionValue(action, 1));
}

const pf::Value& attributesOf(GXControl* control) {
    // Static because the function returns a reference: the fallback for a null control, a control
    // that is not text or a text without a string must outlive the call.
    static const pf::Value none;
    auto* text = dynamic_cast<GXTextControl*>(control);
    return text && text->attributedString() ? text->attributedString()->attributesAtIndex(0) : none;
}

void expectColor(const pf::Value& attributes, double gray, double alpha) {
    auto color = attributes[pf::kTextForegroundColorAttribute].objectValueAs<PFColor>();
    // A failed ASSERT here leaves this helper and not the calling test. It guards the dereferences
    // below when the attribute is missing or is not a colour.
    ASSERT_TRUE(color);
    EXPECT_NEAR(color->red(), gray, 1e-6);
    EXPECT_NEAR(color->green(), gray, 1e-6);
    EXPECT_NEAR(color->alpha(), alpha, 1e-6);
}

}  // namespace

using KRXFeedItemDetailControllerTemplateTest = DetailScreenTest;
// Runs each test of the suite once per entry in kBothSizes, with the printed size as the name
// suffix. Expected numbers that depend on the size are picked with at1080() inside the tests.
INSTANTIATE_TEST_SUITE_P(Sizes, KRXFeedItemDetailControllerTemplateTest, testing::ValuesIn(kBothSizes),
                         [](const auto& info) { return PrintToString(info); });

TEST_P(KRXFeedItemDetailControllerTemplateTest, ColumnsShareTheTableWidthAndWrappedCellsFollowTheirAlignment) {
    auto detail = TestDetail::make(page(kTablePage));
    GXTableView& table = *detail->table();
    EXPECT_EQ(detail->numberOfRowsInTableView(table), 2);
    EXPECT_EQ(detail->numberOfColumnsInTableView(table), 2);
    EXPECT_EQ(detail->numberOfHeaderColumnsInTableView(table), 2);
    // Widths are weights, not pixels: 50 out of a total of 50 + 50, times the table width of 1000,
    // gives 500. Header columns use the same split, so titles line up with their cells.
    EXPECT_FLOAT_EQ(detail->tableViewWidthForColumn(table, 0), 500);
    EXPECT_FLOAT_EQ(detail->tableViewWidthForHeaderColumn(table, 1), 500);

    // "right": a wrapper as wide as the column, the cell against its right edge.
    pf::Ref<GXControl> right = detail->tableViewItemForRowInColumn(table, 0, 0);
    ASSERT_TRUE(pf::dynamicCast<KRXWrapperControl>(right));
    EXPECT_EQ(right->frame(), (pf::Rect{0, 0, 500, detail->tableViewHeightForRow(table, 0)}));
    // Stops the test before the index below could read past an empty list.
    ASSERT_EQ(right->subviews().size(), 1u);
    // The wrapper is 500 wide and the cell 120, so the right edge puts the cell at x = 500 - 120 =
    // 380.
    EXPECT_EQ(right->subviews()[0]->frame(), (pf::Rect{380, 0, 120, 20}));
    // "center": the sized cell itself.
    pf::Ref<GXControl> center = detail->tableViewItemForRowInColumn(table, 0, 1);
    ASSERT_TRUE(center);
    // The cell asked for wrapping here too; it is the centre alignment that makes the wrapper
    // unnecessary.
    EXPECT_FALSE(pf::dynamicCast<KRXWrapperControl>(center));
    EXPECT_EQ(center->frame(), (pf::Rect{0, 0, 120, 20}));

    // A cell that asks for no wrapping comes back as it was made.
    detail->wrapsCells = false;
    pf::Ref<GXControl> plain = detail->tableViewItemForRowInColumn(table, 0, 0);
    EXPECT_FALSE(pf::dynamicCast<KRXWrapperControl>(plain));
    // An empty frame shows that sizing is skipped as well as wrapping: the control would ask for
    // 120 × 20, but nobody has applied it.
    EXPECT_EQ(plain->frame(), pf::Rect{});
}

TEST_P(KRXFeedItemDetailControllerTemplateTest, RowsAndTheHeaderAreAsHighAsTheirCellsAndTitlesAsk) {
    auto titled = TestDetail::make(page(kTablePage));
    auto untitled = TestDetail::make(page("<itemDetail><table><columnDefinitions><columnDefinition width=\"100\"/>"
                                          "</columnDefinitions><rows><row><label>a</label></row></rows></table>"
                                          "</itemDetail>"));
    // The property-list form of a page: rows are plain arrays of cells, and the column key is
    // spelled column-definitions. It has no titles, so it also covers the zero header height for
    // this form.
    auto dictionary = pf::Value::dictionary(
        {{"table", pf::Value::dictionary(
                       {{"column-definitions", pf::Value::array({pf::Value::dictionary({{"width", 100}})})},
                        {"rows", pf::Value::array({pf::Value::array({"a"})})}})}});
    // The mode set is spelled out because a bare brace list cannot be deduced through a forwarding
    // function such as pf::make.
    auto plist = pf::make<TestDetail>(dictionary, std::set<int32_t>{0}, true);
    plist->_initViewForTesting();
    // This one table is also handed to the property-list screen below. Its answers must come from
    // its own page and not from the table passed in: it reports 1 row where the titled page has 2.
    GXTableView& table = *titled->table();

    // Sizes scale by 720 / 1080 on the smaller screen: 34 becomes about 22.67, 37.5 becomes 25 and
    // the 42 of a titled header becomes 28.
    const double labels = at1080() ? 34 : 34.0 * 720 / 1080;
    const double mixed = at1080() ? 37.5 : 25;
    struct Case {
        const char* what;
        float height, expected;
    } cases[] = {
        {"a row of labels", titled->tableViewHeightForRow(table, 0), float(labels)},
        {"a row with an image cell", titled->tableViewHeightForRow(table, 1), float(mixed)},
        {"a row past the last", titled->tableViewHeightForRow(table, 7), float(mixed)},
        {"a property-list row", plist->tableViewHeightForRow(table, 0), float(mixed)},
        {"the header with a titled column", titled->headerHeightForTableView(table), at1080() ? 42.f : 28.f},
        {"the header without titles", untitled->headerHeightForTableView(*untitled->table()), 0},
        {"the property-list header without titles", plist->headerHeightForTableView(table), 0},
    };
    // The tolerance absorbs the rounding of values such as 22.67. Row 7 does not exist in a table
    // of two rows, yet it still gets a height, the same one as the image row, instead of failing.
    for (const Case& c : cases) EXPECT_NEAR(c.height, c.expected, 0.01) << c.what;
    EXPECT_EQ(plist->numberOfRowsInTableView(table), 1);
    EXPECT_EQ(plist->numberOfColumnsInTableView(table), 1);
    // A single column takes the whole width whatever its weight: 100 / 100 × 1000 = 1000.
    EXPECT_FLOAT_EQ(plist->tableViewWidthForColumn(table, 0), 1000);
}

TEST_P(KRXFeedItemDetailControllerTemplateTest, AMissingCellIsLoggedAndLeftEmpty) {
    auto detail = TestDetail::make(page(kTablePage));
    // Row 1 exists and its columns are 0 and 1, so index 2 is the first one past the end. The
    // caller gets a null control, which it has to accept as an empty cell.
    EXPECT_FALSE(detail->tableViewItemForRowInColumn(*detail->table(), 1, 2));
    // Comparing the whole list also proves that nothing else was logged on the way.
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Missing table item definition for row: 1, column: 2"});
}

// The search starts at the mode after the current one and wraps from 3 to 0, taking the first
// supported mode. With {0, 2, 3} and mode 0 it skips 1 and stops at 2.
TEST_P(KRXFeedItemDetailControllerTemplateTest, UpStepsToTheNextSupportedModeWithASound) {
    struct Case {
        std::set<int32_t> modes;
        int32_t from, to;
        bool sound;
    } cases[] = {
        {{0, 1}, 3, 0, true},  // the search goes on past mode 3 with mode 0
        {{0, 1}, 0, 1, true},
        {{0, 2, 3}, 0, 2, true},
        {{0}, 0, 0, false},  // nothing else: the press is still taken
    };
    for (const Case& c : cases) {
        auto detail = TestDetail::make(page(kTablePage), c.modes);
        // Mode 3 is outside the set {0, 1} of the first case, so this setter has to accept a mode
        // the screen does not support; otherwise the press would start from 0 and end at 1.
        detail->setDisplayMode(c.from);
        // Drops whatever setup and the setter recorded, so the sounds counted below belong to the
        // press alone.
        ui().clearRecords();
        EXPECT_TRUE(press(*detail, kGXRemoteUpButton));
        EXPECT_EQ(detail->displayMode(), c.to) << "from " << c.from;
        ui().settle();
        // The sound goes with a change of mode. When 0 is the sole mode the press is handled but
        // stays silent.
        EXPECT_EQ(ui().soundsPlayed(), c.sound ? std::vector<int32_t>{15} : std::vector<int32_t>{}) << "from " << c.from;
    }
    auto detail = TestDetail::make(page(kTablePage), {0, 1});
    EXPECT_TRUE(press(*detail, kGXRemoteTouchUp));
    EXPECT_EQ(detail->displayMode(), 1);
    // Sent by hand because press() always uses the value 1. A release must be left unhandled, or a
    // single push of the button would count twice.
    EXPECT_FALSE(detail->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteUpButton, 0))) << "a release";
    EXPECT_FALSE(press(*detail, kGXRemoteLeftButton));
    EXPECT_EQ(detail->transitionType(), std::string(kPFTransitionFromBottom));
}

TEST_P(KRXFeedItemDetailControllerTemplateTest, DownOpensMoreInfoOnlyForAPageThatHasIt) {
    // The table page has no moreInfo element, so Down is left unhandled.
    auto without = TestDetail::make(page(kTablePage));
    EXPECT_FALSE(press(*without, kGXRemoteDownButton));

    // The list screens that can be a more-info pane come later: what the element makes now is
    // dropped, and the press still counts.
    auto with = TestDetail::make(page("<itemDetail><moreInfo><listWithPreview/></moreInfo></itemDetail>"));
    ui().pushController(with);
    // Measured after the push, so the detail screen itself is already counted and any growth would
    // come from the press.
    const size_t depth = ui().controllerStack().size();
    EXPECT_TRUE(press(*with, kGXRemoteTouchDown));
    ui().settle();
    EXPECT_EQ(ui().controllerStack().size(), depth);
    const auto lines = feedLines();
    // Searched for instead of compared as a whole list, so other lines in the log do not matter
    // here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "6 more info: no list screen for listWithPreview"), lines.end());
}

namespace {

// Carries the pane out of the maker function to the test, which has no other handle on it. It is
// shared by all runs in this process, so the test clears it before each case and at the end.
pf::Ref<RecordingMoreInfoScreen> lastPane;
pf::Ref<GXControl> makePane(KRXFeedElement&) {
    lastPane = pf::make<RecordingMoreInfoScreen>();
    return lastPane;
}
// A controller without the more-info role: the maker succeeds, but the result is expected to be
// dropped and not pushed.
pf::Ref<GXControl> makePlainScreen(KRXFeedElement&) { return pf::make<GXController>(); }

}  // namespace

TEST_P(KRXFeedItemDetailControllerTemplateTest, AScreenThatCanBeAMoreInfoPaneIsToldSoAndPushed) {
    struct Case {
        KRXFeedControlTypeRecord::ElementCreate maker;
        bool pushed;
    } cases[] = {{&makePane, true}, {&makePlainScreen, false}};
    for (const Case& c : cases) {
        // Replaces the maker for listWithPreview for the length of the loop body. It is declared
        // before the screen and must stay in scope through the press, so that the pane comes from
        // c.maker.
        KRXFeedControlFactory::ScopedRegistryForTesting panes(
            {{{"listWithPreview", nullptr}, c.maker, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr}});
        // Without this a pane left from an earlier case could satisfy the checks of a later one.
        lastPane = nullptr;
        auto detail = TestDetail::make(page("<itemDetail><moreInfo><listWithPreview/></moreInfo></itemDetail>"));
        ui().pushController(detail);
        ui().settle();
        const size_t depth = ui().controllerStack().size();
        EXPECT_TRUE(press(*detail, kGXRemoteDownButton));
        ui().settle();
        // The press counts as handled in both cases; the stack depth is what tells a pushed pane
        // from a dropped one.
        EXPECT_EQ(ui().controllerStack().size(), depth + (c.pushed ? 1 : 0));
        if (c.pushed) {
            ASSERT_TRUE(lastPane);
            // One entry, and it is true: the pane is told its role exactly once.
            EXPECT_EQ(lastPane->told, std::vector<bool>{true});
            // Compares identity, so the top of the stack has to be the very object the maker
            // returned.
            EXPECT_EQ(ui().stack().controllers().back(), pf::Ref<GXController>(lastPane));
        }
    }
    // Releases the last pane here; held by a namespace-scope reference, it would otherwise live on
    // after the test.
    lastPane = nullptr;
}

// The plain item detail

using KRXFeedItemDetailControllerTest = DetailScreenTest;
INSTANTIATE_TEST_SUITE_P(Sizes, KRXFeedItemDetailControllerTest, testing::ValuesIn(kBothSizes),
                         [](const auto& info) { return PrintToString(info); });

TEST_P(KRXFeedItemDetailControllerTest, StyleWordsOfBothFormsNameTheMainImageStyle) {
    // An empty word stands for a page that gives no style at all, which is treated like an unknown
    // word.
    struct Case {
        std::optional<std::string> word;
        int32_t style;
        bool logged;
    } cases[] = {
        {"movie-poster", 0, false},       {"moviePoster", 0, false},   {"square-poster", 1, false},
        {"squarePoster", 1, false},       {"16By9-poster", 2, false},  {"sixteenByNinePoster", 2, false},
        {"4By3-poster", 3, false},        {"fourByThreePoster", 3, false},
        {"poster", 0, true},              {std::nullopt, 0, true},
    };
    for (const Case& c : cases) {
        // Needed per case, since each one expects a count of exactly 0 or 1 lines.
        ui().clearRecords();
        // Unknown and missing words fall back to 0, the same number as a movie poster, so the log
        // line is the one thing that tells the two outcomes apart.
        EXPECT_EQ(KRXFeedItemDetailController::_mainImageStyleForStyle(c.word), c.style) << c.word.value_or("none");
        EXPECT_EQ(feedLines().size(), c.logged ? 1u : 0u) << c.word.value_or("none");
    }
    ui().clearRecords();
    KRXFeedItemDetailController::_mainImageStyleForStyle(std::string("poster"));
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Unexpected style 'poster' for main image in item detail page."});
}

TEST_P(KRXFeedItemDetailControllerTest, AnElementPageFillsTheDetailView) {
    const std::string poster = bundlePicture("poster.png");
    // Built through the factory, so the test also covers the choice of this screen for an
    // itemDetail element. The second of the three descriptions is a poster, which is not a valid
    // metadata value and is there to be skipped.
    auto screen = pf::dynamicCast<KRXFeedItemDetailController>(KRXFeedControlFactory::controlForFeedElement(*page(
        "<itemDetail id=\"d\"><title>Film</title><subtitle>1999</subtitle><summary>About</summary>"
        "<footnote>Small print</footnote><image style=\"squarePoster\">" + poster + "</image>"
        "<rating system=\"mpaa\" name=\"PG\"/>"
        "<labeledList><labelDefinitions><title>Year</title><title>Odd</title><title>Audio</title></labelDefinitions>"
        "<labelDescriptions><label>1999</label><moviePoster/><badgeLabel badge=\"AD\">Described</badgeLabel>"
        "</labelDescriptions></labeledList>"
        "<centerShelf><shelf id=\"s\"><sections><shelfSection><items><moviePoster id=\"p\"/></items></shelfSection>"
        "</sections></shelf></centerShelf></itemDetail>")));
    ASSERT_TRUE(screen);
    KRXItemDetailView* view = screen->itemDetailView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->titleControl()->title(), "Film");
    EXPECT_EQ(view->titleControl()->titleSubtext(), "1999");
    EXPECT_EQ(view->titleControl()->rating(), "PG");
    EXPECT_TRUE(view->titleControl()->ratingSnapsToTitle());
    EXPECT_EQ(view->summary(), "About");
    EXPECT_EQ(view->footnote(), "Small print");
    EXPECT_EQ(view->mainImageText(), "Small print") << "the footnote is also the caption";
    EXPECT_EQ(view->mainImageStyle(), KRXItemDetailView::kStyleSquarePoster);
    EXPECT_TRUE(view->mainImageProxy());
    ASSERT_TRUE(view->centerShelf());
    // The cast selects the data-source base of the screen; with several bases its address may
    // differ from that of the screen object, so the pointers are compared as the same type.
    EXPECT_EQ(view->table()->dataSource().get(), static_cast<GXTableViewDataSource*>(screen.get()));

    // Lines: three titles, two values (the poster adds nothing and repeats nothing).
    GXMetadataLinesLayer* lines = view->lines();
    EXPECT_TRUE(lines->useMultiLineMetadata());
    EXPECT_FLOAT_EQ(lines->extraLineHeight(), 10);
    EXPECT_EQ(lines->labels().count(), 3u);
    // The skipped poster leaves no gap: 1999 is value 0 and the badge label is value 1, while the
    // title "Odd" still counts among the three labels. The ASSERT protects the index below.
    ASSERT_EQ(lines->values().count(), 2u);
    auto badge = lines->values()[1].objectValueAs<KRXImageAndTextControl>();
    ASSERT_TRUE(badge);
    EXPECT_FLOAT_EQ(badge->imageAlpha(), 0.7f);
    EXPECT_FLOAT_EQ(badge->preferredImageHeight(), at1080() ? 21 : 14);

    // Modes: 0 and 1, 2 with lines, 3 with a footnote; Up cycles through them.
    std::vector<int32_t> modes;
    // Four presses from the initial mode 0 make a full round, so the list ends with 0 and proves
    // the wrap as well as the order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(press(*screen, kGXRemoteUpButton));
        modes.push_back(screen->displayMode());
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{1, 2, 3, 0}));
    // The view has to follow the mode of the controller, not just the controller's own record of
    // it.
    EXPECT_EQ(view->displayMode(), 0);
}

TEST_P(KRXFeedItemDetailControllerTest, APageWithoutFootnoteOrLinesKeepsToTheFirstTwoModes) {
    auto screen = pf::dynamicCast<KRXFeedItemDetailController>(
        KRXFeedControlFactory::controlForFeedElement(*page("<itemDetail><title>T</title></itemDetail>")));
    ASSERT_TRUE(screen);
    std::vector<int32_t> modes;
    // Three presses are enough to show the short cycle: 0 to 1, back to 0 because 2 and 3 are not
    // offered, then 1 again.
    for (int i = 0; i < 3; ++i) {
        press(*screen, kGXRemoteUpButton);
        modes.push_back(screen->displayMode());
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{1, 0, 1}));
}

TEST_P(KRXFeedItemDetailControllerTest, TextCellsAndHeadersTakeTheirSizesColoursAndAlignment) {
    auto screen = pf::dynamicCast<KRXFeedItemDetailController>(KRXFeedControlFactory::controlForFeedElement(*page(kTablePage)));
    ASSERT_TRUE(screen);
    GXTableView& table = *screen->itemDetailView()->table();
    const float width = screen->tableViewWidthForColumn(table, 0);
    // Here the width to share is the view's metadataWidth; the weights of 50 and 50 give each
    // column half of it.
    EXPECT_FLOAT_EQ(width, screen->itemDetailView()->metadataWidth() / 2);

    pf::Ref<GXControl> cell = screen->tableViewItemForRowInColumn(table, 0, 0);
    EXPECT_FALSE(pf::dynamicCast<KRXWrapperControl>(cell)) << "text cells are never wrapped";
    // The expected values come from the same attribute function, so they follow the current screen
    // size without separate numbers. Colours are checked apart, by expectColor.
    const pf::Value expected = GXTextAttributesForFontStyle(16, 0, nullptr, 1, 3);
    const pf::Value& attributes = attributesOf(cell.get());
    EXPECT_EQ(attributes[pf::kTextFontSizeAttribute], expected[pf::kTextFontSizeAttribute]);
    EXPECT_EQ(attributes[pf::kTextAlignmentAttribute], expected[pf::kTextAlignmentAttribute]) << "right";
    expectColor(attributes, 0.73, 0.7);
    // The text control spans the whole column and the alignment sits in its text attributes, which
    // is why a right-aligned cell needs no wrapper.
    EXPECT_FLOAT_EQ(cell->frame().size.width, width);

    std::optional<pf::Ref<GXControl>> header = screen->tableViewHeaderForColumn(table, 0);
    // Two levels can be empty: the optional itself and the reference inside it. Both are checked
    // before the header is used.
    ASSERT_TRUE(header && *header);
    const pf::Value bold = GXTextAttributesForFontStyle(15, 6, nullptr, 1, 3);
    EXPECT_EQ(attributesOf(header->get())[pf::kTextFontSizeAttribute], bold[pf::kTextFontSizeAttribute]);
    EXPECT_EQ(attributesOf(header->get())[pf::kTextFontNameAttribute], bold[pf::kTextFontNameAttribute]);
    expectColor(attributesOf(header->get()), 0.5, 0.7);
    // value_or folds "no answer" and "a null control" into one result, so either counts as no
    // header.
    EXPECT_FALSE(screen->tableViewHeaderForColumn(table, 1).value_or(nullptr)) << "an untitled column";

    // An image the box does not hold: logged without the URL's query, left empty.
    ui().clearRecords();
    EXPECT_FALSE(screen->tableViewItemForRowInColumn(table, 1, 1));
    const auto lines = feedLines();
    // The page's URL goes on after x.png with a query; the expected line ends before it, so what
    // the query holds never reaches the log.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "3 Could not create image URL for cell http://127.0.0.1:9/x.png"),
              lines.end());
}

TEST_P(KRXFeedItemDetailControllerTest, ADictionaryPageShowsImagesFromURLColumnsAndLogsCellsOfTheWrongKind) {
    const std::string picture = bundlePicture("cell.png");
    // The type can come from the column or from the cell. In an image-url column a bare string is
    // taken as the URL, while the second row's cell is a dictionary that names its own type and
    // url.
    pf::Value columns = pf::Value::array({pf::Value::dictionary({{"type", "image-url"}, {"width", 40}}),
                                          pf::Value::dictionary({{"type", "label"}, {"width", 60}, {"title", "T"}})});
    // The number 3 sits in a label column on purpose: it is the one cell of the wrong kind.
    pf::Value rows = pf::Value::array({pf::Value::array({picture, 3}),
                                       pf::Value::array({pf::Value::dictionary({{"type", "image"}, {"url", picture}}), "x"})});
    pf::Value dictionary = pf::Value::dictionary(
        {{"type", "itemDetail"},
         {"title", "Plist"},
         {"rating", pf::Value::dictionary({{"label", "R"}})},
         {"image", pf::Value::dictionary({{"url", picture}, {"style", "16By9-poster"}})},
         {"table", pf::Value::dictionary({{"column-definitions", columns}, {"rows", rows}})}});
    auto screen = pf::dynamicCast<KRXFeedItemDetailController>(
        KRXFeedControlFactory::controlForDictionaryMerchant(dictionary, nullptr));
    ASSERT_TRUE(screen);
    KRXItemDetailView* view = screen->itemDetailView();
    EXPECT_EQ(view->titleControl()->title(), "Plist");
    EXPECT_EQ(view->titleControl()->rating(), "R");
    EXPECT_EQ(view->mainImageStyle(), KRXItemDetailView::kStyleWidePoster);
    GXTableView& table = *view->table();

    ui().clearRecords();
    for (int32_t row : {0, 1}) {
        pf::Ref<GXControl> image = screen->tableViewItemForRowInColumn(table, row, 0);
        // Unlike text cells, images are wrapped, so the image control has to be looked up as the
        // wrapper's first subview.
        ASSERT_TRUE(pf::dynamicCast<KRXWrapperControl>(image)) << row;
        auto shown = pf::dynamicCast<GXImageControl>(image->subviews().front());
        ASSERT_TRUE(shown) << row;
        EXPECT_TRUE(shown->sizeIgnoresPixelBounds());
    }
    // A number is not turned into text; the cell stays empty and is logged. The string "x" in the
    // same column, checked next, is accepted.
    EXPECT_FALSE(screen->tableViewItemForRowInColumn(table, 0, 1));
    EXPECT_TRUE(pf::dynamicCast<GXTextControl>(screen->tableViewItemForRowInColumn(table, 1, 1)));
    // The exact list also shows that both image cells and the valid label were made without a
    // complaint.
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Invalid cell data for column type label: 3"});
    EXPECT_TRUE(screen->tableViewHeaderForColumn(table, 1).value_or(nullptr));
}

TEST_P(KRXFeedItemDetailControllerTest, ADefaultImageStandsInForAMissingMainImageOrBehindIt) {
    const std::string picture = bundlePicture("default.png");
    auto onlyDefault = pf::dynamicCast<KRXFeedItemDetailController>(KRXFeedControlFactory::controlForFeedElement(
        *page("<itemDetail><defaultImage>" + picture + "</defaultImage></itemDetail>")));
    ASSERT_TRUE(onlyDefault);
    auto proxy = pf::dynamicCast<GXURLImageProxy>(onlyDefault->itemDetailView()->mainImageProxy().object());
    ASSERT_TRUE(proxy);
    // With no main image, the default takes its place as the proxy's own URL.
    EXPECT_EQ(proxy->url().absoluteString(), picture);

    auto both = pf::dynamicCast<KRXFeedItemDetailController>(KRXFeedControlFactory::controlForFeedElement(
        *page("<itemDetail><image>http://127.0.0.1:9/main.png</image><defaultImage>" + picture +
              "</defaultImage></itemDetail>")));
    auto behind = pf::dynamicCast<GXURLImageProxy>(both->itemDetailView()->mainImageProxy().object());
    ASSERT_TRUE(behind);
    // With both present, the main URL stays the one to load and the default is attached to the
    // same proxy, available through defaultImageForImageSize.
    EXPECT_EQ(behind->url().absoluteString(), "http://127.0.0.1:9/main.png");
    EXPECT_TRUE(behind->defaultImageForImageSize(GXImageSizeMedium));

    auto none = pf::dynamicCast<KRXFeedItemDetailController>(
        KRXFeedControlFactory::controlForFeedElement(*page("<itemDetail/>")));
    // With neither image there is no proxy at all, not one with an empty URL.
    EXPECT_FALSE(none->itemDetailView()->mainImageProxy());
}

TEST_P(KRXFeedItemDetailControllerTest, AnUpdateRefreshesTheTextsAndKeepsTheShelfControlsAndFocus) {
    // The same markup goes into both pages, ids included, so the title and the summary are the
    // sole differences the update has to deal with.
    const std::string shelf =
        "<centerShelf><shelf id=\"s\"><sections><shelfSection><items><moviePoster id=\"p1\"/><moviePoster id=\"p2\"/>"
        "</items></shelfSection></sections></shelf></centerShelf>";
    auto screen = pf::dynamicCast<KRXFeedItemDetailController>(KRXFeedControlFactory::controlForFeedElement(
        *page("<itemDetail id=\"d\"><title>Old</title><summary>Before</summary>" + shelf + "</itemDetail>")));
    ASSERT_TRUE(screen);
    // The screen goes on the stack and settles before the focus is read, so the comparison at the
    // end starts from a stable state.
    ui().pushController(screen);
    ui().settle();
    // Kept as a raw pointer for an identity check after the update: an equal but rebuilt shelf
    // would not do, because the user's place in it would be lost.
    GXMediaShelfView* centre = screen->itemDetailView()->centerShelf();
    ASSERT_TRUE(centre);
    GXControl* focused = ui().focusedControl();

    screen->updateWithFeedElement(*page("<itemDetail id=\"d\"><title>New</title><summary>After</summary>" + shelf +
                                        "</itemDetail>"));
    ui().settle();
    EXPECT_EQ(screen->itemDetailView()->titleControl()->title(), "New");
    EXPECT_EQ(screen->itemDetailView()->summary(), "After");
    EXPECT_EQ(screen->itemDetailView()->centerShelf(), centre);
    // Focus must stay on the same control, so new texts arriving while the page is open do not
    // move the user.
    EXPECT_EQ(ui().focusedControl(), focused);
}
