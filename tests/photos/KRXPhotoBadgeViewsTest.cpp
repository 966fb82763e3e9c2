/*
 * Builds badges for photo likes and photo comments and checks their icon, text, spoken label, size
 * and frames. The likes tests pass two counts to a factory or to a shared maker and read back a
 * percentage with a thumb. The comment tests create a badge in a style and then change it through
 * setCommentStyle and setCountUnread. SetUp copies the pictures before a test body first calls
 * ui(). Tests of frames add the badge to a pushed screen and lay it out before reading them.
 */
#include "photos/KRXLikesBadgeView.h"
#include "photos/KRXPhotoCommentCountBadgeView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/photos/PlaceholderPictures.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXLikesBadgeMakerInterface.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// These are the names that the tests below expect from imageName, so a new icon in a test table
// belongs in this list too.
void copyBadgePictures(const vtest::TestRoot& root) {
    copyPlaceholderPictures(root, {"CountBubble", "Single", "SingleEmpty", "SlideshowSingle", "SlideshowSingleEmpty",
                                   "SlideshowSingleStrokeEmpty", "Small_ThumbsUP", "Small_ThumbsDOWN"});
}

// A missing control, or a proxy that is null or of another type, gives a bracketed word, so a
// failed comparison shows which step was lacking.
std::string imageName(const GXImageControl* control) {
    if (!control) return "(none)";
    auto* proxy = dynamic_cast<KRXResourceImageProxy*>(control->imageProxy().get());
    return proxy ? proxy->imageName() : "(no proxy)";
}

// The sizes are compared first because the subtraction would wrap round for a text shorter than
// the end.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

class KRXLikesBadgeViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { copyBadgePictures(root()); }
};

TEST_F(KRXLikesBadgeViewTest, ShowsTheLargerShareWithItsThumb) {
    ui();
    // A null text marks a case in which the badge has to stay empty; the image is then not read.
    struct Case {
        int64_t likes, dislikes;
        const char* text;
        const char* image;
    };
    // The share is the larger count over the sum: 1 and 3 give 3 / 4, so 75% with the thumb down.
    // A tie goes to the thumb up. A negative count weighs as 0, so 5 and -5 give 100%, and with
    // neither count above 0 there is no share to show.
    const Case cases[] = {
        {3, 1, "75%", "Small_ThumbsUP"},   {1, 3, "75%", "Small_ThumbsDOWN"}, {2, 2, "50%", "Small_ThumbsUP"},
        {0, 4, "100%", "Small_ThumbsDOWN"}, {5, -5, "100%", "Small_ThumbsUP"}, {0, 0, nullptr, nullptr},
        {-3, -2, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.likes) + " / " + std::to_string(c.dislikes));
        auto badge = KRXLikesBadgeView::likesBadgeWithNumberOfLikesNumberOfDislikes(c.likes, c.dislikes);
        if (!c.text) {
            EXPECT_TRUE(badge->subviews().empty());
            EXPECT_EQ(badge->sizeThatFits({200, 50}), (pf::Size{0, 0}));
            continue;
        }
        // An assertion that leaves the test, since the text control is dereferenced next.
        ASSERT_EQ(badge->subviews().size(), 2u);
        EXPECT_EQ(badge->textControl()->text(), c.text);
        EXPECT_EQ(imageName(badge->imageControl()), c.image);
        const bool down = std::string(c.image) == "Small_ThumbsDOWN";
        // The capital L keeps the two endings apart: DislikesAccessibilityLabel does not end in
        // LikesAccessibilityLabel.
        EXPECT_TRUE(endsWith(badge->accessibilityLabel(), down ? "DislikesAccessibilityLabel" : "LikesAccessibilityLabel"))
            << badge->accessibilityLabel();
        // rfind from position 0 can match only at the start, so a result of 0 means that the label
        // begins with the percentage.
        EXPECT_EQ(badge->accessibilityLabel().rfind(c.text, 0), 0u) << "the percentage first";
    }
}

TEST_F(KRXLikesBadgeViewTest, PlacesTheThumbLeftOfThePercentage) {
    auto screen = GXControl::control();
    pushPhotoViewScreen(ui(), screen);
    auto badge = KRXLikesBadgeView::likesBadgeWithNumberOfLikesNumberOfDislikes(3, 1);
    const pf::Size image = badge->imageControl()->pixelBounds();
    EXPECT_EQ(image, (pf::Size{16, 16}));
    const double textWidth = typographicBounds(*badge->textControl()->attributedString()).width;
    // Across go the thumb of 16, a gap of 6 and the text's own width; down go the thumb's 16 and
    // its offset of 3. The larger size on offer does not stretch the badge.
    EXPECT_EQ(badge->sizeThatFits({500, 500}), (pf::Size{6 + textWidth + 16, 3 + 16}));

    badge->setFrame({0, 0, 100, 30});
    screen->addSubview(badge);
    badge->layoutIfNeeded();
    const pf::Rect text = badge->textControl()->frame();
    // The text starts at 16 + 6 = 22 and is centred in the height of 30, rounded to a whole
    // number. A text 20 high would stand at y 5 and the thumb at 3 + 5 = 8.
    EXPECT_EQ(text.origin.x, 6 + 16);
    EXPECT_EQ(text.origin.y, std::round((30 - text.size.height) / 2));
    EXPECT_EQ(badge->imageControl()->frame(), (pf::Rect{0, 3 + text.origin.y, 16, 16}));
}

TEST_F(KRXLikesBadgeViewTest, MakerGivesTheBadgeInTheAskedStyle) {
    ui();
    // The shared maker is global state. The one found here is kept and set again at the end, so
    // that later tests do not meet the maker installed by this one.
    GXLikesBadgeMakerInterface* previous = GXLikesBadgeMakerInterface::shared();
    KRXLikesBadgeView::installMaker();
    ASSERT_NE(GXLikesBadgeMakerInterface::shared(), nullptr);
    const pf::Value attributes = GXThemeInfo::sharedTheme()->photoMetadataHeaderAttributes();
    // The alpha of 0.5 is looked for on the thumb, and the font size from the attributes on the
    // text.
    auto made = GXLikesBadgeMakerInterface::shared()->badgeWithLikesTextAttributesImageAlpha(1, 3, attributes, 0.5f);
    auto* badge = dynamic_cast<KRXLikesBadgeView*>(made.get());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(imageName(badge->imageControl()), "Small_ThumbsDOWN");
    EXPECT_FLOAT_EQ(float(badge->imageControl()->alpha()), 0.5f);
    EXPECT_EQ(badge->textControl()->attributedString()->attributesAtIndex(0)["GXFontPointSize"].doubleValue(),
              attributes["GXFontPointSize"].doubleValue());
    // This form takes no style, and its thumb is fully opaque.
    pf::Ref<GXControl> madePlain = GXLikesBadgeMakerInterface::shared()->badgeWithLikes(2, 0);
    auto* plain = dynamic_cast<KRXLikesBadgeView*>(madePlain.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->textControl()->text(), "100%");
    EXPECT_FLOAT_EQ(float(plain->imageControl()->alpha()), 1.0f);
    GXLikesBadgeMakerInterface::setShared(previous);
}

// Runs once for 720 lines and once for 1080, where the expected lengths are one and a half times
// as large.
class KRXPhotoCommentCountBadgeViewTest : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The size and the setting are both fixed here, ahead of the first ui() call in the test,
        // and have to agree. For 720 the harness keeps its own size.
        if (GetParam() == 1080) useSize(1920, 1080);
        // The pictures drawn for the screen's line count.
        _settings.displayHeight = std::to_string(GetParam());
        copyBadgePictures(root());
    }
    FakeSettingsFacade _settings;
};

TEST_P(KRXPhotoCommentCountBadgeViewTest, CountBubbleStandsRightWithTheNumberLeftOfIt) {
    const bool large = GetParam() == 1080;
    auto screen = GXControl::control();
    pushPhotoViewScreen(ui(), screen);
    auto badge = KRXPhotoCommentCountBadgeView::badgeViewWithStyle(2);
    EXPECT_EQ(badge->accessibilityLabel(), "") << "no label before a count";
    badge->setCountUnread(12, false);
    ASSERT_NE(badge->textControl(), nullptr);
    EXPECT_EQ(badge->textControl()->text(), "12");
    EXPECT_EQ(imageName(badge->imageControl()), "CountBubble");

    const pf::Size bubble = large ? pf::Size{36, 30} : pf::Size{24, 20};
    const double gap = large ? 6 : 4;
    const double width = large ? 90 : 60;
    // The text is measured because its width depends on the font; the expected size and frames are
    // reckoned from it.
    const pf::Size text = badge->textControl()->sizeThatFits({width, bubble.height});
    EXPECT_EQ(badge->sizeThatFits({width, bubble.height}), (pf::Size{bubble.width + text.width + gap, bubble.height}));
    badge->setFrame({0, 0, width, bubble.height});
    screen->addSubview(badge);
    badge->layoutIfNeeded();
    // At 720 the bubble takes x 36 to 60 of a badge 60 wide, and the text ends 4 before it, at 32.
    EXPECT_EQ(badge->imageControl()->frame(), (pf::Rect{width - bubble.width, 0, bubble.width, bubble.height}));
    EXPECT_EQ(badge->textControl()->frame(),
              (pf::Rect{width - text.width - bubble.width - gap, std::round((bubble.height - text.height) / 2), text.width,
                        text.height}));

    badge->setCountUnread(0, true);
    EXPECT_EQ(badge->commentCount(), 12) << "a count of 0 changes nothing";
    EXPECT_EQ(badge->textControl()->text(), "12");
    badge->setCommentStyle(1);
    EXPECT_EQ(badge->textControl(), nullptr) << "a comment style takes the number away";
    EXPECT_EQ(badge->subviews().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lines, KRXPhotoCommentCountBadgeViewTest, testing::Values(720, 1080));

// Serves the tests that do not depend on the line count and so need no parameter.
class KRXPhotoCommentCountBadgeTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { copyBadgePictures(root()); }
};

TEST_F(KRXPhotoCommentCountBadgeTest, IconFollowsTheCommentState) {
    ui();
    struct Case {
        int32_t style, commentStyle;
        const char* image;
    };
    // The style picks a family of icons and the comment style one icon within it: for style 1, the
    // comment styles 0, 1 and 2 give three different pictures.
    const Case cases[] = {
        {0, 2, "Single"},  {0, 1, "SingleEmpty"}, {1, 0, "SlideshowSingleStrokeEmpty"}, {1, 1, "SlideshowSingleEmpty"},
        {1, 2, "SlideshowSingle"}, {2, 2, "CountBubble"},
    };
    for (const auto& c : cases) {
        auto badge = KRXPhotoCommentCountBadgeView::badgeViewWithStyle(c.style);
        badge->setCommentStyle(c.commentStyle);
        EXPECT_EQ(imageName(badge->imageControl()), c.image) << c.style << "/" << c.commentStyle;
    }
    auto unread = KRXPhotoCommentCountBadgeView::badgeViewWithStyle(0);
    // An unread count leads to the same icon as comment style 2 does in the table.
    unread->setCountUnread(3, true);
    EXPECT_EQ(imageName(unread->imageControl()), "Single");
    EXPECT_EQ(unread->textControl(), nullptr) << "only the bubble shows a number";
}

TEST_F(KRXPhotoCommentCountBadgeTest, LabelSaysHowManyAndWhetherNew) {
    ui();
    struct Case {
        uint32_t count;
        int32_t commentStyle;
        const char* label;
    };
    // Comment style 2 takes the unread wording, 0 and 1 the read one, and a count of 1 the
    // singular. For 5, which the icon table does not use, the label stays empty even with a count.
    const Case cases[] = {
        {1, 2, "CommentUnreadStatusSingular"}, {4, 2, "CommentUnreadStatusPlural"},
        {1, 0, "CommentReadStatusSingular"},   {3, 1, "CommentReadStatusPlural"},
        {3, 5, ""},
    };
    for (const auto& c : cases) {
        auto badge = KRXPhotoCommentCountBadgeView::badgeViewWithStyle(0);
        badge->setCommentStyle(c.commentStyle);
        EXPECT_EQ(badge->accessibilityLabel(), "") << "nothing before a count";
        // The unread flag is passed in step with the comment style, so that the two calls do not
        // contradict each other.
        badge->setCountUnread(c.count, c.commentStyle == 2);
        EXPECT_EQ(badge->accessibilityLabel(), c.label) << c.count << "/" << c.commentStyle;
    }
}
