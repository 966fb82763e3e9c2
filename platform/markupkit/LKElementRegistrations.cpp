#include "platform/markupkit/LKElementRegistrations.h"

#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementNames.h"
#include "platform/markupkit/LKViewElementFactory.h"

#include <mutex>

const std::vector<LKElementRegistration>& LKShellElementRegistrations() {
    static const std::vector<LKElementRegistration> rows = {
        {LKActivityIndicatorElement::elementClass(), LKElementKeyActivityIndicator, 4},
        {LKAssetElement::elementClass(), LKElementKeyAsset, 5},
        {LKAudioElement::elementClass(), LKElementKeyAudio, 6},
        {LKBackgroundElement::elementClass(), LKElementKeyBackground, 7},
        {LKBadgeElement::elementClass(), LKElementKeyBadge, 8},
        {LKButtonElement::elementClass(), LKElementKeyButton, 12},
        {LKCarouselElement::elementClass(), LKElementKeyCarousel, 15},
        {LKCheckMarkElement::elementClass(), LKElementKeyCheckMark, 19},
        {LKCollectionListElement::elementClass(), LKElementKeyCollectionList, 20},
        {LKColumnCollectionElement::elementClass(), LKElementKeyColumnCollection, 22},
        {LKColumnElement::elementClass(), LKElementKeyColumn, 21},
        {LKColumnItemLockupElement::elementClass(), LKElementKeyColumnItemLockup, 23},
        {LKColumnTemplate::elementClass(), LKElementKeyColumnTemplate, 24},
        {LKDialogTemplate::elementClass(), LKElementKeyDialogTemplate, 31},
        {LKDocumentBannerElement::elementClass(), LKElementKeyDocumentBanner, 33},
        {LKGalleryTemplate::elementClass(), LKElementKeyGalleryTemplate, 43},
        {LKGridElement::elementClass(), LKElementKeyGrid, 45},
        {LKHeadElement::elementClass(), LKElementKeyHead, 47},
        {LKHeaderElement::elementClass(), LKElementKeyHeader, 48},
        {LKImageElement::elementClass(), LKElementKeyDecorationImage, 49},
        {LKImageElement::elementClass(), LKElementKeyFullscreenImg, 49},
        {LKImageElement::elementClass(), LKElementKeyImg, 49},
        {LKImageElement::elementClass(), LKElementKeyLogo, 49},
        {LKListElement::elementClass(), LKElementKeyList, 62},
        {LKListItemLockupElement::elementClass(), LKElementKeyListItemLockup, 63},
        {LKListTemplate::elementClass(), LKElementKeyListTemplate, 64},
        {LKLoadingTemplate::elementClass(), LKElementKeyLoadingTemplate, 65},
        {LKLockupElement::elementClass(), LKElementKeyLockup, 66},
        {LKMainTemplate::elementClass(), LKElementKeyMainTemplate, 68},
        {LKMenuBarElement::elementClass(), LKElementKeyMenuBar, 70},
        {LKMenuBarTemplate::elementClass(), LKElementKeyMenuBarTemplate, 71},
        {LKMenuItemElement::elementClass(), LKElementKeyMenuItem, 72},
        {LKOrdinalElement::elementClass(), LKElementKeyOrdinal, 80},
        {LKViewElement::elementClass(), LKElementKeyOverlays, 82},
        {LKPlaylistElement::elementClass(), LKElementKeyPlaylist, 87},
        {LKProgressIndicatorElement::elementClass(), LKElementKeyProgressIndicator, 95},
        {LKSectionElement::elementClass(), LKElementKeySection, 107},
        {LKShelfElement::elementClass(), LKElementKeyShelf, 117},
        {LKShowcaseTemplate::elementClass(), LKElementKeyShowcaseTemplate, 118},
        {LKSlideshowElement::elementClass(), LKElementKeySlideshow, 121},
        {LKStackTemplate::elementClass(), LKElementKeyStackTemplate, 130},
        {LKTextElement::elementClass(), LKElementKeyCopyright, 136},
        {LKTextElement::elementClass(), LKElementKeyDecorationLabel, 136},
        {LKTextElement::elementClass(), LKElementKeyDescription, 136},
        {LKTextElement::elementClass(), LKElementKeySubtitle, 136},
        {LKTextElement::elementClass(), LKElementKeyText, 136},
        {LKTextElement::elementClass(), LKElementKeyTitle, 136},
        {LKTimelineElement::elementClass(), LKElementKeyTimeline, 140},
        {LKTimelineEventElement::elementClass(), LKElementKeyTimelineEvent, 141},
        {LKVideoElement::elementClass(), LKElementKeyVideo, 150},
        {LKViewElement::elementClass(), LKElementKeyRelatedContent, 100},
        {LKViewElement::elementClass(), LKElementKeyNavigationBar, 74},
    };
    return rows;
}

namespace {
std::mutex shellElementsLock;
bool shellElementsRegistered = false;  // under shellElementsLock
}  // namespace

void LKRegisterShellElements() {
    std::lock_guard guard(shellElementsLock);
    if (shellElementsRegistered) return;
    shellElementsRegistered = true;
    auto factory = LKViewElementFactory::sharedInstance();
    for (const auto& row : LKShellElementRegistrations()) {
        factory->registerClassForElementNameElementType(row.cls, row.name, row.type);
    }
}

void LKResetShellElementsForTesting() {
    std::lock_guard guard(shellElementsLock);
    shellElementsRegistered = false;
    auto factory = LKViewElementFactory::sharedInstance();
    for (const auto& row : LKShellElementRegistrations()) factory->removeRegistrationForElementName(row.name);
}
