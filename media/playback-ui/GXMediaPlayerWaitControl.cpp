/*
 * Builds the lines, spinners, hint and transport once in _setup, then moves between states by
 * changing alphas and spinner flags, without adding or removing controls. The three text lines
 * share one height on the screen, so a state hides the lines it replaces. The transport takes its
 * data from the video cache once the cached item's identifier matches this wait's, which is
 * checked at setup and again on cache notices until it does. A preview points the transport at the
 * active player instead.
 */
#include "media/playback-ui/GXMediaPlayerWaitControl.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/playback-ui/GXTransportControl.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "media/playback-ui/GXDescriptionOverlayControl.h"
#include "platform/base/Format.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

namespace {

pf::Value lineAttributes() { return GXTextAttributesForFontStyle(27, 0, nullptr, 0, 3); }
pf::Value hintAttributes() { return GXTextAttributesForFontStyle(20, 0, GXColorGray50(), 2, 1); }

void speak(const std::string& text) {
    if (GXSayline* sayline = GXSayline::shared()) sayline->speakString(text);
}

// "720p" or "1080p" for the resolutions the hint knows; none for the others.
std::string resolutionWord(int64_t resolution) {
    if (resolution == 3) return "1080p";
    if (resolution == 2) return "720p";
    return {};
}

// The number of arguments picks the call, because it has to fit the placeholders of the localized
// string; two arguments are passed as hours, then minutes. A text without arguments skips the
// formatter.
std::string formatted(const GXMediaPlayerWaitControl::ReadyText& text) {
    const std::string format = GXLocalizedString(text.key);
    switch (text.arguments.size()) {
    case 1: return pf::format(format, int(text.arguments[0]));
    case 2: return pf::format(format, int(text.arguments[0]), int(text.arguments[1]));
    default: return format;
    }
}

}  // namespace

// Splits the minutes into hours and a remainder, with separate keys for singular, plural and
// absent parts. 135 gives 2 hours and 15 minutes, hence ReadyToPlayInXHoursXMinutes with {2, 15};
// 61 gives ReadyToPlayIn1Hour1Minute with no arguments.
GXMediaPlayerWaitControl::ReadyText GXMediaPlayerWaitControl::readyTextForMinutes(int64_t n) {
    const int64_t hours = n / 60, minutes = n % 60;
    if (hours == 1) {
        if (minutes == 1) return {"ReadyToPlayIn1Hour1Minute", {}};
        if (minutes == 0) return {"ReadyToPlayInOneHour", {}};
        return {"ReadyToPlayIn1HourXMinutes", {minutes}};
    }
    if (hours >= 2) {
        if (minutes == 0) return {"ReadyToPlayInXHours", {hours}};
        if (minutes == 1) return {"ReadyToPlayInXHours1Minute", {hours}};
        return {"ReadyToPlayInXHoursXMinutes", {hours, minutes}};
    }
    if (minutes >= 2) return {"ReadyToPlayInXMinutes", {minutes}};
    // Zero, one and negative values end here. Division truncates toward zero, so -61 gives -1 and
    // -1, which pass none of the tests above.
    return {"ReadyToPlayInOneMinute", {}};
}

// The offer must be stored before _setup runs, because _setup compares _itemId with the cached
// item and _itemId reads the offer. The description is added first and so lies beneath what _setup
// adds.
GXMediaPlayerWaitControl::GXMediaPlayerWaitControl(const pf::Value& offer)
    : _offer(offer), _descriptionControl(pf::make<GXDescriptionOverlayControl>()) {
    _descriptionControl->setOffer(_offer);
    _descriptionControl->setHidden(false);
    addSubview(_descriptionControl);
    _setup();
}

GXMediaPlayerWaitControl::GXMediaPlayerWaitControl(pf::IRef<GXMediaAsset> asset)
    : _asset(std::move(asset)), _descriptionControl(pf::make<GXDescriptionOverlayControl>()) {
    _descriptionControl->setAsset(_asset);
    _descriptionControl->setHidden(false);
    addSubview(_descriptionControl);
    _setup();
}

// The transport is reference counted and can outlast this control, so it is detached from its
// provider here.
GXMediaPlayerWaitControl::~GXMediaPlayerWaitControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _transport->setDataProvider(nullptr, nullptr);
}

// Adds the opacity action to those the control already has, so that their other keys are kept; an
// earlier opacity action is replaced.
void GXMediaPlayerWaitControl::_addFadeAnimationToControl(GXControl& control) {
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    fade->setDuration(0.25);
    pf::Value actions = control.actions().isDictionary() ? control.actions() : pf::Value::dictionary();
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "opacity");
    control.setActions(actions);
}

pf::Ref<GXTextControl> GXMediaPlayerWaitControl::makeLine(const std::string& key, double alpha) {
    auto line = pf::make<GXTextControl>();
    // Set before the fade is installed, so the starting alpha is not animated.
    line->setAlpha(alpha);
    _addFadeAnimationToControl(*line);
    line->setTextWithAttributes(GXLocalizedString(key), lineAttributes());
    addSubview(line);
    return line;
}

void GXMediaPlayerWaitControl::_setup() {
    _loadingControl = makeLine("LoadingDataFromZelto", 1);
    _loadingSpinner = pf::make<GXWaitSpinnerControl>();
    _loadingSpinner->setSpins(true);
    addSubview(_loadingSpinner);

    _readyToPlayInNMinsControl = makeLine("ReadyToPlayInOneMinute", 0);
    _readyToPlayInNMinsSpinner = pf::make<GXWaitSpinnerControl>();
    _readyToPlayInNMinsSpinner->setSpins(false);
    addSubview(_readyToPlayInNMinsSpinner);

    _readyToPlayControl = makeLine("PressPlayToGoThereNow", 0);

    _bandwidthHintControl = pf::make<GXTextControl>();
    _bandwidthHintControl->setAlpha(0);
    _addFadeAnimationToControl(*_bandwidthHintControl);
    // Resolution 1 leaves the hint without text. The line stays at alpha 0 until
    // setBandwidthHintForPreview, which sets the text again from the settings of that moment.
    const int64_t resolution = KRXSettingsFacade::sharedInstance()->playbackResolution();
    if (resolution != 1)
        _bandwidthHintControl->setTextWithAttributes(
            GXLocalizedString(resolution == 3 ? "BandwidthHintAt1080pText" : "BandwidthHintAt720pText"), hintAttributes());
    addSubview(_bandwidthHintControl);

    _transport = pf::make<GXTransportControl>(false);
    addSubview(_transport);
    if (!connectTransportIfCachingOwnItem())
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &GXMediaPlayerWaitControl::_cachedItemsStateChanged, KRXVideoCacheManagerCachedItemsStatedChanged,
            KRXVideoCacheManager::sharedInstance()->notificationSender());
}

// The result tells the callers whether they still have to listen for cache notices. The stored
// identifier is formatted into text because _itemId returns a string.
bool GXMediaPlayerWaitControl::connectTransportIfCachingOwnItem() {
    KRXVideoCacheManager* cache = KRXVideoCacheManager::sharedInstance();
    pf::Ref<KRXDataItem> caching = cache->currentlyCachingItem();
    if (!caching) return false;
    const pf::Value identifier = caching->valueForProperty(kKRXDataPropertyStoreItemID);
    if ((identifier.isNull() ? std::string() : pf::format("%@", identifier)) != _itemId()) return false;
    _transport->setDataProvider(pf::IRef<GXTransportDataProvider>(nullptr, cache), cache->notificationSender());
    return true;
}

// Once the transport is connected, further notices are not needed, and this is the one notice that
// _setup registers.
void GXMediaPlayerWaitControl::_cachedItemsStateChanged(pf::Notification*) {
    if (connectTransportIfCachingOwnItem()) pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// The offer takes precedence: one without a usable parent item gives an empty string and does not
// fall through to the asset.
std::string GXMediaPlayerWaitControl::_itemId() const {
    if (_offer.isDictionary()) {
        pf::Value parent = _offer["KRXMusicStoreParentRef"];
        if (parent.isDictionary() && !parent["item-id"].isNull()) return pf::format("%@", parent["item-id"]);
        return {};
    }
    if (_asset) return _asset->assetID().value_or("");
    return {};
}

// The text is set before the label is spoken, so the new time is what is read out. A layout is
// needed because the line is centred by its width and the spinner stands to its left.
void GXMediaPlayerWaitControl::setReadyForPlayInNMins(int64_t minutes) {
    _loadingControl->setAlpha(0);
    _loadingSpinner->setSpins(false);
    _readyToPlayInNMinsControl->setTextWithAttributes(formatted(readyTextForMinutes(minutes)), lineAttributes());
    _readyToPlayInNMinsControl->setAlpha(1);
    _readyToPlayInNMinsSpinner->setSpins(true);
    speak(_readyToPlayInNMinsControl->accessibilityLabel());
    setNeedsLayout();
}

// A preview hides the description and keeps the loading line as it is; otherwise the loading line
// and its spinner are ended. The key is built from the resolution word: at 1080p, a preview with
// HD previews preferred uses BandwidthHintAt1080pForPreviewsText, and the other cases use
// BandwidthHintAt1080pText.
void GXMediaPlayerWaitControl::setBandwidthHintForPreview(bool isPreview) {
    _bandwidthHintControl->setAlpha(1);
    KRXSettingsFacade& settings = *KRXSettingsFacade::sharedInstance();
    const std::string word = resolutionWord(settings.playbackResolution());
    std::string key;
    if (isPreview) {
        pf::Ref<GXMediaPlayer> active = GXMediaPlayerManager::sharedInstance()->activePlayer();
        _transport->setDataProvider(pf::IRef<GXTransportDataProvider>(active), active.get());
        _descriptionControl->setHidden(true);
        key = !word.empty() && settings.preferHDPreviews() ? "BandwidthHintAt" + word + "ForPreviewsText"
                                                           : "BandwidthHintAt" + word + "Text";
    } else {
        _loadingControl->setAlpha(0);
        _loadingSpinner->setSpins(false);
        key = "BandwidthHintAt" + word + "Text";
    }
    // An unknown resolution gives no hint rather than a wrong one.
    _bandwidthHintControl->setTextWithAttributes(word.empty() ? std::string() : GXLocalizedString(key), hintAttributes());
    setNeedsLayout();
}

// No layout is requested: the ready line's text is fixed in _setup, and layoutSubcontrols places
// the lines whatever their alpha.
void GXMediaPlayerWaitControl::setReadyToPlay() {
    _loadingControl->setAlpha(0);
    _readyToPlayInNMinsControl->setAlpha(0);
    _bandwidthHintControl->setAlpha(0);
    _loadingSpinner->setSpins(false);
    _readyToPlayInNMinsSpinner->setSpins(false);
    _readyToPlayControl->setAlpha(1);
    speak(_readyToPlayControl->accessibilityLabel());
}

std::string GXMediaPlayerWaitControl::accessibilityLabel() const { return _loadingControl->accessibilityLabel(); }

void GXMediaPlayerWaitControl::layoutSubcontrols() {
    const pf::Rect b = bounds();
    const double W = b.size.width;
    _descriptionControl->setFrame(GXDescriptionOverlayControl::defaultFrameWithBounds(b.size));
    const double textY = GXScaleHeightToScreen(260);
    const double gap = GXScaleWidthToScreen(5);
    const double s = GXScaleHeightToScreen(46);
    const double spinnerY = GXScaleHeightToScreen(254);
    // The line first gets the full bounds so that renderedSize measures within them, then shrinks
    // to that size and is centred: a text 400 wide in 1280 starts at 440.
    auto place = [&](GXTextControl& line) {
        line.setFrame(b);
        const pf::Size size = line.renderedSize();
        line.setFrame(pf::Rect((W - size.width) * 0.5, textY, size.width, size.height).integral());
    };
    place(*_loadingControl);
    place(*_readyToPlayInNMinsControl);
    place(*_readyToPlayControl);
    // Reads the origin that place has just set, so the lines must be placed first. With a text at
    // 440, a spinner 46 wide and a gap of 5, the spinner starts at 389.
    _loadingSpinner->setFrame(pf::Rect(_loadingControl->frame().origin.x - s - gap, spinnerY, s, s).integral());
    _readyToPlayInNMinsSpinner->setFrame(
        pf::Rect(_readyToPlayInNMinsControl->frame().origin.x - s - gap, spinnerY, s, s).integral());
    _bandwidthHintControl->setFrame(b);
    const pf::Size hint = _bandwidthHintControl->renderedSize();
    _bandwidthHintControl->setFrame(pf::Rect((W - hint.width) * 0.5, textY - hint.height - gap, hint.width, hint.height));
    _transport->setFrame(GXTransportControl::defaultFrameWithBounds(b.size));
}
