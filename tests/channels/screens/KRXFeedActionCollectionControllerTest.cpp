// The action-collection page's screen from store page dictionaries, at 1280 x 720 and
// 1920 x 1080, over controls of fixed fitting sizes; and its place in the template registry.

#include "channels/pages/KRXActionCollectionView.h"
#include "channels/screens/KRXFeedActionCollectionController.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedTemplateControllerRegistry.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/KRXStoreFeedControlsDoubles.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using F = KRXFeedControlFactory;

// The template each maker was asked in, in the order they made.
std::vector<std::string>& templatesSeen() {
    // The list lives as long as the process, so names from earlier tests stay in it until a test
    // or startCase() clears it.
    static std::vector<std::string> seen;
    return seen;
}

// Each maker calls this while it runs, which captures the template in force at that moment.
// Outside a template it records "(none)", so a maker called too early or too late shows up in the
// comparison instead of going unnoticed.
void see() { templatesSeen().push_back(F::currentTemplateName().value_or("(none)")); }

// The fixed 600 x 50 makes the expected frames easy to derive: centred, its left edge is (1280 -
// 600) / 2 = 340 at the small size and (1920 - 600) / 2 = 660 at the large one.
pf::Ref<GXControl> header(const pf::Value&) {
    see();
    return pf::make<vtest::FixedSizeControl>(pf::Size{600, 50});
}
pf::Ref<GXControl> shelf(const pf::Value&) {
    see();
    return pf::make<GXMediaShelfView>();
}
pf::Ref<GXControl> grid(const pf::Value&) {
    see();
    return pf::make<GXGridView>();
}

// The rows fill just the dictionary maker, the form in which store pages describe their parts.
std::vector<KRXFeedControlTypeRow> testRows() {
    auto row = [](const char* key, KRXFeedControlTypeRecord::DictionaryCreate make) {
        return KRXFeedControlTypeRow{{key, nullptr}, nullptr, make, nullptr, nullptr, 0, nullptr, nullptr, nullptr};
    };
    return {row("test-header", &header), row("test-shelf", &shelf), row("test-grid", &grid)};
}

// The smallest description of a part: its type alone, which selects the maker registered under
// that key.
pf::Value of(const char* type) { return pf::Value::dictionary({{"type", type}}); }

// Wraps the parameters as a store page carries them, under "page-type" and next to the template's
// name. That name is what the makers are expected to see.
pf::Value page(pf::Value parameters) {
    return pf::Value::dictionary(
        {{"identifier", "com.sample.collection"},
         {"page-type", pf::Value::dictionary({{"template-name", "action-collection"}, {"template-parameters", parameters}})}});
}

class KRXFeedActionCollectionControllerTest : public FeedScreenSizesTest {
protected:
    std::vector<KRXFeedControlTypeRow> rows() const override { return testRows(); }
    void startCase() override { templatesSeen().clear(); }
};

// The parameter is the screen's height; the tests choose their expected frames by it.
INSTANTIATE_TEST_SUITE_P(Sizes, KRXFeedActionCollectionControllerTest, testing::Values(720, 1080),
                         FeedScreenSizesTest::sizeName);

TEST_P(KRXFeedActionCollectionControllerTest, AGridOrShelfWithABottomShelfFillsTheView) {
    struct Frames {
        pf::Rect header, content, bottom;
    };
    struct Case {
        const char* content;
        Frames at720, at1080;
    };
    // Heights count from the bottom, so the header at 634 stands above the bottom shelf at 58.
    // From 720 to 1080 that shelf grows by 1.5, as in 830 to 1245 and 225 to 338 after rounding,
    // while the header keeps its fixed size. The content has no items, hence its height of 0
    // across the full width.
    for (const Case& c : {Case{"test-grid", {{340, 634, 600, 50}, {0, 387, 1280, 0}, {225, 58, 830, 100}},
                               {{660, 976, 600, 50}, {0, 593, 1920, 0}, {338, 87, 1245, 150}}},
                          Case{"test-shelf", {{340, 634, 600, 50}, {0, 387, 1280, 0}, {225, 58, 830, 100}},
                               {{660, 976, 600, 50}, {0, 593, 1920, 0}, {338, 87, 1245, 150}}}}) {
        SCOPED_TRACE(c.content);
        templatesSeen().clear();
        auto screen = KRXFeedActionCollectionController::initWithDictionary(page(pf::Value::dictionary(
            {{"header", of("test-header")}, {"bottom-shelf", of("test-shelf")}, {"content", of(c.content)}})));
        ASSERT_TRUE(screen);
        // Three entries, one for each part, show that the template's name was in force while all
        // of them were being made.
        EXPECT_EQ(templatesSeen(), (std::vector<std::string>{"action-collection", "action-collection", "action-collection"}));
        KRXActionCollectionView* view = screen->collectionView();
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->headerControl() && view->content() && view->bottomShelf());
        // Comparing the two answers checks both directions: a grid was made where one was asked
        // for, and none where a shelf was.
        EXPECT_EQ(std::string(c.content) == "test-grid", dynamic_cast<GXGridView*>(view->content()) != nullptr);
        ui().pushController(screen);
        ui().settle();
        const Frames& frames = GetParam() == 1080 ? c.at1080 : c.at720;
        EXPECT_EQ(view->headerControl()->frame(), frames.header);
        EXPECT_EQ(view->content()->frame(), frames.content);
        EXPECT_EQ(view->bottomShelf()->frame(), frames.bottom);
        // The screen is removed before the next case, so that case is laid out without this one on
        // the stack.
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_P(KRXFeedActionCollectionControllerTest, PartsOfTheWrongKindRefuseThePageAndMissingOnesAreLeftOut) {
    struct Case {
        const char* name;
        pf::Value parameters;
        bool made;
        const char* line;  // the refusal's start
    };
    // Content may be a grid or a shelf, the bottom shelf just a shelf. One part of the wrong kind
    // refuses the whole page even when the others are fine, whereas a part that is absent is no
    // error.
    const std::vector<Case> cases = {
        {"content a menu", pf::Value::dictionary({{"content", of("menu")}}), false, "3 Invalid type for content data:"},
        {"content a header", pf::Value::dictionary({{"header", of("test-header")}, {"content", of("test-header")}}), false,
         "3 Invalid type for content data:"},
        {"bottom shelf a grid", pf::Value::dictionary({{"bottom-shelf", of("test-grid")}, {"content", of("test-grid")}}),
         false, "3 Invalid type for bottom shelf data:"},
        {"content alone", pf::Value::dictionary({{"content", of("test-shelf")}}), true, nullptr},
        {"nothing at all", pf::Value::dictionary(), true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier lines are dropped, so feedLines() holds what this page alone logged.
        ui().clearRecords();
        auto screen = KRXFeedActionCollectionController::initWithDictionary(page(c.parameters));
        EXPECT_EQ(screen != nullptr, c.made);
        const std::vector<std::string> lines = feedLines();
        if (c.line) {
            ASSERT_FALSE(lines.empty());
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The rest of the line stays unchecked.
            EXPECT_EQ(lines.back().rfind(c.line, 0), 0u) << lines.back();
        } else {
            EXPECT_TRUE(lines.empty());
            // The screen must exist before its view is read in the checks that follow.
            ASSERT_TRUE(screen);
            EXPECT_FALSE(screen->collectionView()->headerControl());
            EXPECT_FALSE(screen->collectionView()->bottomShelf());
        }
    }
}

TEST_P(KRXFeedActionCollectionControllerTest, TheStoreScreensMakeItByItsClassName) {
    // An unknown name gives an empty maker, which the caller has to test before calling it.
    EXPECT_FALSE(KRXFeedTemplateControllerRegistry::makerForClassName("KRXNoSuchController"));
    // Registration is an explicit step; the lookup by class name below relies on it.
    KRXFeedActionCollectionController::registerTemplateClass();
    KRXFeedTemplateControllerRegistry::Maker maker =
        KRXFeedTemplateControllerRegistry::makerForClassName("KRXFeedActionCollectionController");
    ASSERT_TRUE(maker);
    auto screen = pf::dynamicCast<KRXFeedActionCollectionController>(
        maker(page(pf::Value::dictionary({{"content", of("test-grid")}}))));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->identifier(), "com.sample.collection");
    // The maker keeps the refusal of initWithDictionary: a header as content gives a null screen
    // here too, so callers must expect null.
    EXPECT_FALSE(maker(page(pf::Value::dictionary({{"content", of("test-header")}}))));
}

}  // namespace
