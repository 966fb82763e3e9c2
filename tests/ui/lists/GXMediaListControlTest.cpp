/*
 * Shows a media list page on a pushed screen and checks its layout, when its preview is rebuilt
 * and how a title image affects its titles. One factory makes both rows and previews and tells
 * them apart by the control that asks, while its counter shows how many previews were built. The
 * fixture builds factory, provider and page in that order and settles, so a test starts with the
 * first row's preview in place. Delayed previews run on the harness clock, which the tests advance
 * by hand.
 */
#include "ui/lists/GXMediaListControl.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"

#include <gtest/gtest.h>

using namespace vtest;

namespace {

pf::Ref<KRXImage> picture(int width, int height) {
    // Widening the width first makes the whole product a size_t; 200 by 60 gives 12000 pixels.
    std::vector<uint32_t> pixels(size_t(width) * height, 0xff808080);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Rows for the list, previews (named "preview <datum>") for the page.
class RowsAndPreviews final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    int previewsMade = 0;
    bool keepPreview = false;
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* current, GXControl* requester) override {
        auto control = GXControl::control();
        // The page asks for previews in its own name, and any other requester, a null one
        // included, gets a row.
        if (dynamic_cast<GXMediaListControl*>(requester)) {
            // Handing back the current control leaves the counter and the name untouched. With no
            // current control a new one is made even when keepPreview is set.
            if (keepPreview && current) return pf::Ref<GXControl>(current);
            ++previewsMade;
            control->setName("preview " + datum.stringValue());
            return control;
        }
        control->setAcceptsFocus(true);
        control->setName(datum.stringValue());
        return control;
    }
    float heightForControlForData(const pf::Value&, GXControl*) override { return 40; }
};

// A mediator provider whose data are not mediators.
class PlainDataMediators final : public GXMediatorProvider {
public:
    int32_t dataCount() const override { return 2; }
    // The data are the bare numbers 0 and 1, so a page expecting a mediator finds none to take a
    // preview from.
    pf::Value dataAtIndex(int32_t index) const override { return index; }
};

class GXMediaListControlTest : public UIHarnessTest {
protected:
    pf::Ref<GXMediaListControl> showPage(int rows = 20) {
        factory = pf::make<RowsAndPreviews>();
        provider = TestProvider::counting(rows, "r", pf::IRef<GXControlFactory>(factory));
        page = GXMediaListControl::mediaListControl();
        page->setTitleImage(picture(200, 60));
        page->setListProviders({asProvider(provider)});
        auto screen = pf::make<GXViewController>();
        screen->setView(page);
        ui().pushController(screen);
        ui().settle();
        return page;
    }
    // A missing preview and a preview without a name both read as an empty string.
    std::string previewName() const { return page->preview() ? page->preview()->name() : ""; }
    // Press and release go straight to the list as a pair, so each call is one tap and not a held
    // key.
    void tapDown() {
        page->list()->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteDownButton, kGXEventValueButtonDown));
        page->list()->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteDownButton, kGXEventValueButtonUp));
    }

    pf::Ref<RowsAndPreviews> factory;
    pf::Ref<TestProvider> provider;
    pf::Ref<GXMediaListControl> page;
};

}  // namespace

TEST_F(GXMediaListControlTest, TheHeaderListAndPreviewShareTheScreenAt720And1080) {
    // The list ends where the header begins, with y growing upwards: 18 + 605 = 623 at 720, and 27
    // + 937 = 964 = 1080 - 56 - 60 at 1080.
    struct Case { int width, height; pf::Rect header, list, preview; } cases[] = {
        {1280, 720, {655, 623, 590, 60}, {655, 18, 587, 605}, {0, 0, 666, 720}},
        {1920, 1080, {983, 1080 - 56 - 60, 885, 60}, {983, 27, 881, 1080 - 56 - 60 - 27}, {0, 0, 999, 1080}},
    };
    for (const auto& test : cases) {
        useSize(test.width, test.height);
        showPage();
        // The expected frames rest on a header 60 high, so another height stops the test before
        // they are compared.
        ASSERT_DOUBLE_EQ(page->header()->sizeThatFits(page->bounds().size).height, 60);
        page->setFrame({0, 0, double(test.width), double(test.height)});
        page->layoutSubcontrols();
        EXPECT_EQ(page->header()->frame(), test.header) << test.width;
        EXPECT_EQ(page->list()->frame(), test.list) << test.width;
        ASSERT_NE(page->preview(), nullptr);
        EXPECT_EQ(page->preview()->frame(), test.preview) << test.width;
        // Takes the harness down so that the next size starts afresh. The framework calls TearDown
        // again after the body, so it has to bear being called twice.
        TearDown();
    }
}

TEST_F(GXMediaListControlTest, QuickScrollingMakesOnlyThePreviewWhereItStops) {
    showPage();
    EXPECT_EQ(previewName(), "preview r0");
    int before = factory->previewsMade;
    for (int i = 0; i < 10; ++i) tapDown();
    EXPECT_EQ(page->selection(), 10);
    EXPECT_EQ(factory->previewsMade, before);
    // The two steps straddle a delay of 0.3 seconds: at 0.29 the old preview still stands, at 0.31
    // the new one does.
    ui().advance(0.29);
    EXPECT_EQ(previewName(), "preview r0");
    ui().advance(0.02);
    EXPECT_EQ(previewName(), "preview r10");
    EXPECT_EQ(factory->previewsMade, before + 1);

}

TEST_F(GXMediaListControlTest, DeactivationCancelsAPendingPreview) {
    showPage();
    tapDown();
    page->controlWasDeactivated();
    // Half a second is well past the preview delay, so a request that survived the deactivation
    // would show up as r1.
    ui().advance(0.5);
    EXPECT_EQ(previewName(), "preview r0");
}

TEST_F(GXMediaListControlTest, PreviewsFollowTheFactoryTheMediatorsAndSharedArtwork) {
    showPage();
    factory->keepPreview = true;
    GXControl* kept = page->preview();
    // Setting the selection directly updates the preview at once, without the delay that taps go
    // through.
    page->setSelection(3);
    EXPECT_EQ(page->preview(), kept);
    EXPECT_EQ(kept->superview(), page.get());

    factory->keepPreview = false;
    page->setShareItemArtwork(true);
    page->setSelection(4);
    // With shared artwork neither a new selection nor a reload replaces the preview, although the
    // factory would now make a new one.
    page->reload();
    EXPECT_EQ(page->preview(), kept);

    page->setShareItemArtwork(false);
    auto withPreview = GXControlMediator::mediatorWithControlIdentifier(GXControl::control(), "with");
    // A mediator brings its own preview, and the page shows that very control instead of asking
    // the factory.
    withPreview->setPreviewControl(GXControl::control());
    auto mediators = GXMediatorProvider::providerWithMediators({withPreview});
    page->setListProviders({asProvider(mediators)});
    page->setSelection(0);
    EXPECT_EQ(page->preview(), withPreview->previewControl());
    withPreview->setPreviewControl(nullptr);
    page->updatePreview();
    EXPECT_EQ(page->preview(), nullptr);

    // A preview is put back first, so that the null at the end proves the switch to plain data
    // removed it.
    withPreview->setPreviewControl(GXControl::control());
    page->updatePreview();
    ASSERT_NE(page->preview(), nullptr);
    page->setListProviders({asProvider(pf::make<PlainDataMediators>())});
    page->setSelection(1);
    EXPECT_EQ(page->preview(), nullptr);
}

TEST_F(GXMediaListControlTest, ATitleImageSilencesTitlesUntilItIsRemoved) {
    showPage();
    page->setTitle("Movies");
    EXPECT_EQ(page->title(), "");
    ASSERT_NE(page->titleImage(), nullptr);
    page->setTitleImage(nullptr);
    page->setTitle("Movies");
    page->setSubtitle("All");
    EXPECT_EQ(page->title(), "Movies");
    EXPECT_EQ(page->subtitle(), "All");
    EXPECT_EQ(page->accessibilityLabel(), page->header()->accessibilityLabel());
    // Rows are requested in the list's name, which is what lets the factory tell them from
    // previews.
    EXPECT_EQ(page->listProviderRequester(), page->list());
}
