// The radio's header with tabs, its action buttons and the radio link rows of store pages.
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/store/RadioItemLookupRequestUtilities.h"
#include "radio/screens/KRXMusicStoreRadioLinkControlFactory.h"
#include "radio/screens/KRXMusicStoreRadioLinkProvider.h"
#include "radio/screens/KRXRadioAlbumOfferActionButtonControl.h"
#include "radio/screens/KRXRadioButtonControl.h"
#include "radio/screens/KRXRadioHeaderWithTabControl.h"
#include "radio/screens/KRXRadioNPSupport.h"
#include "radio/service/KRXRadioConnectionController.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXContentController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "platform/graphics/AttributedString.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using V = pf::Value;

// Shared setup for the control tests. Size and theme pictures are chosen before the first ui()
// call, so the harness is first used with both already in place; the tests call ui() again
// whenever they need the screen.
class KRXRadioControlsTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        radiotest::useBuiltThemePictures(root().path());
        ui();
    }
    // The label doubles as the opaque identifier, so two tabs with one label in the same bar would
    // share an identifier. Each call makes a new item, which lets two bars hold equal tabs without
    // sharing any.
    static pf::Ref<GXTabControlItem> tab(const std::string& label) {
        auto item = pf::make<GXTabControlItem>();
        item->setLabel(label);
        item->setOpaqueIdentifier(V(label));
        return item;
    }
};

TEST_F(KRXRadioControlsTest, TheHeaderWithTabsHandsEveryEventToItsTabBar) {
    // The same two tabs in the control's bar and in a bar of their own: for every event the
    // control answers as a bar does and moves its selection the same way.
    auto header = pf::make<KRXRadioHeaderWithTabControl>();
    // Both bars get equal tabs and the same starting selection. A difference here would show up as
    // a false mismatch in the loop below.
    header->tabControl()->addTabItems({tab("Recent"), tab("Wish List")});
    header->tabControl()->selectTabItemAtIndex(0);
    auto reference = pf::make<GXTabControl>();
    reference->addTabItems({tab("Recent"), tab("Wish List")});
    reference->selectTabItemAtIndex(0);
    EXPECT_TRUE(header->acceptsFocus());

    // With one step for each Right or Left, the selection ends on index 0 whether the bar stops at
    // its ends (0, 1, 1, 0, 0) or wraps around (0, 1, 0, 1, 0). The comparison with the reference
    // after each event is therefore the stricter check. The other buttons sit between the moves to
    // show that they are answered alike too.
    const int32_t actions[] = {kGXRemoteRightButton, kGXRemoteRightButton, kGXRemoteLeftButton, kGXRemoteUpButton,
                               kGXRemoteDownButton, kGXRemoteSelectButton, kGXRemotePlayPauseButton, kGXRemoteMenuButton,
                               kGXRemoteLeftButton};
    for (int32_t action : actions) {
        // Each action is sent with 1 and then 0, so both bars have seen the same pair before the
        // next action begins.
        for (int32_t value : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "action " << action << " value " << value);
            // The reference bar answers first and its answer becomes the expectation. Each bar
            // gets an event object of its own, so nothing one of them does to an event can reach
            // the other.
            bool expected = reference->gxEventAction(*GXEvent::eventWithActionValue(action, value));
            EXPECT_EQ(header->gxEventAction(*GXEvent::eventWithActionValue(action, value)), expected);
            EXPECT_EQ(header->tabControl()->selectedTabItemIndex(), reference->selectedTabItemIndex());
        }
    }
    EXPECT_EQ(header->tabControl()->selectedTabItemIndex(), 0) << "Right, Right, Left, Left ends on the first tab";
}

TEST_F(KRXRadioControlsTest, TheHeaderStandsAboveItsTabsWithTheSpacingBetween) {
    auto header = pf::make<KRXRadioHeaderWithTabControl>();
    header->headerControl()->setTitle(std::string("History"));
    header->tabControl()->addTabItems({tab("Recent"), tab("Wish List")});
    const double width = 1200;
    // The offered width is taken in full, but the offered 600 is only a limit: the height that
    // comes back is the sum of header, gap and tabs.
    pf::Size fits = header->sizeThatFits({width, 600});
    double h = header->headerControl()->sizeThatFits({width, 600}).height;
    double t = header->tabControl()->sizeThatFits({width, 600}).height;
    // The spacing passes through KRXRadioNPHeight, so the expectation follows that conversion
    // instead of a fixed number of pixels.
    const double gap = KRXRadioNPHeight(38);
    EXPECT_EQ(fits.width, width);
    EXPECT_NEAR(fits.height, h + gap + t, 0.01);

    // The frame gets exactly the fitted height, so the three parts must fill it with nothing left
    // over. Layout is called by hand because the control is not on a screen here.
    header->setFrame({0, 0, width, fits.height});
    header->layoutSubcontrols();
    // With y pointing up, origin.y is a frame's lower edge. For example, a header of 100, a gap of
    // 40 and tabs of 60 give a height of 200, with the tabs at 0 to 60 and the header at 100 to
    // 200.
    pf::Rect top = header->headerControl()->frame(), bottom = header->tabControl()->frame();
    EXPECT_NEAR(top.origin.y + top.size.height, fits.height, 0.01) << "the header at the top (y up)";
    EXPECT_NEAR(top.origin.y - (bottom.origin.y + bottom.size.height), gap, 0.01) << "the spacing between";
    EXPECT_NEAR(bottom.origin.y, 0, 0.5);
}

TEST_F(KRXRadioControlsTest, RadioButtonsWearTheThemesBuyButtonPictures) {
    auto theme = GXThemeInfo::sharedTheme();
    std::string price = "$0.99";
    auto button = GXButtonControl::actionButtonWithTitleSubtitleBadge<KRXRadioButtonControl>(&price, nullptr, nullptr);
    ASSERT_NE(button->backgroundImageControl(), nullptr);
    ASSERT_NE(button->overlayImageControl(), nullptr);
    // The focused picture belongs to the background and the plain one to the overlay; swapping
    // them would fail both comparisons below.
    pf::Ref<KRXImage> focused = theme->radioBuyButtonFocusedImage(), plain = theme->radioBuyButtonImage();
    ASSERT_TRUE(focused && plain);
    // The cast is to a reference, so a background of another type throws and fails the test
    // instead of giving a null pointer.
    EXPECT_EQ(dynamic_cast<KRXButtonImageControl&>(*button->backgroundImageControl()).image(), focused.get());
    EXPECT_EQ(button->overayImage(), plain.get());
    // Only the middle stretches: the caps take half the picture each way.
    pf::Size pixels = plain->pixelBounds().size;
    // contentsCenter is in fractions of the picture, hence the division by its size. A picture 41
    // pixels wide has caps of floor(20.5) = 20, so the centre starts at 20/41 and is 1 pixel wide;
    // at 40 pixels the caps meet and the centre has no width, which is why the checks below say at
    // most one.
    pf::Rect centre = button->overlayImageControl()->layer()->contentsCenter();
    EXPECT_NEAR(centre.origin.x, std::floor(pixels.width / 2) / pixels.width, 1e-6);
    EXPECT_NEAR(centre.origin.y, std::floor(pixels.height / 2) / pixels.height, 1e-6);
    EXPECT_LE(centre.size.width * pixels.width, 1.0 + 1e-6);
    EXPECT_LE(centre.size.height * pixels.height, 1.0 + 1e-6);
}

TEST_F(KRXRadioControlsTest, ARadioButtonStretchesItsPicturesAcrossItsWholeSize) {
    auto theme = GXThemeInfo::sharedTheme();
    std::string price = "$0.99";
    auto button = GXButtonControl::actionButtonWithTitleSubtitleBadge<KRXRadioButtonControl>(&price, nullptr, nullptr);
    pf::Ref<KRXImage> plain = theme->radioBuyButtonImage(), focused = theme->radioBuyButtonFocusedImage();
    ASSERT_TRUE(plain && focused);
    const pf::Size pixels = plain->pixelBounds().size;
    for (GXControl* part : {button->backgroundImageControl(), button->overlayImageControl()}) {
        auto* stretchable = dynamic_cast<KRXImageControl*>(part);
        ASSERT_NE(stretchable, nullptr) << "each picture is a stretchable image";
        // The caps come from each picture's own size, since the focused and the plain picture need
        // not be equally large.
        pf::Size own = stretchable->image()->pixelBounds().size;
        float capX = float(std::floor(own.width / 2)), capY = float(std::floor(own.height / 2));
        EXPECT_EQ(stretchable->capInsets(), (KRXEdgeInsets{capY, capX, capY, capX}));
    }
    // A picture put in later goes into the same stretchable image, handed to the compositor as
    // it is and still stretched only in its middle.
    GXControl* overlay = button->overlayImageControl();
    button->setOverlayImage(focused);
    EXPECT_EQ(button->overlayImageControl(), overlay);
    EXPECT_EQ(overlay->layer()->contents(), focused->image());
    const pf::Size focusedPixels = focused->pixelBounds().size;
    // The centre has to be worked out again from the new picture's size; keeping the old fraction
    // would stretch the wrong columns if the sizes differ.
    EXPECT_NEAR(overlay->layer()->contentsCenter().origin.x,
                std::floor(focusedPixels.width / 2) / focusedPixels.width, 1e-6);
    // The plain picture goes back in because the sizes and sample points below are computed from
    // its pixels.
    button->setOverlayImage(plain);

    // On screen, its pictures on a square tile three pictures wide: the stretched parts are
    // filled, never left open.
    auto content = GXControl::control();
    content->setFrame({0, 0, 1920, 1080});
    // A strong backdrop colour that shows through wherever the button's pictures leave a hole.
    content->setBackgroundColor(PFColor::colorWithRGBA(1, 0, 1, 1));
    button->setFrame({400, 400, 3 * pixels.width, 3 * pixels.width});
    content->addSubview(button);
    ui().pushController(GXController::controllerWithContentControl(content));
    ui().settle();
    auto shot = ui().screenshot();
    pf::Rect part = ui().pixelFrame(*button->overlayImageControl());
    // The overlay must be more than twice as tall as the picture, or there would be too little
    // stretched area between the caps for the samples below.
    ASSERT_GT(part.height(), 2 * pixels.height);
    // Taken 20 pixels left of the button at mid height, this is the backdrop as it really appears
    // in the screenshot. The samples are compared with it and not with the colour set above.
    uint32_t outside = shot->pixelAt(int(part.minX()) - 20, int(part.midY()));
    // Away from the title in the middle, just past the corners.
    const double left = part.minX(), top = part.minY();
    // Half a picture is the cap, and 10 more pixels land in the stretched part. With a picture 40
    // pixels wide the tile is 120 wide, its stretched part runs from 20 to 100, and the sample
    // falls at 30.
    const double pastX = pixels.width / 2 + 10, pastY = pixels.height / 2 + 10;
    EXPECT_NE(shot->pixelAt(int(left + pastX), int(top + 6)), outside) << "top edge";
    EXPECT_NE(shot->pixelAt(int(left + 6), int(top + pastY)), outside) << "left edge";
    EXPECT_NE(shot->pixelAt(int(left + pastX), int(top + pastY)), outside) << "middle";
}

TEST_F(KRXRadioControlsTest, AnAlbumOfferButtonIsAsWideAsItsTitle) {
    struct Case {
        // Each case says whether its title must wrap and whether it is so short that the minimum
        // width applies. A title between the two limits could set both flags to false.
        const char* title;
        bool twoLines;
        bool narrowest;
    } cases[] = {
        {"Buy", false, true},
        {"Complete My Album: The Very Long Title Of A Double Album, Remastered Deluxe Edition", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string title = c.title;
        // Titled as the history's rows title it: wrapping, centred.
        auto button = GXButtonControl::actionButtonWithTitleSubtitleBadge<KRXRadioAlbumOfferActionButtonControl>(nullptr, nullptr, nullptr);
        button->setTitle(pf::AttributedString::withString(title, GXTextAttributesForFontStyle(18, 0, nullptr, 2, 1)));
        ASSERT_NE(button->titleControl(), nullptr);
        pf::Size size = button->_titleSize();
        // Measured with a practically unlimited box and a single line, this gives the height of
        // one line as the yardstick for wrapping.
        pf::Size oneLine = button->titleControl()->renderedSizeWithMaxSizeMaxLinesMinWidth({100000, 100000}, 1, 0);
        // The title's width is held between converted 120 and 300. "Buy" is widened to the lower
        // limit, while the long title has to wrap to stay under the upper one.
        EXPECT_LE(size.width, KRXRadioNPWidth(300) + 0.5);
        EXPECT_GE(size.width, KRXRadioNPWidth(120) - 0.5);
        if (c.narrowest) {
            EXPECT_NEAR(size.width, KRXRadioNPWidth(120), 0.5);
        }
        if (c.twoLines) {
            // One and a half lines lies clearly between one line and two, so small differences in
            // line spacing do not decide the result.
            EXPECT_GT(size.height, 1.5 * oneLine.height) << "wrapped";
        } else {
            EXPECT_NEAR(size.height, oneLine.height, 0.5);
        }
        pf::Size preferred = button->preferredSize();
        // The button adds converted 40 to the title's width, but its height is fixed: "Buy" gives
        // 120 + 40 in width, and a wrapped title does not make the button any taller.
        EXPECT_NEAR(preferred.width, size.width + KRXRadioNPWidth(40), 0.01);
        EXPECT_NEAR(preferred.height, KRXRadioNPHeight(92), 0.01);

        button->setFrame({0, 0, preferred.width, preferred.height});
        button->layoutSubcontrols();
        // The pictures are expected on whole pixels, so the preferred size is made integral before
        // the exact comparison. The title is only centred to within a pixel, because that rounding
        // can shift the middle.
        pf::Rect whole = pf::Rect({0, 0}, preferred).integral();
        EXPECT_EQ(button->backgroundImageControl()->frame(), whole);
        EXPECT_EQ(button->overlayImageControl()->frame(), whole);
        pf::Rect t = button->titleControl()->frame();
        EXPECT_NEAR(t.midX(), whole.midX(), 1.0);
        EXPECT_NEAR(t.midY(), whole.midY(), 1.0);
    }
}

TEST(RadioItemLookupRequestUtilities, TheClosestHeightWinsAndTheFirstOfATie) {
    // The list keeps the order of the entries, which the tie case depends on.
    auto art = [](std::initializer_list<std::pair<int64_t, const char*>> entries) {
        V list = V::array();
        for (const auto& [height, url] : entries) list.append(V::dictionary({{"height", height}, {"url", url}}));
        return list;
    };
    struct Case {
        V artwork;
        int64_t wanted;
        // No value means that nothing was found, which differs from an artwork with an empty url.
        std::optional<std::string> url;
    } cases[] = {
        {art({{100, "a"}, {300, "b"}, {600, "c"}}), 350, "b"},
        {art({{200, "first"}, {400, "second"}}), 300, "first"},
        {art({{600, "big"}}), 10, "big"},
        {V::array(), 300, std::nullopt},
    };
    // Worked distances: for 350 the heights 100, 300 and 600 are 250, 50 and 250 away, so "b"
    // wins. For 300 both 200 and 400 are 100 away and the earlier entry stays. A lone picture of
    // 600 is still chosen for 10, so there is no limit on the distance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artwork.description());
        EXPECT_EQ(RadioItemLookupRequestUtilities::findArtworkWithClosestHeight(c.artwork, c.wanted), c.url);
    }
}

// The item of an album page with a radio link.
V albumItem(V link, V extra = V::dictionary()) {
    V item = V::dictionary({{"type", "album"}, {"title", "Blue Train"}, {"copyright", "(P) 1957 Label"},
                            {"artwork-urls", V::array({V::dictionary({{"url", "http://127.0.0.1:9/art.jpg"}})})}});
    // A null link leaves the key out altogether, which is how the "no link" case differs from a
    // link of the wrong type.
    if (!link.isNull()) item.setObjectForKey(link, "radio-link");
    // The extra entries go in last, so they replace any default with the same key.
    for (const auto& [key, value] : extra.dictionaryValue()) item.setObjectForKey(value, key);
    return item;
}

V link(V fields) {
    // These defaults hold neither title nor url, the two fields a row depends on, so each test has
    // to supply them. The given fields are written over the defaults, which lets a test change
    // even the type.
    V dictionary = V::dictionary({{"type", "link"}, {"title2", "Blue Train Radio"}, {"summary", "Hard bop and more"}});
    for (const auto& [key, value] : fields.dictionaryValue()) dictionary.setObjectForKey(value, key);
    return dictionary;
}

TEST_F(KRXRadioControlsTest, ARadioLinkWithTitleAndURLIsOneRowWithTheRadioIcon) {
    struct Case {
        const char* name;
        V item;
        int32_t rows;
    } cases[] = {
        {"title and url", albumItem(link(V::dictionary({{"title", "Start a Station"}, {"url", "lmsradio://stations"}}))), 1},
        {"no url", albumItem(link(V::dictionary({{"title", "Start a Station"}}))), 0},
        {"no title", albumItem(link(V::dictionary({{"url", "lmsradio://stations"}}))), 0},
        {"no link", albumItem(V()), 0},
        {"link not a dictionary", albumItem(V("lmsradio://stations")), 0},
    };
    auto list = GXListControl::listControl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto provider = KRXMusicStoreRadioLinkProvider::providerWithCatalogItem(c.item);
        ASSERT_EQ(provider->dataCount(), c.rows);
        // In the cases without rows, index 0 is already past the end. The provider and the factory
        // must cope with that and come back with no control.
        pf::Ref<GXControl> row = provider->controlFactory()->controlForData(provider->dataAtIndex(0), nullptr, list.get());
        auto* item = dynamic_cast<GXMenuItem*>(row.get());
        if (c.rows == 0) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->hasAccessoryOfType(32));
        EXPECT_EQ(item->text(), "Start a Station");
        // The row carries the link's own dictionary, not the whole album item.
        EXPECT_EQ(item->object(), c.item["radio-link"]);
        EXPECT_EQ(provider->hashForDataAtIndex(0), std::optional<std::string>("lmsradio://stations"));
        // Either no filters at all or an empty list counts as untinted.
        EXPECT_TRUE(item->layer()->filters().isNull() || item->layer()->filters().count() == 0) << "no title colour, no tint";
    }
    // An item that is not even a dictionary must give no control as well.
    EXPECT_EQ(KRXMusicStoreRadioLinkProvider::providerWithCatalogItem(V("not an item"))->controlFactory()->controlForData(
                  V("not an item"), nullptr, list.get()),
              nullptr);
}

TEST_F(KRXRadioControlsTest, ThePagesTitleColourTintsTheRowAndThePreviewShowsTheLinksTexts) {
    // The colour is read from the page's "uber" dictionary, beside the link and not inside it.
    V item = albumItem(link(V::dictionary({{"title", "Start a Station"}, {"url", "lmsradio://stations"}})),
                       V::dictionary({{"uber", V::dictionary({{"title-color", "#FF8000"}})}}));
    auto provider = KRXMusicStoreRadioLinkProvider::providerWithCatalogItem(item);
    auto list = GXListControl::listControl();
    // The same item goes to the same factory three times in this test, and only the requesting
    // control changes: a list gets a row, a media list gets a metadata preview, and a plain
    // control gets nothing.
    pf::Ref<GXControl> row = provider->controlFactory()->controlForData(item, nullptr, list.get());
    ASSERT_NE(row, nullptr);
    V filters = row->layer()->filters();
    ASSERT_EQ(filters.count(), 1u) << filters.description();
    EXPECT_NE(filters.description().find("tint"), std::string::npos) << filters.description();

    auto mediaList = pf::make<GXMediaListControl>();
    pf::Ref<GXControl> preview = provider->controlFactory()->controlForData(item, nullptr, mediaList.get());
    auto* metadataPreview = dynamic_cast<GXMetadataPreviewControl*>(preview.get());
    ASSERT_NE(metadataPreview, nullptr);
    EXPECT_EQ(provider->controlFactory()->controlForData(item, nullptr, pf::make<GXControl>().get()), nullptr)
        << "no control for any other requester";

    auto metadata = pf::make<GXMetadataControl>();
    provider->populateMetadataForControl(metadata.get());
    // The texts are read only once the main loop is idle, so the test does not rely on them being
    // set within the call itself.
    ui().runUntilIdle();
    ASSERT_TRUE(metadata->titleLayer() && metadata->summaryLayer() && metadata->copyrightLayer());
    EXPECT_EQ(metadata->titleLayer()->text(), "Blue Train Radio");
    EXPECT_EQ(metadata->summaryLayer()->text(), "Hard bop and more");
    EXPECT_EQ(metadata->copyrightLayer()->text(), "(P) 1957 Label");
    provider->populateMetadataForControl(pf::make<GXControl>().get());  // other controls are left alone
}

// Choosing a row needs a radio client that can connect, so these tests take the fixture that
// brings a rig.
class KRXRadioLinkSelection : public radiotest::RadioUtilitesTest {};

TEST_F(KRXRadioLinkSelection, ChoosingTheRowOpensTheLinkThroughTheRadiosGate) {
    // A fatal failure inside connect() would only leave that function; the macro ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto list = GXListControl::listControl();
    struct Case {
        const char* name;
        // The case that opens nothing has to run first. A connection controller pushed by the
        // other case could still be on top of the stack and would make this one fail.
        V linkType;
        bool opens;
    } cases[] = {{"not a link", V("album"), false}, {"a radio link", V("link"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V item = albumItem(link(V::dictionary({{"title", "Start a Station"}, {"url", "lmsradio://stations"}, {"type", c.linkType}})));
        pf::Ref<GXControl> row = KRXMusicStoreRadioLinkProvider::providerWithCatalogItem(item)->controlFactory()->controlForData(
            item, nullptr, list.get());
        ASSERT_NE(row, nullptr);
        // Clearing the records here keeps one case's sounds out of the next case's check.
        ui().clearRecords();
        // The handler reports the selection as handled even when it opens nothing, so the return
        // value cannot tell the two cases apart; the top controller and the sound do.
        EXPECT_TRUE(row->selectionHandler()->handleSelectionForControl(*row)) << "handled in every case";
        ui().settle();
        GXController* top = ui().stack().peekController();
        EXPECT_EQ(top && dynamic_cast<KRXRadioConnectionController*>(top), c.opens);
        EXPECT_EQ(!ui().soundsPlayed().empty(), c.opens);
    }
}

}  // namespace
