/*
 * Supplies the look of the interface: pictures, text attributes, and measurements for rows, frames
 * and shelves. Pictures come from the primary resource bundle by name, some through a cache held
 * until purgeCache, while rating badges have caches of their own and can be drawn when no picture
 * is listed for them. Text roles are attribute dictionaries with fixed point sizes, either built
 * on each call or built once and kept. Measurements follow either _size, which setSize changes, or
 * the main screen's bounds, which it does not, so check which one a method reads before relying on
 * it.
 */
#include "ui/core/theme/GXThemeInfo.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/ResolutionNormalization.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXImageLoaderInterface.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/KRXResourceImageProxyInterface.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rn = pf::ResolutionNormalization;

namespace {

// Alignment and line-break codes as the attribute builders take them.
constexpr int kLeft = 0;
// Alignment and line-break codes share numbers, as kRight and kWrap are both 1, and both are plain
// ints. Swapping the last two arguments of role therefore compiles and silently gives another
// layout: kTail in the alignment place would mean justified.
constexpr int kRight = 1;
constexpr int kCentre = 2;
constexpr int kWrap = 1;
constexpr int kHead = 2;
constexpr int kTail = 3;

// In seconds, the unit of the date interval it is compared with.
constexpr double kOneDay = 86400;
constexpr float kRatingBadgeHeight = 40;

// The size goes into the dictionary as given. It is not scaled by _size or by the screen, so a
// role asks for the same point size whatever the theme's dimensions.
pf::Value role(const char* face, float size, const PFColor* color, int alignment, int lineBreak) {
    return GXTextAttributesWithFontName(face, size, color, alignment, lineBreak);
}

// The rental and loading texts are not made by the builder: they carry a shadow offset but no
// blur, so that the typesetter's own blur applies.
pf::Value rentalRole(const PFColor* color, int64_t storedAlignment) {
    // Takes an alignment that is already in the stored numbering, unlike role, which converts
    // caller codes. The line break is likewise the stored constant (4 for tail), not kTail (3),
    // because nothing here translates it.
    return pf::Value::dictionary({
        {GXFontNameKey, "HelveticaNeue"},
        {GXFontPointSizeKey, 19.0f},
        {PFForegroundColorKey, pf::Ref<PFColor>(const_cast<PFColor*>(color))},
        {GXTextAlignmentKey, storedAlignment},
        {GXLineBreakModeKey, kGXStoredLineBreakTruncateTail},
        {GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", -2.0}})},
    });
}

// True for dates in the past as well, since their interval is negative. Two hours ahead is 7200
// seconds and counts; exactly 86400 seconds ahead does not.
bool endsWithinADay(pf::Date date) { return date.timeIntervalSinceDate(pf::Date::now()) < kOneDay; }

// The file behind `path`, links followed, lies inside `folder` (also resolved).
bool resolvesInside(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    // canonical needs the file to exist and follows links, so a missing file is refused and a link
    // is judged by where it leads, not by where it lies. The error_code overload reports failure
    // without throwing.
    std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error) return false;
    std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error) return false;
    // Compared by path component, not by text: with root /app, /app/img/a.png becomes img/a.png
    // and passes, while /app2/a.png becomes ../app2/a.png and is refused. The folder itself comes
    // out as "." and is refused too.
    auto relative = file.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Rating systems and names become part of a file name in "ratings": only plain text may do so.
bool isPlainRatingComponent(const std::string& text) {
    if (text.empty() || text == "." || text == "..") return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        // isalnum is defined only for unsigned char values and EOF, so a negative char, as in
        // UTF-8 text where char is signed, must be converted first. A slash is not in the accepted
        // set, which keeps the joined name a single path component.
        unsigned char u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == ' ' || c == '-' || c == '_' || c == '+' || c == '.' || c == '%';
    });
}

std::string replacingSlashes(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '/')
            out += "%%2F";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Made on the first call, inside the initializer of a function-local static, which the language
// runs only once even with several threads. The interface's shared pointer is set in the same
// step, so it is in place before the first caller gets the theme. The Ref itself is allocated and
// never deleted, so the theme is not torn down by static destruction at exit.
pf::Ref<GXThemeInfo> GXThemeInfo::sharedTheme() {
    static pf::Ref<GXThemeInfo>* shared = [] {
        auto* theme = new pf::Ref<GXThemeInfo>(pf::make<GXThemeInfo>());
        GXThemeInfoInterface::setShared(theme->get());
        return theme;
    }();
    return *shared;
}

// The interface frame is read once, here. Later changes of the window reach the theme only through
// setSize.
GXThemeInfo::GXThemeInfo() : _size(GXWindow::interfaceFrame().size) {}

GXThemeInfo::~GXThemeInfo() = default;

void GXThemeInfo::setSize(pf::Size size) {
    // Measurements are computed from _size when asked for, so a new size takes effect on the next
    // call with nothing to recompute here. Cached rating badges are not dropped: one drawn with
    // the old size as its text limit stays until purgeCache.
    if (size != _size) _size = size;
}

void GXThemeInfo::purgeCache() {
    // The two rating caches go back to null because their getters create the dictionary on demand.
    // _cachedImages must be an empty dictionary at once, since its getters store into it without a
    // null check. Images that callers still hold by Ref live on.
    _ratingsImages = pf::Value();
    _starRatingsImages = pf::Value();
    _cachedImages = pf::Value::dictionary();
}

// Resolves the name to a URL in the primary bundle and loads it, without looking in the cache or
// adding to it. A name that resolves to no URL answers null, so accessors built on this can return
// null and callers must check.
pf::Ref<KRXImage> GXThemeInfo::_imageForFileOfType(const std::string& name, const std::string& type) {
    pf::URL url = urlForImageOfType(*primaryResourceBundle(), name, type);
    if (!url) return nullptr;
    return KRXImage::imageWithURL(url);
}

pf::Ref<KRXImage> GXThemeInfo::_cachedImageForFileOfType(const std::string& name, const std::string& type) {
    // The cache key is the name alone, without the type, so a name has to keep to one type: once
    // cached, it is answered whatever type is asked for.
    if (auto cached = _cachedImages[name].objectValueAs<KRXImage>()) return cached;
    pf::Ref<KRXImage> image = _imageForFileOfType(name, type);
    // Failures are not remembered. A picture that could not be loaded is looked up again on the
    // next call, and null is never stored.
    if (image) _cachedImages.setObjectForKey(image, name);
    return image;
}

// Forwards to the lookup above, so both names give the same result and a change there applies to
// both.
pf::Ref<KRXImage> GXThemeInfo::_krxImageForFileOfType(const std::string& name, const std::string& type) {
    return _imageForFileOfType(name, type);
}

pf::Ref<KRXImage> GXThemeInfo::_cachedKRXImageForFileOfType(const std::string& name,
                                                            const std::string& type) {
    // Shares the cache and its keys with _cachedImageForFileOfType, so a picture loaded through
    // either method is found by the other.
    return _cachedImageForFileOfType(name, type);
}

pf::Ref<KRXImage> GXThemeInfo::imageForFileURLString(const std::string& urlString) {
    // The whole URL string is the key, in the same dictionary as the bundle names. An entry is
    // stored under it only after the location check below has passed, so a hit needs no second
    // check.
    if (auto cached = _cachedImages[urlString].objectValueAs<KRXImage>()) return cached;
    pf::URL url = pf::URL::URLWithString(urlString);
    if (!url || !url.isFileURL()) return nullptr;
    std::string path = url.path();
    // Only files that resolve to a place inside the resource bundle or under boxRoot are read. The
    // check works on the decoded path of the URL, the same string that is then loaded.
    if (!resolvesInside(path, primaryResourceBundle()->bundlePath()) && !resolvesInside(path, pf::boxRoot()))
        return nullptr;
    pf::Ref<KRXImage> image = KRXImage::imageWithPath(path);
    if (image) _cachedImages.setObjectForKey(image, urlString);
    return image;
}

// The simple accessors from here on differ in one respect: those using _imageForFileOfType go to
// the bundle on each call, while those using _cachedImageForFileOfType keep the picture until
// purgeCache. When adding one, use the cached form for pictures asked for repeatedly, and be ready
// for null from either.
pf::Ref<KRXImage> GXThemeInfo::errorIcon() { return _imageForFileOfType("ErrorTriangle_v1", "png"); }
pf::Ref<KRXImage> GXThemeInfo::downloadButtonImage() { return _imageForFileOfType("DownloadButton", "png"); }
pf::Ref<KRXImage> GXThemeInfo::emptyPhotoShelfImage() {
    return _cachedImageForFileOfType("shelf_Photo", "png");
}
pf::Ref<KRXImage> GXThemeInfo::emptyPhotoShelfSquareImage() {
    return _cachedImageForFileOfType("shelf_Photo_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::emptyPhotoEventImage() {
    return _cachedImageForFileOfType("EmptyPhotoEvent", "png");
}
pf::Ref<KRXImage> GXThemeInfo::emptyPhotoAlbumImage() {
    return _cachedImageForFileOfType("EmptyPhotoAlbum", "png");
}
pf::Ref<KRXImage> GXThemeInfo::nowPlayingTransport() {
    return _cachedImageForFileOfType("NowPlayingTransport", "png");
}
pf::Ref<KRXImage> GXThemeInfo::nowPlayingPlayhead() {
    return _cachedImageForFileOfType("NowPlayingPlayhead", "png");
}
pf::Ref<KRXImage> GXThemeInfo::scrollWidget() { return _imageForFileOfType("ScrollWidget", "png"); }
pf::Ref<KRXImage> GXThemeInfo::returnToImage() { return _imageForFileOfType("ReturnToArrow_off", "png"); }
pf::Ref<KRXImage> GXThemeInfo::highlightedReturnToImage() {
    return _imageForFileOfType("ReturnToArrow_on", "png");
}
pf::Ref<KRXImage> GXThemeInfo::syncLinkImage() { return _imageForFileOfType("syncIcon_White", "png"); }
pf::Ref<KRXImage> GXThemeInfo::highlightedSyncLinkImage() {
    return _imageForFileOfType("syncIcon_Glow", "png");
}
pf::Ref<KRXImage> GXThemeInfo::syncLinkArrowImage() {
    return _imageForFileOfType("LinkedConnectArrow_off", "png");
}
pf::Ref<KRXImage> GXThemeInfo::highlightedSyncLinkArrowImage() {
    return _imageForFileOfType("LinkedConnectArrow_on", "png");
}
pf::Ref<KRXImage> GXThemeInfo::currentlyPlayingImage() {
    return _imageForFileOfType("UIPlayState_Not_Active", "png");
}
pf::Ref<KRXImage> GXThemeInfo::highlightedCurrentlyPlayingImage() {
    return _imageForFileOfType("UIPlayState_Active", "png");
}
pf::Ref<KRXImage> GXThemeInfo::selectedSettingImage() {
    return _imageForFileOfType("SelectedSetting", "png");
}
pf::Ref<KRXImage> GXThemeInfo::highlightedSelectedSettingImage() {
    return _imageForFileOfType("SelectedSettingHighlighted", "png");
}
pf::Ref<KRXImage> GXThemeInfo::selectedRightCheckMark() {
    return _cachedImageForFileOfType("PlayProgressCheckOFF", "png");
}
pf::Ref<KRXImage> GXThemeInfo::highlightedSelectedRightCheckMark() {
    return _cachedImageForFileOfType("PlayProgressCheckON", "png");
}
// Plain and highlighted pictures are separate files with separate cache entries, here told apart
// by an OFF or ON ending. Asking for one does not load the other, so the first change of focus may
// still have to read a file.
pf::Ref<KRXImage> GXThemeInfo::menuArrowImage() { return _cachedImageForFileOfType("Arrow_OFF", "png"); }
pf::Ref<KRXImage> GXThemeInfo::highlightedMenuArrowImage() {
    return _cachedImageForFileOfType("Arrow_ON", "png");
}
pf::Ref<KRXImage> GXThemeInfo::shuffleImage() { return _cachedImageForFileOfType("ShuffleIcon_OFF", "png"); }
pf::Ref<KRXImage> GXThemeInfo::highlightedShuffleImage() {
    return _cachedImageForFileOfType("ShuffleIcon_ON", "png");
}
pf::Ref<KRXImage> GXThemeInfo::highlightedDragBarImage() {
    return _cachedImageForFileOfType("QueueDrag", "png");
}
pf::Ref<KRXImage> GXThemeInfo::highlightedStarImage() {
    return _cachedImageForFileOfType("RadioLikeStar", "png");
}
pf::Ref<KRXImage> GXThemeInfo::QImage() { return _cachedImageForFileOfType("Q", "png"); }
pf::Ref<KRXImage> GXThemeInfo::parvelFamilyImage() {
    return _cachedImageForFileOfType("parvelFamily", "png");
}
pf::Ref<KRXImage> GXThemeInfo::mainMenuVerticalDividerImage() {
    return _cachedImageForFileOfType("MainMenuVerticalDivider", "png");
}
pf::Ref<KRXImage> GXThemeInfo::verticalDividerImage() {
    return _cachedImageForFileOfType("VerticalDivider", "png");
}
pf::Ref<KRXImage> GXThemeInfo::vimmeraIconOOB() { return _imageForFileOfType("MainMenuLogo", "png"); }
pf::Ref<KRXImage> GXThemeInfo::mainMenuAppTileShadow() {
    return _cachedImageForFileOfType("AppTileShadow", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorTopCenterSquareImage() {
    return _cachedImageForFileOfType("Cursor_TopCENTER_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorBottomCenterSquareImage() {
    return _cachedImageForFileOfType("Cursor_BottomCENTER_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperLeftSquareImage() {
    return _cachedImageForFileOfType("Cursor_UpperLEFT_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerLeftSquareImage() {
    return _cachedImageForFileOfType("Cursor_LowerLEFT_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLeftCenterSquareImage() {
    return _cachedImageForFileOfType("Cursor_LeftCENTER_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperRightSquareImage() {
    return _cachedImageForFileOfType("Cursor_UpperRIGHT_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerRightSquareImage() {
    return _cachedImageForFileOfType("Cursor_LowerRIGHT_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorRightCenterSquareImage() {
    return _cachedImageForFileOfType("Cursor_RightCENTER_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorBlueGlowSelectionCenterImage() {
    return _cachedImageForFileOfType("BlueGlowSelection_Center", "png");
}
pf::Ref<KRXImage> GXThemeInfo::keyboardCursorTopCenterSquareImage() {
    return _cachedImageForFileOfType("Keyboard_Cursor_TopCENTER_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::keyboardCursorBottomCenterSquareImage() {
    return _cachedImageForFileOfType("Keyboard_Cursor_BottomCENTER_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::keyboardCursorUpperLeftSquareImage() {
    return _cachedImageForFileOfType("Keyboard_Cursor_UpperLEFT_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::keyboardCursorLowerLeftSquareImage() {
    return _cachedImageForFileOfType("Keyboard_Cursor_LowerLEFT_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::keyboardCursorLeftCenterSquareImage() {
    return _cachedImageForFileOfType("Keyboard_Cursor_LeftCENTER_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::keyboardCursorUpperRightSquareImage() {
    return _cachedImageForFileOfType("Keyboard_Cursor_UpperRIGHT_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::keyboardCursorLowerRightSquareImage() {
    return _cachedImageForFileOfType("Keyboard_Cursor_LowerRIGHT_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::keyboardCursorRightCenterSquareImage() {
    return _cachedImageForFileOfType("Keyboard_Cursor_RightCENTER_Square_Clear", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerRight5px() {
    return _cachedImageForFileOfType("Cursor_LowerRIGHT_5px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerLeft5px() {
    return _cachedImageForFileOfType("Cursor_LowerLEFT_5px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperRight5px() {
    return _cachedImageForFileOfType("Cursor_UpperRIGHT_5px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperLeft5px() {
    return _cachedImageForFileOfType("Cursor_UpperLEFT_5px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLeftCenter() {
    return _cachedImageForFileOfType("Cursor_LeftCENTER", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorRightCenter() {
    return _cachedImageForFileOfType("Cursor_RightCENTER", "png");
}
// The resource is spelled TopCenter here, unlike the CENTER of its neighbours. On a case-sensitive
// file system the bundled file has to match this spelling exactly.
pf::Ref<KRXImage> GXThemeInfo::cursorTopCenter() {
    return _cachedImageForFileOfType("Cursor_TopCenter", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorBottomCenter() {
    return _cachedImageForFileOfType("Cursor_BottomCENTER", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorChewyCenter() {
    return _cachedImageForFileOfType("CursorChewyCenter", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorHighlightTopDeco() {
    return _cachedImageForFileOfType("HighlightTopDeco", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorHighlightBottomDeco() {
    return _cachedImageForFileOfType("HighlightBottomDeco", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerRight12px() {
    return _cachedImageForFileOfType("Cursor_LowerRIGHT_12px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerLeft12px() {
    return _cachedImageForFileOfType("Cursor_LowerLEFT_12px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperRight12px() {
    return _cachedImageForFileOfType("Cursor_UpperRIGHT_12px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperLeft12px() {
    return _cachedImageForFileOfType("Cursor_UpperLEFT_12px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLeftCenter12px() {
    return _cachedImageForFileOfType("Cursor_LeftCENTER_12px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorRightCenter12px() {
    return _cachedImageForFileOfType("Cursor_RightCENTER_12px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorTopCenter12px() {
    return _cachedImageForFileOfType("Cursor_TopCENTER_12px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorBottomCenter12px() {
    return _cachedImageForFileOfType("Cursor_BottomCENTER_12px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerRight18px() {
    return _cachedImageForFileOfType("Cursor_LowerRIGHT_18px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerLeft18px() {
    return _cachedImageForFileOfType("Cursor_LowerLEFT_18px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperRight18px() {
    return _cachedImageForFileOfType("Cursor_UpperRIGHT_18px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperLeft18px() {
    return _cachedImageForFileOfType("Cursor_UpperLEFT_18px", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerRightSquare() {
    return _cachedImageForFileOfType("Cursor_LowerRIGHT_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLowerLeftSquare() {
    return _cachedImageForFileOfType("Cursor_LowerLEFT_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperRightSquare() {
    return _cachedImageForFileOfType("Cursor_UpperRIGHT_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorUpperLeftSquare() {
    return _cachedImageForFileOfType("Cursor_UpperLEFT_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorLeftCenterSquare() {
    return _cachedImageForFileOfType("Cursor_LeftCENTER_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorRightCenterSquare() {
    return _cachedImageForFileOfType("Cursor_RightCENTER_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorTopCenterSquare() {
    return _cachedImageForFileOfType("Cursor_TopCENTER_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::cursorBottomCenterSquare() {
    return _cachedImageForFileOfType("Cursor_BottomCENTER_Square", "png");
}
pf::Ref<KRXImage> GXThemeInfo::radioBuyButtonImage() { return _cachedImageForFileOfType("BuyButton", "png"); }
pf::Ref<KRXImage> GXThemeInfo::radioBuyButtonFocusedImage() {
    return _cachedImageForFileOfType("BuyButtonFocused", "png");
}
pf::Ref<KRXImage> GXThemeInfo::lumoraAccountSetupIcon() {
    return _imageForFileOfType("lumoraAccountSetup", "png");
}
pf::Ref<KRXImage> GXThemeInfo::actionButtonSheenImage() {
    return _cachedImageForFileOfType("ActionButtonSheen", "png");
}
pf::Ref<KRXImage> GXThemeInfo::dashedActionButtonOutlineImage() {
    return _imageForFileOfType("DashedActionButtonOutline", "png");
}
pf::Ref<KRXImage> GXThemeInfo::actionButtonBackgroundImage() {
    return _cachedImageForFileOfType("ActionButtonHighlightedBackground", "png");
}
pf::Ref<KRXImage> GXThemeInfo::previewActionImage() { return _imageForFileOfType("PreviewAction", "png"); }
pf::Ref<KRXImage> GXThemeInfo::previewActionHighlightedImage() {
    return _imageForFileOfType("PreviewActionHighlighted", "png");
}
pf::Ref<KRXImage> GXThemeInfo::deleteActionImage() { return _imageForFileOfType("DeleteAction", "png"); }
pf::Ref<KRXImage> GXThemeInfo::deleteActionHighlightedImage() {
    return _imageForFileOfType("DeleteActionHighlighted", "png");
}
pf::Ref<KRXImage> GXThemeInfo::playActionImage() { return _imageForFileOfType("ActionPlayOFF", "png"); }
pf::Ref<KRXImage> GXThemeInfo::playActionHighlightedImage() {
    return _imageForFileOfType("ActionPlayON", "png");
}
pf::Ref<KRXImage> GXThemeInfo::photosImage() { return _imageForFileOfType("Photos", "png"); }
// Uses the same file as photosImage, so replacing that picture changes both.
pf::Ref<KRXImage> GXThemeInfo::networkPhotosImage() { return _imageForFileOfType("Photos", "png"); }
pf::Ref<KRXImage> GXThemeInfo::pairImage() { return _imageForFileOfType("lumoraAppIcon", "png"); }
pf::Ref<KRXImage> GXThemeInfo::lumoraNotes() { return _imageForFileOfType("lumoraPairing", "png"); }
pf::Ref<KRXImage> GXThemeInfo::lumoraNotesWithReflection() {
    return _imageForFileOfType("lumoraPairingWithReflection", "png");
}
pf::Ref<KRXImage> GXThemeInfo::vimmeraImage() { return _imageForFileOfType("vimmeraImage", "png"); }
pf::Ref<KRXImage> GXThemeInfo::videoItemImage() {
    return _cachedImageForFileOfType("Video_MenuIcon_OFF", "png");
}
pf::Ref<KRXImage> GXThemeInfo::highlightedVideoItemImage() {
    return _cachedImageForFileOfType("Video_MenuIcon_ON", "png");
}
pf::Ref<KRXImage> GXThemeInfo::radioItemImage() { return _imageForFileOfType("RadioItemIcon", "png"); }
pf::Ref<KRXImage> GXThemeInfo::menuActionUnfocusedImage() {
    return _imageForFileOfType("MenuActionUnfocused", "png");
}
pf::Ref<KRXImage> GXThemeInfo::menuActionFocusedImage() {
    return _imageForFileOfType("MenuActionFocused", "png");
}
pf::Ref<KRXImage> GXThemeInfo::lockedThumbnail() { return _imageForFileOfType("LockedThumbnail", "png"); }
pf::Ref<KRXImage> GXThemeInfo::missingImage() { return _imageForFileOfType("MissingImage", "png"); }
pf::Ref<KRXImage> GXThemeInfo::playlistIcon() { return _cachedImageForFileOfType("Playlist", "png"); }
pf::Ref<KRXImage> GXThemeInfo::purchasedPlaylistIcon() {
    return _cachedImageForFileOfType("Playlist-purchased", "png");
}
pf::Ref<KRXImage> GXThemeInfo::smartPlaylistIcon() {
    return _cachedImageForFileOfType("Playlist-smart", "png");
}
pf::Ref<KRXImage> GXThemeInfo::folderIcon() { return _cachedImageForFileOfType("Folder", "png"); }
pf::Ref<KRXImage> GXThemeInfo::merrowIcon() { return _imageForFileOfType("MerrowIcon", "png"); }
pf::Ref<KRXImage> GXThemeInfo::largeMerrowIcon() { return _imageForFileOfType("MerrowIconLarge", "png"); }
pf::Ref<KRXImage> GXThemeInfo::largeMerrowIconWithReflection() {
    return _imageForFileOfType("MerrowIconLargeWithReflection", "png");
}
pf::Ref<KRXImage> GXThemeInfo::refreshIcon() { return _imageForFileOfType("RefreshIcon", "png"); }
pf::Ref<KRXImage> GXThemeInfo::highlightedRefreshIcon() {
    return _imageForFileOfType("RefreshIcon_Highlighted", "png");
}
pf::Ref<KRXImage> GXThemeInfo::defaultChapterImage() { return _imageForFileOfType("BlankChapter", "png"); }
pf::Ref<KRXImage> GXThemeInfo::digitalExtrasImage() {
    return _cachedImageForFileOfType("DigitalExtras_MenuIcon_OFF", "png");
}
pf::Ref<KRXImage> GXThemeInfo::highlightedDigitalExtrasImage() {
    return _cachedImageForFileOfType("DigitalExtras_MenuIcon_ON", "png");
}
pf::Ref<KRXImage> GXThemeInfo::tinyDigitalExtrasImage() {
    return _imageForFileOfType("lumora_extralp_glyph_tiny_Scale", "png");
}
pf::Ref<KRXImage> GXThemeInfo::digitalExtrasMetadataBadge() {
    return _imageForFileOfType("extras_badge", "png");
}
pf::Ref<KRXImage> GXThemeInfo::digitalLPMetadataBadge() { return _imageForFileOfType("lumora_lp_lg", "png"); }
pf::Ref<KRXImage> GXThemeInfo::masteredForLumoraBadge() {
    return _imageForFileOfType("MasteredForLumora", "png");
}
pf::Ref<KRXImage> GXThemeInfo::leftFadeImage() { return _cachedImageForFileOfType("LeftSideFade", "png"); }
pf::Ref<KRXImage> GXThemeInfo::rightFadeImage() { return _cachedImageForFileOfType("RightSideFade", "png"); }
pf::Ref<KRXImage> GXThemeInfo::closedCaptionImage() { return _imageForFileOfType("CCBadge_Scale", "png"); }
// Loads the same file as vimmeraImage; localContentProviderImageProxy names it too, for callers
// that want a proxy in place of a loaded image.
pf::Ref<KRXImage> GXThemeInfo::localContentProviderImage() {
    return _imageForFileOfType("vimmeraImage", "png");
}
pf::Ref<KRXImage> GXThemeInfo::dolbyDigitalBadge() { return _imageForFileOfType("DDBadge_Scale", "png"); }
// Same file as closedCaptionImage, so the two cannot be given different artwork without a new
// resource.
pf::Ref<KRXImage> GXThemeInfo::ccBadge() { return _imageForFileOfType("CCBadge_Scale", "png"); }
pf::Ref<KRXImage> GXThemeInfo::adBadge() { return _imageForFileOfType("ADBadge_Scale", "png"); }
pf::Ref<KRXImage> GXThemeInfo::sdhBadge() { return _imageForFileOfType("SDHBadge_Scale", "png"); }
pf::Ref<KRXImage> GXThemeInfo::commonSenseBadge() {
    return _imageForFileOfType("CommonSenseBadge_Scale", "png");
}
pf::Ref<KRXImage> GXThemeInfo::loadMoreSquareImage() { return _imageForFileOfType("LoadMoreSquare", "png"); }
pf::Ref<KRXImage> GXThemeInfo::loadMoreRectangleImage() {
    return _imageForFileOfType("LoadMoreRectangle", "png");
}
pf::Ref<KRXImage> GXThemeInfo::storeRentalPlaceholderImage() {
    return _cachedImageForFileOfType("StoreRentalPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::storeRentalPlaceholderImageLarge() {
    return _cachedImageForFileOfType("StoreRentalPlaceholderLarge", "png");
}
pf::Ref<KRXImage> GXThemeInfo::tvShowPlaceholderImage() {
    return _cachedImageForFileOfType("TVShowPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::musicPlaceholderImage() {
    return _cachedImageForFileOfType("MusicPlaceholder", "png");
}
// The large variant is the file named Music, not a Large form of the ordinary placeholder's name,
// so a search for MusicPlaceholder does not lead to it.
pf::Ref<KRXImage> GXThemeInfo::musicPlaceholderImageLarge() {
    return _cachedImageForFileOfType("Music", "png");
}
pf::Ref<KRXImage> GXThemeInfo::podcastPlaceholderImage() {
    return _cachedImageForFileOfType("PodcastPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::videoClipPlaceholderImage() {
    return _cachedImageForFileOfType("VideoClipPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::fourByThreePlaceholderImage() {
    return _cachedImageForFileOfType("4x3Placeholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::goldenPlaceholderImage() {
    return _cachedImageForFileOfType("GoldenPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::carouselPlaceholderImage() {
    return _cachedImageForFileOfType("CarouselPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::parvelUserPlaceholderImage() {
    return _cachedImageForFileOfType("parvelUserPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::sportTeamPlaceholderImage() {
    return _cachedImageForFileOfType("SportTeamPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::storeRentalFeaturedPlaceholderImage() {
    return _cachedImageForFileOfType("StoreRentalFeaturedPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::tvShowFeaturedPlaceholderImage() {
    return _cachedImageForFileOfType("TVShowFeaturedPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::musicFeaturedPlaceholderImage() {
    return _cachedImageForFileOfType("MusicFeaturedPlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::podcastFeaturedPlaceholderImage() {
    return _cachedImageForFileOfType("PodcastFeaturedPlaceholder", "png");
}
// Menu items take the episode placeholder, a different file from the one tvShowPlaceholderImage
// gives.
pf::Ref<KRXImage> GXThemeInfo::tvShowPlaceholderImageForMenuItem() {
    return _cachedImageForFileOfType("TVShowEpisodePlaceholder", "png");
}
pf::Ref<KRXImage> GXThemeInfo::moreActionImage() { return _imageForFileOfType("MoreAction", "png"); }
pf::Ref<KRXImage> GXThemeInfo::moreActionHighlightedImage() {
    return _imageForFileOfType("MoreActionHighlighted", "png");
}
pf::Ref<KRXImage> GXThemeInfo::wishListActionImage() {
    return _imageForFileOfType("WishListStars_OFF", "png");
}
pf::Ref<KRXImage> GXThemeInfo::wishListActionHighlightedImage() {
    return _imageForFileOfType("WishListStars_ON", "png");
}

// Writes the label onto the image object itself and hands the same object back. For a cached image
// the label therefore shows for everyone who holds it. A null image passes straight through, so
// callers can wrap a lookup without checking it first.
pf::Ref<KRXImage> GXThemeInfo::labelled(pf::Ref<KRXImage> image, const std::string& label) {
    if (image) image->setAccessibilityLabel(label);
    return image;
}

pf::Ref<KRXImage> GXThemeInfo::unplayedVideoImage() {
    // The label is fetched and set on each call, also when the picture comes from the cache, so it
    // follows the string lookup's current answer and not the one from the first load.
    return labelled(_cachedImageForFileOfType("Unplayed", "png"),
                    GXLocalizedStringManager::accessibilityLocalizedStringForKey("unplayed"));
}

pf::Ref<KRXImage> GXThemeInfo::partiallyplayedVideoImage() {
    return labelled(_cachedImageForFileOfType("PartiallyPlayed", "png"),
                    GXLocalizedStringManager::accessibilityLocalizedStringForKey("partiallyPlayed"));
}

pf::Ref<KRXImage> GXThemeInfo::hdBadge() {
    return labelled(_cachedImageForFileOfType("HDBadge_Scale", "png"), GXLocalizedString("hdContent"));
}

pf::Ref<KRXImage> GXThemeInfo::superHDBadge() {
    return labelled(
        _cachedImageForFileOfType("SHD_Scale", "png"),
        GXLocalizedStringManager::gexloLocalizedStringForKeyInFile("superHDContent", std::nullopt));
}

pf::Ref<KRXImage> GXThemeInfo::harbexImageForSignalStrength(int64_t strength) {
    // The localized text serves as a format string and must have a placeholder that fits one
    // integer, the strength.
    std::string format = GXLocalizedStringManager::accessibilityLocalizedStringForKey("signalStrength");
    // The strength becomes part of the file name: 3 asks for HarbexBars3. It is not limited to a
    // range; a strength with no picture of its own simply finds no file and gives null.
    return labelled(_imageForFileOfType(pf::format("%@%ld", "HarbexBars", strength), "png"),
                    pf::format(format, strength));
}

pf::Ref<KRXImage> GXThemeInfo::unboxedLozengeTopUseBrighterImage(bool focused, bool brighter) {
    // Focus is tested first, so brighter only matters for an unfocused lozenge: focused and
    // brighter together still give the focused picture.
    const char* name = focused    ? "UnboxedFocusedTop"
                       : brighter ? "UnboxedBrighterNotFocusedTop"
                                  : "UnboxedNotFocusedTop";
    return _cachedImageForFileOfType(name, "png");
}

pf::Ref<KRXImage> GXThemeInfo::unboxedLozengeBottomUseBrighterImage(bool focused, bool brighter) {
    // Must choose in the same order as the top half, or the two halves of one lozenge would show
    // different states.
    const char* name = focused    ? "UnboxedFocusedBottom"
                       : brighter ? "UnboxedBrighterNotFocusedBottom"
                                  : "UnboxedNotFocusedBottom";
    return _cachedImageForFileOfType(name, "png");
}

// Goes through the shared image loader instead of the theme's own bundle lookup, and stores
// nothing in the theme's caches. Without a registered loader the answer is null, so the loader
// must be set up before these pictures are asked for.
pf::Ref<KRXImage> GXThemeInfo::imageFromLoader(const std::string& name) {
    GXImageLoaderInterface* loader = GXImageLoaderInterface::shared();
    if (!loader) return nullptr;
    return KRXImage::imageWithCGImageRefPreserveAlpha(loader->imageFromPrimaryBundle(name, "png"), true);
}

pf::Ref<KRXImage> GXThemeInfo::pauseButtonImage() { return imageFromLoader("PauseButton"); }

pf::Ref<KRXImage> GXThemeInfo::progressBarActive_Endcap() { return imageFromLoader("DL_ON_BlueFillEndCap"); }

std::vector<pf::Ref<KRXImage>> GXThemeInfo::progressBarParts(const char* left, const char* fill,
                                                             const char* right) {
    // The order is fixed as left cap, fill, right cap, and callers can index the result that way.
    std::vector<pf::Ref<KRXImage>> parts = {imageFromLoader(left), imageFromLoader(fill),
                                            imageFromLoader(right)};
    // All or nothing: one missing piece empties the whole list, so a caller finds either three
    // usable images or none, never a null among them. Without a loader the list is likewise empty.
    if (std::find(parts.begin(), parts.end(), nullptr) != parts.end()) return {};
    return parts;
}

std::vector<pf::Ref<KRXImage>> GXThemeInfo::progressBarComponents_ActiveFilled() {
    return progressBarParts("DL_ON_LeftCap", "DL_ON_BlueFill", "DL_ON_RightCap");
}

std::vector<pf::Ref<KRXImage>> GXThemeInfo::progressBarComponents_ActiveEmpty() {
    return progressBarParts("DL_ON_EmptyLeftCap", "DL_ON_EmptyFill", "DL_ON_EmptyRightCap");
}

pf::Ref<pf::Object> GXThemeInfo::localContentProviderImageProxy() {
    KRXResourceImageProxyInterface* proxies = KRXResourceImageProxyInterface::shared();
    // Proxies are optional: if no provider is registered the caller gets null and not a loaded
    // image.
    if (!proxies) return nullptr;
    return proxies->imageProxyWithImageNameImageType("vimmeraImage", "png");
}

// A picture named in the localized data tables ("Badge.png"), looked up as an image of the bundle.
pf::Ref<KRXImage> GXThemeInfo::loadLocalizedDataImage(const std::string& fileName) {
    // Split at the last dot, so "Badge.v2.png" becomes the name "Badge.v2" and the type "png".
    // Without a dot the whole string is the name and the type is empty.
    size_t dot = fileName.rfind('.');
    std::string name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::string type = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    std::string path = pathForImageOfType(*primaryResourceBundle(), name, type);
    if (path.empty()) return nullptr;
    return KRXImage::imageWithPath(path);
}

// Draws the text in white inside a white frame, on a bitmap 40 high and as wide as the text needs.
// The text is measured first, because its size decides the bitmap's width and where the text goes.
// The method is const and caches nothing; ratingImageForString stores the result.
pf::Ref<KRXImage> GXThemeInfo::drawRatingBadge(const std::string& text) const {
    pf::Value attributes = GXTextAttributesWithFontName("HelveticaNeue", 28, GXColorWhite(), kLeft, kTail);
    auto string = pf::AttributedString::withString(text, attributes);
    pf::Size textSize = typographicBoundsWithConstraint(*string, _size);
    // Adds 8 on each side of the text. Text 30 wide gives a badge of 46, and the text then starts
    // at (46 - 30) / 2 = 8.
    float badgeWidth = float(textSize.width) + 16;
    // Rating texts come with the media; one too long for any picture gets no badge.
    if (badgeWidth > pf::Image::kMaximumSide) return nullptr;
    auto bitmap = pf::GraphicsContext::bitmapContext(int(badgeWidth), int(kRatingBadgeHeight), true);
    // The origin is floored so that the text starts on a whole pixel: a text height of 33 leaves 7
    // to share, and 3.5 becomes 3.
    pf::Rect textRect(std::floor((badgeWidth - textSize.width) * 0.5),
                      std::floor((kRatingBadgeHeight - textSize.height) * 0.5), textSize.width,
                      textSize.height);
    drawInRectContext(*string, textRect, *bitmap);
    bitmap->setStrokeColor(GXColorWhite());
    // A stroke is centred on its path, and the path here is the badge's own edge. Half of the 8
    // falls outside the bitmap, so a frame about 4 wide shows, which leaves about 4 between frame
    // and text at the sides.
    bitmap->setLineWidth(8);
    bitmap->strokeRect({0, 0, badgeWidth, kRatingBadgeHeight});
    return KRXImage::imageWithCGImageRefPreserveAlpha(bitmap->makeImage(), false);
}

// Answers from the cache if it can, then tries the picture named in the localized data, and draws
// a badge only when the table has no string for the rating. An empty rating gives null.
pf::Ref<KRXImage> GXThemeInfo::ratingImageForString(const std::string& rating) {
    if (rating.empty()) return nullptr;
    // Cache and table are both searched by the uppercase form, so "pg" and "PG" share one entry,
    // and keys in the MediaRatings table have to be uppercase to be found.
    std::string key = pf::uppercase(rating);
    // Null at this point means that the cache was purged or not yet used; the dictionary has to
    // exist before the store further down.
    if (_ratingsImages.isNull()) _ratingsImages = pf::Value::dictionary();
    if (auto cached = _ratingsImages[key].objectValueAs<KRXImage>()) return cached;

    pf::Ref<KRXImage> image;
    const pf::Value& entry = dictionaryOfLocalizedWQUData()["MediaRatings"][key];
    if (entry.isString()) {
        // A rating with a picture of its own that cannot be read has no badge: a drawn one
        // would hide the missing file.
        image = labelled(loadLocalizedDataImage(entry.stringValue()), key);
    } else {
        // A drawn badge shows and speaks the rating as the caller spelled it, while the cache key
        // is uppercase. The spelling that comes first is thus the one kept until purgeCache.
        image = labelled(drawRatingBadge(rating), rating);
    }
    // Only a successful result is kept, so a rating without an image goes through table and
    // drawing again on the next call.
    if (image) _ratingsImages.setObjectForKey(image, key);
    return image;
}

// Looks for a picture made for this rating system, named system-name in the ratings folder, and
// otherwise falls back to the badge for the name alone. System "us-tv" with name "TV-14" asks for
// us-tv-TV-14.png.
pf::Ref<KRXImage> GXThemeInfo::ratingImageForSystemName(const std::string& system, const std::string& name) {
    std::string changedName = replacingSlashes(name);
    // Both parts must pass before they are joined into a file name. A part that fails skips only
    // the file lookup; the badge by name is still tried.
    if (isPlainRatingComponent(system) && isPlainRatingComponent(changedName)) {
        std::string path = pathForImageOfTypeInDirectory(
            *primaryResourceBundle(), pf::format("%@-%@", system, changedName), "png", "ratings");
        if (!path.empty()) {
            // A file that is found but cannot be loaded falls through to the badge as well.
            // Pictures found here are not put in the ratings cache, so the folder is searched on
            // each call.
            if (auto image = KRXImage::imageWithPath(path)) return image;
        }
    }
    if (changedName.empty()) return nullptr;
    return ratingImageForString(changedName);
}

// Translates the two store icon names it knows into plain ratings, which then share cache entries
// with ratingImageForString. Other names give null; no badge is drawn from an icon name.
pf::Ref<KRXImage> GXThemeInfo::ratingImageFromStoreString(const std::string& storeIconName) {
    if (storeIconName == "USGRatingIcon") return ratingImageForString("G");
    if (storeIconName == "USPGRatingIcon") return ratingImageForString("PG");
    return nullptr;
}

// Star ratings come only from pictures listed in the localized data. Unlike ratingImageForString,
// nothing is drawn as a substitute, so an unlisted key or an unreadable picture gives null, and
// the key is matched in the case given.
pf::Ref<KRXImage> GXThemeInfo::starRatingImageForString(const std::string& key) {
    if (key.empty()) return nullptr;
    if (_starRatingsImages.isNull()) _starRatingsImages = pf::Value::dictionary();
    if (auto cached = _starRatingsImages[key].objectValueAs<KRXImage>()) return cached;

    const pf::Value& entry = dictionaryOfLocalizedWQUData()["StarRatings"][key];
    if (!entry.isString()) return nullptr;
    pf::Ref<KRXImage> image = loadLocalizedDataImage(entry.stringValue());
    if (!image) return nullptr;
    _starRatingsImages.setObjectForKey(image, key);
    // The spoken value is the number starting at the first digit of the key: "stars3.5" is read
    // from position 5 and gives 3.5. A key without digits leaves the label unset. This runs once,
    // on loading, so a cached image keeps the label it got then.
    size_t digit = key.find_first_of("0123456789");
    if (digit != std::string::npos)
        image->setAccessibilityLabel(
            GXAccessibilityStarRatingString(std::strtof(key.c_str() + digit, nullptr)));
    return image;
}

pf::Value GXThemeInfo::normalPosterTitleTextAttributesWithWordWrap(bool wordWrap) const {
    if (wordWrap) {
        // Text roles held in a function static are built on the first call and never freed, so
        // they outlast static destruction at exit. This suits only roles with fixed contents; one
        // that depends on an argument needs a static for each case, as here, or a fresh build.
        static const pf::Value* wrapping =
            new pf::Value(role("HelveticaNeue", 19, GXColorWhite(), kCentre, kWrap));
        return *wrapping;
    }
    static const pf::Value* truncating =
        new pf::Value(role("HelveticaNeue", 19, GXColorWhite(), kCentre, kTail));
    return *truncating;
}

pf::Value GXThemeInfo::boxTitleAttributesForRelated(bool related) const {
    // The size is the only difference: 19 for related items and 22 otherwise. It is built on each
    // call, so the choice can follow the argument.
    return role("HelveticaNeue", related ? 19 : 22, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::topShelfSectionTitleAttributes() const {
    pf::Value attributes = role("HelveticaNeue", 21, GXColorWhite(), kLeft, kTail);
    // Taking the blur entry out, where role had put 0, lets the typesetter's own blur apply, as
    // with the rental texts. It is done on a freshly built dictionary, so no kept role is altered.
    attributes.removeObjectForKey(GXShadowBlurAmountKey);
    return attributes;
}

pf::Value GXThemeInfo::twoLinePosterTitleTextAttributes() const {
    static const pf::Value* kept = new pf::Value(role("HelveticaNeue", 20, GXColorWhite(), kCentre, kTail));
    return *kept;
}

pf::Value GXThemeInfo::twoLinePosterSubtitleTextAttributes() const {
    // The colour made here is a temporary Ref that lives until the end of the full expression. By
    // then the dictionary holds a Ref of its own, so passing the raw pointer is sound; storing
    // that pointer for a later statement would not be.
    static const pf::Value* kept = new pf::Value(
        role("HelveticaNeue-Light", 18, GXCreateColorRGBA(0.5f, 0.5f, 0.5f, 1).get(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::menuItemTextAttributes() const {
    static const pf::Value* kept = new pf::Value(role("HelveticaNeue", 27, GXColorWhite(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::menuItemBoldTextAttributes() const {
    static const pf::Value* kept =
        new pf::Value(role("HelveticaNeue-Medium", 23, GXColorWhite(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::menuItemRightTextAttributes() const {
    static const pf::Value* kept = new pf::Value(role("HelveticaNeue", 19, GXColorWhite(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::menuItemDetailedTextAttributes() const {
    static const pf::Value* kept = new pf::Value(role("HelveticaNeue", 19, GXColorGray90(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::menuItemBrightDetailedTextAttributes() const {
    static const pf::Value* kept = new pf::Value(role("HelveticaNeue", 19, GXColorGray68(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::wrappingDetailedTextAttributes() const {
    // The wrapping counterpart of the detailed menu text: the same face, size and alignment, but
    // in another gray and with word wrap in place of truncation.
    return role("HelveticaNeue", 19, GXColorGray40(), kLeft, kWrap);
}

pf::Value GXThemeInfo::labelTextAttributes() const {
    return role("HelveticaNeue", 28, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::smallMenuTitleTextAttributes() const {
    return role("HelveticaNeue", 36, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::menuItemSmallTextAttributes() const {
    return role("HelveticaNeue", 20, GXColorWhite(), kRight, kTail);
}

pf::Value GXThemeInfo::menuTitleTextAttributes() const {
    static const pf::Value* kept =
        new pf::Value(role("HelveticaNeue-Light", 39, GXColorWhite(), kCentre, kTail));
    return *kept;
}

pf::Value GXThemeInfo::menuTitleSubtextAttributes() const {
    return role("HelveticaNeue", 23, GXColorWhite(), kCentre, kTail);
}

pf::Value GXThemeInfo::smallTextAttributes() const {
    return role("HelveticaNeue", 36, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::errorFailureReasonAttributes() const {
    return role("HelveticaNeue", 39, GXColorWhite(), kCentre, kWrap);
}

pf::Value GXThemeInfo::errorSuggestionAttributes() const {
    return role("HelveticaNeue", 20, GXColorWhite(), kCentre, kWrap);
}

pf::Value GXThemeInfo::metadataTitleAttributes() const {
    return role("HelveticaNeue", 23, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::metadataTitleSubtextAttributes() const {
    return role("HelveticaNeue", 17, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::metadataSummaryFieldAttributes() const {
    // Shares face, size and colour with metadataLineAttributesNonDetailPage and differs only in
    // wrapping, so summaries can run over several lines while the single line is cut at its tail.
    // Keep the two in step when changing the colour.
    return role("HelveticaNeue", 19, GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 1).get(), kLeft, kWrap);
}

pf::Value GXThemeInfo::metadataLineAttributesNonDetailPage() const {
    return role("HelveticaNeue", 19, GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 1).get(), kLeft, kTail);
}

pf::Value GXThemeInfo::metadataLineAttributes() const {
    return role("HelveticaNeue", 16, GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 0.7f).get(), kLeft, kTail);
}

pf::Value GXThemeInfo::multiLineMetadataLineAttributes() const {
    // Identical to metadataLineAttributes except that it wraps; a change of size or colour there
    // has to be repeated here by hand.
    return role("HelveticaNeue", 16, GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 0.7f).get(), kLeft, kWrap);
}

pf::Value GXThemeInfo::metadataOrangeLineAttributes() const {
    return role("HelveticaNeue", 16, GXCreateColorRGBA(0.792f, 0.439f, 0.196f, 1).get(), kLeft, kTail);
}

pf::Value GXThemeInfo::metadataLabelAttributesNonDetailPage() const {
    // Right-aligned, while the matching metadata line is left-aligned at the same size of 19, so a
    // label placed to the left of its value ends next to it.
    return role("HelveticaNeue-Medium", 19, GXCreateColorRGBA(0.4f, 0.4f, 0.4f, 1).get(), kRight, kTail);
}

pf::Value GXThemeInfo::metadataLabelAttributes() const {
    // At 15 the label is one point smaller than the 16 of metadataLineAttributes, with the same
    // colour and alpha.
    return role("HelveticaNeue-Medium", 15, GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 0.7f).get(), kRight,
                kTail);
}

pf::Value GXThemeInfo::metadataNumReviewsAttributes() const {
    return role("HelveticaNeue", 16, GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 0.7f).get(), kLeft, kTail);
}

pf::Value GXThemeInfo::movieMetadataLabelAttributes() const {
    return role("HelveticaNeue-Bold", 15, GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 0.7f).get(), kLeft, kTail);
}

pf::Value GXThemeInfo::pairingPINTextAttributes() const {
    return role("HelveticaNeue-Light", 94, GXColorWhite(), kCentre, kTail);
}

pf::Value GXThemeInfo::textEntryInputFieldAttributes() const {
    // Cut at the head, unlike the other roles here, so the end of a long entry, where typing goes
    // on, stays visible.
    return role("HelveticaNeue", 28, GXColorWhite(), kLeft, kHead);
}

pf::Value GXThemeInfo::textEntryPromptTextAttributesDuJour() const {
    return role("HelveticaNeue", 22, GXCreateColorRGBA(0.75f, 0.75f, 0.75f, 0.75f).get(), kLeft, kTail);
}

pf::Value GXThemeInfo::promptTextAttributes() const {
    return role("HelveticaNeue-Light", 20, GXColorWhite(), kCentre, kWrap);
}

pf::Value GXThemeInfo::promptCenteredTextAttributes() const {
    return role("HelveticaNeue", 21, GXCreateColorRGBA(0.9f, 0.9f, 0.9f, 1).get(), kCentre, kWrap);
}

pf::Value GXThemeInfo::waitSpinnerPromptAttributes() const {
    // Repeats the face, size, colour and alignment of menuTitleTextAttributes but wraps, so a long
    // waiting message is not cut.
    return role("HelveticaNeue-Light", 39, GXColorWhite(), kCentre, kWrap);
}

pf::Value GXThemeInfo::settingsItemSmallTextAttributes() const {
    return role("HelveticaNeue", 20, GXColorWhite(), kRight, kTail);
}

pf::Value GXThemeInfo::dividerLabelAttributes() const {
    return role("HelveticaNeue", 20, GXColorWhite(), kCentre, kTail);
}

pf::Value GXThemeInfo::smallHeightListDividerLabelAttributes() const {
    return role("HelveticaNeue", 20, GXColorGray50(), kLeft, kTail);
}

pf::Value GXThemeInfo::smallHeightListItemAttributes() const {
    return role("HelveticaNeue", 25, GXCreateColorRGBA(0.89f, 0.89f, 0.89f, 1).get(), kLeft, kTail);
}

pf::Value GXThemeInfo::copyrightAttributes() const {
    pf::Value attributes =
        role("HelveticaNeue-Light", 10, GXCreateColorRGBA(0.32f, 0.32f, 0.32f, 1).get(), kLeft, kTail);
    attributes.setObjectForKey(0.0, GXShadowBlurAmountKey);
    return attributes;
}

pf::Value GXThemeInfo::summaryFootnoteAttributes() const {
    return role("HelveticaNeue", 14, GXCreateColorRGBA(0.73f, 0.73f, 0.73f, 0.8f).get(), kLeft, kWrap);
}

pf::Value GXThemeInfo::syncProgressMainAttributes() const {
    return role("HelveticaNeue", 20, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::syncProgressSecondaryAttributes() const {
    return role("HelveticaNeue-Light", 18, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::trackInfoPrimaryAttributes() const {
    return role("HelveticaNeue", 20, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::trackInfoSecondaryAttributes() const {
    return role("HelveticaNeue-Light", 18, GXColorSecondaryTextGray(), kLeft, kTail);
}

pf::Value GXThemeInfo::spinnerDialogSubtextAttributes() const {
    return role("HelveticaNeue", 20, GXCreateColorRGBA(0.45f, 0.45f, 0.45f, 1).get(), kCentre, kWrap);
}

pf::Value GXThemeInfo::segmentedControlLabelTextAttributes() const {
    return role("HelveticaNeue", 18, GXColorWhite(), kCentre, kTail);
}

pf::Value GXThemeInfo::photoMetadataHeaderAttributes() const {
    static const pf::Value* kept =
        new pf::Value(role("HelveticaNeue-Light", 17, GXColorGray40(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::photoCommentFooterAttributes() const {
    static const pf::Value* kept =
        new pf::Value(role("HelveticaNeue-Light", 12, GXColorGray40(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::likesBadgeTextAttributes() const {
    static const pf::Value* kept =
        new pf::Value(role("HelveticaNeue-Light", 18, GXColorGray40(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::stationsSubtitleAttributes() const {
    static const pf::Value* kept =
        new pf::Value(role("HelveticaNeue-Light", 18, GXColorGray68(), kCentre, kTail));
    return *kept;
}

pf::Value GXThemeInfo::headerActionButtonFocusedAttributes() const {
    static const pf::Value* kept = new pf::Value(role("HelveticaNeue", 19, GXColorBlack(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::headerActionButtonUnfocusedAttributes() const {
    // Gray and alpha are both 0.82, so the text is dimmed twice: over black it comes out at about
    // 0.82 x 0.82 = 0.67. The focused variant has the same face, size and layout and changes only
    // the colour, so switching focus does not move the text.
    static const pf::Value* kept = new pf::Value(
        role("HelveticaNeue", 19, GXCreateColorRGBA(0.82f, 0.82f, 0.82f, 0.82f).get(), kLeft, kTail));
    return *kept;
}

pf::Value GXThemeInfo::floatingButtonFocusedAttributes() const {
    // Unlike the header buttons, these are centred and wrap, so a long title grows to a further
    // line. The unfocused variant must keep the same layout values, or the text would shift when
    // focus changes.
    static const pf::Value* kept = new pf::Value(role("HelveticaNeue", 22, GXColorBlack(), kCentre, kWrap));
    return *kept;
}

pf::Value GXThemeInfo::floatingButtonUnfocusedAttributes() const {
    static const pf::Value* kept = new pf::Value(
        role("HelveticaNeue", 22, GXCreateColorRGBA(0.82f, 0.82f, 0.82f, 0.82f).get(), kCentre, kWrap));
    return *kept;
}

pf::Value GXThemeInfo::checkForPurchasesTextAttributes() const {
    return role("HelveticaNeue-Light", 18, GXColorWhite(), kCentre, kWrap);
}

pf::Value GXThemeInfo::downloadMenuItemPrimaryTextAttributes() const {
    return role("HelveticaNeue", 22, GXColorWhite(), kLeft, kTail);
}

pf::Value GXThemeInfo::downloadMenuItemSecondaryTextAttributes() const {
    return role("HelveticaNeue", 18, GXCreateColorRGBA(1, 1, 1, 0.52f).get(), kLeft, kTail);
}

pf::Value GXThemeInfo::numberBadgeAttributes() const {
    return role("HelveticaNeue-Medium", 20, GXColorWhite(), kCentre, kTail);
}

pf::Value GXThemeInfo::loadingVideoPosterAttributes() const {
    // Also the answer of rentalPosterAttributesForDate for rentals with more than a day left, so a
    // change here shows on those posters too.
    static const pf::Value* kept = new pf::Value(rentalRole(GXColorWhite(), kGXStoredTextAlignmentLeft));
    return *kept;
}

pf::Value GXThemeInfo::loadingVideoMenuItemAttributes() const {
    static const pf::Value* kept =
        new pf::Value(rentalRole(GXCreateColorFromHexString("aea6a3").get(), kGXStoredTextAlignmentLeft));
    return *kept;
}

pf::Value GXThemeInfo::loadingVideoDetailPageAttributesWithColor(const PFColor* color) const {
    // Built on each call because the colour is the caller's; a kept dictionary would hold on to
    // the colour of the first call. Null means white, as in the general builder, and has to be
    // handled here because rentalRole does not check.
    return rentalRole(color ? color : GXColorWhite(), kGXStoredTextAlignmentCenter);
}

pf::Value GXThemeInfo::rentalPosterAttributesForDate(pf::Date date) const {
    // The date only picks one of two fixed looks, so both can be kept. It is compared with the
    // present on each call, which means a poster changes colour only when its attributes are asked
    // for again.
    if (!endsWithinADay(date)) return loadingVideoPosterAttributes();
    static const pf::Value* kept =
        new pf::Value(rentalRole(GXCreateColorFromHexString("ff4a1a").get(), kGXStoredTextAlignmentLeft));
    return *kept;
}

pf::Value GXThemeInfo::rentalMenuItemAttributesForDate(pf::Date date) const {
    // Outside the last day a rental looks like a loading item in the menu, in the menu's own
    // colour and not the poster's white.
    if (!endsWithinADay(date)) return loadingVideoMenuItemAttributes();
    static const pf::Value* kept =
        new pf::Value(rentalRole(GXCreateColorFromHexString("ff4a1a").get(), kGXStoredTextAlignmentLeft));
    return *kept;
}

pf::Value GXThemeInfo::rentalDetailsAttributesForDateColor(pf::Date date, const PFColor* color) const {
    // With a day or more left, the caller's colour is passed on, and null becomes white there.
    // Rentals already over count as ending within the day and take the warning colour.
    if (!endsWithinADay(date)) return loadingVideoDetailPageAttributesWithColor(color);
    // The warning colour wins over the caller's: the end of a rental must stand out.
    return rentalRole(GXCreateColorFromHexString("ff4a1a").get(), kGXStoredTextAlignmentCenter);
}

// The row heights below divide the theme's height by a fixed number and round down, so rows never
// add up to more than the share intended: 720 / 13.6 is 52.9 and gives 52, 1080 gives 79. They
// follow setSize, not the screen.
float GXThemeInfo::listRowHeight() const { return std::floor(float(_size.height) / 13.6f); }
float GXThemeInfo::smallHeightListRowHeight() const { return std::floor(float(_size.height) / 17.0f); }
float GXThemeInfo::dividerRowHeight() const { return std::floor(float(_size.height) / 22.5f); }
float GXThemeInfo::smallHeightDividerRowHeight() const { return std::floor(float(_size.height) / 17.2f); }
float GXThemeInfo::settingsAboutRowHeight() const { return std::floor(float(_size.height) / 17.5f); }
float GXThemeInfo::comboRowHeight() const { return std::floor(float(_size.height) / 6.2f); }
// Divides in double, unlike most of its neighbours, and still rounds down: 720 gives 75, and 1080
// gives 112 from 112.5.
float GXThemeInfo::textImageRowHeight() const { return float(std::floor(double(float(_size.height)) / 9.6)); }
float GXThemeInfo::textImageNoThumbnailRowHeight() const {
    // The one row height here that rounds to nearest: 720 / 10.588 is just over 68 and gives 68,
    // and 1080 gives 102.
    return float(std::round(double(float(_size.height)) / 10.588));
}
float GXThemeInfo::oneLineWithThumbRowHeight() const { return std::floor(float(_size.height) / 8.47f); }
float GXThemeInfo::paragraphRowHeight() const { return std::floor(float(_size.height) / 16.74f); }

// Returns the left inset and writes the right one through the pointer, which may be null when only
// the left is wanted. Both derive from the row height and are rounded up: at 720 the row is 52, so
// the left is 23.4, giving 24, and the right 20.8, giving 21.
float GXThemeInfo::textMenuItemLeftInsetAndRightInset(float* rightInset) const {
    float row = listRowHeight();
    if (rightInset) *rightInset = std::ceil(0.4f * row);
    return std::ceil(0.45f * row);
}

float GXThemeInfo::textMenuItemLeftInsetFromOuterMenuEdge() const {
    // Adds 25 design points, scaled by height, to the left inset, and rounds the sum once more: 24
    // + 25 = 49 at 720, and 36 + 37.5 = 73.5, giving 74, at 1080.
    return std::ceil(textMenuItemLeftInsetAndRightInset() + float(_size.height) / 720.0f * 25.0f);
}

float GXThemeInfo::roundRectCornerRadius() const {
    // Two per cent of the shorter side, so rotating the size keeps the radius. 720 gives 14 and
    // 1080 gives 21; 2160 would give 43 and is held to 24, while very small sizes stop at 8.
    float radius = std::floor(0.02f * std::min(float(_size.width), float(_size.height)));
    return std::clamp(radius, 8.0f, 24.0f);
}

// The border steps from 1 to 2 at a height of 1080 and does not grow beyond that.
float GXThemeInfo::thinBorderWidth() const { return _size.height >= 1080 ? 2 : 1; }

float GXThemeInfo::minimumHorizontalTextLayerSpacing() const {
    // 1.56 per cent of the width, left unrounded: 1280 gives about 19.97. A caller that needs
    // whole points has to round it.
    return float(double(float(_size.width)) * 1.56 / 100);
}

// The same side serves for width and height. At 720 the float quotient rounds to exactly 600 and
// nothing is lost to the floor.
pf::Size GXThemeInfo::downsampleSize() const {
    // Single precision on purpose: 1080 / 1.2 falls just below 900 and the side is 899.
    float side = std::floor(float(_size.height) / 1.2f);
    return {side, side};
}

pf::Rect GXThemeInfo::actionSafeFrame() const {
    // Five per cent is left free on each side: 1280 x 720 gives an origin of (64, 36) and a size
    // of 1152 x 648. The inset is taken twice from the size so that the frame stays centred.
    float dx = float(_size.width) * 0.05f, dy = float(_size.height) * 0.05f;
    return {dx, dy, _size.width - 2 * dx, _size.height - 2 * dy};
}

pf::Rect GXThemeInfo::titleSafeFrame() const {
    // Ten per cent on each side, so this frame lies within the action frame: at 1280 x 720 it
    // starts at (128, 72) and measures 1024 x 576.
    float dx = float(_size.width) * 0.1f, dy = float(_size.height) * 0.1f;
    return {dx, dy, _size.width - 2 * dx, _size.height - 2 * dy};
}

pf::Rect GXThemeInfo::centeredMenuHeaderFrameForMasterFrame(const pf::Rect& masterFrame) const {
    // Takes x and width from the master frame and y from its height alone, at 82 per cent and
    // unrounded: a height of 720 puts the header at about 590.4.
    return {masterFrame.origin.x, float(0.82f * float(masterFrame.size.height)), masterFrame.size.width,
            listIconHeight()};
}

// These sizes are design values scaled to the main screen, not to _size, so setSize does not
// affect them. Each side is rounded up: at 1920 x 1080, 3 x 302 becomes 5 x 453.
pf::Size GXThemeInfo::mainMenuVerticalDividerSize() const { return GXScaleSizeToScreen({3, 302}); }
pf::Size GXThemeInfo::verticalDividerSize() const { return GXScaleSizeToScreen({3, 216}); }
pf::Size GXThemeInfo::mainMenuAppTileShadowSize() const { return GXScaleSizeToScreen({243, 170}); }
// Spans the full design width, and its lower edge is at 612 + 75 = 687, which leaves 33 design
// points below it. At 1920 x 1080 it becomes y 918 and height 113, the latter rounded up from
// 112.5.
pf::Rect GXThemeInfo::brandImageFrame() const { return GXScaleRectToScreen({0, 612, 1280, 75}); }

float GXThemeInfo::heightForDownloadItemRow() const {
    // Without a main screen the height is 0, so callers that divide by it must check first.
    // Otherwise it is 93 of 720 lines rounded to nearest: 1080 gives 139.5 and so 140.
    if (!GXScreen::hasMainScreen()) return 0;
    return std::round(float(GXScreen::drawingBounds().size.height) / 720.0f * 93.0f);
}

namespace {

// Collection types are compared as exact, case-sensitive strings. An unknown or differently
// spelled type matches none of the tests in the shelf methods and ends at their last, general
// value.
bool isMusic(const std::string& type) { return type == "Music" || type == "Music Videos"; }
bool isEpisodic(const std::string& type) { return type == "TV Shows" || type == "Podcasts"; }

float designHeight(float height, rn::Rounding rounding) {
    return float(rn::screenHeightForDesignHeight(height, rounding));
}

}  // namespace

float GXThemeInfo::shelfHeightForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
    const std::string& type, bool featured, bool related, bool showTitleAndSubtitle,
    bool showAllTitles) const {
    // The order of the tests decides when several conditions hold: featured beats related, and
    // both beat the type. "Video Clips" is tested before showAllTitles, so that flag has no effect
    // on it. "TV Shows" gives 308 with title and subtitle but 268 without, because the flag is
    // tested before the type.
    if (featured) return designHeight(150, rn::Rounding::Nearest);
    // Rounded down, where the other heights round to nearest, so a related shelf does not exceed
    // its scaled share.
    if (related) return designHeight(180, rn::Rounding::Down);
    if (type == "Video Clips") return designHeight(291, rn::Rounding::Nearest);
    if (showAllTitles || isMusic(type)) return designHeight(377, rn::Rounding::Nearest);
    if (showTitleAndSubtitle) return designHeight(308, rn::Rounding::Nearest);
    if (isEpisodic(type)) return designHeight(268, rn::Rounding::Nearest);
    if (type == "Screenshots") return designHeight(297, rn::Rounding::Nearest);
    return designHeight(356, rn::Rounding::Nearest);
}

float GXThemeInfo::shelfHorizontalGapForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
    const std::string& type, bool featured, bool related, bool, bool showAllTitles) const {
    // Related is tested before featured here, the reverse of the height method. A shelf that is
    // both gets this gap of 33, which is 50 at a height of 1080, together with the featured
    // height.
    if (related) return GXScaleHeightToScreen(33);
    // Scaled with the vertical factor, as the shelves were laid out.
    if (featured || showAllTitles || isMusic(type)) return GXScaleHeightToScreen(13);
    if (type == "Screenshots") return float(rn::screenWidthForDesignWidth(60, rn::Rounding::Nearest));
    // Zero means that no gap is set for the type here, as for movies without all titles shown.
    return 0;
}

float GXThemeInfo::shelfCoverflowMarginForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
    const std::string& type, bool featured, bool related, bool, bool) const {
    // A fraction, not a length in points. Featured shelves have no margin even when they are
    // related too, because this test comes first.
    if (featured) return 0;
    if (related) return 0.05547f;
    if (type == "Screenshots") return 0.0667f;
    return 0.05f;
}

float GXThemeInfo::shelfReflectionAmountForCollectionTypeFeaturedShowTitleAndSubtitleShowAllTitlesRelated(
    const std::string& type, bool featured, bool showTitleAndSubtitle, bool showAllTitles,
    bool related) const {
    if (featured) return 0;
    // A related shelf with an empty type skips this line and is judged by the flags that follow,
    // ending at 0.136 if none is set. With a type given, only the two movie types get the smaller
    // amount.
    if (related && !type.empty()) return (type == "Movies" || type == "Movie Trailer") ? 0.175f : 0.23f;
    if (type == "Video Clips") return 0.253f;
    if (showAllTitles || isMusic(type)) return 0.23f;
    if (showTitleAndSubtitle) return 0.225f;
    if (isEpisodic(type)) return 0.165f;
    if (type == "Screenshots") return 0;
    return 0.136f;
}

float GXThemeInfo::
    shelfReflectionBaselineForCollectionTypeFeaturedTopShelfRelatedShowTitleAndSubtitleShowAllTitles(
        const std::string& type, bool featured, bool topShelf, bool related, bool showTitleAndSubtitle,
        bool showAllTitles) const {
    // These three kinds of shelf have a zero baseline whatever their type, and so do screenshots
    // further down; the remaining types are then tested in the same order as in the height method.
    if (featured || topShelf || related) return 0;
    if (type == "Video Clips") return 0.113f;
    if (showAllTitles || isMusic(type)) return 0.093f;
    if (showTitleAndSubtitle) return 0.114f;
    if (isEpisodic(type)) return 0.131f;
    if (type == "Screenshots") return 0;
    return 0.093f;
}

int64_t
GXThemeInfo::shelfColumnCountForCollectionTypeFeaturedRelatedMoreInfoContentShowTitleAndSubtitleShowAllTitles(
    const std::string& type, bool featured, bool related, bool moreInfoContent, bool,
    bool showAllTitles) const {
    // Starts from seven and is replaced by the first kind that matches; the adjustments below are
    // then added to whichever number was chosen.
    int64_t columns = 7;
    if (featured)
        columns = 5;
    else if (type == "Video Clips")
        columns = 5;
    else if (type == "Screenshots")
        columns = 3;
    else if (showAllTitles || isMusic(type))
        columns = 6;
    // Featured shelves do not gain the extra column, so a shelf that is both featured and related
    // stays at 5. A related music shelf has 6 + 1 = 7.
    if (!featured && related) columns += 1;
    // Applies on top of the rest, for featured shelves too. The lowest result is 1, for
    // screenshots that are not related (3 - 2), so callers can divide by the count.
    if (moreInfoContent) columns -= 2;
    return columns;
}

bool GXThemeInfo::shelfScrollabilityForCollectionTypeFeaturedShowTitleAndSubtitleShowAllTitles(
    const std::string&, bool featured, bool, bool) const {
    // Featured shelves stay still and the others scroll; type and title flags play no part.
    return !featured;
}

// Dims a layer by multiplying its colours with a gray made from the theme's dim value, and undims
// it by setting a null filter value. Both ways set the layer's filters as a whole, so this is
// meant for layers that carry no other filters.
void GXSetLayerDimmed(PFLayer& layer, bool dimmed) {
    if (!dimmed) {
        layer.setFilters(pf::Value());
        return;
    }
    const float d = GXThemeInfo::sharedTheme()->dimValue();
    auto filter = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "tint");
    // Red, green and blue get the same factor, which darkens without shifting the hue, and alpha
    // stays at 1 so the layer's opacity is unchanged. A factor of 0.5 would turn a component of
    // 0.8 into 0.4.
    filter->setValueForKey(pf::Value(PFColor::colorWithRGBA(d, d, d, 1)), "inputColor");
    layer.setFilters(pf::Value::array({pf::Value(pf::Ref<pf::Object>(filter))}));
}
