#include "channels/pages/KRXFeedComboMenuItemLayerElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedMenuItemElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedVideoCacheMonitor.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controls/GXLikesBadgeMakerInterface.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXComboMenuItemLayer.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using F = KRXFeedControlFactory;

class FeedMenuRows : public FeedMakerTest {
protected:
    pf::Ref<GXMenuItem> row(const std::string& xml, const std::optional<std::string>& templateName = std::nullopt) {
        auto made = element(xml);
        if (!made) return nullptr;
        return pf::dynamicCast<GXMenuItem>(F::controlForFeedElementTemplateName(*made, templateName));
    }
    pf::Ref<GXMenuItem> rowFor(const pf::Value& dictionary) {
        return pf::dynamicCast<GXMenuItem>(F::controlForDictionaryMerchant(dictionary, merchant));
    }
};

TEST_F(FeedMenuRows, AccessoriesOrdinalsAndProgressComeFromThePage) {
    struct Case {
        std::string children;
        std::set<int32_t> accessories;
        std::optional<int64_t> ordinal;
        int32_t largest;
        float progress;  // of the progress bar, in percent; -1 for none
    } cases[] = {
        {"<accessories><arrow/><sparkle/><HD/></accessories>", {1, 14}, std::nullopt, 0, -1},
        {"<accessories><progressBar percentage=\"40\"/></accessories>", {8}, std::nullopt, 0, 40},
        {"<accessories><speaker/><checkMark/><unplayedDot/></accessories>", {16, 21, 19}, std::nullopt, 0, -1},
        {"<ordinal>7</ordinal>", {}, 7, 7, -1},
        {"<ordinal>7</ordinal><maxOrdinalDigits>2</maxOrdinalDigits>", {}, 7, 99, -1},
        {"<ordinal>0</ordinal><maxOrdinalDigits>2</maxOrdinalDigits>", {}, std::nullopt, 0, -1},
        {"<ordinal>-3</ordinal>", {}, std::nullopt, 0, -1},
    };
    for (const Case& c : cases) {
        auto made = row("<oneLineMenuItem id=\"r\"><label>Row</label>" + c.children + "</oneLineMenuItem>");
        ASSERT_TRUE(made) << c.children;
        EXPECT_EQ(made->accessories(), c.accessories) << c.children;
        EXPECT_EQ(made->forceOrdinalLayout(), c.ordinal.has_value()) << c.children;
        EXPECT_EQ(made->ordinal(), c.ordinal) << c.children;
        if (c.ordinal) {
            EXPECT_EQ(made->largestOrdinal(), c.largest) << c.children;
        }
        if (c.progress >= 0) {
            ASSERT_TRUE(made->progressBar()) << c.children;
            EXPECT_FLOAT_EQ(made->progressBar()->percentage(), c.progress) << "0.4 of the bar, kept at the end";
        }
    }

    // A dictionary row has no progress of its own: its bar stays at 0.
    pf::Value item = pf::Value::dictionary({{"type", "one-line-menu-item"},
                                            {"accessories", pf::Value::array({"progressBar", "lock"})},
                                            {"ordinal", 3},
                                            {"max-ordinal-digits", 3}});
    auto fromDictionary = rowFor(item);
    ASSERT_TRUE(fromDictionary);
    EXPECT_EQ(fromDictionary->accessories(), (std::set<int32_t>{5, 8}));
    ASSERT_TRUE(fromDictionary->progressBar());
    EXPECT_FLOAT_EQ(fromDictionary->progressBar()->percentage(), 0);
    EXPECT_EQ(fromDictionary->largestOrdinal(), 999);
    EXPECT_EQ(fromDictionary->object(), item);
}

TEST_F(FeedMenuRows, CentringTemplatesCentreTheTexts) {
    const std::string xml = "<twoLineMenuItem id=\"r\"><label>Main</label><label2>Second</label2></twoLineMenuItem>";
    for (const char* templateName : {"shelfList", "shelf-list", "optionDialog", "relatedPlayback"}) {
        auto made = row(xml, templateName);
        ASSERT_TRUE(made && made->attributedText() && made->detailedAttributedText()) << templateName;
        EXPECT_EQ(made->attributedText()->attributesAtIndex(0), made->centeredTextAttributes()) << templateName;
        EXPECT_EQ(made->detailedAttributedText()->attributesAtIndex(0), GXMenuItem::centeredDetailedTextAttributes())
            << templateName;
    }
    auto plain = row(xml, "listWithPreview");
    ASSERT_TRUE(plain && plain->attributedText());
    EXPECT_NE(plain->attributedText()->attributesAtIndex(0)[GXTextAlignmentKey],
              plain->centeredTextAttributes()[GXTextAlignmentKey]);
    EXPECT_EQ(plain->text(), "Main");
    EXPECT_EQ(plain->detailedText(), "Second");
}

TEST_F(FeedMenuRows, AnUpdateRefreshesTheRowInPlaceAndTellsTheScreenReader) {
    GXAXSetScreenReaderEnabled(true);
    std::vector<const pf::Object*> announced;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXAXFocusContextDidChangeNotification, nullptr, nullptr,
        [&](pf::Notification* notification) { announced.push_back(notification->object()); });

    auto made = row("<oneLineMenuItem id=\"r\"><label>Old</label><accessories><arrow/><lock/></accessories>"
                    "</oneLineMenuItem>");
    ASSERT_TRUE(made);
    EXPECT_TRUE(announced.empty()) << "a new row is not announced";
    const pf::Value object = made->object();

    // Before any two-line row was made, its key has no class to refresh: a new row.
    auto twoLine = element("<twoLineMenuItem id=\"t\"><label>New</label><accessories><HD/></accessories>"
                           "</twoLineMenuItem>");
    pf::Ref<GXControl> replacement = F::updateControlWithFeedElement(*made, *twoLine);
    EXPECT_NE(replacement.get(), made.get());
    // Once one was made, the same row is refreshed, with exactly the new accessories.
    ASSERT_TRUE(F::controlForFeedElement(*twoLine));
    announced.clear();
    EXPECT_EQ(F::updateControlWithFeedElement(*made, *twoLine).get(), made.get());
    EXPECT_EQ(made->text(), "New");
    EXPECT_EQ(made->accessories(), (std::set<int32_t>{14}));
    EXPECT_EQ(made->object(), object) << "the row keeps what it was made from";
    EXPECT_FALSE(made->dotsTrailImage());
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], static_cast<const pf::Object*>(made.get()));

    // The enhanced row has no update operation: always a new row.
    auto enhanced = element("<twoLineEnhancedMenuItem id=\"e\"><label>E</label></twoLineEnhancedMenuItem>");
    ASSERT_TRUE(F::controlForFeedElement(*enhanced));
    EXPECT_NE(F::updateControlWithFeedElement(*made, *enhanced).get(), made.get());

    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    GXAXSetScreenReaderEnabled(false);
}

TEST_F(FeedMenuRows, DecorationsOfThePlainRowTypes) {
    auto bare = row("<oneLineMenuItem id=\"a\"><label>A</label></oneLineMenuItem>");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->dotsTrailImage()) << "no image, no dots trail";
    auto pictured = rowFor(pf::Value::dictionary({{"type", "one-line-menu-item"}, {"image", "http://127.0.0.1:9/a.png"}}));
    ASSERT_TRUE(pictured);
    EXPECT_TRUE(pictured->dotsTrailImage());

    // Dimming and the tint of the text colour are read from elements.
    auto tinted = element("<oneLineMenuItem id=\"t\" dimmed=\"true\"><label>T</label></oneLineMenuItem>");
    auto* tintedRow = dynamic_cast<KRXFeedMenuItemElement*>(tinted.get());
    ASSERT_TRUE(tintedRow);
    tintedRow->setStyleKeyValues(pf::Value::dictionary({{"labelColor", PFColor::colorWithRGBA(1, 0, 0, 1)}}));
    auto tintedMade = pf::dynamicCast<GXMenuItem>(F::controlForFeedElement(*tinted));
    ASSERT_TRUE(tintedMade);
    EXPECT_TRUE(tintedMade->dimmed());
    EXPECT_EQ(tintedMade->layer()->filters().count(), 1u);

    // A two-line row with a text colour but no right label keeps its second line's colour.
    auto twoLine = element("<twoLineMenuItem id=\"c\"><label>C</label><label2>Second</label2></twoLineMenuItem>");
    auto* twoLineRow = dynamic_cast<KRXFeedMenuItemElement*>(twoLine.get());
    ASSERT_TRUE(twoLineRow);
    twoLineRow->setStyleKeyValues(pf::Value::dictionary({{"labelColor", PFColor::colorWithRGBA(1, 0, 0, 1)}}));
    auto twoLineMade = pf::dynamicCast<GXMenuItem>(F::controlForFeedElement(*twoLine));
    ASSERT_TRUE(twoLineMade && twoLineMade->detailedAttributedText());
    const pf::Value plainSecond =
        row("<twoLineMenuItem id=\"p\"><label>C</label><label2>Second</label2></twoLineMenuItem>")
            ->detailedAttributedText()
            ->attributesAtIndex(0);
    EXPECT_EQ(twoLineMade->detailedAttributedText()->attributesAtIndex(0), plainSecond);
    // Its second colour does recolour the second line.
    twoLineRow->setStyleKeyValues(pf::Value::dictionary({{"labelColor2", PFColor::colorWithRGBA(0, 1, 0, 1)}}));
    auto recoloured = pf::dynamicCast<GXMenuItem>(F::controlForFeedElement(*twoLine));
    ASSERT_TRUE(recoloured && recoloured->detailedAttributedText());
    auto color = recoloured->detailedAttributedText()->attributesAtIndex(0)[PFForegroundColorKey].objectValueAs<PFColor>();
    ASSERT_TRUE(color);
    EXPECT_EQ(color->description(), PFColor::colorWithRGBA(0, 1, 0, 1)->description());
}

TEST_F(FeedMenuRows, RowsOfADictionaryNamingVideosFollowTheCache) {
    auto watched = rowFor(pf::Value::dictionary(
        {{"type", "two-line-menu-item"},
         {"video-cache-monitor", pf::Value::dictionary({{"asset-ids", pf::Value::array({"7"})}})}}));
    ASSERT_TRUE(watched);
    auto monitor = watched->valueForKey(KRXFeedVideoCacheMonitor::kAttachmentKey).objectValueAs<KRXFeedVideoCacheMonitor>();
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->assetIDs(), std::vector<std::string>{"7"});
    EXPECT_EQ(monitor->menuItem(), watched);

    // The monitor goes with its row.
    pf::Weak<KRXFeedVideoCacheMonitor> weak(monitor);
    monitor = nullptr;
    watched = nullptr;
    EXPECT_FALSE(weak.strongRef());

    for (const pf::Value& ids : {pf::Value::array(), pf::Value::array({42})}) {
        auto plain = rowFor(pf::Value::dictionary({{"type", "two-line-menu-item"},
                                                {"video-cache-monitor", pf::Value::dictionary({{"asset-ids", ids}})}}));
        ASSERT_TRUE(plain);
        EXPECT_TRUE(plain->valueForKey(KRXFeedVideoCacheMonitor::kAttachmentKey).isNull());
    }
}

class RecordingLikesBadges final : public GXLikesBadgeMakerInterface {
public:
    pf::Ref<GXControl> badgeWithLikes(int64_t likes, int64_t dislikes) override {
        made.push_back({likes, dislikes, -1});
        return pf::make<GXControl>();
    }
    pf::Ref<GXControl> badgeWithLikesTextAttributesImageAlpha(int64_t likes, int64_t dislikes, const pf::Value&,
                                                              float alpha) override {
        made.push_back({likes, dislikes, alpha});
        return pf::make<GXControl>();
    }
    struct Badge {
        int64_t likes, dislikes;
        float alpha;
        bool operator==(const Badge&) const = default;
    };
    std::vector<Badge> made;
};

TEST_F(FeedMenuRows, ComboRowsShowTheLikesBadgeOnlyWithBothCounts) {
    RecordingLikesBadges badges;
    GXLikesBadgeMakerInterface::setShared(&badges);
    const std::string xml =
        "<comboMenuItem id=\"c\"><label>Title</label><label2>Sub</label2><bottom-left-label>L</bottom-left-label>"
        "%COUNTS%</comboMenuItem>";
    auto with = [&](const std::string& counts) {
        std::string text = xml;
        text.replace(text.find("%COUNTS%"), 8, counts);
        return element(text);
    };
    auto both = with("<likeDislikeCounts><likeCount>12</likeCount><dislikeCount>3</dislikeCount></likeDislikeCounts>");
    ASSERT_TRUE(both);
    auto made = pf::dynamicCast<GXComboMenuItemLayer>(F::controlForFeedElement(*both));
    ASSERT_TRUE(made);
    EXPECT_EQ(badges.made, (std::vector<RecordingLikesBadges::Badge>{{12, 3, 0.35f}}));

    badges.made.clear();
    auto onlyLikes = with("");
    auto* combo = dynamic_cast<KRXFeedComboMenuItemLayerElement*>(onlyLikes.get());
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->dislikeCount(), kKRXFeedNoCount);
    combo->setLikeCount(12);
    EXPECT_TRUE(F::controlForFeedElement(*onlyLikes));
    EXPECT_TRUE(badges.made.empty());

    // With no badge maker installed, no badge; a dictionary gives an empty combo row.
    GXLikesBadgeMakerInterface::setShared(nullptr);
    EXPECT_TRUE(F::controlForFeedElement(*both));
    EXPECT_TRUE(pf::dynamicCast<GXComboMenuItemLayer>(
        F::controlForDictionaryMerchant(pf::Value::dictionary({{"type", "comboMenuItem"}}), merchant)));
    EXPECT_TRUE(badges.made.empty());
}

// The enhanced two-line row's metrics are scaled from the 1280 x 720 grid.
class FeedEnhancedRow : public FeedMenuRows, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        useSize(GetParam().first, GetParam().second);
        FeedMenuRows::SetUp();
    }
};

TEST_P(FeedEnhancedRow, MetricsFollowTheScreen) {
    const bool large = GetParam().second == 1080;
    auto made = row("<twoLineEnhancedMenuItem id=\"e\"><label>E</label></twoLineEnhancedMenuItem>");
    ASSERT_TRUE(made);
    EXPECT_FLOAT_EQ(made->forcedContentHeight(), large ? 123 : 82);
    EXPECT_FLOAT_EQ(made->imageHeight(), large ? 111 : 74);
    EXPECT_FLOAT_EQ(made->imageInset(), large ? 5 : 3);
    EXPECT_FLOAT_EQ(made->rightMargin(), large ? 18 : 12);
    EXPECT_TRUE(made->forceCenteredIconLayout());
    EXPECT_TRUE(made->dotsTrailImage());
    ASSERT_TRUE(made->backgroundColor());
    EXPECT_EQ(made->backgroundColor()->description(), PFColor::colorWithRGBA(0.05, 0.05, 0.05, 1)->description());
    EXPECT_EQ(made->textAttributes(), GXThemeInfo::sharedTheme()->menuItemBoldTextAttributes());
}

INSTANTIATE_TEST_SUITE_P(Screens, FeedEnhancedRow, testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
