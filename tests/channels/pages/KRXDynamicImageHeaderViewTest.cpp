#include "channels/pages/KRXDynamicImageHeaderView.h"

#include "media/images/GXImageNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "platform/base/IndexPath.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::asProxy;
using vtest::solidImage;
using vtest::TestProxy;

// Pictures by id, answered at once or only once the test says they arrived.
pf::Ref<TestProxy> proxy(const std::string& id, pf::Ref<KRXImage> image = nullptr) {
    auto p = pf::make<TestProxy>();
    p->ids[GXImageSizeDefault] = id;
    if (image) p->images[id] = image;
    return p;
}

void arrive(TestProxy& p, pf::Ref<KRXImage> image) {
    const std::string id = p.ids[GXImageSizeDefault];
    p.images[id] = image;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, pf::Value(id)}}));
}

// A shelf's data source answering one poster.
class OnePoster final : public pf::Object, public GXMediaShelfViewDataSource {
public:
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override {
        asked.push_back(path.row());
        return pf::Ref<GXControl>(poster);
    }
    pf::Ref<GXPosterControl> poster;
    std::vector<int32_t> asked;
};

// A page column that counts its layouts.
class CountingColumn final : public GXControl {
public:
    void layoutSubcontrols() override { ++layouts; }
    int layouts = 0;
};

class KRXDynamicImageHeaderViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { useSize(1920, 1080); }

    // A page with the header above a shelf, on screen.
    void showPage(const std::string& shelfID, pf::IWeak<GXMediaShelfViewDataSource> source = {}) {
        header = pf::make<KRXDynamicImageHeaderView>();
        header->setUberImageSourceID("uber");
        header->setInitialUberImage(defaultUber);
        auto title = GXTextControl::textControl();
        title->setTextWithAttributes("Default", GXTextAttributesForFontStyle(40, 0, nullptr, 0, 1));
        header->setTitleView(title);
        header->setFrame({0, 380, 1920, 700});
        shelf = pf::make<GXMediaShelfView>();
        shelf->setIdentifier(shelfID);
        shelf->setDataSource(source);
        auto column = GXControl::control();
        column->setFrame({0, 0, 1920, 1080});
        column->addSubview(header);
        auto page = GXControl::control();
        page->setFrame({0, 0, 1920, 1080});
        page->addSubview(column);
        page->addSubview(shelf);
        auto screen = pf::make<GXViewController>();
        screen->setView(page);
        ui().pushController(screen);
        ui().settle();
    }
    pf::Ref<GXPosterControl> poster(const pf::Ref<TestProxy>& uber, const pf::Ref<TestProxy>& titleImage = nullptr) {
        std::string title = "Poster";
        auto p = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, &title);
        p->setUberImageProxy(uber ? asProxy(uber) : nullptr);
        if (titleImage) p->setUberTitleImageProxy(asProxy(titleImage));
        return p;
    }
    // Moves the shelf's focus to the poster; the header hears of it by the focus notice.
    void focus(const pf::Ref<GXPosterControl>& p) {
        shelf->setAcceptsFocus(true);
        shelf->_setControlFocused(true);
        p->setAcceptsFocus(true);
        shelf->addSubview(p);
        shelf->setFocusedControl(p.get());
        ui().runUntilIdle();
    }

    pf::Ref<KRXImage> defaultUber = solidImage(1920, 700);
    pf::Ref<KRXDynamicImageHeaderView> header;
    pf::Ref<GXMediaShelfView> shelf;
};

}  // namespace

// Text on the left under the top gap, the decorator right-aligned with the same margin.
TEST_F(KRXDynamicImageHeaderViewTest, LaysOutTitleSubtitleAndDecorator) {
    (void)ui();
    auto view = pf::make<KRXDynamicImageHeaderView>();
    auto title = GXTextControl::textControl();
    title->setTextWithAttributes("A header title", GXTextAttributesForFontStyle(72, 6, nullptr, 0, 1));
    view->setTitleView(title);
    auto subtitle = GXTextControl::textControl();
    subtitle->setTextWithAttributes("Its subtitle", GXTextAttributesForFontStyle(23, 0, nullptr, 0, 3));
    view->setSubtitleView(subtitle);
    auto decorator = GXImageControl::imageControl();
    decorator->setImageAsContents(solidImage(200, 100));
    view->setDecoratorImageView(decorator);
    view->setFrame({0, 0, 1920, 700});
    view->layoutSubcontrols();
    pf::Rect t = title->frame();
    EXPECT_EQ(t.origin.x, 96);
    EXPECT_EQ(t.size.width, 600);
    EXPECT_EQ(t.origin.y + t.size.height, 650);
    EXPECT_LE(t.size.height, 122);
    pf::Rect s = subtitle->frame();
    EXPECT_EQ(s.origin.y + s.size.height, t.origin.y - 9);
    EXPECT_EQ(decorator->frame(), (pf::Rect{1624, 550, 200, 100}));
    EXPECT_TRUE(view->uberImageViewMask()) << "the gradient is on after creation";
    view->setShouldDisplayGradient(false);
    EXPECT_FALSE(view->uberImageViewMask());
}

TEST_F(KRXDynamicImageHeaderViewTest, OnlyShelvesEndingWithTheSourceIDDriveIt) {
    for (const char* id : {"page.uber", "ub", "uber.page"}) {
        SCOPED_TRACE(id);
        showPage(id);
        auto uber = proxy(std::string("u-") + id, solidImage(1920, 700, 0xffff0000));
        focus(poster(uber));
        const bool drives = std::string(id) == "page.uber";
        EXPECT_EQ(header->uberImageView()->image() == uber->images.begin()->second.get(), drives);
    }
}

TEST_F(KRXDynamicImageHeaderViewTest, FollowsFocusedPostersAndFallsBackToTheDefaults) {
    showPage("page.uber");
    auto uber = proxy("u1", solidImage(1920, 700, 0xffff0000));
    focus(poster(uber));
    KRXImage* shown = header->uberImageView()->image();
    EXPECT_NE(shown, defaultUber.get());
    focus(poster(uber));
    EXPECT_EQ(header->uberImageView()->image(), shown) << "the same uber proxy changes nothing";

    // A poster that hides its uber title keeps the title line with a single space.
    auto hidden = poster(proxy("u2", solidImage(10, 10)));
    hidden->setHideUberTitle(true);
    focus(hidden);
    EXPECT_EQ(header->titleView()->text(), " ");

    // While the title image loads, the defaults stay; its arrival completes the override.
    auto titleImage = proxy("t3");
    auto pending = proxy("u3", solidImage(20, 20));
    focus(poster(pending, titleImage));
    EXPECT_EQ(header->uberImageView()->image(), defaultUber.get());
    arrive(*titleImage, solidImage(300, 80));
    ui().runUntilIdle();
    EXPECT_EQ(header->uberImageView()->image(), pending->images["u3"].get());

    // An uber picture that cannot be had brings the defaults back.
    auto missing = proxy("u4");
    focus(poster(missing));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXImageNotAvailable,
                                                                       pf::make<GXImageIDObject>("u4").get());
    ui().runUntilIdle();
    EXPECT_EQ(header->uberImageView()->image(), defaultUber.get());
    EXPECT_EQ(header->titleView()->text(), "Default");

    // A poster without an uber proxy shows the defaults.
    focus(poster(uber));
    focus(poster(nullptr));
    EXPECT_EQ(header->uberImageView()->image(), defaultUber.get());
}

TEST_F(KRXDynamicImageHeaderViewTest, AnInactiveHeaderDropsArrivingImages) {
    showPage("page.uber");
    auto titleImage = proxy("t5");
    focus(poster(proxy("u5", solidImage(20, 20)), titleImage));
    header->controlWasDeactivated();
    arrive(*titleImage, solidImage(300, 80));
    ui().runUntilIdle();
    EXPECT_FALSE(header->overrideTitleImage());
    EXPECT_EQ(header->uberImageView()->image(), defaultUber.get());
}

// Shortly after the header comes on screen it follows the first poster of a matching shelf that
// has no focus yet, asking the shelf's data source for it.
TEST_F(KRXDynamicImageHeaderViewTest, EarlyFocusTakesTheFirstPosterOfTheShelf) {
    auto source = pf::make<OnePoster>();
    auto uber = proxy("early", solidImage(1920, 700, 0xff00ff00));
    std::string title = "Early";
    source->poster = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, &title);
    source->poster->setUberImageProxy(asProxy(uber));
    showPage("page.uber", source);
    ui().advance(0.2);
    EXPECT_EQ(source->asked, (std::vector<int32_t>{0}));
    EXPECT_EQ(header->uberImageView()->image(), uber->images["early"].get());
    EXPECT_EQ(header->titleView()->text(), "Early");
}

// An initial picture of another size than promised makes the page lay out again; one of the
// promised size takes the promised insets.
TEST_F(KRXDynamicImageHeaderViewTest, InitialImageFromItsProxy) {
    showPage("page.uber");
    auto initial = proxy("initial");
    header->setInitialUberImageProxyPixelBoundsAlignmentRectInsets(asProxy(initial), {1920, 700}, {0, 0, 100, 0});
    EXPECT_FALSE(header->initialUberImage());
    EXPECT_EQ(header->sizeThatFits({}), (pf::Size{1920, 600}));
    arrive(*initial, solidImage(1920, 700));
    ui().runUntilIdle();
    ASSERT_TRUE(header->initialUberImage());
    EXPECT_EQ(header->initialUberImage()->alignmentRectInsets(), (pf::EdgeInsets{0, 0, 100, 0}));
    header->controlWasDeactivated();
    EXPECT_FALSE(header->initialUberImage()) << "the initial picture lives only while the header is active";
    EXPECT_FALSE(initial->cancels.empty());
}

// A picture of another size than the proxy promised may change the header's size: the page
// lays out again. One of the promised size does not ask it to.
TEST_F(KRXDynamicImageHeaderViewTest, AnInitialImageOfAnotherSizeRelaysOutThePage) {
    struct Case { pf::Size arrives; bool relayout; };
    for (const Case& test : {Case{{1920, 700}, false}, Case{{1600, 700}, true}}) {
        SCOPED_TRACE(test.relayout);
        auto column = pf::make<CountingColumn>();
        column->setFrame({0, 0, 1920, 1080});
        auto view = pf::make<KRXDynamicImageHeaderView>();
        view->setFrame({0, 380, 1920, 700});
        column->addSubview(view);
        auto screen = pf::make<GXViewController>();
        screen->setView(column);
        ui().pushController(screen);
        ui().settle();
        auto initial = proxy(test.relayout ? "other" : "promised");
        view->setInitialUberImageProxyPixelBoundsAlignmentRectInsets(asProxy(initial), {1920, 700}, {});
        ui().settle();
        const int before = column->layouts;
        arrive(*initial, solidImage(int(test.arrives.width), int(test.arrives.height)));
        ui().settle();
        EXPECT_EQ(column->layouts > before, test.relayout);
        EXPECT_TRUE(view->initialUberImage());
    }
}
