/*
 * Checks the poster controls that the feed control factory makes from dictionaries and from XML
 * elements: style, geometry, cropping, overlays, adornments and focus. It then refreshes some of
 * them in place to see what is kept, what is replaced, what is logged and whether an update is
 * announced. The template name given at creation also decides part of the look. Style, break mode,
 * flow and alignment are compared as the plain integers that the controls report.
 */
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/screens/GXAdornedPosterControl.h"
#include "channels/screens/GXPosterSuperShowcaseOverlayControl.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedVideoCacheMonitor.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXPosterOverlayControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXPillView.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

namespace {

using F = KRXFeedControlFactory;

class FeedPosterMakers : public FeedMakerTest {
protected:
    // The markup must build an element, since the result is dereferenced at once. A control that
    // is not a poster comes back as null, which is why the tests assert on it first.
    pf::Ref<GXPosterControl> posterFromXML(const std::string& xml) {
        return pf::dynamicCast<GXPosterControl>(F::controlForFeedElement(*element(xml)));
    }
    pf::Ref<GXPosterControl> poster(const pf::Value& item, const std::optional<std::string>& templateName = {}) {
        return pf::dynamicCast<GXPosterControl>(F::controlForDictionaryMerchantTemplateName(item, merchant, templateName));
    }
    // Gives an empty string when there is no proxy or when it is not one that loads from a URL.
    static std::string urlOf(const GXPosterControl& made) {
        auto* proxy = dynamic_cast<GXURLImageProxy*>(made.imageProxy().get());
        return proxy ? proxy->url().absoluteString() : "";
    }
};

// The subtitle decides the style when the control is made: 2 with one, 1 without. A later refresh
// does not decide again.
TEST_F(FeedPosterMakers, AMovieButtonKindIsChosenWhenMadeAndKeptOnRefresh) {
    auto withSubtitle = posterFromXML("<moviePoster id=\"m\"><title>Film</title><subtitle>2019</subtitle></moviePoster>");
    auto without = posterFromXML("<moviePoster id=\"n\"><title>Film</title></moviePoster>");
    ASSERT_TRUE(withSubtitle && without);
    EXPECT_EQ(withSubtitle->posterStyle(), 2);
    EXPECT_EQ(without->posterStyle(), 1);
    EXPECT_EQ(withSubtitle->titleBreakMode(), 1);

    int updates = 0;
    // Observes this one control only, so updates of other posters are not counted. The block
    // writes to a local variable and must be removed before the test returns.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXFeedControlFactoryItemWasUpdated, withSubtitle.get(), nullptr, [&](pf::Notification*) { ++updates; });
    // This data has no subtitle and would give style 1 on a new control, yet the refreshed one has
    // to stay at 2.
    auto refresh = element("<moviePoster id=\"m\"><title>Film</title></moviePoster>");
    EXPECT_EQ(F::updateControlWithFeedElement(*withSubtitle, *refresh).get(), withSubtitle.get());
    EXPECT_EQ(withSubtitle->posterStyle(), 2);
    EXPECT_EQ(updates, 1);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_TRUE(feedLines().empty()) << "movie posters are not style-checked";
}

TEST_F(FeedPosterMakers, EachKindSetsItsGeometry) {
    // Taken from an untouched control, so the related square row can state that its kind leaves
    // the baseline at the default.
    const double baseline = GXPosterControl::control()->reflectionBaseline();
    // Flags and templates change the geometry within one kind. A movie poster's title offset is
    // 0.174 with a subtitle, 0.129 without, and 0.04 on a top shelf or under action-collection,
    // which also sets the baseline to 0.
    struct Case {
        pf::Value item;
        const char* templateName;
        double offset, amount, baseline;
    } cases[] = {
        {pf::Value::dictionary({{"type", "movie-poster"}, {"subtitle", "2019"}}), nullptr, 0.174, 0.146, 0.151},
        {pf::Value::dictionary({{"type", "movie-poster"}}), nullptr, 0.129, 0.159, 0.093},
        {pf::Value::dictionary({{"type", "movie-poster"}, {"is-top-shelf", true}}), nullptr, 0.04, 0.1, 0.073},
        {pf::Value::dictionary({{"type", "movie-poster"}}), "action-collection", 0.04, 0.15, 0},
        {pf::Value::dictionary({{"type", "square-poster"}, {"related", true}}), nullptr, 0.05, 0.23, baseline},
        {pf::Value::dictionary({{"type", "square-poster"}}), "listScrollerSplit", 0.173, 0.184, 0.081},
        {pf::Value::dictionary({{"type", "square-poster"}}), nullptr, 0.184, 0.23, 0.093},
        {pf::Value::dictionary({{"type", "16By9-poster"}}), nullptr, 0.206, 0.273, 0.117},
        {pf::Value::dictionary({{"type", "4By3-poster"}, {"is-top-shelf", true}}), nullptr, 0.194, 0.251, 0.105},
    };
    for (const Case& c : cases) {
        auto made = poster(c.item, c.templateName ? std::optional<std::string>(c.templateName) : std::nullopt);
        ASSERT_TRUE(made) << c.item.description();
        EXPECT_DOUBLE_EQ(made->titleVerticalOffset(), c.offset) << c.item.description();
        EXPECT_DOUBLE_EQ(made->reflectionAmount(), c.amount) << c.item.description();
        EXPECT_DOUBLE_EQ(made->reflectionBaseline(), c.baseline) << c.item.description();
    }
    // Cropping to fill uses the kind's aspect.
    for (auto [type, aspect] : std::vector<std::pair<const char*, float>>{
             {"16By9-poster", 1.78f}, {"4By3-poster", 1.33f}, {"golden-ratio-poster", 1.6f}, {"movie-poster", 0.67f}}) {
        // The fill mode is what turns cropping on. The aspects are two-decimal values, so 16 by 9
        // is exactly 1.78f here and the unrounded 1.7778 would fail.
        auto made = poster(pf::Value::dictionary({{"type", type}, {"content-mode", "fill"}}));
        ASSERT_TRUE(made) << type;
        EXPECT_TRUE(made->cropAndFill()) << type;
        EXPECT_FLOAT_EQ(made->cropAspectRatio(), aspect) << type;
    }
}

TEST_F(FeedPosterMakers, ARefreshOfAnotherStyleIsLoggedAndKeepsTheStyle) {
    auto square = poster(pf::Value::dictionary({{"type", "square-poster"}, {"title", "Show"}}));
    ASSERT_TRUE(square);
    ASSERT_EQ(square->posterStyle(), 2);
    // The same kind without flags leads to the same style, so this refresh must leave the log
    // empty.
    pf::Value ordinary = pf::Value::dictionary({{"type", "square-poster"}, {"title", "Show 2"}});
    EXPECT_EQ(F::updateControlWithDictionaryMerchant(*square, ordinary, merchant).get(), square.get());
    EXPECT_TRUE(feedLines().empty());
    // The top shelf flag calls for another style. The refresh still returns the same control and
    // leaves style 2 in place.
    pf::Value topShelf = pf::Value::dictionary({{"type", "square-poster"}, {"is-top-shelf", true}});
    EXPECT_EQ(F::updateControlWithDictionaryMerchant(*square, topShelf, merchant).get(), square.get());
    EXPECT_EQ(square->posterStyle(), 2);
    // Exactly one line is expected, and it describes the update's data, not the control's earlier
    // data.
    EXPECT_EQ(feedLines(), std::vector<std::string>{
                               "3 Changing the poster style during an update is not supported update data:" +
                               topShelf.description()});
}

TEST_F(FeedPosterMakers, ARefreshKeepsTheSameArtworkAndTheMonitor) {
    pf::Value item = pf::Value::dictionary(
        {{"type", "4By3-poster"},
         {"image", "http://127.0.0.1:9/a.png"},
         {"video-cache-monitor", pf::Value::dictionary({{"asset-ids", pf::Value::array({"42"})}})}});
    auto made = poster(item);
    ASSERT_TRUE(made);
    // Kept as a bare pointer only to compare identity: the same address after a refresh means the
    // artwork was not replaced.
    const GXImageProxy* proxy = made->imageProxy().get();
    ASSERT_TRUE(proxy);
    pf::Object* monitor = made->valueForKey(KRXFeedVideoCacheMonitor::kAttachmentKey).objectValue().get();
    ASSERT_TRUE(monitor);

    // Refreshing with identical data must leave both the image proxy and the attached monitor as
    // they are. Only the changed URL further down brings a new proxy.
    F::updateControlWithDictionaryMerchant(*made, item, merchant);
    EXPECT_EQ(made->imageProxy().get(), proxy) << "the same URL is not loaded again";
    EXPECT_EQ(made->valueForKey(KRXFeedVideoCacheMonitor::kAttachmentKey).objectValue().get(), monitor);
    item.setObjectForKey("http://127.0.0.1:9/b.png", "image");
    F::updateControlWithDictionaryMerchant(*made, item, merchant);
    EXPECT_NE(made->imageProxy().get(), proxy);
    EXPECT_EQ(urlOf(*made), "http://127.0.0.1:9/b.png");
}

// Refusing focus also makes the cursor avoid the poster. Without the attribute a poster takes
// focus and the cursor does not avoid it.
TEST_F(FeedPosterMakers, APosterThatTakesNoFocusIsAvoidedByTheCursor) {
    auto still = posterFromXML("<squarePoster id=\"s\" acceptsFocus=\"false\"><title>S</title></squarePoster>");
    ASSERT_TRUE(still);
    EXPECT_FALSE(still->acceptsFocus());
    EXPECT_TRUE(still->avoidsCursor());
    auto focusable = posterFromXML("<squarePoster id=\"t\"><title>T</title></squarePoster>");
    ASSERT_TRUE(focusable);
    EXPECT_TRUE(focusable->acceptsFocus());
    EXPECT_FALSE(focusable->avoidsCursor());
}

TEST_F(FeedPosterMakers, OverlaysTakeTheirFlowFromPositionSizeAndAlignment) {
    // Positions read as top 1, right 2, bottom 3 and left 4, with bottom when none is given. At
    // the sides the flow is 3; at top or bottom it follows the alignment, 1 for left, 2 for right
    // and 4 when none is given. The second row names no size and still shows its subtitle, as a
    // large overlay does.
    struct Case {
        std::string attributes;
        int32_t position, flow;
        bool subtitle;
        double titleSize;
        int64_t titleAlignment;
    } cases[] = {
        {"position=\"left\" size=\"small\"", 4, 3, false, 20, 2},
        {"position=\"right\"", 2, 3, true, 20, 2},
        {"position=\"top\" size=\"custom\"", 1, 4, true, 23, 2},
        {"position=\"bottom\" textAlignment=\"left\" size=\"medium\"", 3, 1, false, 20, 0},
        {"textAlignment=\"right\" size=\"large\"", 3, 2, true, 20, 1},
    };
    for (const Case& c : cases) {
        auto made = posterFromXML("<squarePoster id=\"s\"><title>S</title><overlay " + c.attributes +
                                  "><title>Over</title><subtitle>Under</subtitle></overlay></squarePoster>");
        ASSERT_TRUE(made && made->overlay()) << c.attributes;
        GXPosterOverlayControl* overlay = made->overlay();
        EXPECT_EQ(made->overlayPosition(), c.position) << c.attributes;
        EXPECT_EQ(overlay->overlayFlowMode(), c.flow) << c.attributes;
        EXPECT_EQ(overlay->subtitle() != nullptr, c.subtitle) << "a title drops the subtitle unless large or custom";
        ASSERT_TRUE(overlay->title() && overlay->title()->attributedString()) << c.attributes;
        const pf::Value attributes = overlay->title()->attributedString()->attributesAtIndex(0);
        EXPECT_DOUBLE_EQ(attributes[GXFontPointSizeKey].doubleValue(), c.titleSize) << c.attributes;
        // The expected value comes from the same helper that builds text attributes, so the test
        // does not depend on how alignment is stored. Font size and weight are placeholders here,
        // since only the alignment entry is read.
        EXPECT_EQ(attributes[GXTextAlignmentKey],
                  GXTextAttributesForFontStyle(20, 0, nullptr, int(c.titleAlignment), 3)[GXTextAlignmentKey]);
        // Flow 4 uses line break mode 1 and the others use 3, so among these cases only the top
        // overlay expects 1.
        EXPECT_EQ(attributes[GXLineBreakModeKey],
                  GXTextAttributesForFontStyle(20, 0, nullptr, 0, c.flow == 4 ? 1 : 3)[GXLineBreakModeKey]);
    }

    // A small overlay's badge shows on showcase posters, not on super-showcase ones.
    const std::string overlay =
        "<overlay position=\"left\" size=\"small\"><badge src=\"http://127.0.0.1:9/b.png\"/></overlay>";
    auto showcase = posterFromXML("<showcasePoster id=\"a\">" + overlay + "</showcasePoster>");
    auto superShowcase = posterFromXML("<superShowcasePoster id=\"b\">" + overlay + "</superShowcasePoster>");
    ASSERT_TRUE(showcase && showcase->overlay() && superShowcase && superShowcase->overlay());
    EXPECT_TRUE(showcase->overlay()->badgeControl());
    EXPECT_EQ(showcase->overlay()->badgeName(), "http://127.0.0.1:9/b.png");
    EXPECT_FALSE(superShowcase->overlay()->badgeControl());
    // Super-showcase posters get an overlay class of their own, and ordinary showcase posters must
    // not.
    EXPECT_TRUE(dynamic_cast<GXPosterSuperShowcaseOverlayControl*>(superShowcase->overlay()));
    EXPECT_FALSE(dynamic_cast<GXPosterSuperShowcaseOverlayControl*>(showcase->overlay()));
}

TEST_F(FeedPosterMakers, ShowcaseKindsAdornmentsAndSnipes) {
    // Covers the whole set of additions at once: four text adornments, their alignment and
    // justification, and a snipe that becomes the pill view.
    auto adorned = pf::dynamicCast<GXAdornedPosterControl>(F::controlForFeedElement(*element(
        "<superShowcasePoster id=\"a\"><title>T</title>"
        "<superShowcaseAdornment actionTextAlignment=\"center\" verticalJustification=\"bottom\">"
        "<slug>NEW</slug><title>Big</title><body>Body</body><actionText>Go</actionText></superShowcaseAdornment>"
        "<snipe color=\"gold-grad\" position=\"downLeft\"><title>4K</title></snipe></superShowcasePoster>")));
    ASSERT_TRUE(adorned);
    EXPECT_EQ(adorned->posterStyle(), 1);
    EXPECT_DOUBLE_EQ(adorned->reflectionAmount(), 0);
    EXPECT_FLOAT_EQ(adorned->posterBorderWidth(), 1.0f);
    ASSERT_TRUE(adorned->slugAdornment() && adorned->titleAdornment() && adorned->bodyAdornment() &&
                adorned->actionTextAdornment());
    // The markup gives the title as text and no image for it, so this adornment must stay empty.
    EXPECT_FALSE(adorned->titleImageAdornment());
    EXPECT_EQ(adorned->titleAdornment()->text(), "Big");
    // The 2s from here to the pill's position belong to separate encodings: centre alignment,
    // bottom justification, the gold gradient and the down-left corner. They are equal by
    // coincidence and must not be merged.
    EXPECT_EQ(adorned->actionTextAlignment(), 2);
    EXPECT_EQ(adorned->justification(), 2u);
    ASSERT_TRUE(adorned->pillView());
    EXPECT_EQ(adorned->pillView()->title(), "4K");
    EXPECT_EQ(adorned->pillView()->color(), 2);
    EXPECT_EQ(adorned->pillView()->position(), 2);

    // An ordinary showcase poster keeps a reflection of 0.175, where the super showcase above has
    // none.
    auto showcase = posterFromXML("<showcasePoster id=\"s\"><title>S</title></showcasePoster>");
    ASSERT_TRUE(showcase);
    EXPECT_DOUBLE_EQ(showcase->reflectionAmount(), 0.175);
    EXPECT_TRUE(showcase->drawsFakeAntiAliasTopLine());

    // User posters are the round ones: they take a round cursor and have neither border nor drawn
    // top line.
    auto user = poster(pf::Value::dictionary({{"type", "parvel-user-poster"}, {"title", "Anna"}}));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->posterStyle(), 2);
    EXPECT_TRUE(user->usesRoundCursor());
    EXPECT_DOUBLE_EQ(user->reflectionAmount(), 0.2);
    EXPECT_DOUBLE_EQ(user->reflectionBaseline(), 0.081);
    EXPECT_FLOAT_EQ(user->posterBorderWidth(), 0);
    EXPECT_FALSE(user->drawsFakeAntiAliasTopLine());
}

TEST_F(FeedPosterMakers, ARefreshedGoldenPosterFinishesAsNewWithAMonitorOfTheNewTitle) {
    // Both versions share the asset id and differ only in the title, so a new monitor cannot be
    // put down to a changed asset.
    auto item = [](const char* title) {
        return pf::Value::dictionary(
            {{"type", "golden-ratio-poster"},
             {"title", title},
             {"video-cache-monitor", pf::Value::dictionary({{"asset-ids", pf::Value::array({"9"})}})}});
    };
    auto made = poster(item("G"));
    ASSERT_TRUE(made);
    // Held by reference, so the old monitor stays alive after the refresh. Its address then cannot
    // be reused, and the later comparison of pointers is meaningful.
    pf::Ref<pf::Object> monitor = made->valueForKey(KRXFeedVideoCacheMonitor::kAttachmentKey).objectValue();
    ASSERT_TRUE(monitor);
    int updates = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXFeedControlFactoryItemWasUpdated, made.get(), nullptr, [&](pf::Notification*) { ++updates; });
    EXPECT_EQ(F::updateControlWithDictionaryMerchant(*made, item("G2"), merchant).get(), made.get());
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    // No update is announced, unlike the movie poster refresh, which posts one notification. A
    // golden poster goes through the finishing steps of a new control.
    EXPECT_EQ(updates, 0);
    pf::Object* fresh = made->valueForKey(KRXFeedVideoCacheMonitor::kAttachmentKey).objectValue().get();
    ASSERT_TRUE(fresh);
    // The monitor is replaced here even though the asset id is the same, whereas a 4By3 poster
    // keeps its monitor on refresh.
    EXPECT_NE(fresh, monitor.get());
    ASSERT_TRUE(made->title());
    EXPECT_EQ(made->title()->string(), "G2") << "the old monitor's title does not come back";
}

TEST_F(FeedPosterMakers, GoldenPostersChangeOnlyInShelfLists) {
    const pf::Value item = pf::Value::dictionary({{"type", "golden-ratio-poster"}, {"title", "G"}, {"subtitle", "S"}});
    // The same item is made twice, so any difference between the two controls comes from the
    // template name alone.
    auto plain = poster(item);
    auto listed = poster(item, "shelfList");
    ASSERT_TRUE(plain && listed);
    EXPECT_EQ(plain->posterStyle(), 2);
    EXPECT_DOUBLE_EQ(plain->titleVerticalOffset(), 0.04) << "the common set-up's";
    EXPECT_FALSE(plain->alwaysShowTitles());
    EXPECT_DOUBLE_EQ(listed->titleVerticalOffset(), 0.213);
    EXPECT_DOUBLE_EQ(listed->subtitleVerticalOffset(), 0.0048);
    EXPECT_DOUBLE_EQ(listed->reflectionAmount(), 0.15);
    EXPECT_TRUE(listed->alwaysShowTitles());
    ASSERT_TRUE(listed->subtitle());
    EXPECT_DOUBLE_EQ(listed->subtitle()->attributesAtIndex(0)[GXFontPointSizeKey].doubleValue(), 19);
    // The hyphenated name selects the same list layout as shelfList. Without a subtitle the style
    // is 1 and the title offset 0.16 instead of 0.213.
    auto titleOnly = poster(pf::Value::dictionary({{"type", "golden-ratio-poster"}, {"title", "G"}}), "shelf-list");
    ASSERT_TRUE(titleOnly);
    EXPECT_EQ(titleOnly->posterStyle(), 1);
    EXPECT_DOUBLE_EQ(titleOnly->titleVerticalOffset(), 0.16);

    // A related movie with a subtitle moves its title down from the related offset.
    auto related = poster(pf::Value::dictionary({{"type", "movie-poster"}, {"related", true}, {"subtitle", "S"}}));
    ASSERT_TRUE(related);
    // Written as a sum to show its two parts: the related offset 0.0205 and 0.055 more for the
    // subtitle, 0.0755 in all.
    EXPECT_DOUBLE_EQ(related->titleVerticalOffset(), 0.0205 + 0.055);
    EXPECT_DOUBLE_EQ(related->reflectionAmount(), 0.16);
    EXPECT_DOUBLE_EQ(related->reflectionBaseline(), 0.07);
}

}  // namespace
