// The factory's makers of action buttons, media badges, ratings and progress bars, from page
// elements and page dictionaries, with the store's controls and favourite button as recording
// doubles.

#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXProgressBarContainerControl.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/KRXStoreFeedControlsDoubles.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using F = KRXFeedControlFactory;

// Drives the factory with elements written as XML and with page dictionaries, and checks the
// action buttons, badge strips, star ratings, favourite buttons and progress bars that come back.
// A test passes its input through one of the make overloads, casts the result to the concrete
// control and reads its properties; where no control is made, several tests check the logged line
// instead. The recording doubles are locals, and the makers that need them find them once they are
// declared, so where a double stands in a test matters. The fixture puts pictures and the string
// table under the test root before the base fixture starts, and purges cached string data both
// before and after a test.
class KRXFeedControlFactoryButtonsTest : public FeedMakerTest {
protected:
    // The theme's pictures, and the table that names the star pictures.
    void SetUp() override {
        linkThemePictures();
        // This form of create_symlink throws on failure, so the app folder must already exist
        // under the root and must not hold a table of that name yet.
        std::filesystem::create_symlink(std::string(VIMMERA_SOURCE_RESOURCES) + "/Localizable.plist",
                                        root().path() + "/Applications/Vimmera.app/Localizable.plist");
        // Comes after the link is made, so the next lookup reads the linked table and not strings
        // cached earlier.
        purgeCachedLocalizedWQUData();
        FeedMakerTest::SetUp();
    }
    void TearDown() override {
        FeedMakerTest::TearDown();
        // Strings read through this root's table would otherwise stay cached for the next test in
        // the same process.
        purgeCachedLocalizedWQUData();
    }
    // An exact match for literals, which could otherwise convert to either std::string or
    // pf::Value.
    pf::Ref<GXControl> make(const char* xml) { return make(std::string(xml)); }
    // Null comes back both when the text yields no element and when the factory makes no control
    // for it.
    pf::Ref<GXControl> make(const std::string& xml) {
        auto made = element(xml);
        return made ? F::controlForFeedElement(*made) : nullptr;
    }
    // A null owner is replaced by the fixture's own merchant, so this helper cannot hand the
    // factory a null one.
    pf::Ref<GXControl> make(const pf::Value& dictionary, const pf::Ref<GXMerchant>& owner = nullptr) {
        return F::controlForDictionaryMerchant(dictionary, owner ? owner : pf::Ref<GXMerchant>(merchant));
    }
    // The bag's "merchant" value is what the favourites test expects the button maker to be asked
    // with.
    static pf::Ref<GXMerchant> storeChannel() {
        return pf::make<GXMerchant>(GXMerchantInfo::infoWithVendorBag(
            pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "lmrs"}}), false)));
    }
    static std::string text(const pf::AttributedString* string) { return string ? string->string() : "(none)"; }
};

// With no "title2" the title is shown in the subtitle and the title proper stays null; with
// "title2" each text has its own place. The refresh goes from the first arrangement to the second
// on one button, so "Play" must leave the subtitle as "Trailer" enters the title.
TEST_F(KRXFeedControlFactoryButtonsTest, AButtonWithoutSubtitleShowsItsTitleUnderTheImageAndKeepsItOnRefresh) {
    auto button = pf::dynamicCast<GXButtonControl>(make(pf::Value::dictionary({{"type", "action-button"},
                                                                               {"title", "Play"}})));
    ASSERT_TRUE(button);
    EXPECT_EQ(text(button->subtitle()), "Play");
    EXPECT_EQ(text(button->title().get()), "(none)");
    EXPECT_EQ(button->object()["title"].stringValue(), "Play") << "the button carries its data";

    // Set by hand because neither dictionary names a picture; the refresh must leave this very
    // object in the button.
    auto picture = vtest::solidImage(20, 20);
    button->setImage(picture);
    pf::Value refreshed = pf::Value::dictionary({{"type", "action-button"}, {"title", "Trailer"}, {"title2", "2 min"}});
    auto same = F::updateControlWithDictionaryMerchant(*button, refreshed, merchant);
    EXPECT_EQ(same.get(), button.get()) << "refreshed in place";
    EXPECT_EQ(text(button->title().get()), "Trailer");
    EXPECT_EQ(text(button->subtitle()), "2 min");
    EXPECT_EQ(button->image(), picture.get()) << "the image is kept";

    // Elements carry the second text in a subtitle child, where dictionaries use "title2".
    auto fromElement = pf::dynamicCast<GXButtonControl>(
        make("<actionButton><title>Buy</title><subtitle>$4.99</subtitle></actionButton>"));
    ASSERT_TRUE(fromElement);
    EXPECT_EQ(text(fromElement->title().get()), "Buy");
    EXPECT_EQ(text(fromElement->subtitle()), "$4.99");
}

TEST_F(KRXFeedControlFactoryButtonsTest, OnlyTheTwoSpellingsOfHDShowTheHDSuffix) {
    // Looked up and not spelled out, so the expectation follows the string table linked in SetUp.
    const std::string suffix = GXLocalizedString("MusicStoreHDSuffix");
    for (const auto& [badge, expected] : std::vector<std::pair<std::string, std::string>>{
             {"hd", suffix}, {"HD", suffix}, {"Hd", "(none)"}}) {
        auto button = pf::dynamicCast<GXButtonControl>(
            make(pf::Value::dictionary({{"type", "action-button"}, {"title", "Rent"}, {"badge", badge}})));
        ASSERT_TRUE(button) << badge;
        EXPECT_EQ(text(button->badgeText()), expected) << badge;
    }
    auto dashed = pf::dynamicCast<GXButtonControl>(make(pf::Value::dictionary({{"type", "dashedActionButton"},
                                                                               {"title", "ignored"}})));
    ASSERT_TRUE(dashed);
    EXPECT_EQ(text(dashed->title().get()), "(none)") << "a dictionary gives a dashed button no texts";
    EXPECT_EQ(text(dashed->subtitle()), "(none)");
    EXPECT_FALSE(dashed->acceptsFocus());
}

TEST_F(KRXFeedControlFactoryButtonsTest, MediaBadgesPassTheVideoAudioAndURLBadgesToTheStoreStrip) {
    vtest::RecordingStoreControls store;
    using Flags = std::optional<std::array<bool, 4>>;
    // The four flags are in the order the double records them. An array of four falses, as for
    // "SD", is still a call to the strip, whereas "Hd" matches no format and leaves the optional
    // empty because no call is made.
    const std::vector<std::pair<std::string, Flags>> formats = {
        {"SuperHD", std::array<bool, 4>{true, true, true, false}},
        {"widescreen", std::array<bool, 4>{true, false, false, false}},
        {"HD", std::array<bool, 4>{true, true, false, false}},
        {"SD", std::array<bool, 4>{false, false, false, false}},
        {"standard-def", std::array<bool, 4>{false, false, false, false}},
        {"Hd", std::nullopt},
    };
    for (const auto& [format, flags] : formats) {
        EXPECT_TRUE(make(pf::Value::dictionary({{"type", "media-badges"}, {"video-format", format},
                                                {"audio-format", "dolbyDigital"}, {"closed-caption", true}})))
            << format;
        // Stops the test here if nothing was recorded, since back() on an empty list is undefined.
        // Each pass adds a strip, so back() is the one just made.
        ASSERT_FALSE(store.badges.empty());
        EXPECT_EQ(store.badges.back().videoFormat, flags) << format;
        EXPECT_TRUE(store.badges.back().dolbyDigital);
        EXPECT_TRUE(store.badges.back().closedCaption);
        EXPECT_FALSE(store.badges.back().additionalBadges) << "no URL badges from a dictionary";
        EXPECT_FALSE(store.badges.back().displaysBottomLineText);
    }

    const std::string picture = "file://" + (std::filesystem::path(root().path()) / "badge.png").string();
    std::vector<uint32_t> pixels(30 * 12, 0xffffffff);
    // The file has to exist before the element is made, because the badge is expected to arrive as
    // a loaded image.
    ASSERT_TRUE(pf::Image::imageWithPixels(30, 12, pixels.data())->writePNGToFile(root().path() + "/badge.png"));
    EXPECT_TRUE(make("<mediaBadges><audioFormat>dolby-digital</audioFormat><additionalMediaBadges>"
                     "<urlBadge insertIndex=\"2\">" + picture + "</urlBadge></additionalMediaBadges></mediaBadges>"));
    const KRXStoreMediaBadges& made = store.badges.back();
    EXPECT_TRUE(made.dolbyDigital);
    EXPECT_FALSE(made.closedCaption);
    EXPECT_FALSE(made.videoFormat) << "no format, no call";
    ASSERT_TRUE(made.additionalBadges);
    // The insertIndex attribute becomes the string key of the badge, so "2" is looked up as text
    // and not as a number.
    EXPECT_TRUE((*made.additionalBadges)["2"].objectValueAs<KRXImage>());
}

TEST_F(KRXFeedControlFactoryButtonsTest, WithoutTheStoreThereAreNoBadgesOrCriticsRatingsButALine) {
    EXPECT_FALSE(make(pf::Value::dictionary({{"type", "media-badges"}, {"video-format", "HD"}})));
    EXPECT_FALSE(make(pf::Value::dictionary({{"type", "rotten-tomatoes-rating"}})));
    // Read before the store double is declared, so the two lines belong to the two refused
    // dictionaries, in call order.
    EXPECT_EQ(feedLines(), (std::vector<std::string>{"4 No store controls for media-badges",
                                                      "4 No store controls for rotten-tomatoes-rating"}));
    // From here on the same ratings dictionary that gave null above yields a control.
    vtest::RecordingStoreControls store;
    EXPECT_TRUE(make(pf::Value::dictionary({{"type", "rotten-tomatoes-rating"}})));
    EXPECT_TRUE(make("<rottenTomatoesRating><percentage>80</percentage></rottenTomatoesRating>"));
    EXPECT_EQ(store.criticsRatings,
              (std::vector<std::string>{"dictionary rotten-tomatoes-rating", "element rottenTomatoesRating"}));
}

TEST_F(KRXFeedControlFactoryButtonsTest, StarsRoundToHalvesAndTheUserSetRatingHasItsOwnPictures) {
    struct Case {
        std::string xml;
        std::string picture;
    };
    // The percentage becomes stars out of five, rounded to the nearest half. 72 is 3.6 stars and
    // 74 is 3.7, both shown as 3.5; 75 is 3.75, exactly between two halves, and goes up to 4.0.
    const Case cases[] = {
        {"<starRating><percentage>72</percentage></starRating>", "YT3.5_Scale"},
        {"<starRating><percentage>74</percentage></starRating>", "YT3.5_Scale"},
        {"<starRating><percentage>75</percentage></starRating>", "YT4.0_Scale"},
        {"<starRating><percentage>100</percentage></starRating>", "YT5.0_Scale"},
        {"<starRating hasUserSetRating=\"true\"><percentage>72</percentage></starRating>", "DZA3.5_Scale"},
    };
    for (const Case& c : cases) {
        auto panel = pf::dynamicCast<GXPanelControl>(make(c.xml));
        ASSERT_TRUE(panel) << c.xml;
        EXPECT_FALSE(panel->acceptsFocus());
        EXPECT_TRUE(panel->clipsToBounds());
        EXPECT_FLOAT_EQ(panel->horizontalSpacing(), GXScaleWidthToScreen(-6));
        EXPECT_FLOAT_EQ(panel->nonAxisAlignment(), 0.8f);
        ASSERT_EQ(panel->subviews().size(), 1u) << "no label";
        auto stars = pf::dynamicCast<GXImageControl>(panel->subviews()[0]);
        ASSERT_TRUE(stars);
        auto expected = GXThemeInfo::sharedTheme()->starRatingImageForString(c.picture);
        // Without this check a picture missing from the theme could compare null with null below
        // and pass.
        EXPECT_TRUE(expected) << c.picture;
        EXPECT_EQ(stars->image(), expected.get()) << c.xml;
        // Recovers the star count from the picture name; 3.5 serves both the plain and the
        // user-set picture.
        const double count = c.picture == "YT4.0_Scale" ? 4.0 : c.picture == "YT5.0_Scale" ? 5.0 : 3.5;
        EXPECT_EQ(stars->accessibilityLabel(), GXAccessibilityStarRatingString(float(count))) << c.xml;
    }
    // The dictionary gives its percentage as a string. The label follows the stars, so it is the
    // second subview.
    auto labelled = make(pf::Value::dictionary({{"type", "star-rating"}, {"percentage-rating", "40"},
                                                {"right-label", "(12)"}}));
    ASSERT_TRUE(labelled);
    ASSERT_EQ(labelled->subviews().size(), 2u);
    auto label = pf::dynamicCast<GXTextControl>(labelled->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "(12)");
}

TEST_F(KRXFeedControlFactoryButtonsTest, FavouritesOnlyOnTheStoresChannel) {
    vtest::RecordingFavoriteButtonMaker maker;
    pf::Value page = pf::Value::dictionary({{"type", "add-to-favorites-action-button"}, {"favorite", "id-7"}});
    EXPECT_TRUE(make(page, storeChannel()));
    ASSERT_EQ(maker.asked.size(), 1u);
    EXPECT_EQ(maker.asked[0].first, "lmrs");
    EXPECT_EQ(maker.asked[0].second.stringValue(), "id-7");

    // The fixture's merchant is refused before the maker is asked, which is why the count of
    // requests is still one at the end. Only the start of the line is compared, as the rest
    // describes the merchant data.
    EXPECT_FALSE(make(page));
    ASSERT_EQ(feedLines().size(), 1u);
    EXPECT_EQ(feedLines()[0].rfind("3 Unsupported item type for this merchant data:", 0), 0u) << feedLines()[0];
    EXPECT_EQ(maker.asked.size(), 1u);
}

// The store's channel passes the merchant check, so the line logged is about the absent maker and
// not about an unsupported item type.
TEST_F(KRXFeedControlFactoryButtonsTest, WithoutAFavouriteButtonMakerThereIsNoButton) {
    EXPECT_FALSE(make(pf::Value::dictionary({{"type", "add-to-favorites-action-button"}}),
                      storeChannel()));
    EXPECT_EQ(feedLines(), (std::vector<std::string>{"4 No favourite button maker for add-to-favorites-action-button"}));
}

TEST_F(KRXFeedControlFactoryButtonsTest, AProgressElementBecomesABarInAContainer) {
    auto container = pf::dynamicCast<KRXProgressBarContainerControl>(make("<progressBar percentage=\"40\"/>"));
    ASSERT_TRUE(container);
    ASSERT_TRUE(container->progressBar());
    // The attribute is kept on a scale of 0 to 100, not turned into the fraction 0.4.
    EXPECT_FLOAT_EQ(container->progressBar()->percentage(), 40.0f);
    // The same type name in a dictionary gives no control; progress bars come from elements.
    EXPECT_FALSE(F::controlForDictionaryMerchant(pf::Value::dictionary({{"type", "progressBar"}}), merchant));
}

}  // namespace
