// The store item's media-badge strip and critics' rating, with the theme's pictures as the build
// draws them and the box's own English strings.

#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedRottenTomatoesRatingElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "store/catalog/KRXMusicStoreOfferControl.h"
#include "store/catalog/KRXMusicStoreRottenTomatoesRatingControl.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/ShippedResources.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Freshness = KRXMusicStoreRottenTomatoesRatingControl::Freshness;

// Offers the shipped pictures and strings to the controls, along with helpers that make labelled
// pictures and feed elements from XML.
class StoreItemBadges : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // Put in place before the interface is brought up, so that the first look-up of a picture
        // or string already finds them.
        shipped = std::make_unique<vtest::ShippedPicturesAndStrings>(root().path() + "/Applications/Vimmera.app");
        ui();
    }
    void TearDown() override {
        // Released while the harness is still up, since the resources were laid out under the
        // harness's root.
        shipped.reset();
        vtest::UIHarnessTest::TearDown();
    }

    // A missing picture becomes "(none)", so it shows up as a difference in the list instead of a
    // crash on a null pointer.
    static std::vector<std::string> labels(const KRXMusicStoreOfferControl& strip) {
        std::vector<std::string> found;
        for (const auto& badge : strip.badges()) found.push_back(badge ? badge->accessibilityLabel() : "(none)");
        return found;
    }
    // Each picture is 40 by 20, the numbers the row test counts with, and is told apart by its
    // label alone.
    pf::Ref<KRXImage> picture(const std::string& label) {
        auto image = KRXImage::initWithData(vtest::markedPNG(40, 20));
        image->setAccessibilityLabel(label);
        return image;
    }
    // The document is kept in the fixture, so it outlives this call and the element made from its
    // root can still refer to it. XML that does not parse gives null.
    pf::Ref<KRXFeedElement> element(const std::string& xml) {
        documents.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        if (!documents.back()) return nullptr;
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*documents.back()->rootElement(),
                                                                          pf::make<KRXFeedMerchant>(), nullptr);
    }

    std::unique_ptr<vtest::ShippedPicturesAndStrings> shipped;
    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

TEST_F(StoreItemBadges, TheStripShowsTheBadgesOfTheFormatsInOrder) {
    struct Case {
        std::array<bool, 4> video;  // widescreen, HD, SuperHD, 1080p
        bool dolby, captions;
        std::vector<std::string> shown;
    };
    // The Super HD badge appears for the SuperHD flag or the 1080p flag, and it pushes out the HD
    // badge even when HD is set too. Dolby and captions do not depend on the picture formats and
    // follow them in that order.
    const Case cases[] = {
        {{false, false, false, false}, false, false, {}},
        {{true, false, false, false}, false, false, {}},  // widescreen alone has no badge
        {{true, true, false, false}, false, false, {"High definition"}},
        {{true, true, true, false}, false, false, {"Super HD"}},  // in place of HD, never both
        {{false, false, false, true}, false, false, {"Super HD"}},
        {{true, true, false, false}, true, true, {"High definition", "Dolby Digital", "Closed captions"}},
        {{false, false, false, false}, true, true, {"Dolby Digital", "Closed captions"}},
        {{false, false, false, false}, false, true, {"Closed captions"}},
    };
    for (const Case& c : cases) {
        auto strip = KRXMusicStoreOfferControl::control();
        strip->setWidescreenAndHDAndSuperHDAnd1080p(c.video[0], c.video[1], c.video[2], c.video[3]);
        strip->setDolbyDigital(c.dolby);
        strip->setClosedCaption(c.captions);
        EXPECT_EQ(labels(*strip), c.shown);
        for (const auto& badge : strip->badges()) EXPECT_GT(badge->pixelBounds().size.width, 0) << "drawn by the build";
    }
    // Set again, a format takes the place of the last one.
    auto strip = KRXMusicStoreOfferControl::control();
    // The first call would show Super HD. The second, with everything false, must remove it and
    // not just add nothing.
    strip->setWidescreenAndHDAndSuperHDAnd1080p(true, true, true, false);
    strip->setWidescreenAndHDAndSuperHDAnd1080p(false, false, false, false);
    strip->setClosedCaption(true);
    EXPECT_EQ(labels(*strip), (std::vector<std::string>{"Closed captions"}));
    // The strip speaks for its badges, so with one badge left its own label is that badge's.
    EXPECT_EQ(strip->accessibilityLabel(), "Closed captions");
}

TEST_F(StoreItemBadges, APagesExtraPicturesGoInAtTheirIndex) {
    auto strip = KRXMusicStoreOfferControl::control();
    // The row begins as High definition, Dolby Digital, Closed captions, at indexes 0 to 2.
    strip->setWidescreenAndHDAndSuperHDAnd1080p(true, true, false, false);
    strip->setDolbyDigital(true);
    strip->setClosedCaption(true);
    // Lowest index first: each counts the row as the ones before it left it; past the end is last.
    strip->setAdditionalBadges(pf::Value::dictionary({{"9", pf::Value(pf::Ref<pf::Object>(picture("late")))},
                                                      {"2", pf::Value(pf::Ref<pf::Object>(picture("middle")))},
                                                      {"0", pf::Value(pf::Ref<pf::Object>(picture("first")))},
                                                      {"1", pf::Value("not a picture")}}));
    // "first" goes in at 0 and moves the rest along. The text under 1 is skipped and takes no
    // place. "middle" then goes in at 2, behind High definition, which now stands at 1. Index 9 is
    // past the end of five badges, so "late" comes last.
    EXPECT_EQ(labels(*strip), (std::vector<std::string>{"first", "High definition", "middle", "Dolby Digital",
                                                         "Closed captions", "late"}));
}

TEST_F(StoreItemBadges, TheStripLaysItsBadgesInARowAndTintsThem) {
    auto strip = KRXMusicStoreOfferControl::control();
    strip->setWidescreenAndHDAndSuperHDAnd1080p(true, true, false, false);
    strip->setDolbyDigital(true);
    // Index 2 is just past the two badges already there, so the picture becomes the third.
    strip->setAdditionalBadges(pf::Value::dictionary({{"2", pf::Value(pf::Ref<pf::Object>(picture("tall")))}}));
    const std::vector<pf::Ref<KRXImage>> badges = strip->badges();
    ASSERT_EQ(badges.size(), 3u);
    const pf::Size hd = badges[0]->pixelBounds().size, dolby = badges[1]->pixelBounds().size;
    const double gap = std::floor(GXScaleWidthToScreen(6));
    // A gap of zero would let the position checks below pass without any spacing at all.
    ASSERT_GT(gap, 0);
    // Three badges have two gaps between them. The 40 and 20.0 are the added picture's width and
    // height, and the tallest badge sets the row's height.
    const pf::Size row{hd.width + gap + dolby.width + gap + 40, std::max({hd.height, dolby.height, 20.0})};
    EXPECT_EQ(strip->renderedSizeThatFits({1000, 1000}), row);
    EXPECT_EQ(strip->renderedSizeThatFits({50, 10}), (pf::Size{50, 10})) << "never more than the box";
    EXPECT_EQ(strip->sizeThatFits({1000, 1000}), row);

    // The frame is wider and higher than the row, which shows that badges start at the left edge
    // and are centred from top to bottom. For the picture of height 20 that is (40 - 20) / 2 = 10.
    strip->setFrame({0, 0, 500, 40});
    strip->layoutSubcontrols();
    std::vector<pf::Rect> frames;
    for (const auto& view : strip->subviews()) frames.push_back(view->frame());
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], (pf::Rect{0, std::floor((40 - hd.height) / 2), hd.width, hd.height}));
    EXPECT_EQ(frames[1], (pf::Rect{hd.width + gap, std::floor((40 - dolby.height) / 2), dolby.width, dolby.height}));
    EXPECT_EQ(frames[2], (pf::Rect{hd.width + gap + dolby.width + gap, 10, 40, 20}));

    // The colour is set after the layout, so it has to reach badge views that already exist.
    strip->setColor(PFColor::colorWithRGBA(0, 1, 0, 1));
    for (const auto& view : strip->subviews()) {
        ASSERT_TRUE(view->tintColor());
        EXPECT_EQ(view->tintColor()->green(), 1);
        EXPECT_EQ(view->tintColor()->red(), 0);
    }
}

TEST_F(StoreItemBadges, TheCriticsRatingShowsItsMarkAndItsRoundedPercentage) {
    struct Case {
        std::string xml;
        Freshness freshness;
        std::string text, label;
    };
    // Percentages are rounded to the nearest whole number: 92.5 becomes 93 and 31.4 becomes 31.
    // The freshness is matched with its case, so "Fresh" counts as not fresh, and a missing
    // percentage reads as 0. An element of another kind also gives 0, although it has a percentage
    // of 80.
    const Case cases[] = {
        {"<rottenTomatoesRating><freshness>fresh</freshness><percentage>87</percentage></rottenTomatoesRating>",
         Freshness::Fresh, "87%", "87%, Fresh"},
        {"<rottenTomatoesRating><freshness>certifiedFresh</freshness><percentage>92.5</percentage></rottenTomatoesRating>",
         Freshness::CertifiedFresh, "93%", "93%, Certified fresh"},
        {"<rottenTomatoesRating><freshness>rotten</freshness><percentage>31.4</percentage></rottenTomatoesRating>",
         Freshness::NotFresh, "31%", "31%, Not fresh"},
        {"<rottenTomatoesRating><freshness>Fresh</freshness></rottenTomatoesRating>", Freshness::NotFresh, "0%",
         "0%, Not fresh"},
        {"<starRating><percentage>80</percentage></starRating>", Freshness::NotFresh, "0%", "0%, Not fresh"},
    };
    for (const Case& c : cases) {
        auto page = element(c.xml);
        ASSERT_TRUE(page) << c.xml;
        auto rating = pf::make<KRXMusicStoreRottenTomatoesRatingControl>(*page);
        EXPECT_EQ(rating->freshness(), c.freshness) << c.xml;
        EXPECT_EQ(rating->percentageView()->text(), c.text) << c.xml;
        EXPECT_EQ(rating->accessibilityLabel(), c.label) << c.xml;
        ASSERT_TRUE(rating->markView()->image()) << c.xml;
        EXPECT_GT(rating->markView()->image()->pixelBounds().size.width, 0) << c.xml;
    }
    // Each freshness has a mark of its own.
    std::vector<pf::Bytes> marks;
    // The control can also be made from a dictionary, where the percentage is text under a key of
    // its own. "none" is not a known freshness and gives the mark for not fresh.
    for (const char* freshness : {"fresh", "certifiedFresh", "none"}) {
        auto rating = pf::make<KRXMusicStoreRottenTomatoesRatingControl>(
            pf::Value::dictionary({{"freshness", freshness}, {"percentage-rating", "50"}}));
        // The encoded bytes are compared, as all three marks could share a size. Two marks that
        // failed to encode would both be empty and so fail the checks below.
        marks.push_back(rating->markView()->image()->image()->pngData().value_or(pf::Bytes()));
        EXPECT_EQ(rating->percentageView()->text(), "50%");
    }
    EXPECT_NE(marks[0], marks[1]);
    EXPECT_NE(marks[1], marks[2]);
    // The third comparison is needed, because the first and last marks could be the same while
    // both differ from the middle one.
    EXPECT_NE(marks[0], marks[2]);
}

TEST_F(StoreItemBadges, TheCriticsRatingTakesThePagesLabelColourAndLaysItsPartsInARow) {
    auto page = element("<rottenTomatoesRating><freshness>fresh</freshness><percentage>64</percentage></rottenTomatoesRating>");
    ASSERT_TRUE(page);
    // The style is set through the rating element's own type. The plain pointer stays valid
    // because page keeps the element alive.
    auto* rating = dynamic_cast<KRXFeedRottenTomatoesRatingElement*>(page.get());
    ASSERT_TRUE(rating);
    // Set before the control is made, since the control takes its label colour from the element it
    // is built with.
    rating->setStyleKeyValues(pf::Value::dictionary({{"labelColor", pf::Value(PFColor::colorWithRGBA(1, 0, 0, 1))}}));
    auto control = pf::make<KRXMusicStoreRottenTomatoesRatingControl>(*page);
    auto colour = control->percentageView()->attributedString()->attributesAtIndex(0)[PFForegroundColorKey]
                      .objectValueAs<PFColor>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->red(), 1);
    EXPECT_EQ(colour->green(), 0);

    const pf::Size mark = control->markView()->sizeThatFits({1000, 1000});
    const pf::Size text = control->percentageView()->sizeThatFits({1000, 1000});
    const double gap = std::floor(GXScaleWidthToScreen(6));
    const pf::Size size = control->sizeThatFits({1000, 1000});
    // The sum is rounded up once, not part by part: widths of 20 and 30.4 with a gap of 6 make
    // 56.4, which becomes 57.
    EXPECT_EQ(size, (pf::Size{std::ceil(mark.width + gap + text.width), std::ceil(std::max(mark.height, text.height))}));
    control->setFrame({0, 0, size.width, size.height});
    control->layoutSubcontrols();
    EXPECT_EQ(control->markView()->frame().origin.x, 0);
    // The text starts at the unrounded sum of mark and gap, so the rounding in the control's size
    // falls behind the text and not between the two parts.
    EXPECT_EQ(control->percentageView()->frame().origin.x, mark.width + gap);
}

}  // namespace
