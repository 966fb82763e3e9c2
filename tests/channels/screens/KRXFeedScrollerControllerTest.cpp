// The scroller page's screen: its column of items under a scrolling or fixed header, at 1280 x 720
// and 1920 x 1080, from page dictionaries over controls of fixed fitting sizes and from XML pages
// over the real makers; its updates, its refusals and its header.

#include "channels/pages/KRXDynamicImageHeaderView.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedScrollerController.h"
#include "channels/screens/KRXMusicStoreScrollerDataSource.h"
#include "channels/screens/KRXSnapScrollPointAdjusterInterface.h"
#include "platform/graphics/PFColor.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/KRXStoreFeedControlsDoubles.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using F = KRXFeedControlFactory;

// A header of the class Base with a fixed fitting size.
template <typename Base>
class FixedSizeHeader final : public Base {
public:
    explicit FixedSizeHeader(pf::Size size) : _size(size) {}
    // Ignores the space offered, so expected frames follow from the size alone: a header 1000 wide
    // is centred at x = (1280 - 1000) / 2 = 140, or at 460 on a 1920 screen.
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    // Private, so code outside the class can neither declare one as a local variable nor delete
    // it; instances are made through pf::make and held by reference.
    ~FixedSizeHeader() override = default;
    pf::Size _size;
};

// What the test makers saw of the factory's configuration, in the order they made.
std::vector<bool>& postersWithoutAnimation() {
    // One list for the whole process, filled by item() and read by the tests. It outlives a test,
    // which is why startCase() empties it and why tests clear it again before each update they
    // measure.
    static std::vector<bool> seen;
    return seen;
}

pf::Size sizeOf(const pf::Value& dictionary) {
    return {dictionary["width"].doubleValue(), dictionary["height"].doubleValue()};
}

pf::Ref<GXControl> header(const pf::Value& dictionary) {
    // Not focusable unless the dictionary says so, which leaves the focus to the items of the
    // column.
    auto made = pf::make<vtest::FixedSizeControl>(sizeOf(dictionary), dictionary["focusable"].boolValue(false));
    // The label is what the XML test later expects to find as the accessibility label of the whole
    // screen.
    made->setAccessibilityLabel(dictionary["label"].stringValue());
    return made;
}

template <typename Base>
pf::Ref<GXControl> imageHeader(const pf::Value& dictionary) {
    auto made = pf::make<FixedSizeHeader<Base>>(sizeOf(dictionary));
    // The gradient flag changes the column: an image header with a gradient is followed directly
    // by the first item, one without it by an 18 pixel spacer.
    made->setShouldDisplayGradient(dictionary["gradient"].boolValue(false));
    return made;
}

pf::Ref<GXControl> item(const pf::Value& dictionary) {
    // The flag has to be noted while the item is being made. The configuration is in force just
    // for the rebuild, so a test that looked afterwards would find it false again.
    postersWithoutAnimation().push_back(F::config().posterLoadsWithoutAnimations);
    auto made = pf::make<vtest::FixedSizeControl>(pf::Size{1000, 100}, true);
    made->setIdentifier(dictionary["identifier"].stringValue());
    return made;
}

pf::Ref<GXControl> divider(const pf::Value& dictionary) {
    auto line = pf::make<GXHorizontalDividerControl>();
    line->setLabel(dictionary["title"].stringValue());
    // The titled line sits one level down in a plain holder, so the screen has to look inside the
    // control to find the title for the collection that follows.
    auto holder = GXControl::control();
    holder->addSubview(line);
    return holder;
}

pf::Ref<GXControl> shelf(const pf::Value&) { return pf::make<GXMediaShelfView>(); }
pf::Ref<GXControl> grid(const pf::Value&) { return pf::make<GXGridView>(); }
// Stands for a type that has a row but whose maker yields no control, as distinct from a type with
// no row at all.
pf::Ref<GXControl> nothing(const pf::Value&) { return nullptr; }

// Element forms of the same, for XML pages: a header 600 x 50 and items of 100.
pf::Ref<GXControl> elementHeader(KRXFeedElement&) {
    return header(pf::Value::dictionary({{"width", 600}, {"height", 50}, {"label", "Featured"}}));
}
pf::Ref<GXControl> elementItem(KRXFeedElement& element) {
    // Goes through item(), so posters from XML pages are recorded in postersWithoutAnimation()
    // just like dictionary items. An element without an id gets an empty identifier.
    return item(pf::Value::dictionary({{"identifier", element.identifier().value_or("")}}));
}

// Returns a copy of the factory's own row whose first key matches; further keys of a row are not
// compared. An unknown key records a failure without stopping the test and gives an empty row.
KRXFeedControlTypeRow realRow(const std::string& key) {
    for (const KRXFeedControlTypeRow& row : F::registryTable())
        if (row.keys[0] == key) return row;
    ADD_FAILURE() << "no row " << key;
    return {};
}

std::vector<KRXFeedControlTypeRow> testRows() {
    // Fills in a row with a single key and one or both makers, leaving the other columns empty.
    // The "test-" keys have dictionary makers, while simpleHeader and moviePoster pass null there
    // and have element makers for XML pages.
    auto row = [](const char* key, KRXFeedControlTypeRecord::DictionaryCreate make,
                  KRXFeedControlTypeRecord::ElementCreate makeElement = nullptr) {
        return KRXFeedControlTypeRow{{key, nullptr}, makeElement, make, nullptr, nullptr, 0, nullptr, nullptr, nullptr};
    };
    // The scroller row is the real one, so controlForFeedElement builds the true screen while its
    // header and items come from the makers above.
    return {row("test-header", &header),   row("test-image-header", &imageHeader<KRXImageHeaderView>),
            row("test-dynamic-image-header", &imageHeader<KRXDynamicImageHeaderView>), row("test-item", &item),
            row("test-divider", &divider), row("test-shelf", &shelf),             row("test-grid", &grid),
            row("nothing", &nothing),      row("simpleHeader", nullptr, &elementHeader),
            row("moviePoster", nullptr, &elementItem), realRow("scroller")};
}

pf::Value page(std::optional<pf::Value> headerPage, std::vector<pf::Value> items, const char* templateName = "scroller") {
    pf::Value parameters = pf::Value::dictionary();
    // Without a header the parameters stay an empty dictionary, so the "header" key is absent
    // rather than present with an empty value.
    if (headerPage) parameters = pf::Value::dictionary({{"header", *headerPage}});
    pf::Value list = pf::Value::array();
    for (pf::Value& entry : items) list.append(std::move(entry));
    // The template name picks the layout: "scroller" lets the header scroll with the column,
    // "scroller-room" keeps it fixed above.
    return pf::Value::dictionary({{"identifier", "com.sample.page"},
                                  {"page-type", pf::Value::dictionary({{"template-name", templateName},
                                                                       {"template-parameters", parameters}})},
                                  {"items", list}});
}

pf::Value testItem(const char* identifier) {
    return pf::Value::dictionary({{"type", "test-item"}, {"identifier", identifier}});
}

GXGridView* columnGrid(const KRXFeedScrollerController& screen) {
    // Null when the screen has no scroll control or its content is not a grid. The pointer is
    // borrowed from the screen, and a successful update replaces the scroll control, so fetch it
    // again after one.
    return screen.scroller() ? dynamic_cast<GXGridView*>(screen.scroller()->content()) : nullptr;
}

KRXMusicStoreScrollerDataSource* columnSource(const KRXFeedScrollerController& screen) {
    GXGridView* grid = columnGrid(screen);
    // Reads the source from the grid on each call, so column() reflects the latest rebuild.
    return grid ? dynamic_cast<KRXMusicStoreScrollerDataSource*>(grid->dataSource().object().get()) : nullptr;
}

// The column as words: "spacer N" (design pixels), "header", or an item's identifier.
std::vector<std::string> column(const KRXFeedScrollerController& screen) {
    std::vector<std::string> words;
    KRXMusicStoreScrollerDataSource* source = columnSource(screen);
    // No grid or no source gives an empty list, which then fails the comparison in the calling
    // test instead of crashing.
    if (!source) return words;
    for (const pf::Ref<GXControl>& control : source->controls()) {
        // Spacers are recognised by class and the header by its control name; whatever remains is
        // taken for an item. A fixed header lies outside the column, so the word "header" does not
        // appear for it. Spacer sizes are cut to whole numbers.
        if (auto* spacer = dynamic_cast<GXSpacerControl*>(control.get()))
            words.push_back("spacer " + std::to_string(int(spacer->pixels())));
        else if (control->name() == KRXFeedScrollerController::kHeaderControlName)
            words.push_back("header");
        else
            words.push_back(control->identifier());
    }
    return words;
}

// Screens of scroller pages over the test's own makers, at the size of the parameter.
class KRXFeedScrollerControllerTest : public FeedScreenSizesTest {
protected:
    std::vector<KRXFeedControlTypeRow> rows() const override { return testRows(); }
    // Empties the process-wide record, so a test sees just the items it made itself.
    void startCase() override { postersWithoutAnimation().clear(); }

    pf::Ref<KRXFeedRootElement> root(const std::string& xml) {
        // The document is stored in the fixture before its root is used, which keeps it alive
        // while the test works with the elements built from it.
        documents.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be
        // used in a function that returns one. The null check that follows does the leaving.
        EXPECT_TRUE(documents.back()) << xml;
        if (!documents.back()) return nullptr;
        // A page of any kind whose element is a KRXFeedRootElement passes, not just a scroller;
        // the update test relies on this to hand over an itemDetail page. Another element gives
        // null.
        return pf::dynamicCast<KRXFeedRootElement>(KRXFeedElementFactory::elementWithXMLElementMerchantParent(
            *documents.back()->rootElement(), merchant, nullptr));
    }

    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

// Runs each TEST_P of this fixture twice, at 720 and at 1080 lines; GetParam() gives the line
// count.
INSTANTIATE_TEST_SUITE_P(Sizes, KRXFeedScrollerControllerTest, testing::Values(720, 1080),
                         FeedScreenSizesTest::sizeName);

TEST_P(KRXFeedScrollerControllerTest, HeadersScrollWithTheColumnOrStayFixedAboveABlackBand) {
    // Frames in screen pixels at 720 and at 1080 lines.
    struct Frames {
        // Measured within the header's container, while container and band are measured within the
        // screen's view. The plain header leaves a margin at both sides: 1280 - 2 x 64 = 1152, and
        // 1920 - 2 x 96 = 1728.
        pf::Rect header;
        // Fixed headers only: the header's container and the black band above it.
        std::optional<pf::Rect> container, band;
        // The scroll control starts at y = 0 and y grows upwards, so with a fixed header its
        // height equals the y of the header's container.
        double scrollerHeight;
    };
    struct Case {
        const char* name;
        std::optional<pf::Value> header;
        const char* templateName;
        std::vector<std::string> column;
        Frames at720, at1080;
    };
    const pf::Value plain = pf::Value::dictionary({{"type", "test-header"}, {"width", 600}, {"height", 50}});
    auto image = [](bool gradient, const char* type = "test-image-header") {
        return pf::Value::dictionary({{"type", type}, {"width", 1000}, {"height", 300}, {"gradient", gradient}});
    };
    // For a fixed header the parts fill the height exactly. Plain: 610 + 50 + 60 = 720 and 940 +
    // 50 + 90 = 1080. Image: 420 + 300 + 0 = 720, so its band has no height. The fixed layout puts
    // a 28 pixel spacer at the top of the column, gradient or not, and leaves it out when the page
    // has no header.
    const std::vector<Case> cases = {
        {"plain", plain, "scroller", {"header", "spacer 18", "a"},
         {{64, 0, 1152, 50}, {}, {}, 720}, {{96, 0, 1728, 50}, {}, {}, 1080}},
        {"image with gradient", image(true), "scroller", {"header", "a"},
         {{140, 0, 1000, 300}, {}, {}, 720}, {{460, 0, 1000, 300}, {}, {}, 1080}},
        {"image without gradient", image(false), "scroller", {"header", "spacer 18", "a"},
         {{140, 0, 1000, 300}, {}, {}, 720}, {{460, 0, 1000, 300}, {}, {}, 1080}},
        {"dynamic image with gradient", image(true, "test-dynamic-image-header"), "scroller", {"header", "a"},
         {{140, 0, 1000, 300}, {}, {}, 720}, {{460, 0, 1000, 300}, {}, {}, 1080}},
        {"fixed plain", plain, "scroller-room", {"spacer 28", "a"},
         {{64, 0, 1152, 50}, pf::Rect{0, 610, 1152, 50}, pf::Rect{0, 660, 1280, 60}, 610},
         {{96, 0, 1728, 50}, pf::Rect{0, 940, 1728, 50}, pf::Rect{0, 990, 1920, 90}, 940}},
        {"fixed image", image(true), "scroller-room", {"spacer 28", "a"},
         {{140, 0, 1000, 300}, pf::Rect{0, 420, 1000, 300}, pf::Rect{0, 720, 1280, 0}, 420},
         {{460, 0, 1000, 300}, pf::Rect{0, 780, 1000, 300}, pf::Rect{0, 1080, 1920, 0}, 780}},
        {"none", std::nullopt, "scroller", {"a"}, {{}, {}, {}, 720}, {{}, {}, {}, 1080}},
        {"none, fixed", std::nullopt, "scroller-room", {"a"}, {{}, {}, {}, 720}, {{}, {}, {}, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frames& frames = GetParam() == 1080 ? c.at1080 : c.at720;
        auto screen = KRXFeedScrollerController::initWithDictionary(page(c.header, {testItem("a")}, c.templateName));
        ASSERT_TRUE(screen);
        // Spacers are in design pixels, so one expected list serves both screen sizes although the
        // frames differ.
        EXPECT_EQ(column(*screen), c.column);
        GXControl* shown = screen->headerControl();
        // Ends the test on a mismatch, because shown is used below according to what the case says
        // about its header.
        ASSERT_EQ(shown != nullptr, c.header.has_value());
        EXPECT_EQ(screen->showsHeader(), c.header.has_value());
        if (shown) {
            EXPECT_EQ(shown->frame(), frames.header);
            GXControl* container = shown->superview();
            ASSERT_TRUE(container);
            EXPECT_EQ(container->backgroundColor(), GXColorPageBackground());
            // The name sits on whichever control plays the header's part: a scrolling header's
            // container, since that is the entry in the column, but the header itself when it is
            // fixed.
            EXPECT_EQ(frames.container ? shown->name() : container->name(), KRXFeedScrollerController::kHeaderControlName);
            // A scrolling container spans the full width and takes the header's height.
            if (frames.container) EXPECT_EQ(container->frame(), *frames.container);
            else EXPECT_EQ(container->frame(), (pf::Rect{0, 0, W(), frames.header.size.height}));
        }
        // The view: the scroll control, the cursor, and for a fixed header the band and the header.
        GXControl* view = screen->view();
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->acceptsFocus());
        // Checked before the subviews are indexed. The band counts even when its height is 0, as
        // for the fixed image, so the number depends on there being a fixed header and not on the
        // room left over.
        ASSERT_EQ(view->subviews().size(), frames.band ? 4u : 2u);
        EXPECT_EQ(view->subviews()[0].get(), screen->scroller());
        EXPECT_TRUE(dynamic_cast<GXCursorControl*>(view->subviews()[1].get()));
        if (frames.band) {
            EXPECT_EQ(view->subviews()[2]->frame(), *frames.band);
            EXPECT_EQ(view->subviews()[2]->backgroundColor(), GXColorBlack());
            EXPECT_EQ(view->subviews()[3].get(), shown->superview());
        }
        // The scroll control ends where the fixed header begins, or fills the view when nothing is
        // fixed.
        EXPECT_EQ(screen->scroller()->frame(), (pf::Rect{0, 0, W(), frames.scrollerHeight}));
        EXPECT_TRUE(screen->scroller()->autoChangeAnimationModes());
        EXPECT_EQ(columnSource(*screen)->identifier(), "com.sample.page");
    }
}

TEST_P(KRXFeedScrollerControllerTest, XMLPagesGetTheirTopAndBottomRoomUnlessTheHeaderIsFixed) {
    struct Case {
        const char* attributes;
        bool withHeader;
        std::vector<std::string> column;
    };
    // Without attributes both ends get 44. A height of "0" gives no spacer at all rather than one
    // of 0. A fixed header replaces the top spacer with 28 and leaves the bottom alone; if
    // fixedHeader is set but the page has no header, the top gets nothing.
    for (const Case& c : {Case{"", true, {"spacer 44", "header", "spacer 18", "one", "spacer 44"}},
                          Case{"topSpacerHeight=\"10\" bottomSpacerHeight=\"0\"", true, {"spacer 10", "header", "spacer 18", "one"}},
                          Case{"fixedHeader=\"true\"", true, {"spacer 28", "one", "spacer 44"}},
                          Case{"fixedHeader=\"true\"", false, {"one", "spacer 44"}},
                          Case{"", false, {"spacer 44", "one", "spacer 44"}}}) {
        SCOPED_TRACE(std::string(c.attributes) + (c.withHeader ? " with header" : " without header"));
        auto element = root(std::string("<scroller id=\"com.sample.xml\" ") + c.attributes + ">" +
                            (c.withHeader ? "<header><simpleHeader id=\"h\"/></header>" : "") +
                            "<items><moviePoster id=\"one\"/></items></scroller>");
        ASSERT_TRUE(element);
        auto screen = KRXFeedScrollerController::initWithFeedElement(element);
        ASSERT_TRUE(screen);
        EXPECT_EQ(column(*screen), c.column);
        EXPECT_EQ(columnSource(*screen)->identifier(), "com.sample.xml");
        // The screen takes its label from the header; without one the label stays empty.
        EXPECT_EQ(screen->accessibilityLabel(), c.withHeader ? "Featured" : "");
    }
    // The factory's maker for the page root.
    auto element = root("<scroller id=\"s\"><items><moviePoster id=\"one\"/></items></scroller>");
    // Takes the route through the registry instead of calling the screen's own initialiser, so it
    // also covers the scroller row that testRows() copies from the factory.
    EXPECT_TRUE(pf::dynamicCast<KRXFeedScrollerController>(F::controlForFeedElement(*element)));
}

TEST_P(KRXFeedScrollerControllerTest, ADividerNamesTheCollectionThatFollowsIt) {
    auto divider = [](const char* title) { return pf::Value::dictionary({{"type", "test-divider"}, {"title", title}}); };
    auto of = [](const char* type) { return pf::Value::dictionary({{"type", type}}); };
    // Traced: "Episodes" goes to the shelf. "Extras" meets a text item and is lost, so the first
    // grid has no label. "Clips" passes over the item that was not made and reaches the second
    // grid. It is then used up, so the last shelf has none.
    auto screen = KRXFeedScrollerController::initWithDictionary(
        page(std::nullopt, {divider("Episodes"), of("test-shelf"), divider("Extras"), testItem("text"), of("test-grid"),
                            divider("Clips"), of("nothing"), of("test-grid"), of("test-shelf")}));
    ASSERT_TRUE(screen);
    std::vector<std::string> labels;
    // Collects the labels of grids and shelves in column order, skipping dividers and text items,
    // so four collections give four entries, empty ones included.
    for (const pf::Ref<GXControl>& control : columnSource(*screen)->controls())
        if (dynamic_cast<GXGridView*>(control.get()) || dynamic_cast<GXMediaShelfView*>(control.get()))
            labels.push_back(control->accessibilityLabel());
    // A text block between passes nothing on; an item that could not be made is no break.
    EXPECT_EQ(labels, (std::vector<std::string>{"Episodes", "", "Clips", ""}));
}

TEST_P(KRXFeedScrollerControllerTest, APageThatMakesNoItemGivesNoScreen) {
    // The header here can be made, which shows that a header alone is not enough for a screen. Of
    // the two items one has a maker that yields nothing and the other has no row.
    auto screen = KRXFeedScrollerController::initWithDictionary(
        page(pf::Value::dictionary({{"type", "test-header"}, {"width", 600}, {"height", 50}}),
             {pf::Value::dictionary({{"type", "nothing"}}), pf::Value::dictionary({{"type", "unknown"}})}));
    EXPECT_FALSE(screen);
    const std::vector<std::string> lines = feedLines();
    ASSERT_GE(lines.size(), 3u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix check;
    // the rest of the line depends on how the dictionary is printed.
    EXPECT_EQ(lines[0].rfind("3 No item created for item dictionary: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines.back(), "3 No items created for page-type scroller");

    ui().clearRecords();
    // The label element has no row among the test's makers, so nothing in the items can be made.
    auto element = root("<scroller id=\"s\"><header><simpleHeader id=\"h\"/></header><items><label/></items></scroller>");
    EXPECT_FALSE(KRXFeedScrollerController::initWithFeedElement(element));
    // The same element through the factory also gives null. The last two lines of the log, read
    // below, therefore come from this second attempt.
    EXPECT_FALSE(F::controlForFeedElement(*element));
    const std::vector<std::string> elementLines = feedLines();
    ASSERT_GE(elementLines.size(), 2u);
    EXPECT_EQ(elementLines[elementLines.size() - 2], "3 No item created for feed element: label");
    EXPECT_EQ(elementLines.back(), "3 No items created for page-type scroller");
}

TEST_P(KRXFeedScrollerControllerTest, UpdatesRebuildWithPostersThatDoNotAnimateAndKeepTheScreenWhenTheyFail) {
    auto element = root("<scroller id=\"s\"><items><moviePoster id=\"one\"/></items></scroller>");
    auto screen = KRXFeedScrollerController::initWithFeedElement(element);
    ASSERT_TRUE(screen);
    ui().pushController(screen);
    ui().settle();
    // The first build, before any update, makes its one poster with animation allowed.
    EXPECT_EQ(postersWithoutAnimation(), std::vector<bool>{false});

    // An update from outside rebuilds the column; its posters appear without animation.
    postersWithoutAnimation().clear();
    GXScrollControl* before = screen->scroller();
    // Hands a whole new page to the screen already on the stack; the scroll control is replaced
    // while the controller stays the same.
    screen->_updateWithFeedElementLoadType(*root("<scroller id=\"s\"><items><moviePoster id=\"two\"/>"
                                                 "<moviePoster id=\"three\"/></items></scroller>"), kKRXFeedLoadTypeUpdate);
    EXPECT_NE(screen->scroller(), before);
    EXPECT_EQ(column(*screen), (std::vector<std::string>{"spacer 44", "two", "three", "spacer 44"}));
    // One entry for each poster in the new column, and both were made while the flag was set.
    EXPECT_EQ(postersWithoutAnimation(), (std::vector<bool>{true, true}));
    ui().settle();
    // A flag left set would stop posters of screens built later from animating.
    EXPECT_FALSE(F::config().posterLoadsWithoutAnimations) << "the configuration is the update's only";
    ASSERT_TRUE(ui().focusedControl());
    // The item that had the focus went away with the old column, so the focus has to find a place
    // in the new one.
    EXPECT_EQ(ui().focusedControl()->identifier(), "two") << "the focus moves into the new column";

    // The screen's own navigation animates as ever.
    postersWithoutAnimation().clear();
    // The same call with the navigation load type: the column is rebuilt, but the flag stays false
    // while the poster is made.
    screen->_updateWithFeedElementLoadType(*root("<scroller id=\"s\"><items><moviePoster id=\"four\"/></items></scroller>"),
                                           kKRXFeedLoadTypeNavigation);
    EXPECT_EQ(postersWithoutAnimation(), std::vector<bool>{false});

    // A page that makes nothing keeps the column shown.
    ui().clearRecords();
    // Remembers the controls now shown, so the checks below can tell an untouched column from one
    // rebuilt with equal content.
    before = screen->scroller();
    GXControl* view = screen->view();
    screen->_updateWithFeedElementLoadType(*root("<scroller id=\"s\"><items><label/></items></scroller>"),
                                           kKRXFeedLoadTypeUpdate);
    EXPECT_EQ(screen->scroller(), before);
    EXPECT_EQ(screen->view(), view);
    // The old scroll control must still be attached; keeping the pointer but taking it out of the
    // view would leave the screen blank.
    EXPECT_EQ(before->superview(), view);
    EXPECT_EQ(column(*screen), (std::vector<std::string>{"spacer 44", "four", "spacer 44"}));
    EXPECT_EQ(feedLines().back(), "3 No items created for page-type scroller");

    // Another kind of page is refused as it comes.
    ui().clearRecords();
    screen->_updateWithFeedElementLoadType(*root("<itemDetail id=\"d\"><title>T</title></itemDetail>"),
                                           kKRXFeedLoadTypeUpdate);
    EXPECT_EQ(screen->scroller(), before);
    // The whole log is this one line, so the page was turned away by its class before any attempt
    // to make items from it.
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Expected scroller in update but got KRXFeedItemDetailElement"});
    // Takes the screen off the stack and lets the removal finish, so the test does not end with
    // its screen still showing.
    ui().stack().removeController(screen);
    ui().settle();
}

TEST_P(KRXFeedScrollerControllerTest, APageDictionaryIsRebuiltFromTheNewDictionary) {
    auto screen = KRXFeedScrollerController::initWithDictionary(page(std::nullopt, {testItem("a")}));
    ASSERT_TRUE(screen);
    postersWithoutAnimation().clear();
    // Also changes the template to the fixed layout. With no header that adds no 28 pixel spacer,
    // so the column is just the two items.
    screen->updateWithPropertyList(page(std::nullopt, {testItem("b"), testItem("c")}, "scroller-room"));
    EXPECT_EQ(column(*screen), (std::vector<std::string>{"b", "c"}));
    // An update from a dictionary takes no load type, and its posters are made without animation.
    EXPECT_EQ(postersWithoutAnimation(), (std::vector<bool>{true, true}));
    // One that makes nothing leaves the column and its fixed header shown.
    auto plain = pf::Value::dictionary({{"type", "test-header"}, {"width", 600}, {"height", 50}});
    screen->updateWithPropertyList(page(plain, {testItem("d")}, "scroller-room"));
    GXControl* header = screen->headerControl();
    ASSERT_TRUE(header);
    // The failing page has no header and asks for the scrolling layout, so both the spacer of 28
    // and the same header pointer surviving show that nothing of it was applied.
    screen->updateWithPropertyList(page(std::nullopt, {pf::Value::dictionary({{"type", "nothing"}})}));
    EXPECT_EQ(column(*screen), (std::vector<std::string>{"spacer 28", "d"}));
    EXPECT_EQ(screen->headerControl(), header);
    EXPECT_EQ(feedLines().back(), "3 No items created for page-type scroller");
    ui().settle();
}

TEST_P(KRXFeedScrollerControllerTest, OnTheStackTheColumnTakesTheStackPathAndDownMovesThroughIt) {
    auto screen = KRXFeedScrollerController::initWithDictionary(page(std::nullopt, {testItem("a"), testItem("b")}));
    ASSERT_TRUE(screen);
    // The grid has no identifier until the screen is on the stack, whereas its source already
    // carries the page's own.
    EXPECT_EQ(columnGrid(*screen)->identifier(), "");
    ui().pushController(screen);
    ui().settle();
    const std::optional<std::string> path = ui().stack().stackPathForController(*screen);
    // Tests the optional before its content, and a non-empty path is needed: the grid's identifier
    // was empty before, so an empty path would prove nothing.
    ASSERT_TRUE(path && !path->empty());
    EXPECT_EQ(columnGrid(*screen)->identifier(), *path);
    // The path takes the place of the page identifier the source was built with, so grid and
    // source end up with the same one.
    EXPECT_EQ(columnSource(*screen)->identifier(), *path);
    // The focus goes to the column's item.
    ASSERT_TRUE(ui().focusedControl());
    EXPECT_EQ(ui().focusedControl()->identifier(), "a");
    // The items are stacked in one column, so a single press moves from the first to the second.
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_TRUE(ui().focusedControl());
    EXPECT_EQ(ui().focusedControl()->identifier(), "b");
    ui().stack().removeController(screen);
    ui().settle();
}

// The snap-scrolling adjuster while installed: it records the positions it is asked about and
// moves them up by one.
class RecordingAdjuster final : public pf::Object, public KRXSnapScrollPointAdjusterInterface {
public:
    pf::Point scrollControlAdjustedScrollPosition(GXScrollControl& control, pf::Point position) override {
        asked.emplace_back(&control, position);
        // Moving the point by one makes the answer differ from the question, so a caller that
        // ignored the adjuster's result would be noticed.
        return {position.x, position.y + 1};
    }
    // Static, because the maker hands each adjuster to a screen and the test keeps no reference to
    // it. The values last for the whole process, so the test resets both before installing its
    // maker.
    static std::vector<std::pair<GXScrollControl*, pf::Point>> asked;
    static int made;

private:
    ~RecordingAdjuster() override = default;
};
std::vector<std::pair<GXScrollControl*, pf::Point>> RecordingAdjuster::asked;
int RecordingAdjuster::made = 0;

TEST_P(KRXFeedScrollerControllerTest, TheScrollerAsksAnInstalledAdjusterAndOtherwiseNone) {
    // The channel runtime that other tests start installs the snap-scrolling maker.
    KRXSnapScrollPointAdjusterInterface::setMaker(nullptr);
    // The baseline: with no maker installed the scroll control is left without an adjuster.
    auto without = KRXFeedScrollerController::initWithDictionary(page(std::nullopt, {testItem("a")}));
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->scroller()->scrollPointAdjuster());

    RecordingAdjuster::asked.clear();
    RecordingAdjuster::made = 0;
    // The maker is a process-wide setting that is consulted as each screen is built; counting its
    // calls shows whether screens share an adjuster.
    KRXSnapScrollPointAdjusterInterface::setMaker([]() -> pf::IRef<KRXSnapScrollPointAdjusterInterface> {
        ++RecordingAdjuster::made;
        return pf::IRef<KRXSnapScrollPointAdjusterInterface>(pf::make<RecordingAdjuster>());
    });
    auto with = KRXFeedScrollerController::initWithDictionary(page(std::nullopt, {testItem("a")}));
    auto other = KRXFeedScrollerController::initWithDictionary(page(std::nullopt, {testItem("b")}));
    // Removed as soon as both screens exist, so later tests do not pick it up. The adjusters
    // already made go on working, as the call below shows.
    KRXSnapScrollPointAdjusterInterface::setMaker(nullptr);
    ASSERT_TRUE(with && other);
    EXPECT_EQ(RecordingAdjuster::made, 2) << "one adjuster each";
    ASSERT_TRUE(with->scroller()->scrollPointAdjuster());
    // Calls the scroll control's hook directly: y goes in as 40 and comes back as 41, so the hook
    // returns what the adjuster answered.
    EXPECT_EQ(with->scroller()->scrollPointAdjuster()(*with->scroller(), {3, 40}), (pf::Point{3, 41}));
    // One record in total, so building the two screens asked nothing; the control and the position
    // recorded are those of the call above.
    ASSERT_EQ(RecordingAdjuster::asked.size(), 1u);
    EXPECT_EQ(RecordingAdjuster::asked[0].first, with->scroller());
    EXPECT_EQ(RecordingAdjuster::asked[0].second, (pf::Point{3, 40}));
}

// The screen on the real makers: a page of the channel's own XML, at the usual size.
class KRXFeedScrollerControllerPageTest : public FeedMakerTest {
protected:
    void SetUp() override {
        // Done ahead of the base set-up, so the pictures are already linked when that runs.
        linkThemePictures();
        FeedMakerTest::SetUp();
    }
};

TEST_F(KRXFeedScrollerControllerPageTest, ARealPageStacksItsHeaderAndCollectionsWithTheirLabels) {
    // Each collection follows a divider of a different kind: the shelf a collectionDivider, the
    // grid a textDivider. That pairing is what the label checks at the end rest on.
    auto made = element(
        "<scroller id=\"com.sample.real\"><header><simpleHeader id=\"h\"><title>Featured</title></simpleHeader></header>"
        "<items><collectionDivider id=\"d\"><title>Episodes</title></collectionDivider>"
        "<shelf id=\"shelf\"><sections><shelfSection><items><moviePoster id=\"p1\"><title>One</title></moviePoster>"
        "</items></shelfSection></sections></shelf>"
        "<textDivider id=\"t\"><title>More</title></textDivider>"
        "<grid id=\"grid\" columnCount=\"3\"><items><moviePoster id=\"g1\"/></items></grid></items></scroller>");
    ASSERT_TRUE(made);
    // The cast gives null for any other screen class, so the next assertion checks both that a
    // screen was made and that it is the scroller's.
    auto screen = pf::dynamicCast<KRXFeedScrollerController>(F::controlForFeedElement(*made));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->headerControl());
    // The same left margin of 64 that the test maker's plain header gets on a screen 1280 wide.
    EXPECT_EQ(screen->headerControl()->frame().origin.x, 64);
    std::vector<std::string> labels;
    for (const pf::Ref<GXControl>& control : columnSource(*screen)->controls())
        if (dynamic_cast<GXGridView*>(control.get()) || dynamic_cast<GXMediaShelfView*>(control.get()))
            labels.push_back(control->accessibilityLabel());
    // A text divider is a divider of its own, not one held alone in a row.
    EXPECT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], "Episodes");
    // The title of a text divider is not handed on, so the grid that follows must not be called
    // "More"; what it is called instead is left open.
    EXPECT_NE(labels[1], "More");
    ui().pushController(screen);
    ui().settle();
    // After settling, the screen is still on top of the stack, so the real controls got through
    // being shown.
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    ui().stack().removeController(screen);
    ui().settle();
}

}  // namespace
