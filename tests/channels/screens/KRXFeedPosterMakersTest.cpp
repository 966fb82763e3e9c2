#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedVideoCacheMonitor.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controls/GXPosterControl.h"

#include <gtest/gtest.h>

namespace {

using F = KRXFeedControlFactory;

class FeedPosterMakers : public FeedMakerTest {
protected:
    pf::Ref<GXPosterControl> posterFromXML(const std::string& xml) {
        return pf::dynamicCast<GXPosterControl>(F::controlForFeedElement(*element(xml)));
    }
    pf::Ref<GXPosterControl> poster(const pf::Value& item, const std::optional<std::string>& templateName = {}) {
        return pf::dynamicCast<GXPosterControl>(F::controlForDictionaryMerchantTemplateName(item, merchant, templateName));
    }
    static std::string urlOf(const GXPosterControl& made) {
        auto* proxy = dynamic_cast<GXURLImageProxy*>(made.imageProxy().get());
        return proxy ? proxy->url().absoluteString() : "";
    }
};

TEST_F(FeedPosterMakers, AMovieButtonKindIsChosenWhenMadeAndKeptOnRefresh) {
    auto withSubtitle = posterFromXML("<moviePoster id=\"m\"><title>Film</title><subtitle>2019</subtitle></moviePoster>");
    auto without = posterFromXML("<moviePoster id=\"n\"><title>Film</title></moviePoster>");
    ASSERT_TRUE(withSubtitle && without);
    EXPECT_EQ(withSubtitle->posterStyle(), 2);
    EXPECT_EQ(without->posterStyle(), 1);
    EXPECT_EQ(withSubtitle->titleBreakMode(), 1);

    int updates = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXFeedControlFactoryItemWasUpdated, withSubtitle.get(), nullptr, [&](pf::Notification*) { ++updates; });
    auto refresh = element("<moviePoster id=\"m\"><title>Film</title></moviePoster>");
    EXPECT_EQ(F::updateControlWithFeedElement(*withSubtitle, *refresh).get(), withSubtitle.get());
    EXPECT_EQ(withSubtitle->posterStyle(), 2);
    EXPECT_EQ(updates, 1);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_TRUE(feedLines().empty()) << "movie posters are not style-checked";
}

TEST_F(FeedPosterMakers, EachKindSetsItsGeometry) {
    const double baseline = GXPosterControl::control()->reflectionBaseline();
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
    pf::Value ordinary = pf::Value::dictionary({{"type", "square-poster"}, {"title", "Show 2"}});
    EXPECT_EQ(F::updateControlWithDictionaryMerchant(*square, ordinary, merchant).get(), square.get());
    EXPECT_TRUE(feedLines().empty());
    pf::Value topShelf = pf::Value::dictionary({{"type", "square-poster"}, {"is-top-shelf", true}});
    EXPECT_EQ(F::updateControlWithDictionaryMerchant(*square, topShelf, merchant).get(), square.get());
    EXPECT_EQ(square->posterStyle(), 2);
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
    const GXImageProxy* proxy = made->imageProxy().get();
    ASSERT_TRUE(proxy);
    pf::Object* monitor = made->valueForKey(KRXFeedVideoCacheMonitor::kAttachmentKey).objectValue().get();
    ASSERT_TRUE(monitor);

    F::updateControlWithDictionaryMerchant(*made, item, merchant);
    EXPECT_EQ(made->imageProxy().get(), proxy) << "the same URL is not loaded again";
    EXPECT_EQ(made->valueForKey(KRXFeedVideoCacheMonitor::kAttachmentKey).objectValue().get(), monitor);
    item.setObjectForKey("http://127.0.0.1:9/b.png", "image");
    F::updateControlWithDictionaryMerchant(*made, item, merchant);
    EXPECT_NE(made->imageProxy().get(), proxy);
    EXPECT_EQ(urlOf(*made), "http://127.0.0.1:9/b.png");
}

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

}  // namespace
