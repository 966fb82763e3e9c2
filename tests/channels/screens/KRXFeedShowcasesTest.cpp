#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedPhotoBatchElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedShowcaseLockingDelegate.h"
#include "channels/screens/KRXFeedCarouselDataSource.h"
#include "channels/screens/KRXFeedCollectionLayout.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedShowcaseCarouselViewUIDelegate.h"
#include "channels/screens/KRXMusicStoreScrollerDataSource.h"
#include "channels/script/KRXJSContext.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/RecordingPhotoBatchViews.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using F = KRXFeedControlFactory;

// MARK: UI delegates

class KRXFeedShowcaseCarouselViewUIDelegate_ : public FeedScreenTest,
                                               public testing::WithParamInterface<std::pair<int, int>> {
protected:
    // The size is chosen before the base set-up and before ui() is called, so both already see the
    // screen that the parameter names.
    void SetUp() override {
        useSize(GetParam().first, GetParam().second);
        FeedScreenTest::SetUp();
        ui();
    }
    // Type and direction must be in the context before the delegate is asked, because it works the
    // config out from them. The config goes in last, and the placing call later finds it there.
    pf::Ref<KRXCarouselViewUIOpContext> context(int32_t type, int32_t direction,
                                                KRXCarouselViewUIDelegate& delegate) {
        auto made = pf::make<KRXCarouselViewUIOpContext>();
        made->setType(type);
        made->setDirection(direction);
        made->setItemsConfig(delegate.carouselViewItemsConfigForContext(*carousel, *made));
        return made;
    }
    // The centre x an item of this width is given at the position.
    double placedAt(KRXCarouselViewUIDelegate& delegate, uint32_t position, int32_t direction, double width = 514) {
        auto item = pf::make<GXControl>();
        item->setFrame({0, 0, width, 200});
        // Type None gives a duration of 0, so the delegate returns no animation and the layer
        // holds the final place as soon as the call is back.
        auto change = context(KRXCarouselViewUIOpTypeNone, direction, delegate);
        EXPECT_FALSE(delegate.carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, position, *change));
        return item->layer()->position().x;
    }
    pf::Ref<KRXCarouselView> carousel = pf::make<KRXCarouselView>();
};
using KRXFeedShowcaseCarouselViewUIDelegateTest = KRXFeedShowcaseCarouselViewUIDelegate_;

TEST_P(KRXFeedShowcaseCarouselViewUIDelegateTest, PositionsDurationsAndPlaces) {
    auto delegate = pf::make<KRXFeedShowcaseCarouselViewUIDelegate>();
    // The focus position follows the direction alone: 2 for directions 0 and 1, and 1 for
    // direction 2. The duration follows the type alone: a press takes 0.35 seconds, an automatic
    // advance 5.5, and None and Refresh are immediate.
    struct Config {
        int32_t type, direction;
        uint32_t location;
        double duration;
    } configs[] = {{KRXCarouselViewUIOpTypeEvent, 1, 2, 0.35},   {KRXCarouselViewUIOpTypeEvent, 2, 1, 0.35},
                   {KRXCarouselViewUIOpTypeTrickle, 0, 2, 5.5},  {KRXCarouselViewUIOpTypeNone, 2, 1, 0},
                   {KRXCarouselViewUIOpTypeRefresh, 1, 2, 0}};
    for (const Config& c : configs) {
        auto change = context(c.type, c.direction, *delegate);
        const KRXCarouselViewItemsConfig& config = change->itemsConfig();
        EXPECT_EQ(config.numberOfPositions, 4u);
        EXPECT_EQ(config.rangeOfFocusablePositions.location, c.location) << c.type << "/" << c.direction;
        EXPECT_EQ(config.rangeOfFocusablePositions.length, 1u);
        EXPECT_DOUBLE_EQ(config.animationDuration, c.duration);
    }

    const bool large = GetParam().first == 1920;
    // Places are measured from the carousel's width, so the frame has to be set before any item is
    // placed. The centre is 1280 / 2 = 640 or 1920 / 2 = 960.
    carousel->setFrame({0, 0, double(GetParam().first), 300});
    // Centres lie 536 apart at 1280 and 804 at 1920: 640 - 536 = 104 and 104 - 536 = -432, while
    // the place after the centre is 1175, one short of 640 + 536. Direction 2 moves everything by
    // one position, so position 0 gets the 104 that position 1 has in direction 1. The odd width
    // shows that the left edge is a whole number: 382 + 515 / 2 = 639.5.
    struct Place {
        uint32_t position;
        int32_t direction;
        double width, at1280, at1920;
    } places[] = {
        {1, 1, 514, 104, 156},  {2, 1, 514, 640, 960}, {3, 1, 514, 1175, 1763}, {0, 1, 514, -432, -648},
        {1, 2, 514, 639, 959},  {0, 2, 514, 104, 156}, {2, 2, 514, 1175, 1763}, {2, 1, 515, 639.5, 959.5},
    };
    for (const Place& p : places) {
        // Items 514 points wide on the design grid are 772 pixels wide at 1920.
        const double width = large ? (p.width == 514 ? 772 : 773) : p.width;
        EXPECT_DOUBLE_EQ(placedAt(*delegate, p.position, p.direction, width), large ? p.at1920 : p.at1280)
            << p.position << "/" << p.direction << "/" << p.width;
    }
}

TEST_P(KRXFeedShowcaseCarouselViewUIDelegateTest, MovesBuildOneGroupAndSetTheLayerDirectly) {
    auto delegate = pf::make<KRXFeedShowcaseCarouselViewUIDelegate>();
    const bool large = GetParam().first == 1920;
    carousel->setFrame({0, 0, double(GetParam().first), 300});
    auto item = pf::make<GXControl>();
    item->setFrame({0, 0, 514, 200});
    // Starts away from the final value, so the opacity of 1.0 checked further down can only have
    // been written by the delegate.
    item->layer()->setOpacity(0.25);

    // A press: a group of three, eased as a whole, from the position ahead.
    auto press = context(KRXCarouselViewUIOpTypeEvent, 1, *delegate);
    // The position passed in is where the item ends. The start is worked out from the direction
    // and not read from the layer: position 1 in direction 1 starts from position 2, so at 1280
    // the item travels from 640 to 104, wherever it was before.
    auto group = pf::dynamicCast<pf::AnimationGroup>(
        delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, 1, *press));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->animations().size(), 3u);
    // The order of the parts is part of the check, since the lines below take the first animation
    // to be the position.
    std::vector<std::string> keys;
    for (const auto& part : group->animations()) {
        auto basic = pf::dynamicCast<PFBasicAnimation>(part);
        ASSERT_TRUE(basic);
        keys.push_back(basic->keyPath());
        // The parts have neither a duration nor a curve of their own. The group's curve alone
        // shapes the move, so position, depth and opacity stay in step.
        EXPECT_DOUBLE_EQ(basic->duration(), 0);
        EXPECT_FALSE(basic->timingFunction());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"position", "zPosition", "opacity"}));
    ASSERT_TRUE(group->timingFunction());
    EXPECT_TRUE(group->timingFunction()->isEqual(*pf::TimingFunction::easeInEaseOut()));
    auto position = pf::dynamicCast<PFBasicAnimation>(group->animations()[0]);
    EXPECT_DOUBLE_EQ(pf::pointFromValue(position->fromValue())->x, large ? 960 : 640) << "from the centre, position 2";
    EXPECT_DOUBLE_EQ(pf::pointFromValue(position->toValue())->x, large ? 156 : 104);
    // The layer already holds the target, set without implicit animations.
    EXPECT_DOUBLE_EQ(item->layer()->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(item->layer()->position().x, large ? 156 : 104);
    // An implicit animation would be stored under the property's own key, so finding nothing under
    // both keys shows that the writes started none.
    EXPECT_FALSE(item->layer()->animationForKey("opacity")) << "no implicit animation";
    EXPECT_FALSE(item->layer()->animationForKey("position"));

    // Moving backwards the source is the position behind.
    auto back = context(KRXCarouselViewUIOpTypeEvent, 2, *delegate);
    // Direction 2 with target 1 starts from position 0, so at 1280 the item goes from 104 to 639.
    // The centre is one less here than the 640 of direction 1.
    group = pf::dynamicCast<pf::AnimationGroup>(
        delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, 1, *back));
    ASSERT_TRUE(group);
    position = pf::dynamicCast<PFBasicAnimation>(group->animations()[0]);
    EXPECT_DOUBLE_EQ(pf::pointFromValue(position->fromValue())->x, large ? 156 : 104);
    EXPECT_DOUBLE_EQ(pf::pointFromValue(position->toValue())->x, large ? 959 : 639);

    // An automatic advance: each part glides for half a second of the step.
    auto trickle = context(KRXCarouselViewUIOpTypeTrickle, 1, *delegate);
    group = pf::dynamicCast<pf::AnimationGroup>(
        delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, 2, *trickle));
    ASSERT_TRUE(group);
    // The reverse of a press: the curve sits on the parts and not on the group. The step lasts 5.5
    // seconds and the glide only 0.5, and a curve on the group would be spread over the whole
    // step.
    EXPECT_FALSE(group->timingFunction());
    for (const auto& part : group->animations()) {
        EXPECT_DOUBLE_EQ(part->duration(), 0.5);
        ASSERT_TRUE(part->timingFunction());
        EXPECT_TRUE(part->timingFunction()->isEqual(*pf::TimingFunction::easeInEaseOut()));
    }
    // No duration, no group.
    auto still = context(KRXCarouselViewUIOpTypeNone, 1, *delegate);
    // Position 4 equals the configured number of positions, and a duration of 0 still decides the
    // answer there: null, with no group built.
    EXPECT_FALSE(delegate->carouselViewSetPositionOfItemToPositionAtIndexContext(*carousel, *item, 4, *still))
        << "the last position too";
}

INSTANTIATE_TEST_SUITE_P(Screens, KRXFeedShowcaseCarouselViewUIDelegateTest,
                         testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

// Takes over the set-up and helpers of the showcase fixture under a suite name of its own, so that
// it can be instantiated for the two screens separately.
class KRXFeedSuperShowcaseCarouselViewUIDelegateTest : public KRXFeedShowcaseCarouselViewUIDelegate_ {};

TEST_P(KRXFeedSuperShowcaseCarouselViewUIDelegateTest, PlacesItemsAtTheWiderSteps) {
    auto delegate = pf::make<KRXFeedSuperShowcaseCarouselViewUIDelegate>();
    const bool large = GetParam().first == 1920;
    carousel->setFrame({0, 0, double(GetParam().first), 500});
    const double width = large ? 1704 : 1136;
    // The step is 1176 at 1280 and 1764 at 1920. To the left that gives 640 - 1176 = -536 and 960
    // - 1764 = -804. To the right the places are 1815 and 2723, each one short of the full step,
    // as with the smaller showcase.
    EXPECT_DOUBLE_EQ(placedAt(*delegate, 3, 1, width), large ? 2723 : 1815);
    EXPECT_DOUBLE_EQ(placedAt(*delegate, 1, 1, width), large ? -804 : -536);
    EXPECT_DOUBLE_EQ(placedAt(*delegate, 2, 1, width), large ? 960 : 640);
    auto change = context(KRXCarouselViewUIOpTypeTrickle, 1, *delegate);
    EXPECT_EQ(change->itemsConfig().numberOfPositions, 4u);
    EXPECT_DOUBLE_EQ(change->itemsConfig().animationDuration, 5.5);
}

INSTANTIATE_TEST_SUITE_P(Screens, KRXFeedSuperShowcaseCarouselViewUIDelegateTest,
                         testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

// MARK: Makers on a registry whose headers, posters and dividers are stand-ins

// A header that fits 40 points tall.
class StandInHeader : public GXControl {
public:
    // Ignores the proposed size. The 40 comes back as the height of the header's container in the
    // sub-scroller test, while the 300 does not set that container's width.
    pf::Size sizeThatFits(pf::Size) const override { return {300, 40}; }
};

struct Made {
    std::vector<std::string> items;
};
// The makers are free functions with no link to a fixture, so they reach the record through this
// pointer. It is null outside a running KRXFeedControlFactoryShowcases test, and standInCell then
// records nothing.
Made* s_made = nullptr;

// The identifier wins and the type is the fallback, so a poster with id p2 is recorded as p2 and
// one without an id under its type. The overload for dictionaries keeps the same rule.
std::string nameOf(KRXFeedElement& element) { return element.identifier().value_or(element.type()); }
std::string nameOf(const pf::Value& item) { return item["identifier"].stringValue(item["type"].stringValue()); }
// One body serves both item forms, and the nameOf overload for the input type supplies the name.
// The cell carries that name as its identifier, so a test can tell which item a control was made
// for.
template <typename Input>
pf::Ref<GXControl> standInCell(Input& input) {
    if (s_made) s_made->items.push_back(nameOf(input));
    auto cell = pf::make<GXControl>();
    cell->setAcceptsFocus(true);
    cell->setIdentifier(nameOf(input));
    cell->setFrame({0, 0, 100, 30});
    return cell;
}
pf::Ref<GXControl> cellFromElement(KRXFeedElement& element) { return standInCell(element); }
pf::Ref<GXControl> cellFromDictionary(const pf::Value& item) { return standInCell(item); }
pf::Ref<GXControl> headerFromElement(KRXFeedElement&) { return pf::make<StandInHeader>(); }
pf::Ref<GXControl> headerFromDictionary(const pf::Value&) { return pf::make<StandInHeader>(); }
// Returning null plays an item that the factory cannot make, which lets the tests see it left out
// of a column and reported in the log.
pf::Ref<GXControl> nothingFromElement(KRXFeedElement&) { return nullptr; }
pf::Ref<GXControl> nothingFromDictionary(const pf::Value&) { return nullptr; }

class KRXFeedControlFactoryShowcases : public FeedScreenTest {
protected:
    void SetUp() override {
        linkThemePictures();
        FeedScreenTest::SetUp();
        ui();
        s_made = &made;
        // Works on a copy of the real table and changes only the two maker columns, so the keys
        // and everything else in a row stay as registered. A row is recognised by its first key.
        std::vector<KRXFeedControlTypeRow> rows(F::registryTable().begin(), F::registryTable().end());
        for (KRXFeedControlTypeRow& row : rows) {
            const std::string key = row.keys[0];
            if (key == "movie-poster" || key == "showcasePoster") {
                row.createElement = &cellFromElement;
                row.createDictionary = &cellFromDictionary;
            } else if (key == "simple-header") {
                row.createElement = &headerFromElement;
                row.createDictionary = &headerFromDictionary;
            } else if (key == "text-divider") {
                row.createElement = &nothingFromElement;
                row.createDictionary = &nothingFromDictionary;
            }
        }
        registry = std::make_unique<F::ScopedRegistryForTesting>(rows);
    }
    void TearDown() override {
        KRXPhotoBatchViewsInterface::setShared(nullptr);
        page.destroy();
        ui().runUntilIdle();
        registry.reset();
        s_made = nullptr;
        FeedScreenTest::TearDown();
    }

    pf::Ref<KRXFeedElement> element(const std::string& xml) { return page.element(xml); }
    // Ids count up from p0, so posters(2) gives p0 and p1.
    static std::string posters(int count) {
        std::string xml;
        for (int i = 0; i < count; ++i) xml += "<moviePoster id=\"p" + std::to_string(i) + "\"/>";
        return xml;
    }
    // Identifiers count up from d0. The letter differs from that of posters(), so a name alone
    // tells whether an item came from a dictionary or from XML.
    static pf::Value items(int count, const char* type = "movie-poster") {
        pf::Value list = pf::Value::array();
        for (int i = 0; i < count; ++i)
            list.append(pf::Value::dictionary({{"type", type}, {"identifier", "d" + std::to_string(i)}}));
        return list;
    }
    // Hides the base method of the same name, which is why the call has to name its class.
    void drainContext() { FeedScreenTest::drainContext(context); }
    // The view carries its data source as a value under this key. The reference returned is a
    // strong one, so a test must let go of it before it checks that the source dies with its view.
    static pf::Ref<KRXFeedCarouselDataSource> sourceOf(GXControl& view) {
        return view.valueForKey(kKRXFeedCollectionDataSourceKey).objectValueAs<KRXFeedCarouselDataSource>();
    }

    Made made;
    std::unique_ptr<F::ScopedRegistryForTesting> registry;
    FeedScriptedPage page;
    // These two are references into page and own nothing themselves. That is why page is declared
    // before them, and why page.destroy() also affects what they show.
    pf::Ref<vtest::ScriptTestMerchant>& channel = page.channel;
    pf::Ref<KRXJSContext>& context = page.context;
};

TEST_F(KRXFeedControlFactoryShowcases, ShowcasesCycleStartAndLockAsTheirPageSays) {
    // A superShowcase does not cycle with one item but does with two, while a showcase cycles even
    // with one. The start index comes from initialSelection and is 0 without it. With locking set
    // to true the carousel also gets a locking delegate, whose index is the same 3.
    struct Case {
        std::string xml;
        bool cycles;
        int32_t selected;
        bool locking;
    } cases[] = {
        {"<superShowcase id=\"s\"><items>" + posters(1) + "</items></superShowcase>", false, 0, false},
        {"<superShowcase id=\"s\"><items>" + posters(2) + "</items></superShowcase>", true, 0, false},
        {"<showcase id=\"s\"><items>" + posters(1) + "</items></showcase>", true, 0, false},
        {"<showcase id=\"s\" locking=\"true\"><initialSelection><indexPath><index>3</index></indexPath>"
         "</initialSelection><items>" + posters(5) + "</items></showcase>",
         true, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto page = element(c.xml);
        auto carousel = pf::dynamicCast<KRXCarouselView>(F::controlForFeedElement(*page));
        ASSERT_TRUE(carousel);
        EXPECT_EQ(carousel->cyclesItems(), c.cycles);
        EXPECT_EQ(carousel->selectedIndex(), c.selected);
        EXPECT_EQ(carousel->identifier(), "s");
        auto locking = carousel->valueForKey("KRXFeedShowcaseLockingDelegate").objectValueAs<KRXFeedShowcaseLockingDelegate>();
        EXPECT_EQ(bool(locking), c.locking);
        if (locking) {
            EXPECT_EQ(locking->lockingIndex(), 3);
        }
        auto source = sourceOf(*carousel);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->templateName(), "showcase");
        EXPECT_EQ(source->feedElement(), page);
        // The carousel returns an interface pointer, so the source is cast to that interface first
        // and the two addresses can be compared.
        EXPECT_EQ(carousel->dataSource(), static_cast<KRXCarouselViewDataSource*>(source.get()));
        const bool super = c.xml.rfind("<super", 0) == 0;
        // Exactly one of the two casts may succeed in each case, so the super showcase's delegate
        // must not derive from the plain one.
        EXPECT_EQ(bool(dynamic_cast<KRXFeedSuperShowcaseCarouselViewUIDelegate*>(carousel->uiDelegate())), super);
        EXPECT_EQ(bool(dynamic_cast<KRXFeedShowcaseCarouselViewUIDelegate*>(carousel->uiDelegate())), !super);
        // The preferred height is a normalised value. It is turned back into a height before the
        // comparison, and the 0.01 takes up the rounding on the way.
        EXPECT_NEAR(KRXNormToHeight(carousel->preferredHeight()), super ? 394 : 238, 0.01);
        // The locking delegate goes with its carousel.
        pf::Weak<KRXFeedShowcaseLockingDelegate> weakLocking(locking);
        // The test's own strong references have to go before the check, or they would keep the
        // delegate alive themselves. In the cases without locking the weak reference is empty from
        // the start.
        locking = nullptr;
        source = nullptr;
        carousel = nullptr;
        EXPECT_FALSE(weakLocking.strongRef());
    }

    // A dictionary starts at the first item, never locks, and makes its items for the channel.
    pf::Value dictionary = pf::Value::dictionary(
        {{"type", "showcase"}, {"identifier", "d"}, {"accessibility-label", "Featured"}, {"items", items(3)}});
    auto carousel = pf::dynamicCast<KRXCarouselView>(F::controlForDictionaryMerchant(dictionary, channel));
    ASSERT_TRUE(carousel);
    EXPECT_EQ(carousel->selectedIndex(), 0);
    EXPECT_EQ(carousel->accessibilityLabel(), "Featured");
    EXPECT_TRUE(carousel->valueForKey("KRXFeedShowcaseLockingDelegate").isNull());
    auto source = sourceOf(*carousel);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->templateName(), "showcase");
    EXPECT_EQ(source->merchant().get(), static_cast<GXMerchant*>(channel.get()));
    EXPECT_EQ(source->numberOfItemsForCarouselView(*carousel), 3u);
    made.items.clear();
    auto second = source->carouselViewItemAtIndex(*carousel, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->identifier(), "d1");
    // Index 3 is one past the last of three items, and the answer is null.
    EXPECT_FALSE(source->carouselViewItemAtIndex(*carousel, 3));

    // Everything the carousel was given goes with it.
    pf::Weak<KRXFeedCarouselDataSource> weakSource(source);
    auto uiDelegate = carousel->valueForKey("KRXFeedCarouselUIDelegate").objectValueAs<pf::Object>();
    ASSERT_TRUE(uiDelegate);
    pf::Weak<pf::Object> weakUIDelegate(uiDelegate);
    // The weak references were taken while strong ones still existed. Once the test's own
    // references and the carousel are gone, a cycle between the carousel and its helpers would
    // still hold one of them and show up here.
    source = nullptr;
    uiDelegate = nullptr;
    carousel = nullptr;
    EXPECT_FALSE(weakSource.strongRef());
    EXPECT_FALSE(weakUIDelegate.strongRef());
}

class KRXFeedCarouselDataSourceTest : public KRXFeedControlFactoryShowcases {};

TEST_F(KRXFeedCarouselDataSourceTest, ElementItemsAreMadeUnderItsTemplate) {
    auto page = element("<showcase id=\"s\"><items>" + posters(3) + "<label id=\"odd\"/></items></showcase>");
    auto source = pf::make<KRXFeedCarouselDataSource>(page, "showcase");
    auto carousel = pf::make<KRXCarouselView>();
    // The count covers the entries of the list and not what can be made from them: three posters
    // and the label give 4. Callers must therefore expect null for an index within the count, as
    // index 3 shows.
    EXPECT_EQ(source->numberOfItemsForCarouselView(*carousel), 4u);
    made.items.clear();
    auto item = source->carouselViewItemAtIndex(*carousel, 2);
    ASSERT_TRUE(item);
    EXPECT_EQ(made.items, std::vector<std::string>{"p2"});
    // The name can still be read after the item has been made, so the factory keeps it beyond the
    // call that used it.
    EXPECT_EQ(F::currentTemplateName(), "showcase");
    EXPECT_FALSE(source->carouselViewItemAtIndex(*carousel, 3)) << "what the factory cannot make is passed on";
    EXPECT_FALSE(source->carouselViewItemAtIndex(*carousel, 4));
    // A source made from an element has no merchant, unlike the dictionary's source in the test
    // above, which holds the channel.
    EXPECT_FALSE(source->merchant());
}

TEST_F(KRXFeedCarouselDataSourceTest, FocusScriptsRunInThePageContext) {
    // The script sees the focused place as indexPath, with the item's index first, so focusing
    // item 4 must leave 4 in krx.lastIndex.
    auto page = element("<showcase id=\"s\" onItemFocused=\"krx.lastIndex = indexPath[0]\"><items>" + posters(5) +
                        "</items></showcase>");
    auto carousel = pf::dynamicCast<KRXCarouselView>(F::controlForFeedElement(*page));
    ASSERT_TRUE(carousel);
    auto source = sourceOf(*carousel);
    EXPECT_TRUE(source->answersDidFocusItemAtIndex());
    source->carouselViewDidFocusItemAtIndex(*carousel, 4);
    // Lets pending script work finish before the result is read.
    drainContext();
    EXPECT_EQ(vtest::scriptJSON(context, "krx.lastIndex"), "4");

    // The first script fails when it is compiled and the second when it runs, and the start of the
    // message tells the two apart.
    struct Case {
        const char* script;
        const char* prefix;
    } cases[] = {{"this is not a script", "Exception while compiling onItemFocused script. "},
                 {"throw new Error('no');", "Exception while executing onItemFocused script. "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Built directly and never attached to a carousel. The one passed in below belongs to
        // another source, so the script that runs is the source's own and not the carousel's.
        auto broken = pf::make<KRXFeedCarouselDataSource>(
            element(std::string("<showcase id=\"b\" onItemFocused=\"") + c.script + "\"><items>" + posters(2) +
                    "</items></showcase>"),
            "showcase");
        // Cleared for each case, so the two lines counted below come from the two focus calls and
        // nothing earlier.
        ui().clearRecords();
        broken->carouselViewDidFocusItemAtIndex(*carousel, 0);
        broken->carouselViewDidFocusItemAtIndex(*carousel, 1);
        drainContext();
        const auto lines = jsLines();
        ASSERT_EQ(lines.size(), 2u) << "said on every focus";
        // Searching backwards from index 0 can match only at the start, which makes this a prefix
        // test. The text after the prefix is left open.
        for (const std::string& line : lines) EXPECT_EQ(line.rfind(c.prefix, 0), 0u) << line;
        for (const auto& line : ui().logLines())
            if (line.component == kKRXJSLogComponent) {
                EXPECT_EQ(line.level, 3);
            }
    }
    // A dictionary's carousel runs nothing.
    ui().clearRecords();
    auto plain = pf::make<KRXFeedCarouselDataSource>(pf::Value::dictionary({{"items", items(2)}}), "showcase");
    plain->carouselViewDidFocusItemAtIndex(*carousel, 1);
    drainContext();
    EXPECT_TRUE(jsLines().empty());
}

TEST_F(KRXFeedControlFactoryShowcases, SubScrollersStackTheirHeaderAndItemsInOrder) {
    // Both forms describe the same content: a header, poster a, a divider that cannot be made, and
    // poster b. Each must end as a column of four controls: header container, spacer, a and b.
    const std::string xml = "<scrollerPreview id=\"sub\" accessibilityLabel=\"More\"><header><simpleHeader id=\"h\"/></header>"
                            "<items><moviePoster id=\"a\"/><textDivider id=\"gone\"/><moviePoster id=\"b\"/></items>"
                            "</scrollerPreview>";
    // In the dictionary form the header lies under the template parameters of the page type, while
    // the items stand at the top level.
    pf::Value dictionary = pf::Value::dictionary(
        {{"type", "sub-scroller"},
         {"page-type", pf::Value::dictionary(
                           {{"template-parameters",
                             pf::Value::dictionary({{"header", pf::Value::dictionary({{"type", "simple-header"}})}})}})},
         {"items", pf::Value::array({pf::Value::dictionary({{"type", "movie-poster"}, {"identifier", "a"}}),
                                     pf::Value::dictionary({{"type", "text-divider"}, {"identifier", "gone"}}),
                                     pf::Value::dictionary({{"type", "movie-poster"}, {"identifier", "b"}})})}});
    struct Case {
        const char* name;
        pf::Ref<GXControl> made;
        const char* skipped;
        const char* label;
    } cases[] = {
        {"element", F::controlForFeedElement(*element(xml)), "3 No item created for feed element: ", "More"},
        {"dictionary", F::controlForDictionaryMerchant(dictionary, channel), "3 No item created for item dictionary:", ""},
    };
    // Both controls were made while the table above was filled, so the log is read once here and
    // each case looks for its own message among all the lines.
    const auto lines = feedLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroller = pf::dynamicCast<GXScrollControl>(c.made);
        ASSERT_TRUE(scroller);
        EXPECT_EQ(scroller->accessibilityLabel(), c.label);
        // The scroller only wraps a grid, and it is the grid that carries the data source under
        // the key.
        auto* grid = dynamic_cast<GXGridView*>(scroller->content());
        ASSERT_TRUE(grid);
        auto source = grid->valueForKey(kKRXFeedCollectionDataSourceKey).objectValueAs<KRXMusicStoreScrollerDataSource>();
        ASSERT_TRUE(source);
        const auto& column = source->controls();
        ASSERT_EQ(column.size(), 4u);
        // The header sits in a container of its own, 855 wide and as tall as the header asks to
        // be. The header itself starts 25 in from the container's left edge.
        EXPECT_DOUBLE_EQ(column[0]->frame().size.width, 855);
        EXPECT_DOUBLE_EQ(column[0]->frame().size.height, 40);
        ASSERT_EQ(column[0]->subviews().size(), 1u);
        EXPECT_TRUE(dynamic_cast<StandInHeader*>(column[0]->subviews()[0].get()));
        EXPECT_DOUBLE_EQ(column[0]->subviews()[0]->frame().origin.x, 25);
        auto* spacer = dynamic_cast<GXSpacerControl*>(column[1].get());
        ASSERT_TRUE(spacer);
        EXPECT_FLOAT_EQ(spacer->pixels(), 18);
        EXPECT_EQ(column[2]->identifier(), "a");
        EXPECT_EQ(column[3]->identifier(), "b");
        bool said = false;
        for (const std::string& line : lines) said |= line.rfind(c.skipped, 0) == 0;
        EXPECT_TRUE(said);
    }

    // Without a header the column is the items alone.
    auto bare = pf::dynamicCast<GXScrollControl>(F::controlForDictionaryMerchant(
        pf::Value::dictionary({{"type", "sub-scroller"}, {"items", items(2)}}), channel));
    ASSERT_TRUE(bare);
    auto* grid = dynamic_cast<GXGridView*>(bare->content());
    ASSERT_TRUE(grid);
    auto source = grid->valueForKey(kKRXFeedCollectionDataSourceKey).objectValueAs<KRXMusicStoreScrollerDataSource>();
    // Without a header the spacer goes too, so two items give exactly two controls.
    ASSERT_EQ(source->controls().size(), 2u);
    EXPECT_EQ(source->controls()[0]->identifier(), "d0");
}

TEST_F(KRXFeedControlFactoryShowcases, PhotosAndVideosShowTheirAssetsWithBadges) {
    // Two sizes of one picture. The batch's size handler must later answer with the larger, 2048
    // by 1536.
    const std::string assets = "<assets><photoAsset width=\"640\" height=\"480\" src=\"http://127.0.0.1:1/s.jpg\"/>"
                               "<photoAsset width=\"2048\" height=\"1536\" src=\"http://127.0.0.1:1/l.jpg\"/></assets>";
    auto batch = pf::dynamicCast<KRXFeedPhotoBatchElement>(element(
        "<photoBatch id=\"batch\"><title>Trip</title><boldTitle>Ana</boldTitle><items>"
        "<photo id=\"in\">" + assets + "<badges><commentsBadge style=\"unreadComment\"/></badges></photo>"
        "<video id=\"v\"><previewImages><videoPreviewImage width=\"1280\" height=\"720\" src=\"http://127.0.0.1:1/v.jpg\"/>"
        "</previewImages></video></items></photoBatch>"));
    ASSERT_TRUE(batch && batch->items() && batch->items()->size() == 2);
    pf::Ref<KRXFeedElement> inside = (*batch->items())[0];
    auto alone = element("<photo id=\"alone\">" + assets + "<badges><commentsBadge/></badges></photo>");

    // No photo views installed: no badge, and no batch.
    auto photo = pf::dynamicCast<GXAsyncImageControl>(F::controlForFeedElement(*alone));
    ASSERT_TRUE(photo);
    // Position 2 is the place of the comments badge. The photo views supply it, so it stays empty
    // until they are installed, though the photo itself is still made.
    EXPECT_FALSE(photo->badgeAtPosition(2));
    ui().clearRecords();
    EXPECT_FALSE(F::controlForFeedElement(*batch));
    EXPECT_EQ(feedLines(), std::vector<std::string>{"4 No photo batch view for photoBatch"});

    vtest::RecordingPhotoBatchViews views;
    KRXPhotoBatchViewsInterface::setShared(&views);
    // A commentsBadge without a style counts as 1 and one marked unreadComment as 2. Of these
    // configurations only "mixed" turns cropping off.
    struct Case {
        const char* name;
        pf::Ref<KRXFeedElement> item;
        std::optional<std::string> configuration;
        bool cropped, inBatch;
        std::optional<int32_t> commentStyle;
    } cases[] = {
        {"alone", alone, std::nullopt, true, false, 1},
        {"alone, mixed", alone, "mixed", false, false, 1},
        {"in a batch", inside, "grid", true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves all the cases. Emptied here, its list must hold exactly one entry
        // afterwards, so each photo asks for one badge.
        views.badgeStyles.clear();
        photo = pf::dynamicCast<GXAsyncImageControl>(
            F::controlForFeedElementTemplateNameConfigurationName(*c.item, std::nullopt, c.configuration));
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->cropAndFill(), c.cropped);
        EXPECT_TRUE(photo->acceptsFocus());
        EXPECT_EQ(photo->object().objectValue().get(), static_cast<pf::Object*>(c.item.get()));
        // In the batch case a dark grey background takes the place of the default image, so
        // exactly one of the two checks for a placeholder applies.
        EXPECT_EQ(bool(photo->defaultImage()), !c.inBatch);
        if (c.inBatch) {
            ASSERT_TRUE(photo->backgroundColor());
            const PFColor& grey = *photo->backgroundColor();
            EXPECT_NEAR(grey.red(), 0.1, 1e-6);
            EXPECT_NEAR(grey.green(), 0.1, 1e-6);
            EXPECT_NEAR(grey.blue(), 0.1, 1e-6);
            EXPECT_DOUBLE_EQ(grey.alpha(), 1);
            // The adjustment is -2 on the 1080 reference and then converted for the current
            // screen, so the expected value goes through the same two conversions.
            EXPECT_NEAR(photo->focusCursorHaloAdjutment(), KRXNormToWidth(KRXNormFromWidth(-2, kKRXReferenceResolution1080)), 1e-6);
        }
        EXPECT_EQ(views.badgeStyles, std::vector<std::optional<int32_t>>{c.commentStyle});
        EXPECT_TRUE(photo->badgeAtPosition(2));
    }

    // A video carries the play mark.
    auto video = pf::dynamicCast<GXAsyncImageControl>(F::controlForFeedElement(*(*batch->items())[1]));
    ASSERT_TRUE(video);
    // The play mark takes position 0, away from the comments badge at 2.
    auto* mark = dynamic_cast<GXImageControl*>(video->badgeAtPosition(0));
    ASSERT_TRUE(mark);
    auto proxy = pf::dynamicCast<KRXResourceImageProxy>(mark->imageProxy().object());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->imageName(), "PlayIndicator");

    // The batch: its items and description, and handlers that size and make each item.
    auto view = F::controlForFeedElement(*batch);
    ASSERT_TRUE(view);
    // The control handed back is the very one the photo views made, with nothing wrapped around
    // it.
    EXPECT_EQ(view, views.made);
    ASSERT_EQ(views.items.size(), 2u);
    EXPECT_EQ(views.description.title, "Trip");
    EXPECT_EQ(views.description.boldTitle, "Ana");
    EXPECT_FALSE(views.description.dimmedTitle);
    // The handlers take an item and work from its assets: the photo reports the larger of its two,
    // and the video the size of its preview image.
    EXPECT_EQ(views.sizeHandler(*views.items[0]), (pf::Size{2048, 1536}));
    EXPECT_EQ(views.sizeHandler(*views.items[1]), (pf::Size{1280, 720}));
    EXPECT_TRUE(pf::dynamicCast<GXAsyncImageControl>(views.controlHandler(*views.items[0])));

    // A photo batch has no dictionary form.
    ui().clearRecords();
    EXPECT_FALSE(F::controlForDictionaryMerchant(pf::Value::dictionary({{"type", "photoBatch"}}), channel));
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Unhandled type key 'photoBatch'"});
}

// MARK: The scroller data source

class KRXMusicStoreScrollerDataSourceTest : public FeedScreenTest {};

TEST_F(KRXMusicStoreScrollerDataSourceTest, ServesItsControlsInOneColumnInOrder) {
    ui();
    auto first = pf::make<GXControl>();
    first->setFrame({0, 0, 200, 50});
    auto spacer = GXSpacerControl::spacerWithPixels(18);
    auto source = pf::make<KRXMusicStoreScrollerDataSource>();
    source->setIdentifier("column");
    source->setControls({first, spacer});
    auto grid = pf::make<GXGridView>();
    EXPECT_EQ(source->numberOfItemsInGrid(*grid), 2);
    EXPECT_EQ(source->numberOfColumnsInGrid(*grid), 1);
    EXPECT_EQ(*source->gridItemAtIndex(*grid, 0), first);
    EXPECT_EQ(*source->gridItemAtIndex(*grid, 1), spacer);
    // Past the end the data source still gives an answer, but that answer holds null. For a height
    // at index -1 it gives no answer at all, so callers must tell the two apart.
    EXPECT_FALSE(*source->gridItemAtIndex(*grid, 2));
    // A control with a frame answers with the height of that frame, 50 here. The spacer is given
    // none in this test and answers with its fitted height.
    EXPECT_FLOAT_EQ(*source->gridHeightForItemAtIndex(*grid, 0), 50);
    EXPECT_FLOAT_EQ(*source->gridHeightForItemAtIndex(*grid, 1), float(spacer->sizeThatFits({0, 0}).height));
    EXPECT_FALSE(source->gridHeightForItemAtIndex(*grid, -1));
    EXPECT_EQ(source->identifier(), "column");

    // A grid over it lays the controls from the top down.
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(source));
    // The grid is given weak references to its data source and delegate, so the local source must
    // live as long as the grid is used.
    grid->setDelegate(pf::IWeak<GXGridViewDelegate>(source));
    // Only a lower bound is checked, the sum of the two heights, which leaves room for spacing
    // between the rows.
    const pf::Size fits = grid->sizeThatFits({400, 0});
    EXPECT_GE(fits.height, 50 + spacer->sizeThatFits({0, 0}).height);
}

}  // namespace
