/*
 * Checks the theme's pictures against the picture files in the project's resource folder: which
 * calls hand back a cached object and which load anew, how labels are set, and how ratings, stars,
 * file URLs and installed loaders lead to a picture. A theme is made after the bundle path is set
 * and the localized tables are purged, so names and ratings resolve against that folder. Caching
 * is checked by comparing references, with earlier pictures kept alive, and content by comparing
 * pixels. The last case follows the shared theme as the window and screen change.
 */
#include "ui/core/theme/GXThemeInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXImageLoaderInterface.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/KRXResourceImageProxyInterface.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Loads pictures the way the control library does, and records what it was asked for.
class RecordingImageLoader final : public GXImageLoaderInterface {
public:
    // The loader is in place for as long as the object lives, so a test limits it with a block.
    RecordingImageLoader() { setShared(this); }
    // Leaves no loader behind instead of putting an earlier one back, so two of these must not
    // overlap.
    ~RecordingImageLoader() override { setShared(nullptr); }
    // The request is noted before the lookup, so a picture that is not found still shows up in the
    // list; a missing path gives null.
    pf::Ref<pf::Image> imageFromPrimaryBundle(const std::string& name, const std::string& type) override {
        requests.push_back(name + "." + type);
        std::string path = pathForImageOfType(*primaryResourceBundle(), name, type);
        return path.empty() ? nullptr : pf::Image::imageWithContentsOfFile(path);
    }
    // In order of asking, each as "name.type", such as "PauseButton.png".
    std::vector<std::string> requests;
};

// Works like the loader above, installed from construction to destruction, but hands out proxies
// and touches no picture files.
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
    // Goes to the bundle directly and not through the theme, so it gives an independent picture to
    // compare with. It is null when there is no such file, which showsPicture reports as no match.
    std::string path = pathForImageOfTypeInDirectory(*primaryResourceBundle(), name, "png", directory);
    return path.empty() ? nullptr : pf::Image::imageWithContentsOfFile(path);
}

// A null on either side counts as a mismatch, so an absent picture fails the check without being
// dereferenced. The bounds are compared first, which keeps the pixel loops inside both pictures.
bool showsPicture(const pf::Ref<KRXImage>& image, const pf::Ref<pf::Image>& picture) {
    if (!image || !picture || image->pixelBounds() != picture->pixelBounds()) return false;
    // Every pixel: drawn pictures of one kind (signal bars, badges) differ only in places.
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            if (image->image()->pixelAt(x, y) != picture->pixelAt(x, y)) return false;
    return true;
}

// The theme at the harness's size, reading the project's own resource folder with its
// placeholder pictures and rating tables, and string tables that answer their keys.
class GXThemeInfoImagesTest : public vtest::UIHarnessTest {
protected:
    // The purge comes after the path is set and before the theme exists: tables cached from
    // another bundle would otherwise answer for this one.
    pf::Ref<GXThemeInfo> makeTheme() {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
        purgeCachedLocalizedWQUData();
        return pf::make<GXThemeInfo>();
    }
    // Drops the tables read from the project's folder before the harness goes down, so that the
    // next test reads its own.
    void TearDown() override {
        purgeCachedLocalizedWQUData();
        UIHarnessTest::TearDown();
    }
};

}  // namespace

TEST_F(GXThemeInfoImagesTest, EveryNamedImageIsShippedAndCachedOnlyWhereItShouldBe) {
    auto theme = makeTheme();
    // std::function takes both the member pointers and the lambdas, so methods with arguments fit
    // in the same table. The cached flag says whether a second call must return the same object.
    struct Case { const char* name; std::function<pf::Ref<KRXImage>(GXThemeInfo&)> image; bool cached; };
    // A new themed picture belongs in this table with its caching stated; a row fails if the
    // picture file is absent, if it is empty, or if the caching differs.
    const Case cases[] = {
        {"errorIcon", &GXThemeInfo::errorIcon, false},
        {"downloadButtonImage", &GXThemeInfo::downloadButtonImage, false},
        {"emptyPhotoShelfImage", &GXThemeInfo::emptyPhotoShelfImage, true},
        {"emptyPhotoShelfSquareImage", &GXThemeInfo::emptyPhotoShelfSquareImage, true},
        {"emptyPhotoEventImage", &GXThemeInfo::emptyPhotoEventImage, true},
        {"emptyPhotoAlbumImage", &GXThemeInfo::emptyPhotoAlbumImage, true},
        {"nowPlayingTransport", &GXThemeInfo::nowPlayingTransport, true},
        {"nowPlayingPlayhead", &GXThemeInfo::nowPlayingPlayhead, true},
        {"scrollWidget", &GXThemeInfo::scrollWidget, false},
        {"returnToImage", &GXThemeInfo::returnToImage, false},
        {"highlightedReturnToImage", &GXThemeInfo::highlightedReturnToImage, false},
        {"syncLinkImage", &GXThemeInfo::syncLinkImage, false},
        {"highlightedSyncLinkImage", &GXThemeInfo::highlightedSyncLinkImage, false},
        {"syncLinkArrowImage", &GXThemeInfo::syncLinkArrowImage, false},
        {"highlightedSyncLinkArrowImage", &GXThemeInfo::highlightedSyncLinkArrowImage, false},
        {"currentlyPlayingImage", &GXThemeInfo::currentlyPlayingImage, false},
        {"highlightedCurrentlyPlayingImage", &GXThemeInfo::highlightedCurrentlyPlayingImage, false},
        {"selectedSettingImage", &GXThemeInfo::selectedSettingImage, false},
        {"highlightedSelectedSettingImage", &GXThemeInfo::highlightedSelectedSettingImage, false},
        {"selectedRightCheckMark", &GXThemeInfo::selectedRightCheckMark, true},
        {"highlightedSelectedRightCheckMark", &GXThemeInfo::highlightedSelectedRightCheckMark, true},
        {"menuArrowImage", &GXThemeInfo::menuArrowImage, true},
        {"highlightedMenuArrowImage", &GXThemeInfo::highlightedMenuArrowImage, true},
        {"shuffleImage", &GXThemeInfo::shuffleImage, true},
        {"highlightedShuffleImage", &GXThemeInfo::highlightedShuffleImage, true},
        {"highlightedDragBarImage", &GXThemeInfo::highlightedDragBarImage, true},
        {"highlightedStarImage", &GXThemeInfo::highlightedStarImage, true},
        {"QImage", &GXThemeInfo::QImage, true},
        {"parvelFamilyImage", &GXThemeInfo::parvelFamilyImage, true},
        {"mainMenuVerticalDividerImage", &GXThemeInfo::mainMenuVerticalDividerImage, true},
        {"verticalDividerImage", &GXThemeInfo::verticalDividerImage, true},
        {"vimmeraIconOOB", &GXThemeInfo::vimmeraIconOOB, false},
        {"mainMenuAppTileShadow", &GXThemeInfo::mainMenuAppTileShadow, true},
        {"cursorTopCenterSquareImage", &GXThemeInfo::cursorTopCenterSquareImage, true},
        {"cursorBottomCenterSquareImage", &GXThemeInfo::cursorBottomCenterSquareImage, true},
        {"cursorUpperLeftSquareImage", &GXThemeInfo::cursorUpperLeftSquareImage, true},
        {"cursorLowerLeftSquareImage", &GXThemeInfo::cursorLowerLeftSquareImage, true},
        {"cursorLeftCenterSquareImage", &GXThemeInfo::cursorLeftCenterSquareImage, true},
        {"cursorUpperRightSquareImage", &GXThemeInfo::cursorUpperRightSquareImage, true},
        {"cursorLowerRightSquareImage", &GXThemeInfo::cursorLowerRightSquareImage, true},
        {"cursorRightCenterSquareImage", &GXThemeInfo::cursorRightCenterSquareImage, true},
        {"cursorBlueGlowSelectionCenterImage", &GXThemeInfo::cursorBlueGlowSelectionCenterImage, true},
        {"keyboardCursorTopCenterSquareImage", &GXThemeInfo::keyboardCursorTopCenterSquareImage, true},
        {"keyboardCursorBottomCenterSquareImage", &GXThemeInfo::keyboardCursorBottomCenterSquareImage, true},
        {"keyboardCursorUpperLeftSquareImage", &GXThemeInfo::keyboardCursorUpperLeftSquareImage, true},
        {"keyboardCursorLowerLeftSquareImage", &GXThemeInfo::keyboardCursorLowerLeftSquareImage, true},
        {"keyboardCursorLeftCenterSquareImage", &GXThemeInfo::keyboardCursorLeftCenterSquareImage, true},
        {"keyboardCursorUpperRightSquareImage", &GXThemeInfo::keyboardCursorUpperRightSquareImage, true},
        {"keyboardCursorLowerRightSquareImage", &GXThemeInfo::keyboardCursorLowerRightSquareImage, true},
        {"keyboardCursorRightCenterSquareImage", &GXThemeInfo::keyboardCursorRightCenterSquareImage, true},
        {"cursorLowerRight5px", &GXThemeInfo::cursorLowerRight5px, true},
        {"cursorLowerLeft5px", &GXThemeInfo::cursorLowerLeft5px, true},
        {"cursorUpperRight5px", &GXThemeInfo::cursorUpperRight5px, true},
        {"cursorUpperLeft5px", &GXThemeInfo::cursorUpperLeft5px, true},
        {"cursorLeftCenter", &GXThemeInfo::cursorLeftCenter, true},
        {"cursorRightCenter", &GXThemeInfo::cursorRightCenter, true},
        {"cursorTopCenter", &GXThemeInfo::cursorTopCenter, true},
        {"cursorBottomCenter", &GXThemeInfo::cursorBottomCenter, true},
        {"cursorChewyCenter", &GXThemeInfo::cursorChewyCenter, true},
        {"cursorHighlightTopDeco", &GXThemeInfo::cursorHighlightTopDeco, true},
        {"cursorHighlightBottomDeco", &GXThemeInfo::cursorHighlightBottomDeco, true},
        {"cursorLowerRight12px", &GXThemeInfo::cursorLowerRight12px, true},
        {"cursorLowerLeft12px", &GXThemeInfo::cursorLowerLeft12px, true},
        {"cursorUpperRight12px", &GXThemeInfo::cursorUpperRight12px, true},
        {"cursorUpperLeft12px", &GXThemeInfo::cursorUpperLeft12px, true},
        {"cursorLeftCenter12px", &GXThemeInfo::cursorLeftCenter12px, true},
        {"cursorRightCenter12px", &GXThemeInfo::cursorRightCenter12px, true},
        {"cursorTopCenter12px", &GXThemeInfo::cursorTopCenter12px, true},
        {"cursorBottomCenter12px", &GXThemeInfo::cursorBottomCenter12px, true},
        {"cursorLowerRight18px", &GXThemeInfo::cursorLowerRight18px, true},
        {"cursorLowerLeft18px", &GXThemeInfo::cursorLowerLeft18px, true},
        {"cursorUpperRight18px", &GXThemeInfo::cursorUpperRight18px, true},
        {"cursorUpperLeft18px", &GXThemeInfo::cursorUpperLeft18px, true},
        {"cursorLowerRightSquare", &GXThemeInfo::cursorLowerRightSquare, true},
        {"cursorLowerLeftSquare", &GXThemeInfo::cursorLowerLeftSquare, true},
        {"cursorUpperRightSquare", &GXThemeInfo::cursorUpperRightSquare, true},
        {"cursorUpperLeftSquare", &GXThemeInfo::cursorUpperLeftSquare, true},
        {"cursorLeftCenterSquare", &GXThemeInfo::cursorLeftCenterSquare, true},
        {"cursorRightCenterSquare", &GXThemeInfo::cursorRightCenterSquare, true},
        {"cursorTopCenterSquare", &GXThemeInfo::cursorTopCenterSquare, true},
        {"cursorBottomCenterSquare", &GXThemeInfo::cursorBottomCenterSquare, true},
        {"radioBuyButtonImage", &GXThemeInfo::radioBuyButtonImage, true},
        {"radioBuyButtonFocusedImage", &GXThemeInfo::radioBuyButtonFocusedImage, true},
        {"lumoraAccountSetupIcon", &GXThemeInfo::lumoraAccountSetupIcon, false},
        {"actionButtonSheenImage", &GXThemeInfo::actionButtonSheenImage, true},
        {"dashedActionButtonOutlineImage", &GXThemeInfo::dashedActionButtonOutlineImage, false},
        {"actionButtonBackgroundImage", &GXThemeInfo::actionButtonBackgroundImage, true},
        {"previewActionImage", &GXThemeInfo::previewActionImage, false},
        {"previewActionHighlightedImage", &GXThemeInfo::previewActionHighlightedImage, false},
        {"deleteActionImage", &GXThemeInfo::deleteActionImage, false},
        {"deleteActionHighlightedImage", &GXThemeInfo::deleteActionHighlightedImage, false},
        {"playActionImage", &GXThemeInfo::playActionImage, false},
        {"playActionHighlightedImage", &GXThemeInfo::playActionHighlightedImage, false},
        {"photosImage", &GXThemeInfo::photosImage, false},
        {"networkPhotosImage", &GXThemeInfo::networkPhotosImage, false},
        {"pairImage", &GXThemeInfo::pairImage, false},
        {"lumoraNotes", &GXThemeInfo::lumoraNotes, false},
        {"lumoraNotesWithReflection", &GXThemeInfo::lumoraNotesWithReflection, false},
        {"vimmeraImage", &GXThemeInfo::vimmeraImage, false},
        {"videoItemImage", &GXThemeInfo::videoItemImage, true},
        {"highlightedVideoItemImage", &GXThemeInfo::highlightedVideoItemImage, true},
        {"radioItemImage", &GXThemeInfo::radioItemImage, false},
        {"menuActionUnfocusedImage", &GXThemeInfo::menuActionUnfocusedImage, false},
        {"menuActionFocusedImage", &GXThemeInfo::menuActionFocusedImage, false},
        {"lockedThumbnail", &GXThemeInfo::lockedThumbnail, false},
        {"missingImage", &GXThemeInfo::missingImage, false},
        {"playlistIcon", &GXThemeInfo::playlistIcon, true},
        {"purchasedPlaylistIcon", &GXThemeInfo::purchasedPlaylistIcon, true},
        {"smartPlaylistIcon", &GXThemeInfo::smartPlaylistIcon, true},
        {"folderIcon", &GXThemeInfo::folderIcon, true},
        {"merrowIcon", &GXThemeInfo::merrowIcon, false},
        {"largeMerrowIcon", &GXThemeInfo::largeMerrowIcon, false},
        {"largeMerrowIconWithReflection", &GXThemeInfo::largeMerrowIconWithReflection, false},
        {"refreshIcon", &GXThemeInfo::refreshIcon, false},
        {"highlightedRefreshIcon", &GXThemeInfo::highlightedRefreshIcon, false},
        {"defaultChapterImage", &GXThemeInfo::defaultChapterImage, false},
        {"digitalExtrasImage", &GXThemeInfo::digitalExtrasImage, true},
        {"highlightedDigitalExtrasImage", &GXThemeInfo::highlightedDigitalExtrasImage, true},
        {"tinyDigitalExtrasImage", &GXThemeInfo::tinyDigitalExtrasImage, false},
        {"digitalExtrasMetadataBadge", &GXThemeInfo::digitalExtrasMetadataBadge, false},
        {"digitalLPMetadataBadge", &GXThemeInfo::digitalLPMetadataBadge, false},
        {"masteredForLumoraBadge", &GXThemeInfo::masteredForLumoraBadge, false},
        {"leftFadeImage", &GXThemeInfo::leftFadeImage, true},
        {"rightFadeImage", &GXThemeInfo::rightFadeImage, true},
        {"closedCaptionImage", &GXThemeInfo::closedCaptionImage, false},
        {"localContentProviderImage", &GXThemeInfo::localContentProviderImage, false},
        {"dolbyDigitalBadge", &GXThemeInfo::dolbyDigitalBadge, false},
        {"ccBadge", &GXThemeInfo::ccBadge, false},
        {"adBadge", &GXThemeInfo::adBadge, false},
        {"sdhBadge", &GXThemeInfo::sdhBadge, false},
        {"commonSenseBadge", &GXThemeInfo::commonSenseBadge, false},
        {"loadMoreSquareImage", &GXThemeInfo::loadMoreSquareImage, false},
        {"loadMoreRectangleImage", &GXThemeInfo::loadMoreRectangleImage, false},
        {"storeRentalPlaceholderImage", &GXThemeInfo::storeRentalPlaceholderImage, true},
        {"storeRentalPlaceholderImageLarge", &GXThemeInfo::storeRentalPlaceholderImageLarge, true},
        {"tvShowPlaceholderImage", &GXThemeInfo::tvShowPlaceholderImage, true},
        {"musicPlaceholderImage", &GXThemeInfo::musicPlaceholderImage, true},
        {"musicPlaceholderImageLarge", &GXThemeInfo::musicPlaceholderImageLarge, true},
        {"podcastPlaceholderImage", &GXThemeInfo::podcastPlaceholderImage, true},
        {"videoClipPlaceholderImage", &GXThemeInfo::videoClipPlaceholderImage, true},
        {"fourByThreePlaceholderImage", &GXThemeInfo::fourByThreePlaceholderImage, true},
        {"goldenPlaceholderImage", &GXThemeInfo::goldenPlaceholderImage, true},
        {"carouselPlaceholderImage", &GXThemeInfo::carouselPlaceholderImage, true},
        {"parvelUserPlaceholderImage", &GXThemeInfo::parvelUserPlaceholderImage, true},
        {"sportTeamPlaceholderImage", &GXThemeInfo::sportTeamPlaceholderImage, true},
        {"storeRentalFeaturedPlaceholderImage", &GXThemeInfo::storeRentalFeaturedPlaceholderImage, true},
        {"tvShowFeaturedPlaceholderImage", &GXThemeInfo::tvShowFeaturedPlaceholderImage, true},
        {"musicFeaturedPlaceholderImage", &GXThemeInfo::musicFeaturedPlaceholderImage, true},
        {"podcastFeaturedPlaceholderImage", &GXThemeInfo::podcastFeaturedPlaceholderImage, true},
        {"tvShowPlaceholderImageForMenuItem", &GXThemeInfo::tvShowPlaceholderImageForMenuItem, true},
        {"moreActionImage", &GXThemeInfo::moreActionImage, false},
        {"moreActionHighlightedImage", &GXThemeInfo::moreActionHighlightedImage, false},
        {"wishListActionImage", &GXThemeInfo::wishListActionImage, false},
        {"wishListActionHighlightedImage", &GXThemeInfo::wishListActionHighlightedImage, false},
        {"unplayedVideoImage", &GXThemeInfo::unplayedVideoImage, true},
        {"partiallyplayedVideoImage", &GXThemeInfo::partiallyplayedVideoImage, true},
        {"hdBadge", &GXThemeInfo::hdBadge, true},
        {"superHDBadge", &GXThemeInfo::superHDBadge, true},
        {"harbexImageForSignalStrength:", [](GXThemeInfo& t) { return t.harbexImageForSignalStrength(0); }, false},
        {"unboxedLozengeTop:", [](GXThemeInfo& t) { return t.unboxedLozengeTopUseBrighterImage(true, false); }, true},
        {"unboxedLozengeBottom:", [](GXThemeInfo& t) { return t.unboxedLozengeBottomUseBrighterImage(false, false); }, true},
    };
    // Holding the pictures keeps their addresses taken; otherwise a new picture after the purge
    // could land on an old address and look like the cached one.
    std::vector<pf::Ref<KRXImage>> first;
    for (const auto& c : cases) {
        pf::Ref<KRXImage> image = c.image(*theme);
        // Ends the test at the first missing picture, so the entries of first stay in step with
        // the rows of cases.
        ASSERT_TRUE(image) << c.name << " has no shipped picture";
        EXPECT_GT(image->pixelBounds().size.width, 0) << c.name;
        // Calls the method again while the first picture is still held, so equality can only come
        // from the cache.
        EXPECT_EQ(c.image(*theme) == image, c.cached) << c.name << (c.cached ? " is cached" : " loads anew");
        first.push_back(image);
    }
    // After this even the cached rows must give a new object, which shows that the purge reached
    // each of them.
    theme->purgeCache();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(cases[i].image(*theme), first[i]) << cases[i].name << " after purgeCache";
}

TEST_F(GXThemeInfoImagesTest, LabelledImagesAreLabelledAgainOnEveryCall) {
    auto theme = makeTheme();
    pf::Ref<KRXImage> unplayed = theme->unplayedVideoImage();
    ASSERT_TRUE(unplayed);
    // No string table has an entry here, so the label is the key itself.
    EXPECT_EQ(unplayed->accessibilityLabel(), "unplayed");
    // This picture is cached and shared by its users, so a label changed in one place would
    // otherwise turn up in the others.
    unplayed->setAccessibilityLabel("changed by a screen");
    // The same cached picture comes back with its label written again by the call.
    EXPECT_EQ(theme->unplayedVideoImage()->accessibilityLabel(), "unplayed");
    EXPECT_EQ(theme->partiallyplayedVideoImage()->accessibilityLabel(), "partiallyPlayed");
    EXPECT_EQ(theme->hdBadge()->accessibilityLabel(), "hdContent");
    EXPECT_EQ(theme->superHDBadge()->accessibilityLabel(), "superHDContent");

    pf::Ref<KRXImage> bars = theme->harbexImageForSignalStrength(3);
    // The strength picks the picture by number, so 3 must match HarbexBars3 and differ from the
    // next one up.
    EXPECT_TRUE(showsPicture(bars, shipped("HarbexBars3")));
    EXPECT_FALSE(showsPicture(bars, shipped("HarbexBars4")));
    // The bare key holds no placeholder, so the strength does not appear in the label.
    EXPECT_EQ(bars->accessibilityLabel(), "signalStrength");
}

TEST(GXThemeInfoLabels, LabelsComeFromTheStringTablesWithTheStrengthFilledIn) {
    // Uses a bundle of its own in place of the theme fixture, because this case needs string
    // tables with known text.
    ResourceBundleFixture bundle;
    // The pictures are linked in from the project's folder: without them there would be no image
    // to carry a label.
    std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI",
                                              bundle.bundlePath() + "/NewUI");
    // The %ld is where the strength goes, so a strength of 3 must read "Signal strength 3 of 5".
    bundle.write("GXAccessibility.strings",
                 "\"signalStrength\" = \"Signal strength %ld of 5\";\n\"unplayed\" = \"Not watched\";\n");
    // This key is left out of the accessibility table, so the label has to come from the general
    // one.
    bundle.write("Localizable.strings", "\"hdContent\" = \"High definition\";\n");
    auto theme = pf::make<GXThemeInfo>();
    EXPECT_EQ(theme->harbexImageForSignalStrength(3)->accessibilityLabel(), "Signal strength 3 of 5");
    EXPECT_EQ(theme->unplayedVideoImage()->accessibilityLabel(), "Not watched");
    EXPECT_EQ(theme->hdBadge()->accessibilityLabel(), "High definition");
}

TEST_F(GXThemeInfoImagesTest, LozengesFollowFocusThenBrightness) {
    auto theme = makeTheme();
    struct Case { bool focused, brighter; const char* top; const char* bottom; };
    // The first row sets both flags and expects the focused picture, so focus outweighs
    // brightness; brightness matters for the unfocused rows.
    const Case cases[] = {
        {true, true, "UnboxedFocusedTop", "UnboxedFocusedBottom"},
        {false, true, "UnboxedBrighterNotFocusedTop", "UnboxedBrighterNotFocusedBottom"},
        {false, false, "UnboxedNotFocusedTop", "UnboxedNotFocusedBottom"},
    };
    for (const auto& c : cases) {
        // Comparing with the cache entry of the expected name shows both which file was chosen and
        // that the lozenge comes from the shared cache.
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
    // The type is not part of the key, so the picture loaded as png answers for jpg too. Two files
    // that differ just in type would therefore stand in for each other.
    EXPECT_EQ(theme->_cachedImageForFileOfType("Q", "jpg"), png);
    EXPECT_EQ(theme->_cachedKRXImageForFileOfType("Q", "png"), png) << "the twins share the cache";
    // The uncached loader does look at the type and finds nothing, although the cache holds a
    // picture of that name.
    EXPECT_FALSE(theme->_imageForFileOfType("Q", "jpg")) << "there is no such file";
    EXPECT_FALSE(theme->_cachedImageForFileOfType("NoSuchPicture", "png"));
    // A miss leaves no entry, so a picture that appears later can still be found.
    EXPECT_FALSE(theme->_cachedImagesForTesting().dictionaryValue().count("NoSuchPicture"));
}

TEST_F(GXThemeInfoImagesTest, FileURLsAreReadOnlyFromTheBundleAndTheBoxRoot) {
    auto theme = makeTheme();
    // Built from the bundle's own lookup, so the URL has the exact form that the theme is expected
    // to accept.
    std::string bundleURL = urlForImageOfType(*primaryResourceBundle(), "Folder", "png").absoluteString();
    pf::Ref<KRXImage> folder = theme->imageForFileURLString(bundleURL);
    ASSERT_TRUE(folder);
    EXPECT_EQ(theme->imageForFileURLString(bundleURL), folder);
    // These entries are keyed by the full URL string, not by the picture's name, so they do not
    // meet the named pictures in the cache.
    EXPECT_EQ(theme->_cachedImagesForTesting()[bundleURL].objectValue().get(), folder.get());

    // A picture the box keeps under its root, say a downloaded channel icon.
    pf::Ref<pf::Image> picture = shipped("Q");
    // The folder has to exist before the picture can be written into it.
    std::filesystem::create_directories(root().pathFor("Library/Caches"));
    std::string inRoot = root().pathFor("Library/Caches/icon.png");
    ASSERT_TRUE(picture->writePNGToFile(inRoot));
    EXPECT_TRUE(theme->imageForFileURLString(pf::URL::fileURLWithPath(inRoot).absoluteString()));

    // Elsewhere: a folder of its own, reached directly or through a link inside the root.
    std::string pattern = (std::filesystem::temp_directory_path() / "vimmera-outside-XXXXXX").string();
    // mkdtemp replaces the X characters in the string's own buffer, so from here on pattern holds
    // the real folder path.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    std::string outside = pattern + "/outside.png";
    ASSERT_TRUE(picture->writePNGToFile(outside));
    std::string link = root().pathFor("Library/Caches/link.png");
    // The link's own path lies inside the root but its target does not, so it is the resolved path
    // that has to decide.
    std::filesystem::create_symlink(outside, link);

    // Taken after the accepted pictures were cached and before the refused ones are tried, so any
    // growth comes from the latter.
    size_t cached = theme->_cachedImagesForTesting().dictionaryValue().size();
    // One row for each ground of refusal: a scheme other than file, a path outside, a link leading
    // outside, a file that does not exist, and text that is no URL.
    const std::string refused[] = {
        "http://127.0.0.1/" + std::string("Folder.png"),
        pf::URL::fileURLWithPath(outside).absoluteString(),
        pf::URL::fileURLWithPath(link).absoluteString(),
        pf::URL::fileURLWithPath(root().pathFor("Library/Caches/absent.png")).absoluteString(),
        "not a URL",
    };
    for (const auto& url : refused) EXPECT_FALSE(theme->imageForFileURLString(url)) << url;
    EXPECT_EQ(theme->_cachedImagesForTesting().dictionaryValue().size(), cached) << "nothing refused is cached";
    // This folder was made outside the box root, so the test removes it itself.
    std::filesystem::remove_all(pattern);
}

TEST_F(GXThemeInfoImagesTest, RatingBadgesAreKeyedUpperCasedAndRemadeAfterAPurge) {
    auto theme = makeTheme();
    // Lower case is accepted, but the label and the cache entry use the upper-cased rating, so
    // "pg" and "PG" share one badge.
    pf::Ref<KRXImage> pg = theme->ratingImageForString("pg");
    ASSERT_TRUE(pg);
    EXPECT_TRUE(showsPicture(pg, shipped("USPGRatingIcon")));
    EXPECT_EQ(pg->accessibilityLabel(), "PG");
    EXPECT_EQ(theme->ratingImageForString("PG"), pg);
    theme->purgeCache();
    pf::Ref<KRXImage> again = theme->ratingImageForString("PG");
    EXPECT_TRUE(again);
    // The old badge is still held in pg, so a difference here means a newly made object and not a
    // reused address.
    EXPECT_NE(again, pg);
    // An empty rating has neither a picture nor text to draw, so callers get null.
    EXPECT_FALSE(theme->ratingImageForString(""));

    // The store names the picture file and not the rating; it is traced back to the rating, so
    // both routes end at the same cached badge.
    EXPECT_EQ(theme->ratingImageFromStoreString("USGRatingIcon"), theme->ratingImageForString("G"));
    EXPECT_TRUE(showsPicture(theme->ratingImageFromStoreString("USGRatingIcon"), shipped("USGRatingIcon")));
    // Finds the badge made after the purge, so this route has no separate cache that could go
    // stale.
    EXPECT_EQ(theme->ratingImageFromStoreString("USPGRatingIcon"), again);
    // A store name that matches no known rating picture gives null; no badge is drawn from the
    // name.
    EXPECT_FALSE(theme->ratingImageFromStoreString("USRRatingIcon"));
}

TEST_F(GXThemeInfoImagesTest, ARatingWithoutAPictureGetsAnOpaqueBadgeDrawnWithItsText) {
    auto theme = makeTheme();
    pf::Ref<KRXImage> badge = theme->ratingImageForString("TV-MA");
    ASSERT_TRUE(badge);
    // Builds the text with the attributes the badge is expected to use, so the size check follows
    // the font and not a fixed width.
    auto text = pf::AttributedString::withString(
        "TV-MA", GXTextAttributesWithFontName("HelveticaNeue", 28, nullptr, 0, 3));
    pf::Size textSize = typographicBoundsWithConstraint(*text, {1280, 720});
    // The badge adds 8 on the left and 8 on the right of the measured text, and its height is 40
    // whatever the text.
    EXPECT_EQ(badge->pixelBounds(), pf::Rect(0, 0, textSize.width + 16, 40));
    EXPECT_EQ(badge->accessibilityLabel(), "TV-MA");
    const pf::Image& pixels = *badge->image();
    // Both probes are on the middle row, left of where the text starts at 8: x 2 falls in the
    // frame and x 5 in the gap behind it.
    EXPECT_EQ(pixels.pixelAt(2, 20), 0xFFFFFFFFu) << "inside the white frame";
    EXPECT_EQ(pixels.pixelAt(5, 20), 0xFF000000u) << "opaque black between frame and text";
    int textPixels = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            // No pixel may be see-through, or whatever lies behind the badge would show; the first
            // failing one ends the test, which saves a message for each of the rest.
            ASSERT_EQ(pixels.pixelAt(x, y) >> 24, 0xFFu) << "at " << x << ", " << y;
            // Looks just inside the margin of 8 on each side, rows 8 to 31 of 40, so the white
            // frame cannot be counted as text.
            if (x >= 8 && x < pixels.width() - 8 && y >= 8 && y < 32 && (pixels.pixelAt(x, y) & 0xFF) > 0x80) ++textPixels;
        }
    }
    EXPECT_GT(textPixels, 20) << "the text is drawn inside the frame";
    // A drawn badge is cached under its upper-cased text in the same way as one loaded from a
    // picture.
    EXPECT_EQ(theme->ratingImageForString("tv-ma"), badge);

    // Without a size to hold it to, a rating text too wide for any picture gets no badge.
    theme->setSize({0, 0});
    EXPECT_FALSE(theme->ratingImageForString(std::string(2000, 'W')));
}

TEST(GXThemeInfoRatings, ARatingWhosePictureIsMissingHasNoBadgeAndNothingIsCached) {
    ResourceBundleFixture bundle;
    // The table names a picture for this rating, but nothing has been written under that name yet.
    // This differs from a rating the table does not know, which gets a drawn badge.
    bundle.write("Localizable.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                 "<key>_LOCALIZABLE_</key><dict><key>MediaRatings</key><dict>"
                 "<key>NC-17</key><string>NC17Badge.png</string></dict></dict></dict></plist>");
    // Tables cached by an earlier test would hide the one just written.
    purgeCachedLocalizedWQUData();
    auto theme = pf::make<GXThemeInfo>();
    // The rating is known but its picture is not there: the answer is null, and no badge is drawn
    // in its place.
    EXPECT_FALSE(theme->ratingImageForString("nc-17"));

    // A single opaque pixel of a distinct colour is enough to recognise the picture when it is
    // loaded.
    const uint32_t pixel = 0xFF336699u;
    std::filesystem::create_directories(bundle.bundlePath() + "/NewUI");
    // Puts the picture where the lookup goes, in NewUI under the bundle, without purging the theme
    // in between.
    ASSERT_TRUE(pf::Image::imageWithPixels(1, 1, &pixel)->writePNGToFile(bundle.bundlePath() + "/NewUI/NC17Badge.png"));
    pf::Ref<KRXImage> badge = theme->ratingImageForString("nc-17");
    ASSERT_TRUE(badge) << "the earlier miss was not cached";
    EXPECT_EQ(badge->image()->pixelAt(0, 0), pixel);
    // The table lives in a shared cache and would outlast this test's bundle, and there is no
    // fixture here to purge it.
    purgeCachedLocalizedWQUData();
}

TEST_F(GXThemeInfoImagesTest, SystemRatingsComeFromTheRatingsFolderOrFallBack) {
    auto theme = makeTheme();
    // A slash cannot be part of a file name, so it is written as %%2F: system "us-movie" and
    // rating "PG/13" lead to us-movie-PG%%2F13 in the ratings folder.
    pf::Ref<KRXImage> pg13 = theme->ratingImageForSystemName("us-movie", "PG/13");
    EXPECT_TRUE(showsPicture(pg13, shipped("us-movie-PG%%2F13", "ratings")));
    // Unlike the plain rating badges these are not cached, so a caller that wants to keep one must
    // hold on to it.
    EXPECT_NE(theme->ratingImageForSystemName("us-movie", "PG/13"), pg13) << "loaded anew on every call";
    EXPECT_TRUE(showsPicture(theme->ratingImageForSystemName("us-tv", "TV-14"), shipped("us-tv-TV-14", "ratings")));

    // No system, an unsafe one, or no picture for the pair: the plain badge of the name.
    EXPECT_EQ(theme->ratingImageForSystemName("", "PG"), theme->ratingImageForString("PG"));
    // A system name that contains a path step is turned down before it can become part of a file
    // name, and the rating alone decides.
    EXPECT_EQ(theme->ratingImageForSystemName("../x", "PG"), theme->ratingImageForString("PG"));
    EXPECT_EQ(theme->ratingImageForSystemName("..", "PG"), theme->ratingImageForString("PG"));
    // A control character in the rating also rules out the folder, and the fallback gets the name
    // as it was given.
    EXPECT_EQ(theme->ratingImageForSystemName("us-movie", "PG\n"), theme->ratingImageForString("PG\n"));
    // Here the name was acceptable but has no picture for that system, so the fallback is keyed by
    // the name in its escaped form.
    EXPECT_EQ(theme->ratingImageForSystemName("de-movie", "PG/13"), theme->ratingImageForString("PG%%2F13"));
    // With no rating name there is nothing to fall back on, even when the system is known.
    EXPECT_FALSE(theme->ratingImageForSystemName("us-movie", ""));
}

TEST_F(GXThemeInfoImagesTest, StarRatingsAreCachedAndSpokenAsTheirNumber) {
    auto theme = makeTheme();
    // The number after the prefix selects the picture, with its point written as an underscore:
    // 3.5 leads to Stars3_5. The same number goes into the spoken label.
    pf::Ref<KRXImage> stars = theme->starRatingImageForString("StarRating3.5");
    ASSERT_TRUE(stars);
    EXPECT_TRUE(showsPicture(stars, shipped("Stars3_5")));
    EXPECT_EQ(stars->accessibilityLabel(), GXAccessibilityStarRatingString(3.5f));
    // Shows that the label really varies with the number; a fixed text would pass the check before
    // this one.
    EXPECT_NE(stars->accessibilityLabel(), GXAccessibilityStarRatingString(5));
    EXPECT_EQ(theme->starRatingImageForString("StarRating3.5"), stars);
    EXPECT_EQ(theme->starRatingImageForString("StarRating5")->accessibilityLabel(), GXAccessibilityStarRatingString(5));
    // Not every number has a picture, so callers must expect null for a rating such as 2.
    EXPECT_FALSE(theme->starRatingImageForString("StarRating2"));
    EXPECT_FALSE(theme->starRatingImageForString(""));
    theme->purgeCache();
    EXPECT_NE(theme->starRatingImageForString("StarRating3.5"), stars);
}

TEST_F(GXThemeInfoImagesTest, LoaderImagesAndProxiesComeFromTheirLibraries) {
    auto theme = makeTheme();
    // The program puts the control library's loaders in place; without them the theme has none.
    GXImageLoaderInterface::setShared(nullptr);
    // Clears whatever an earlier test or the harness installed, so the next checks really run
    // without a provider.
    KRXResourceImageProxyInterface::setShared(nullptr);
    EXPECT_FALSE(theme->pauseButtonImage()) << "no loader installed";
    // Without a loader the list is empty and does not hold null pictures, so callers may not index
    // it unchecked.
    EXPECT_TRUE(theme->progressBarComponents_ActiveFilled().empty());
    EXPECT_FALSE(theme->localContentProviderImageProxy());
    {
        // Installed for this block; its destructor takes it away again at the closing brace,
        // before the proxies are tried.
        RecordingImageLoader loader;
        pf::Ref<KRXImage> pause = theme->pauseButtonImage();
        EXPECT_TRUE(showsPicture(pause, shipped("PauseButton")));
        // Loader pictures are not cached: each call goes back to the loader and wraps a new
        // picture.
        EXPECT_NE(theme->pauseButtonImage(), pause);
        EXPECT_TRUE(showsPicture(theme->progressBarActive_Endcap(), shipped("DL_ON_BlueFillEndCap")));
        // The parts come in drawing order: left cap, stretchable fill, right cap.
        auto filled = theme->progressBarComponents_ActiveFilled();
        auto empty = theme->progressBarComponents_ActiveEmpty();
        // The three entries are indexed below, so a wrong count must end the test here.
        ASSERT_EQ(filled.size(), 3u);
        ASSERT_EQ(empty.size(), 3u);
        EXPECT_TRUE(showsPicture(filled[0], shipped("DL_ON_LeftCap")));
        EXPECT_TRUE(showsPicture(filled[1], shipped("DL_ON_BlueFill")));
        EXPECT_TRUE(showsPicture(filled[2], shipped("DL_ON_RightCap")));
        EXPECT_TRUE(showsPicture(empty[0], shipped("DL_ON_EmptyLeftCap")));
        EXPECT_TRUE(showsPicture(empty[1], shipped("DL_ON_EmptyFill")));
        EXPECT_TRUE(showsPicture(empty[2], shipped("DL_ON_EmptyRightCap")));
        // The theme passes the plain name and type and leaves it to the loader to find the path.
        EXPECT_EQ(loader.requests.front(), "PauseButton.png");
    }
    {
        RecordingProxies proxies;
        EXPECT_TRUE(theme->localContentProviderImageProxy());
        // Comparing the whole list shows that one call makes exactly one request.
        EXPECT_EQ(proxies.requests, std::vector<std::string>{"vimmeraImage.png"});
    }
}

TEST_F(GXThemeInfoImagesTest, TheSharedThemeIsInstalledAtTheWindowsSize) {
    // The size is chosen before the interface is started, so the shared theme meets the large
    // window from the beginning.
    useSize(1920, 1080);
    ui();
    pf::Ref<GXThemeInfo> shared = GXThemeInfo::sharedTheme();
    EXPECT_EQ(GXThemeInfo::sharedTheme(), shared);
    // The cast gives the address of the interface part of the theme, which is the pointer the
    // interface registry holds.
    EXPECT_EQ(GXThemeInfoInterface::shared(), static_cast<GXThemeInfoInterface*>(shared.get()));
    EXPECT_EQ(shared->listRowHeight(), 79);
    // Follows from the 1280-wide size checked below: 243 * 1.5 is 364.5, rounded up to 365, and
    // 170 * 1.5 is 255.
    EXPECT_EQ(shared->mainMenuAppTileShadowSize(), (pf::Size{365, 255}));
    EXPECT_EQ(shared->brandImageFrame(), pf::Rect(0, 918, 1920, 113));
    // The same rule at work: 93 * 1.5 is 139.5 and gives 140.
    EXPECT_EQ(shared->heightForDownloadItemRow(), 140);
    EXPECT_EQ(shared->mainMenuVerticalDividerSize(), (pf::Size{5, 453}));
    EXPECT_EQ(shared->verticalDividerSize(), (pf::Size{5, 324}));

    // Nothing is called on the theme itself; the same object must answer with the new sizes, so
    // code holding it does not need to fetch it again.
    GXWindow::setMaxBounds({0, 0, 1280, 720});
    EXPECT_EQ(shared->listRowHeight(), 52) << "the window resizes the shared theme";
    EXPECT_EQ(shared->heightForDownloadItemRow(), 93);
    EXPECT_EQ(shared->mainMenuAppTileShadowSize(), (pf::Size{243, 170}));
    // This row height is scaled by the screen at the time of the call, so without a screen it
    // comes out as 0.
    GXScreen::setHasMainScreen(false);
    EXPECT_EQ(shared->heightForDownloadItemRow(), 0);
    // The flag is shared by the whole program, so it is put back for the tests that follow.
    GXScreen::setHasMainScreen(true);
}
