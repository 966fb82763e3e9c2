#include "ui/core/theme/GXThemeInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"
#include "ui/controls/GXImageLoaderInterface.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"
#include "ui/widgets/KRXResourceImageProxyInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Loads pictures the way the control library does, and records what it was asked for.
class RecordingImageLoader final : public GXImageLoaderInterface {
public:
    RecordingImageLoader() { setShared(this); }
    ~RecordingImageLoader() override { setShared(nullptr); }
    pf::Ref<pf::Image> imageFromPrimaryBundle(const std::string& name, const std::string& type) override {
        requests.push_back(name + "." + type);
        std::string path = pathForImageOfType(*primaryResourceBundle(), name, type);
        return path.empty() ? nullptr : pf::Image::imageWithContentsOfFile(path);
    }
    std::vector<std::string> requests;
};

class RecordingProxies final : public KRXResourceImageProxyInterface {
public:
    RecordingProxies() { setShared(this); }
    ~RecordingProxies() override { setShared(nullptr); }
    pf::Ref<pf::Object> imageProxyWithImageNameImageType(const std::string& name, const std::string& type) override {
        requests.push_back(name + "." + type);
        return pf::make<pf::Bundle>(name);  // any object stands for a proxy here
    }
    std::vector<std::string> requests;
};

// The picture shipped under `name` (the placeholders differ in colour by name).
pf::Ref<pf::Image> shipped(const std::string& name, const std::string& directory = {}) {
    std::string path = pathForImageOfTypeInDirectory(*primaryResourceBundle(), name, "png", directory);
    return path.empty() ? nullptr : pf::Image::imageWithContentsOfFile(path);
}

bool showsPicture(const pf::Ref<KRXImage>& image, const pf::Ref<pf::Image>& picture) {
    if (!image || !picture || image->pixelBounds() != picture->pixelBounds()) return false;
    int x = picture->width() / 2, y = picture->height() / 2;
    return image->image()->pixelAt(x, y) == picture->pixelAt(x, y);
}

// The theme at the harness's size, reading the project's own resource folder with its
// placeholder pictures and rating tables, and string tables that answer their keys.
class GXThemeInfoImagesTest : public vtest::UIHarnessTest {
protected:
    pf::Ref<GXThemeInfo> makeTheme() {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
        purgeCachedLocalizedWQUData();
        return pf::make<GXThemeInfo>();
    }
    void TearDown() override {
        purgeCachedLocalizedWQUData();
        UIHarnessTest::TearDown();
    }
};

}  // namespace

TEST_F(GXThemeInfoImagesTest, EveryNamedImageIsShippedAndCachedOnlyWhereItShouldBe) {
    auto theme = makeTheme();
    struct Case { const char* name; std::function<pf::Ref<KRXImage>(GXThemeInfo&)> image; bool cached; };
    const Case cases[] = {
        {"errorIcon", [](GXThemeInfo& t) { return t.errorIcon(); }, false},
        {"downloadButtonImage", [](GXThemeInfo& t) { return t.downloadButtonImage(); }, false},
        {"emptyPhotoShelfImage", [](GXThemeInfo& t) { return t.emptyPhotoShelfImage(); }, true},
        {"emptyPhotoShelfSquareImage", [](GXThemeInfo& t) { return t.emptyPhotoShelfSquareImage(); }, true},
        {"emptyPhotoEventImage", [](GXThemeInfo& t) { return t.emptyPhotoEventImage(); }, true},
        {"emptyPhotoAlbumImage", [](GXThemeInfo& t) { return t.emptyPhotoAlbumImage(); }, true},
        {"nowPlayingTransport", [](GXThemeInfo& t) { return t.nowPlayingTransport(); }, true},
        {"nowPlayingPlayhead", [](GXThemeInfo& t) { return t.nowPlayingPlayhead(); }, true},
        {"scrollWidget", [](GXThemeInfo& t) { return t.scrollWidget(); }, false},
        {"returnToImage", [](GXThemeInfo& t) { return t.returnToImage(); }, false},
        {"highlightedReturnToImage", [](GXThemeInfo& t) { return t.highlightedReturnToImage(); }, false},
        {"syncLinkImage", [](GXThemeInfo& t) { return t.syncLinkImage(); }, false},
        {"highlightedSyncLinkImage", [](GXThemeInfo& t) { return t.highlightedSyncLinkImage(); }, false},
        {"syncLinkArrowImage", [](GXThemeInfo& t) { return t.syncLinkArrowImage(); }, false},
        {"highlightedSyncLinkArrowImage", [](GXThemeInfo& t) { return t.highlightedSyncLinkArrowImage(); }, false},
        {"currentlyPlayingImage", [](GXThemeInfo& t) { return t.currentlyPlayingImage(); }, false},
        {"highlightedCurrentlyPlayingImage", [](GXThemeInfo& t) { return t.highlightedCurrentlyPlayingImage(); }, false},
        {"selectedSettingImage", [](GXThemeInfo& t) { return t.selectedSettingImage(); }, false},
        {"highlightedSelectedSettingImage", [](GXThemeInfo& t) { return t.highlightedSelectedSettingImage(); }, false},
        {"selectedRightCheckMark", [](GXThemeInfo& t) { return t.selectedRightCheckMark(); }, true},
        {"highlightedSelectedRightCheckMark", [](GXThemeInfo& t) { return t.highlightedSelectedRightCheckMark(); }, true},
        {"menuArrowImage", [](GXThemeInfo& t) { return t.menuArrowImage(); }, true},
        {"highlightedMenuArrowImage", [](GXThemeInfo& t) { return t.highlightedMenuArrowImage(); }, true},
        {"shuffleImage", [](GXThemeInfo& t) { return t.shuffleImage(); }, true},
        {"highlightedShuffleImage", [](GXThemeInfo& t) { return t.highlightedShuffleImage(); }, true},
        {"highlightedDragBarImage", [](GXThemeInfo& t) { return t.highlightedDragBarImage(); }, true},
        {"highlightedStarImage", [](GXThemeInfo& t) { return t.highlightedStarImage(); }, true},
        {"QImage", [](GXThemeInfo& t) { return t.QImage(); }, true},
        {"parvelFamilyImage", [](GXThemeInfo& t) { return t.parvelFamilyImage(); }, true},
        {"mainMenuVerticalDividerImage", [](GXThemeInfo& t) { return t.mainMenuVerticalDividerImage(); }, true},
        {"verticalDividerImage", [](GXThemeInfo& t) { return t.verticalDividerImage(); }, true},
        {"vimmeraIconOOB", [](GXThemeInfo& t) { return t.vimmeraIconOOB(); }, false},
        {"mainMenuAppTileShadow", [](GXThemeInfo& t) { return t.mainMenuAppTileShadow(); }, true},
        {"cursorTopCenterSquareImage", [](GXThemeInfo& t) { return t.cursorTopCenterSquareImage(); }, true},
        {"cursorBottomCenterSquareImage", [](GXThemeInfo& t) { return t.cursorBottomCenterSquareImage(); }, true},
        {"cursorUpperLeftSquareImage", [](GXThemeInfo& t) { return t.cursorUpperLeftSquareImage(); }, true},
        {"cursorLowerLeftSquareImage", [](GXThemeInfo& t) { return t.cursorLowerLeftSquareImage(); }, true},
        {"cursorLeftCenterSquareImage", [](GXThemeInfo& t) { return t.cursorLeftCenterSquareImage(); }, true},
        {"cursorUpperRightSquareImage", [](GXThemeInfo& t) { return t.cursorUpperRightSquareImage(); }, true},
        {"cursorLowerRightSquareImage", [](GXThemeInfo& t) { return t.cursorLowerRightSquareImage(); }, true},
        {"cursorRightCenterSquareImage", [](GXThemeInfo& t) { return t.cursorRightCenterSquareImage(); }, true},
        {"cursorBlueGlowSelectionCenterImage", [](GXThemeInfo& t) { return t.cursorBlueGlowSelectionCenterImage(); }, true},
        {"keyboardCursorTopCenterSquareImage", [](GXThemeInfo& t) { return t.keyboardCursorTopCenterSquareImage(); }, true},
        {"keyboardCursorBottomCenterSquareImage", [](GXThemeInfo& t) { return t.keyboardCursorBottomCenterSquareImage(); }, true},
        {"keyboardCursorUpperLeftSquareImage", [](GXThemeInfo& t) { return t.keyboardCursorUpperLeftSquareImage(); }, true},
        {"keyboardCursorLowerLeftSquareImage", [](GXThemeInfo& t) { return t.keyboardCursorLowerLeftSquareImage(); }, true},
        {"keyboardCursorLeftCenterSquareImage", [](GXThemeInfo& t) { return t.keyboardCursorLeftCenterSquareImage(); }, true},
        {"keyboardCursorUpperRightSquareImage", [](GXThemeInfo& t) { return t.keyboardCursorUpperRightSquareImage(); }, true},
        {"keyboardCursorLowerRightSquareImage", [](GXThemeInfo& t) { return t.keyboardCursorLowerRightSquareImage(); }, true},
        {"keyboardCursorRightCenterSquareImage", [](GXThemeInfo& t) { return t.keyboardCursorRightCenterSquareImage(); }, true},
        {"cursorLowerRight5px", [](GXThemeInfo& t) { return t.cursorLowerRight5px(); }, true},
        {"cursorLowerLeft5px", [](GXThemeInfo& t) { return t.cursorLowerLeft5px(); }, true},
        {"cursorUpperRight5px", [](GXThemeInfo& t) { return t.cursorUpperRight5px(); }, true},
        {"cursorUpperLeft5px", [](GXThemeInfo& t) { return t.cursorUpperLeft5px(); }, true},
        {"cursorLeftCenter", [](GXThemeInfo& t) { return t.cursorLeftCenter(); }, true},
        {"cursorRightCenter", [](GXThemeInfo& t) { return t.cursorRightCenter(); }, true},
        {"cursorTopCenter", [](GXThemeInfo& t) { return t.cursorTopCenter(); }, true},
        {"cursorBottomCenter", [](GXThemeInfo& t) { return t.cursorBottomCenter(); }, true},
        {"cursorChewyCenter", [](GXThemeInfo& t) { return t.cursorChewyCenter(); }, true},
        {"cursorHighlightTopDeco", [](GXThemeInfo& t) { return t.cursorHighlightTopDeco(); }, true},
        {"cursorHighlightBottomDeco", [](GXThemeInfo& t) { return t.cursorHighlightBottomDeco(); }, true},
        {"cursorLowerRight12px", [](GXThemeInfo& t) { return t.cursorLowerRight12px(); }, true},
        {"cursorLowerLeft12px", [](GXThemeInfo& t) { return t.cursorLowerLeft12px(); }, true},
        {"cursorUpperRight12px", [](GXThemeInfo& t) { return t.cursorUpperRight12px(); }, true},
        {"cursorUpperLeft12px", [](GXThemeInfo& t) { return t.cursorUpperLeft12px(); }, true},
        {"cursorLeftCenter12px", [](GXThemeInfo& t) { return t.cursorLeftCenter12px(); }, true},
        {"cursorRightCenter12px", [](GXThemeInfo& t) { return t.cursorRightCenter12px(); }, true},
        {"cursorTopCenter12px", [](GXThemeInfo& t) { return t.cursorTopCenter12px(); }, true},
        {"cursorBottomCenter12px", [](GXThemeInfo& t) { return t.cursorBottomCenter12px(); }, true},
        {"cursorLowerRight18px", [](GXThemeInfo& t) { return t.cursorLowerRight18px(); }, true},
        {"cursorLowerLeft18px", [](GXThemeInfo& t) { return t.cursorLowerLeft18px(); }, true},
        {"cursorUpperRight18px", [](GXThemeInfo& t) { return t.cursorUpperRight18px(); }, true},
        {"cursorUpperLeft18px", [](GXThemeInfo& t) { return t.cursorUpperLeft18px(); }, true},
        {"cursorLowerRightSquare", [](GXThemeInfo& t) { return t.cursorLowerRightSquare(); }, true},
        {"cursorLowerLeftSquare", [](GXThemeInfo& t) { return t.cursorLowerLeftSquare(); }, true},
        {"cursorUpperRightSquare", [](GXThemeInfo& t) { return t.cursorUpperRightSquare(); }, true},
        {"cursorUpperLeftSquare", [](GXThemeInfo& t) { return t.cursorUpperLeftSquare(); }, true},
        {"cursorLeftCenterSquare", [](GXThemeInfo& t) { return t.cursorLeftCenterSquare(); }, true},
        {"cursorRightCenterSquare", [](GXThemeInfo& t) { return t.cursorRightCenterSquare(); }, true},
        {"cursorTopCenterSquare", [](GXThemeInfo& t) { return t.cursorTopCenterSquare(); }, true},
        {"cursorBottomCenterSquare", [](GXThemeInfo& t) { return t.cursorBottomCenterSquare(); }, true},
        {"radioBuyButtonImage", [](GXThemeInfo& t) { return t.radioBuyButtonImage(); }, true},
        {"radioBuyButtonFocusedImage", [](GXThemeInfo& t) { return t.radioBuyButtonFocusedImage(); }, true},
        {"lumoraAccountSetupIcon", [](GXThemeInfo& t) { return t.lumoraAccountSetupIcon(); }, false},
        {"actionButtonSheenImage", [](GXThemeInfo& t) { return t.actionButtonSheenImage(); }, true},
        {"dashedActionButtonOutlineImage", [](GXThemeInfo& t) { return t.dashedActionButtonOutlineImage(); }, false},
        {"actionButtonBackgroundImage", [](GXThemeInfo& t) { return t.actionButtonBackgroundImage(); }, true},
        {"previewActionImage", [](GXThemeInfo& t) { return t.previewActionImage(); }, false},
        {"previewActionHighlightedImage", [](GXThemeInfo& t) { return t.previewActionHighlightedImage(); }, false},
        {"deleteActionImage", [](GXThemeInfo& t) { return t.deleteActionImage(); }, false},
        {"deleteActionHighlightedImage", [](GXThemeInfo& t) { return t.deleteActionHighlightedImage(); }, false},
        {"playActionImage", [](GXThemeInfo& t) { return t.playActionImage(); }, false},
        {"playActionHighlightedImage", [](GXThemeInfo& t) { return t.playActionHighlightedImage(); }, false},
        {"photosImage", [](GXThemeInfo& t) { return t.photosImage(); }, false},
        {"networkPhotosImage", [](GXThemeInfo& t) { return t.networkPhotosImage(); }, false},
        {"pairImage", [](GXThemeInfo& t) { return t.pairImage(); }, false},
        {"lumoraNotes", [](GXThemeInfo& t) { return t.lumoraNotes(); }, false},
        {"lumoraNotesWithReflection", [](GXThemeInfo& t) { return t.lumoraNotesWithReflection(); }, false},
        {"vimmeraImage", [](GXThemeInfo& t) { return t.vimmeraImage(); }, false},
        {"videoItemImage", [](GXThemeInfo& t) { return t.videoItemImage(); }, true},
        {"highlightedVideoItemImage", [](GXThemeInfo& t) { return t.highlightedVideoItemImage(); }, true},
        {"radioItemImage", [](GXThemeInfo& t) { return t.radioItemImage(); }, false},
        {"menuActionUnfocusedImage", [](GXThemeInfo& t) { return t.menuActionUnfocusedImage(); }, false},
        {"menuActionFocusedImage", [](GXThemeInfo& t) { return t.menuActionFocusedImage(); }, false},
        {"lockedThumbnail", [](GXThemeInfo& t) { return t.lockedThumbnail(); }, false},
        {"missingImage", [](GXThemeInfo& t) { return t.missingImage(); }, false},
        {"playlistIcon", [](GXThemeInfo& t) { return t.playlistIcon(); }, true},
        {"purchasedPlaylistIcon", [](GXThemeInfo& t) { return t.purchasedPlaylistIcon(); }, true},
        {"smartPlaylistIcon", [](GXThemeInfo& t) { return t.smartPlaylistIcon(); }, true},
        {"folderIcon", [](GXThemeInfo& t) { return t.folderIcon(); }, true},
        {"merrowIcon", [](GXThemeInfo& t) { return t.merrowIcon(); }, false},
        {"largeMerrowIcon", [](GXThemeInfo& t) { return t.largeMerrowIcon(); }, false},
        {"largeMerrowIconWithReflection", [](GXThemeInfo& t) { return t.largeMerrowIconWithReflection(); }, false},
        {"refreshIcon", [](GXThemeInfo& t) { return t.refreshIcon(); }, false},
        {"highlightedRefreshIcon", [](GXThemeInfo& t) { return t.highlightedRefreshIcon(); }, false},
        {"defaultChapterImage", [](GXThemeInfo& t) { return t.defaultChapterImage(); }, false},
        {"digitalExtrasImage", [](GXThemeInfo& t) { return t.digitalExtrasImage(); }, true},
        {"highlightedDigitalExtrasImage", [](GXThemeInfo& t) { return t.highlightedDigitalExtrasImage(); }, true},
        {"tinyDigitalExtrasImage", [](GXThemeInfo& t) { return t.tinyDigitalExtrasImage(); }, false},
        {"digitalExtrasMetadataBadge", [](GXThemeInfo& t) { return t.digitalExtrasMetadataBadge(); }, false},
        {"digitalLPMetadataBadge", [](GXThemeInfo& t) { return t.digitalLPMetadataBadge(); }, false},
        {"masteredForLumoraBadge", [](GXThemeInfo& t) { return t.masteredForLumoraBadge(); }, false},
        {"leftFadeImage", [](GXThemeInfo& t) { return t.leftFadeImage(); }, true},
        {"rightFadeImage", [](GXThemeInfo& t) { return t.rightFadeImage(); }, true},
        {"closedCaptionImage", [](GXThemeInfo& t) { return t.closedCaptionImage(); }, false},
        {"localContentProviderImage", [](GXThemeInfo& t) { return t.localContentProviderImage(); }, false},
        {"dolbyDigitalBadge", [](GXThemeInfo& t) { return t.dolbyDigitalBadge(); }, false},
        {"ccBadge", [](GXThemeInfo& t) { return t.ccBadge(); }, false},
        {"adBadge", [](GXThemeInfo& t) { return t.adBadge(); }, false},
        {"sdhBadge", [](GXThemeInfo& t) { return t.sdhBadge(); }, false},
        {"commonSenseBadge", [](GXThemeInfo& t) { return t.commonSenseBadge(); }, false},
        {"loadMoreSquareImage", [](GXThemeInfo& t) { return t.loadMoreSquareImage(); }, false},
        {"loadMoreRectangleImage", [](GXThemeInfo& t) { return t.loadMoreRectangleImage(); }, false},
        {"storeRentalPlaceholderImage", [](GXThemeInfo& t) { return t.storeRentalPlaceholderImage(); }, true},
        {"storeRentalPlaceholderImageLarge", [](GXThemeInfo& t) { return t.storeRentalPlaceholderImageLarge(); }, true},
        {"tvShowPlaceholderImage", [](GXThemeInfo& t) { return t.tvShowPlaceholderImage(); }, true},
        {"musicPlaceholderImage", [](GXThemeInfo& t) { return t.musicPlaceholderImage(); }, true},
        {"musicPlaceholderImageLarge", [](GXThemeInfo& t) { return t.musicPlaceholderImageLarge(); }, true},
        {"podcastPlaceholderImage", [](GXThemeInfo& t) { return t.podcastPlaceholderImage(); }, true},
        {"videoClipPlaceholderImage", [](GXThemeInfo& t) { return t.videoClipPlaceholderImage(); }, true},
        {"fourByThreePlaceholderImage", [](GXThemeInfo& t) { return t.fourByThreePlaceholderImage(); }, true},
        {"goldenPlaceholderImage", [](GXThemeInfo& t) { return t.goldenPlaceholderImage(); }, true},
        {"carouselPlaceholderImage", [](GXThemeInfo& t) { return t.carouselPlaceholderImage(); }, true},
        {"parvelUserPlaceholderImage", [](GXThemeInfo& t) { return t.parvelUserPlaceholderImage(); }, true},
        {"sportTeamPlaceholderImage", [](GXThemeInfo& t) { return t.sportTeamPlaceholderImage(); }, true},
        {"storeRentalFeaturedPlaceholderImage", [](GXThemeInfo& t) { return t.storeRentalFeaturedPlaceholderImage(); }, true},
        {"tvShowFeaturedPlaceholderImage", [](GXThemeInfo& t) { return t.tvShowFeaturedPlaceholderImage(); }, true},
        {"musicFeaturedPlaceholderImage", [](GXThemeInfo& t) { return t.musicFeaturedPlaceholderImage(); }, true},
        {"podcastFeaturedPlaceholderImage", [](GXThemeInfo& t) { return t.podcastFeaturedPlaceholderImage(); }, true},
        {"tvShowPlaceholderImageForMenuItem", [](GXThemeInfo& t) { return t.tvShowPlaceholderImageForMenuItem(); }, true},
        {"moreActionImage", [](GXThemeInfo& t) { return t.moreActionImage(); }, false},
        {"moreActionHighlightedImage", [](GXThemeInfo& t) { return t.moreActionHighlightedImage(); }, false},
        {"wishListActionImage", [](GXThemeInfo& t) { return t.wishListActionImage(); }, false},
        {"wishListActionHighlightedImage", [](GXThemeInfo& t) { return t.wishListActionHighlightedImage(); }, false},
        {"unplayedVideoImage", [](GXThemeInfo& t) { return t.unplayedVideoImage(); }, true},
        {"partiallyplayedVideoImage", [](GXThemeInfo& t) { return t.partiallyplayedVideoImage(); }, true},
        {"hdBadge", [](GXThemeInfo& t) { return t.hdBadge(); }, true},
        {"superHDBadge", [](GXThemeInfo& t) { return t.superHDBadge(); }, true},
        {"harbexImageForSignalStrength:", [](GXThemeInfo& t) { return t.harbexImageForSignalStrength(0); }, false},
        {"unboxedLozengeTop:", [](GXThemeInfo& t) { return t.unboxedLozengeTopUseBrighterImage(true, false); }, true},
        {"unboxedLozengeBottom:", [](GXThemeInfo& t) { return t.unboxedLozengeBottomUseBrighterImage(false, false); }, true},
    };
    std::vector<pf::Ref<KRXImage>> first;
    for (const auto& c : cases) {
        pf::Ref<KRXImage> image = c.image(*theme);
        ASSERT_TRUE(image) << c.name << " has no shipped picture";
        EXPECT_GT(image->pixelBounds().size.width, 0) << c.name;
        EXPECT_EQ(c.image(*theme) == image, c.cached) << c.name << (c.cached ? " is cached" : " loads anew");
        first.push_back(image);
    }
    theme->purgeCache();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(cases[i].image(*theme), first[i]) << cases[i].name << " after purgeCache";
}

TEST_F(GXThemeInfoImagesTest, LabelledImagesAreLabelledAgainOnEveryCall) {
    auto theme = makeTheme();
    pf::Ref<KRXImage> unplayed = theme->unplayedVideoImage();
    ASSERT_TRUE(unplayed);
    EXPECT_EQ(unplayed->accessibilityLabel(), "unplayed");
    unplayed->setAccessibilityLabel("changed by a screen");
    EXPECT_EQ(theme->unplayedVideoImage()->accessibilityLabel(), "unplayed");
    EXPECT_EQ(theme->partiallyplayedVideoImage()->accessibilityLabel(), "partiallyPlayed");
    EXPECT_EQ(theme->hdBadge()->accessibilityLabel(), "hdContent");
    EXPECT_EQ(theme->superHDBadge()->accessibilityLabel(), "superHDContent");

    pf::Ref<KRXImage> bars = theme->harbexImageForSignalStrength(3);
    EXPECT_TRUE(showsPicture(bars, shipped("HarbexBars3")));
    EXPECT_FALSE(showsPicture(bars, shipped("HarbexBars4")));
    EXPECT_EQ(bars->accessibilityLabel(), "signalStrength");
}

TEST(GXThemeInfoLabels, LabelsComeFromTheStringTablesWithTheStrengthFilledIn) {
    ResourceBundleFixture bundle;
    std::filesystem::create_directory_symlink(std::string(VIMMERA_SOURCE_RESOURCES) + "/NewUI",
                                              bundle.bundlePath() + "/NewUI");
    bundle.write("GXAccessibility.strings",
                 "\"signalStrength\" = \"Signal strength %ld of 5\";\n\"unplayed\" = \"Not watched\";\n");
    bundle.write("Localizable.strings", "\"hdContent\" = \"High definition\";\n");
    auto theme = pf::make<GXThemeInfo>();
    EXPECT_EQ(theme->harbexImageForSignalStrength(3)->accessibilityLabel(), "Signal strength 3 of 5");
    EXPECT_EQ(theme->unplayedVideoImage()->accessibilityLabel(), "Not watched");
    EXPECT_EQ(theme->hdBadge()->accessibilityLabel(), "High definition");
}

TEST_F(GXThemeInfoImagesTest, LozengesFollowFocusThenBrightness) {
    auto theme = makeTheme();
    struct Case { bool focused, brighter; const char* top; const char* bottom; };
    const Case cases[] = {
        {true, true, "UnboxedFocusedTop", "UnboxedFocusedBottom"},
        {false, true, "UnboxedBrighterNotFocusedTop", "UnboxedBrighterNotFocusedBottom"},
        {false, false, "UnboxedNotFocusedTop", "UnboxedNotFocusedBottom"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(theme->unboxedLozengeTopUseBrighterImage(c.focused, c.brighter), theme->_cachedImageForFileOfType(c.top, "png"))
            << c.top;
        EXPECT_EQ(theme->unboxedLozengeBottomUseBrighterImage(c.focused, c.brighter),
                  theme->_cachedImageForFileOfType(c.bottom, "png"))
            << c.bottom;
    }
}

TEST_F(GXThemeInfoImagesTest, TheCacheIsKeyedByNameAlone) {
    auto theme = makeTheme();
    pf::Ref<KRXImage> png = theme->_cachedImageForFileOfType("Q", "png");
    ASSERT_TRUE(png);
    EXPECT_EQ(theme->_cachedImageForFileOfType("Q", "jpg"), png);
    EXPECT_EQ(theme->_cachedKRXImageForFileOfType("Q", "png"), png) << "the twins share the cache";
    EXPECT_FALSE(theme->_imageForFileOfType("Q", "jpg")) << "there is no such file";
    EXPECT_FALSE(theme->_cachedImageForFileOfType("NoSuchPicture", "png"));
    EXPECT_FALSE(theme->_cachedImagesForTesting().dictionaryValue().count("NoSuchPicture"));
}

TEST_F(GXThemeInfoImagesTest, FileURLsAreReadOnlyFromTheBundleAndTheBoxRoot) {
    auto theme = makeTheme();
    std::string bundleURL = urlForImageOfType(*primaryResourceBundle(), "Folder", "png").absoluteString();
    pf::Ref<KRXImage> folder = theme->imageForFileURLString(bundleURL);
    ASSERT_TRUE(folder);
    EXPECT_EQ(theme->imageForFileURLString(bundleURL), folder);
    EXPECT_EQ(theme->_cachedImagesForTesting()[bundleURL].objectValue().get(), folder.get());

    // A picture the box keeps under its root, say a downloaded channel icon.
    pf::Ref<pf::Image> picture = shipped("Q");
    std::filesystem::create_directories(root().pathFor("Library/Caches"));
    std::string inRoot = root().pathFor("Library/Caches/icon.png");
    ASSERT_TRUE(picture->writePNGToFile(inRoot));
    EXPECT_TRUE(theme->imageForFileURLString(pf::URL::fileURLWithPath(inRoot).absoluteString()));

    // Elsewhere: a folder of its own, reached directly or through a link inside the root.
    std::string pattern = (std::filesystem::temp_directory_path() / "vimmera-outside-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    std::string outside = pattern + "/outside.png";
    ASSERT_TRUE(picture->writePNGToFile(outside));
    std::string link = root().pathFor("Library/Caches/link.png");
    std::filesystem::create_symlink(outside, link);

    size_t cached = theme->_cachedImagesForTesting().dictionaryValue().size();
    const std::string refused[] = {
        "http://127.0.0.1/" + std::string("Folder.png"),
        pf::URL::fileURLWithPath(outside).absoluteString(),
        pf::URL::fileURLWithPath(link).absoluteString(),
        pf::URL::fileURLWithPath(root().pathFor("Library/Caches/absent.png")).absoluteString(),
        "not a URL",
    };
    for (const auto& url : refused) EXPECT_FALSE(theme->imageForFileURLString(url)) << url;
    EXPECT_EQ(theme->_cachedImagesForTesting().dictionaryValue().size(), cached) << "nothing refused is cached";
    std::filesystem::remove_all(pattern);
}

TEST_F(GXThemeInfoImagesTest, RatingBadgesAreKeyedUpperCasedAndRemadeAfterAPurge) {
    auto theme = makeTheme();
    pf::Ref<KRXImage> pg = theme->ratingImageForString("pg");
    ASSERT_TRUE(pg);
    EXPECT_TRUE(showsPicture(pg, shipped("USPGRatingIcon")));
    EXPECT_EQ(pg->accessibilityLabel(), "PG");
    EXPECT_EQ(theme->ratingImageForString("PG"), pg);
    theme->purgeCache();
    pf::Ref<KRXImage> again = theme->ratingImageForString("PG");
    EXPECT_TRUE(again);
    EXPECT_NE(again, pg);
    EXPECT_FALSE(theme->ratingImageForString(""));

    EXPECT_EQ(theme->ratingImageFromStoreString("USGRatingIcon"), theme->ratingImageForString("G"));
    EXPECT_TRUE(showsPicture(theme->ratingImageFromStoreString("USGRatingIcon"), shipped("USGRatingIcon")));
    EXPECT_EQ(theme->ratingImageFromStoreString("USPGRatingIcon"), again);
    EXPECT_FALSE(theme->ratingImageFromStoreString("USRRatingIcon"));
}

TEST_F(GXThemeInfoImagesTest, ARatingWithoutAPictureGetsAnOpaqueBadgeDrawnWithItsText) {
    auto theme = makeTheme();
    pf::Ref<KRXImage> badge = theme->ratingImageForString("TV-MA");
    ASSERT_TRUE(badge);
    auto text = pf::AttributedString::withString(
        "TV-MA", GXTextAttributesWithFontName("HelveticaNeue", 28, nullptr, 0, 3));
    pf::Size textSize = typographicBoundsWithConstraint(*text, {1280, 720});
    EXPECT_EQ(badge->pixelBounds(), pf::Rect(0, 0, textSize.width + 16, 40));
    EXPECT_EQ(badge->accessibilityLabel(), "TV-MA");
    const pf::Image& pixels = *badge->image();
    EXPECT_EQ(pixels.pixelAt(2, 20), 0xFFFFFFFFu) << "inside the white frame";
    EXPECT_EQ(pixels.pixelAt(5, 20), 0xFF000000u) << "opaque black between frame and text";
    int textPixels = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            ASSERT_EQ(pixels.pixelAt(x, y) >> 24, 0xFFu) << "at " << x << ", " << y;
            if (x >= 8 && x < pixels.width() - 8 && y >= 8 && y < 32 && (pixels.pixelAt(x, y) & 0xFF) > 0x80) ++textPixels;
        }
    }
    EXPECT_GT(textPixels, 20) << "the text is drawn inside the frame";
    EXPECT_EQ(theme->ratingImageForString("tv-ma"), badge);

    // Without a size to hold it to, a rating text too wide for any picture gets no badge.
    theme->setSize({0, 0});
    EXPECT_FALSE(theme->ratingImageForString(std::string(2000, 'W')));
}

TEST(GXThemeInfoRatings, ARatingWhosePictureIsMissingHasNoBadgeAndNothingIsCached) {
    ResourceBundleFixture bundle;
    bundle.write("Localizable.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                 "<key>_LOCALIZABLE_</key><dict><key>MediaRatings</key><dict>"
                 "<key>NC-17</key><string>NC17Badge.png</string></dict></dict></dict></plist>");
    purgeCachedLocalizedWQUData();
    auto theme = pf::make<GXThemeInfo>();
    EXPECT_FALSE(theme->ratingImageForString("nc-17"));

    const uint32_t pixel = 0xFF336699u;
    std::filesystem::create_directories(bundle.bundlePath() + "/NewUI");
    ASSERT_TRUE(pf::Image::imageWithPixels(1, 1, &pixel)->writePNGToFile(bundle.bundlePath() + "/NewUI/NC17Badge.png"));
    pf::Ref<KRXImage> badge = theme->ratingImageForString("nc-17");
    ASSERT_TRUE(badge) << "the earlier miss was not cached";
    EXPECT_EQ(badge->image()->pixelAt(0, 0), pixel);
    purgeCachedLocalizedWQUData();
}

TEST_F(GXThemeInfoImagesTest, SystemRatingsComeFromTheRatingsFolderOrFallBack) {
    auto theme = makeTheme();
    pf::Ref<KRXImage> pg13 = theme->ratingImageForSystemName("us-movie", "PG/13");
    EXPECT_TRUE(showsPicture(pg13, shipped("us-movie-PG%%2F13", "ratings")));
    EXPECT_NE(theme->ratingImageForSystemName("us-movie", "PG/13"), pg13) << "loaded anew on every call";
    EXPECT_TRUE(showsPicture(theme->ratingImageForSystemName("us-tv", "TV-14"), shipped("us-tv-TV-14", "ratings")));

    // No system, an unsafe one, or no picture for the pair: the plain badge of the name.
    EXPECT_EQ(theme->ratingImageForSystemName("", "PG"), theme->ratingImageForString("PG"));
    EXPECT_EQ(theme->ratingImageForSystemName("../x", "PG"), theme->ratingImageForString("PG"));
    EXPECT_EQ(theme->ratingImageForSystemName("..", "PG"), theme->ratingImageForString("PG"));
    EXPECT_EQ(theme->ratingImageForSystemName("us-movie", "PG\n"), theme->ratingImageForString("PG\n"));
    EXPECT_EQ(theme->ratingImageForSystemName("de-movie", "PG/13"), theme->ratingImageForString("PG%%2F13"));
    EXPECT_FALSE(theme->ratingImageForSystemName("us-movie", ""));
}

TEST_F(GXThemeInfoImagesTest, StarRatingsAreCachedAndSpokenAsTheirNumber) {
    auto theme = makeTheme();
    pf::Ref<KRXImage> stars = theme->starRatingImageForString("StarRating3.5");
    ASSERT_TRUE(stars);
    EXPECT_TRUE(showsPicture(stars, shipped("Stars3_5")));
    EXPECT_EQ(stars->accessibilityLabel(), GXAccessibilityStarRatingString(3.5f));
    EXPECT_NE(stars->accessibilityLabel(), GXAccessibilityStarRatingString(5));
    EXPECT_EQ(theme->starRatingImageForString("StarRating3.5"), stars);
    EXPECT_EQ(theme->starRatingImageForString("StarRating5")->accessibilityLabel(), GXAccessibilityStarRatingString(5));
    EXPECT_FALSE(theme->starRatingImageForString("StarRating2"));
    EXPECT_FALSE(theme->starRatingImageForString(""));
    theme->purgeCache();
    EXPECT_NE(theme->starRatingImageForString("StarRating3.5"), stars);
}

TEST_F(GXThemeInfoImagesTest, LoaderImagesAndProxiesComeFromTheirLibraries) {
    auto theme = makeTheme();
    EXPECT_FALSE(theme->pauseButtonImage()) << "no loader installed";
    EXPECT_TRUE(theme->progressBarComponents_ActiveFilled().empty());
    EXPECT_FALSE(theme->localContentProviderImageProxy());
    {
        RecordingImageLoader loader;
        pf::Ref<KRXImage> pause = theme->pauseButtonImage();
        EXPECT_TRUE(showsPicture(pause, shipped("PauseButton")));
        EXPECT_NE(theme->pauseButtonImage(), pause);
        EXPECT_TRUE(showsPicture(theme->progressBarActive_Endcap(), shipped("DL_ON_BlueFillEndCap")));
        auto filled = theme->progressBarComponents_ActiveFilled();
        auto empty = theme->progressBarComponents_ActiveEmpty();
        ASSERT_EQ(filled.size(), 3u);
        ASSERT_EQ(empty.size(), 3u);
        EXPECT_TRUE(showsPicture(filled[0], shipped("DL_ON_LeftCap")));
        EXPECT_TRUE(showsPicture(filled[1], shipped("DL_ON_BlueFill")));
        EXPECT_TRUE(showsPicture(filled[2], shipped("DL_ON_RightCap")));
        EXPECT_TRUE(showsPicture(empty[0], shipped("DL_ON_EmptyLeftCap")));
        EXPECT_TRUE(showsPicture(empty[1], shipped("DL_ON_EmptyFill")));
        EXPECT_TRUE(showsPicture(empty[2], shipped("DL_ON_EmptyRightCap")));
        EXPECT_EQ(loader.requests.front(), "PauseButton.png");
    }
    {
        RecordingProxies proxies;
        EXPECT_TRUE(theme->localContentProviderImageProxy());
        EXPECT_EQ(proxies.requests, std::vector<std::string>{"vimmeraImage.png"});
    }
}

TEST_F(GXThemeInfoImagesTest, TheSharedThemeIsInstalledAtTheWindowsSize) {
    useSize(1920, 1080);
    ui();
    pf::Ref<GXThemeInfo> shared = GXThemeInfo::sharedTheme();
    EXPECT_EQ(GXThemeInfo::sharedTheme(), shared);
    EXPECT_EQ(GXThemeInfoInterface::shared(), static_cast<GXThemeInfoInterface*>(shared.get()));
    EXPECT_EQ(shared->listRowHeight(), 79);
    EXPECT_EQ(shared->mainMenuAppTileShadowSize(), (pf::Size{365, 255}));
    EXPECT_EQ(shared->brandImageFrame(), pf::Rect(0, 918, 1920, 113));
    EXPECT_EQ(shared->heightForDownloadItemRow(), 140);
    EXPECT_EQ(shared->mainMenuVerticalDividerSize(), (pf::Size{5, 453}));
    EXPECT_EQ(shared->verticalDividerSize(), (pf::Size{5, 324}));

    GXWindow::setMaxBounds({0, 0, 1280, 720});
    EXPECT_EQ(shared->listRowHeight(), 52) << "the window resizes the shared theme";
    EXPECT_EQ(shared->heightForDownloadItemRow(), 93);
    EXPECT_EQ(shared->mainMenuAppTileShadowSize(), (pf::Size{243, 170}));
    GXScreen::setHasMainScreen(false);
    EXPECT_EQ(shared->heightForDownloadItemRow(), 0);
    GXScreen::setHasMainScreen(true);
}
