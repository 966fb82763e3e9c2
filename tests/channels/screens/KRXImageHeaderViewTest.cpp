// The image header on the headless harness: its size from the picture a proxy promises, the
// picture hung from the top edge, overlays and the row of buttons, and the load that only runs
// while the header is on screen.

#include "media/images/GXImageNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

namespace {

using vtest::TestProxy;

// A control of a fixed natural size, focusable or not.
class Fixed final : public GXControl {
public:
    // Focusability is fixed at construction, since the header looks at it when the overlay is
    // added.
    Fixed(pf::Size size, bool focusable) : _size(size) { setAcceptsFocus(focusable); }
    // The offered size is ignored, so a width other than the natural one in a frame comes from the
    // header's layout.
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    // The private destructor keeps instances off the stack; they live and die through their
    // references.
    ~Fixed() override = default;
    pf::Size _size;
};

// A header button of a fixed natural width.
class SizedButton final : public KRXImageHeaderViewButton {
public:
    explicit SizedButton(double width) : _width(width) {}
    pf::Size sizeThatFits(pf::Size) const override { return {_width, 60}; }

private:
    ~SizedButton() override = default;
    double _width;
};

// Counts its layouts, to see a child ask for one.
class CountingParent final : public GXControl {
public:
    // Public so that a test can note the count before a change and compare it afterwards.
    int layouts = 0;
    void layoutSubcontrols() override { ++layouts; }

private:
    ~CountingParent() override = default;
};

// Turns a length on the 1080-line reference into the normalised unit the header's setters take. On
// this fixture's 1920 x 1080 screen it comes back as the same number of pixels: grid(1280) is laid
// out 1280 wide.
double grid(double length) { return KRXNormFromWidth(length, kKRXReferenceResolution1080); }
pf::Size gridSize(double width, double height) { return KRXNormFromSize({width, height}, kKRXReferenceResolution1080); }

class KRXImageHeaderViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The size is chosen before the first ui() call, and show uses the same 1920 x 1080 for
        // its root control.
        useSize(1920, 1080);
        ui();
    }
    // On screen, so that the header is active.
    void show(const pf::Ref<GXControl>& control, pf::Rect frame) {
        // The root control and its controller are made on the first call and reused by later ones.
        // They are pushed and settled before the control is added, so the control joins a screen
        // that is already up. Cases that loop take their header off again to leave the shared root
        // empty for the next.
        if (!screen) {
            screen = GXControl::control();
            screen->setFrame({0, 0, 1920, 1080});
            auto controller = pf::make<GXViewController>();
            controller->setView(screen);
            ui().pushController(controller);
            ui().settle();
        }
        screen->addSubview(control);
        control->setFrame(frame);
        control->layoutIfNeeded();
    }
    // Only the default size gets an id. With an image the picture is available as soon as it is
    // asked for; without one the request stays open until deliver.
    pf::Ref<TestProxy> proxy(const std::string& id, pf::Ref<KRXImage> image = nullptr) {
        auto art = pf::make<TestProxy>();
        art->ids[GXImageSizeDefault] = id;
        if (image) art->images[id] = image;
        return art;
    }
    void deliver(TestProxy& art, const std::string& id, pf::Ref<KRXImage> image) {
        // The picture is stored before the notification goes out, because the notification carries
        // just the id and the receiver has to fetch the picture from the proxy.
        art.images[id] = image;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, pf::Value(id)}}));
        ui().settle();
    }
    pf::Ref<GXControl> screen;
};

TEST_F(KRXImageHeaderViewTest, SizesFromThePromisedPictureOrThePreferredWidth) {
    auto header = pf::make<KRXImageHeaderView>();
    header->setImageProxyPixelBoundsAlignmentRectInsets(vtest::asProxy(proxy("a")), {1920, 720}, {});
    // The promised 1920 x 720 is scaled to the offered width: 1280 * 720 / 1920 = 480. The offered
    // height of 2000 plays no part.
    EXPECT_EQ(header->sizeThatFits({1280, 2000}), (pf::Size{1280, 480}));
    EXPECT_EQ(header->sizeThatFits({0, 0}), (pf::Size{1920, 720})) << "nothing offered, no preferred width";
    header->setPreferredWidth(grid(1280));
    EXPECT_EQ(header->sizeThatFits({0, 0}), (pf::Size{1280, 480}));

    // A preferred width alone gives no proportion to derive a height from, so the size is zero in
    // both directions.
    auto empty = pf::make<KRXImageHeaderView>();
    empty->setPreferredWidth(grid(1280));
    EXPECT_EQ(empty->sizeThatFits({0, 0}), (pf::Size{0, 0})) << "no picture and no promise";
}

TEST_F(KRXImageHeaderViewTest, HangsThePictureFromTheTopWithTheMaskBesideIt) {
    struct Case {
        pf::Size bounds;
        pf::Rect image;
    };
    // Frames count y from the bottom, so hanging from the top means y = bounds height - picture
    // height. At 1920 wide the picture is 720 high and sits at 800 - 720 = 80; at 1280 wide it
    // shrinks to 480 and sits at 800 - 480 = 320.
    for (const Case& c : {Case{{1920, 800}, {0, 80, 1920, 720}}, Case{{1280, 800}, {0, 320, 1280, 480}}}) {
        auto header = pf::make<KRXImageHeaderView>();
        // Set twice on purpose: the second call must find the mask in place and not add another.
        header->setShouldDisplayGradient(true);
        header->setShouldDisplayGradient(true);
        header->setImage(vtest::solidImage(1920, 720));
        show(header, {0, 0, c.bounds.width, c.bounds.height});
        EXPECT_EQ(header->imageView()->frame(), c.image) << c.bounds.width;
        const pf::Rect mask = header->imageViewMask()->frame();
        EXPECT_EQ(mask.origin, c.image.origin);
        EXPECT_EQ(mask.size.width, c.image.size.width);
        auto* picture = dynamic_cast<KRXResourceImageProxy*>(header->imageViewMask()->imageProxy().get());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->imageName(), "Mask-Uber");
        int masks = 0;
        for (const auto& child : header->subviews()) masks += child.get() == header->imageViewMask();
        EXPECT_EQ(masks, 1) << "setting the gradient twice makes one mask";
        EXPECT_EQ(header->subviews()[1].get(), header->imageViewMask()) << "directly above the picture";
        // Switching the gradient off takes the mask out of the tree as well, leaving the picture
        // view as the one child.
        header->setShouldDisplayGradient(false);
        EXPECT_FALSE(header->imageViewMask());
        EXPECT_EQ(header->subviews().size(), 1u);
        header->removeFromSuperview();
    }
}

TEST_F(KRXImageHeaderViewTest, OverlaysStretchAcrossInsideTheirMarginsAndCarryFocus) {
    auto header = pf::make<KRXImageHeaderView>();
    header->setImage(vtest::solidImage(1920, 720));
    auto focusable = pf::make<Fixed>(pf::Size{100, 40}, true);
    auto plain = pf::make<Fixed>(pf::Size{100, 50}, false);
    auto first = KRXImageHeaderViewOverlay::overlayWithControlMargins(focusable, gridSize(130, 35));
    auto second = KRXImageHeaderViewOverlay::overlayWithControlMargins(plain, {0, 0});
    // A missing overlay and an overlay without a control are both ignored, so callers may pass on
    // whatever they were given.
    header->addOverlay(nullptr);
    header->addOverlay(KRXImageHeaderViewOverlay::overlayWithControlMargins(nullptr, {0, 0}));
    EXPECT_TRUE(header->overlays().empty());
    EXPECT_FALSE(header->acceptsFocus());

    header->addOverlay(first);
    header->addOverlay(second);
    EXPECT_TRUE(header->acceptsFocus());
    show(header, {0, 0, 1920, 800});
    // The margin applies on both sides, so the width is 1920 - 2 * 130 = 1660, and 35 is the
    // distance from the bottom edge. The height stays the control's own 40.
    EXPECT_EQ(focusable->frame(), (pf::Rect{130, 35, 1660, 40}));
    EXPECT_EQ(plain->frame(), (pf::Rect{0, 0, 1920, 50}));

    header->removeOverlay(second);
    EXPECT_TRUE(header->acceptsFocus()) << "a plain overlay leaves focus as it was";
    // Removing an overlay that is already gone changes nothing; the first one has to survive it.
    header->removeOverlay(second);
    EXPECT_EQ(header->overlays().size(), 1u);
    header->removeOverlay(first);
    // The header's focus follows the overlays that remain, so it has to be worked out again on
    // each removal and not just switched on when one is added.
    EXPECT_FALSE(header->acceptsFocus()) << "the only focusable overlay is gone";
    EXPECT_FALSE(focusable->superview());

    // Overlays taken out earlier can be added again, and clearing them in one go must reset focus
    // just as removing them singly does.
    header->addOverlay(first);
    header->addOverlay(second);
    header->removeOverlays();
    EXPECT_TRUE(header->overlays().empty());
    EXPECT_FALSE(header->acceptsFocus());
    EXPECT_EQ(header->subviews().size(), 1u);
}

TEST_F(KRXImageHeaderViewTest, ButtonRowsShareTheWidestWidthUnlessOneIsWide) {
    struct Case {
        std::vector<double> widths;
        std::vector<pf::Rect> frames;
    };
    const Case cases[] = {
        {{200, 240, 180}, {{0, 0, 240, 60}, {258, 0, 240, 60}, {516, 0, 240, 60}}},
        {{200, 300, 180}, {{0, 0, 200, 60}, {218, 0, 300, 60}, {536, 0, 180, 60}}},
    };
    for (const Case& c : cases) {
        auto header = pf::make<KRXImageHeaderView>();
        std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons;
        for (double width : c.widths) buttons.push_back(pf::make<SizedButton>(width));
        header->setButtons(buttons);
        // The row is held as one ordinary overlay whose control is the panel, so it gets its
        // margins and its share in the header's focus the same way other overlays do.
        ASSERT_EQ(header->overlays().size(), 1u);
        auto* panel = dynamic_cast<KRXImageHeaderViewButtonsPanel*>(header->overlays()[0]->overlayControl());
        ASSERT_TRUE(panel);
        EXPECT_TRUE(header->acceptsFocus());
        show(header, {0, 0, 1920, 800});
        // The row takes the height it is offered.
        EXPECT_EQ(panel->frame(), (pf::Rect{130, 35, 1660, 730}));
        // Offered nothing, the row answers with the full screen width and not with the sum of its
        // buttons.
        EXPECT_EQ(panel->sizeThatFits({0, 0}).width, 1920);
        // Button frames are relative to the panel, so the first starts at 0 although the panel
        // itself sits 130 in.
        for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->frame(), c.frames[i]) << i;
        EXPECT_EQ(header->buttons(), buttons);

        // A non-empty list adds a row and leaves the earlier one in place, while an empty list
        // removes one row, the oldest first. Two rows therefore take two empty calls to clear.
        header->setButtons({pf::make<SizedButton>(100)});
        EXPECT_EQ(header->overlays().size(), 2u) << "a second row goes beside the first";
        header->setButtons({});
        ASSERT_EQ(header->overlays().size(), 1u);
        EXPECT_EQ(header->buttons().size(), 1u) << "the first row went";
        header->setButtons({});
        EXPECT_TRUE(header->buttons().empty());
        header->removeFromSuperview();
    }
}

TEST_F(KRXImageHeaderViewTest, LoadsOnlyOnScreenAndKeepsThePromisedInsetsOfAMatchingPicture) {
    auto art = proxy("header-1");
    auto header = pf::make<KRXImageHeaderView>();
    header->setImageProxyPixelBoundsAlignmentRectInsets(vtest::asProxy(art), {1920, 720}, {10, 0, 10, 0});
    EXPECT_TRUE(art->imageRequests.empty()) << "not on screen yet";
    // The header sits inside a counting parent, so it comes on and off screen with that parent and
    // its requests for layout can be seen there.
    auto parent = pf::make<CountingParent>();
    parent->addSubview(header);
    show(parent, {0, 0, 1920, 1080});
    EXPECT_FALSE(header->image());

    deliver(*art, "another", vtest::solidImage(10, 10));
    EXPECT_FALSE(header->image()) << "an image of another id is ignored";
    // The delivered size equals the promised 1920 x 720, so the promised insets describe this
    // picture and are put on it.
    deliver(*art, "header-1", vtest::solidImage(1920, 720));
    ASSERT_TRUE(header->image());
    EXPECT_EQ(header->image()->alignmentRectInsets(), (pf::EdgeInsets{10, 0, 10, 0}));

    // Leaving the screen drops the picture and cancels the request. The proxy keeps its copy,
    // which is why the header has it again on return without another notification.
    parent->removeFromSuperview();
    EXPECT_FALSE(header->image()) << "off screen the header holds no picture";
    EXPECT_FALSE(art->cancels.empty());
    show(parent, {0, 0, 1920, 1080});
    EXPECT_TRUE(header->image()) << "back on screen, from the cache";

    // A picture of another size than promised comes without the insets and relays the parent.
    auto other = proxy("header-2", vtest::solidImage(1000, 500));
    // Pending layout is flushed before the count is taken, so a later increase can be put down to
    // the new picture alone.
    parent->layoutIfNeeded();
    const int layouts = parent->layouts;
    // The picture is already at hand but measures 1000 x 500 against a promise of 1920 x 720.
    // Insets meant for the promised size would not fit it, and the header's own size changes with
    // it, hence the new layout of the parent.
    header->setImageProxyPixelBoundsAlignmentRectInsets(vtest::asProxy(other), {1920, 720}, {10, 0, 10, 0});
    ASSERT_TRUE(header->image());
    EXPECT_EQ(header->image()->alignmentRectInsets(), (pf::EdgeInsets{}));
    parent->layoutIfNeeded();
    EXPECT_GT(parent->layouts, layouts);
}

TEST_F(KRXImageHeaderViewTest, AReleasedHeaderIgnoresALateImage) {
    auto art = proxy("late");
    {
        // The inner scope holds the last reference. The header is taken off the screen first,
        // since the screen's child list would otherwise keep it alive beyond the scope.
        auto header = pf::make<KRXImageHeaderView>();
        header->setImageProxyPixelBoundsAlignmentRectInsets(vtest::asProxy(art), {1920, 720}, {});
        show(header, {0, 0, 1920, 800});
        header->removeFromSuperview();
        header->controlWasActivated();  // pending again, then released with the load outstanding
    }
    // The notification arrives after the header is gone. There is no state left to compare, so the
    // test passes by getting through the delivery.
    deliver(*art, "late", vtest::solidImage(1920, 720));
    SUCCEED();
}

TEST_F(KRXImageHeaderViewTest, ButtonsSwapTheirPicturesAndTextOnFocusInACrossFade) {
    auto button = pf::make<KRXImageHeaderViewButton>();
    button->setTitle("Play");
    EXPECT_EQ(button->title(), "Play");
    ASSERT_TRUE(button->titleWithAttributes());
    EXPECT_TRUE(button->isAccessibilityElement());
    EXPECT_EQ(button->accessibilityTraitsList(), (std::vector<std::string>{"Button"}));
    EXPECT_EQ(button->accessibilityLabel(), "Play");
    // Names the resource behind a view. It requires that the view's proxy is a
    // KRXResourceImageProxy, as it is for the button's three pictures.
    auto pictureOf = [](GXImageControl* view) {
        return dynamic_cast<KRXResourceImageProxy*>(view->imageProxy().get())->imageName();
    };
    EXPECT_EQ(pictureOf(button->leftImageView()), "Button-Normal-Left");
    EXPECT_EQ(pictureOf(button->centerImageView()), "Button-Normal-Tile");
    // The focus hooks are called directly, so no focus movement on a screen is involved and the
    // pictures change within the call.
    button->controlWasFocused();
    EXPECT_EQ(pictureOf(button->leftImageView()), "Button-Selected-Left");
    EXPECT_EQ(pictureOf(button->rightImageView()), "Button-Selected-Right");
    EXPECT_EQ(button->title(), "Play") << "the title is kept across focus";
    button->controlWasUnfocused();
    EXPECT_EQ(pictureOf(button->rightImageView()), "Button-Normal-Right");
    // The fade is looked up as the view's action for "contents", the property that changes when
    // the picture is swapped.
    auto fade = button->centerImageView()->actions()["contents"].objectValueAs<pf::TransitionAnimation>();
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    EXPECT_EQ(fade->fillMode(), pf::FillMode::Backwards);
}

}  // namespace
