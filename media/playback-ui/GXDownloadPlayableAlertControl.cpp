/*
 * Offers to play an asset in a dialog, but not before its artwork is there or has been given up
 * on, and not while the screen is in use. An alert first waits for its picture, then makes its one
 * attempt to post; if that is blocked, it moves into a shared retry slot and is checked at
 * intervals. What keeps it alive changes on the way: the block of the image time-out, then the
 * retry slot, then the popup that shows it. The slot holds a single alert, so a later one
 * displaces an earlier one. Once up, it takes remote events itself and closes on play, select or
 * menu.
 */
#include "media/playback-ui/GXDownloadPlayableAlertControl.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXMessageButton.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

namespace {

constexpr GXImageSize kArtworkSize = GXImageSizeMedium;
// After this the alert goes ahead with the default picture.
constexpr double kImageLoadTimeout = 10;
constexpr double kRetryInterval = 5;
// Presses this soon after the alert appears were meant for the screen below it.
constexpr double kEventGuard = 1.5;
constexpr int64_t kDialogStyle = kGXDialogStyleZoom;

// Lengths of the 1920 x 1080 design space.
constexpr double kWidth = 786;
constexpr double kArtworkWidth = 167;
constexpr double kArtworkHeight = 279;
// Artwork of TV shows has the same width but is less tall.
constexpr double kTVShowArtworkHeight = 205;
constexpr double kTextGap = 70;
constexpr double kTextMaxHeight = 200;
constexpr double kDirectionsGap = 20;
constexpr double kButtonGap = 20 + 40;
constexpr pf::Size kExtraInset{40, 30};

// The length goes through normalised units, so the design constants need not match the resolution
// in use.
double screenWidth(double designWidth) { return KRXNormToWidth(KRXNormFromWidth(designWidth, kKRXReferenceResolution1080)); }
double screenHeight(double designHeight) {
    return KRXNormToHeight(KRXNormFromHeight(designHeight, kKRXReferenceResolution1080));
}

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// The one retry timer of all alerts, and the alert it keeps alive until it posts or gives up.
struct Retry {
    // Set and cleared together with control; a timer without its alert would tick for nothing.
    pf::Ref<pf::Timer> timer;
    pf::Ref<GXDownloadPlayableAlertControl> control;
};
Retry& retry() {
    // Never destroyed: an alert still waiting at exit is not taken down after the run loop.
    static Retry* shared = new Retry;
    return *shared;
}
void clearRetry() {
    Retry& r = retry();
    // The timer repeats, so letting go of the reference is not enough to stop it.
    if (r.timer) r.timer->invalidate();
    r.timer = nullptr;
    // The alert may be the caller; it outlives this call through the caller's own reference.
    r.control = nullptr;
}

bool activePlayerPlays(const pf::IRef<GXMediaAsset>& asset) {
    if (!asset) return false;
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activePlayer();
    pf::IRef<GXMediaAsset> playing = player ? player->media() : nullptr;
    if (!playing) return false;
    auto id = asset->assetID();
    // Assets are compared by ID and not by object. One without an ID never counts as playing.
    return id && playing->assetID() == id;
}

// Pairs a control with its frame in the dictionary form shared by measuring and layout.
pf::Value frameEntry(const pf::Rect& frame, const pf::Ref<GXControl>& view) {
    return pf::Value::dictionary({{"frame", pf::Value::dictionary({{"x", frame.origin.x},
                                                                   {"y", frame.origin.y},
                                                                   {"width", frame.size.width},
                                                                   {"height", frame.size.height}})},
                                  {"view", pf::Value(pf::Ref<pf::Object>(view))}});
}

}  // namespace

GXDownloadPlayableAlertControl::GXDownloadPlayableAlertControl()
    : _imageControl(pf::make<GXReflectedImageControl>()),
      _titleControl(pf::make<GXTextControl>()),
      _directionsControl(pf::make<GXTextControl>()),
      _playButton(GXMessageButton::control()) {
    setAcceptsFocus(true);
    setAvoidsCursor(true);
    _imageControl->setAcceptsFocus(false);
    _imageControl->setImageBorderColor(PFColor::colorWithRGBA(1, 1, 1, 0.05));
    _imageControl->setImageBorderWidth(1.0f);
    _imageControl->setAutomaticDownsample(true);
    _playButton->setTitle(GXLocalizedString("MusicStorePlay"));
    addSubview(_imageControl);
    addSubview(_titleControl);
    addSubview(_directionsControl);
    addSubview(_playButton);
}

GXDownloadPlayableAlertControl::~GXDownloadPlayableAlertControl() {
    notifications().removeObserver(this);
    if (_imageLoadTimeout) _imageLoadTimeout->invalidate();
}

pf::Ref<GXDownloadPlayableAlertControl> GXDownloadPlayableAlertControl::control() {
    return pf::make<GXDownloadPlayableAlertControl>();
}

void GXDownloadPlayableAlertControl::postPlayableAlertForAsset(const pf::IRef<GXMediaAsset>& asset) {
    if (!asset) return;
    // The reference returned by control() ends with this statement. The alert lives on if a timer
    // block, the retry slot or the popup has taken it by then, and otherwise goes away here.
    control()->_postPlayableAlertForAsset(asset);
}

pf::Timer* GXDownloadPlayableAlertControl::retryTimer() { return retry().timer.get(); }

GXDownloadPlayableAlertControl* GXDownloadPlayableAlertControl::waitingControl() { return retry().control.get(); }

void GXDownloadPlayableAlertControl::_resetForTesting() { clearRetry(); }

void GXDownloadPlayableAlertControl::_postPlayableAlertForAsset(const pf::IRef<GXMediaAsset>& asset) {
    // There is no point in offering what is already playing.
    if (activePlayerPlays(asset)) return;
    _imageProxy = asset->imageProxy();
    // With the picture at hand, neither observers nor a time-out are needed.
    if (pf::Ref<KRXImage> image = _imageProxy ? _imageProxy->imageForImageSize(kArtworkSize) : nullptr) {
        _setAsset(asset);
        _setImage(std::move(image));
        _attemptPost();
        return;
    }
    // Set before the observers, which compare against it. Without a proxy there is no ID, both
    // handlers ignore what they receive, and the time-out alone moves the alert on.
    _imageID = _imageProxy ? _imageProxy->imageIDForImageSize(kArtworkSize) : std::nullopt;
    notifications().addObserverSelectorNameObject(this, &GXDownloadPlayableAlertControl::_imageUpdated, GXImageUpdated,
                                                  nullptr);
    notifications().addObserverSelectorNameObject(this, &GXDownloadPlayableAlertControl::_imageNotAvailable,
                                                  GXImageNotAvailable, nullptr);
    _setAsset(asset);
    _setImage(nullptr);
    // The timer keeps the alert alive while it waits for its artwork: nothing else holds it yet.
    pf::Ref<GXDownloadPlayableAlertControl> self(this);
    // The alert holds this timer and the timer's block holds the alert. _attemptPost() breaks that
    // circle by invalidating and dropping the timer.
    _imageLoadTimeout = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kImageLoadTimeout, false, [self](pf::Timer*) { self->_attemptPost(); });
}

void GXDownloadPlayableAlertControl::_setAsset(const pf::IRef<GXMediaAsset>& asset) {
    _asset = asset;
    const pf::Value attributes = GXTextAttributesForFontStyle(22, 0, nullptr, 2, 1);
    _titleControl->setTextWithAttributes(pf::format(GXLocalizedString("ReadyToPlay"), asset->title().value_or("")),
                                         attributes);
    _directionsControl->setTextWithAttributes(GXLocalizedString("PressMenuToWatchLater"), attributes);
    // The frames depend on how large the two texts turn out.
    setNeedsLayout();
}

void GXDownloadPlayableAlertControl::_setImage(pf::Ref<KRXImage> image) {
    // Null asks for the default picture, which serves both while waiting and after a failed load.
    if (!image && _imageProxy) image = _imageProxy->defaultImageForImageSize(kArtworkSize);
    _imageControl->setImage(std::move(image));
}

void GXDownloadPlayableAlertControl::_imageUpdated(pf::Notification* notification) {
    const pf::Value& imageID = notification->userInfo()[GXImageIDKey];
    // Announcements for other pictures arrive here as well and are dropped by ID.
    if (!_imageID || !imageID.isString() || imageID.stringValue() != *_imageID) return;
    // _attemptPost() can release what keeps the alert alive, yet this is still used afterwards to
    // remove the observers.
    pf::Ref<GXDownloadPlayableAlertControl> protectedThis(this);
    // A picture that comes after the time-out still replaces the default one, even in a posted
    // dialog; _attemptPost() then returns at once.
    _setImage(notification->userInfo()[GXImageKey].objectValueAs<KRXImage>());
    _attemptPost();
    notifications().removeObserver(this);
}

void GXDownloadPlayableAlertControl::_imageNotAvailable(pf::Notification* notification) {
    // Here the ID comes as the notification's object and not in its user info. An object of
    // another type gives null and is ignored.
    auto* imageID = dynamic_cast<GXImageIDObject*>(notification->object());
    if (!_imageID || !imageID || imageID->imageID() != *_imageID) return;
    pf::Ref<GXDownloadPlayableAlertControl> protectedThis(this);
    _setImage(nullptr);
    _attemptPost();
    notifications().removeObserver(this);
}

void GXDownloadPlayableAlertControl::_attemptPost() {
    // The time-out, the picture's arrival and its failure can each lead here; the first one
    // decides.
    if (_didAttemptPost) return;
    _didAttemptPost = true;
    // Clearing the time-out may drop the last other reference to this alert.
    pf::Ref<GXDownloadPlayableAlertControl> protectedThis(this);
    if (_imageLoadTimeout) _imageLoadTimeout->invalidate();
    _imageLoadTimeout = nullptr;
    if (_dialogShouldBePosted()) {
        _post();
        return;
    }
    // Drops whichever alert was waiting before, so the newest one takes the slot and the older one
    // is not posted from it.
    clearRetry();
    // The slot has the strong reference and the timer a weak one, so clearing the slot is enough
    // to release the alert.
    pf::Weak<GXDownloadPlayableAlertControl> weakThis(this);
    retry().control = protectedThis;
    retry().timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRetryInterval, true, [weakThis](pf::Timer* timer) {
            if (auto strong = weakThis.strongRef()) strong->_postIfReady(timer);
        });
}

void GXDownloadPlayableAlertControl::_postIfReady(pf::Timer*) {
    // Both branches may empty the retry slot, which can hold the last reference.
    pf::Ref<GXDownloadPlayableAlertControl> protectedThis(this);
    if (_dialogShouldBePosted())
        _post();
    else if (activePlayerPlays(_asset))
        clearRetry();
}

bool GXDownloadPlayableAlertControl::_dialogShouldBePosted() const {
    // Another dialog is not covered up, but an earlier alert of this kind does not block, because
    // _post() replaces it.
    if (GXDialog::isDialogCurrentlyPosted() && !GXDialog::isDialogPostedWithIdentifier(kGXDownloadPlayableAlertIdentifier))
        return false;
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activePlayer();
    // Music without a picture does not hold the alert back.
    if (player && player->playingVisualContent()) return false;
    return GXBackgroundTaskManager::okToDoBackgroundProcessing();
}

void GXDownloadPlayableAlertControl::_post() {
    pf::Ref<GXDownloadPlayableAlertControl> protectedThis(this);
    // Empties the slot whoever is in it, so posting one alert also ends the wait of another.
    clearRetry();
    // Closing the earlier alert first leaves one dialog under this identifier.
    GXDialog::dismissDialogWithIdentifier(kGXDownloadPlayableAlertIdentifier);
    postNotificationOnMainThreadNamed(kGXScreenSaverDismiss);
    auto popup = pf::make<GXPopupDialogControl>(kGXDownloadPlayableAlertIdentifier);
    popup->setExtraInsetSize(KRXNormFromSize(kExtraInset, kKRXReferenceResolution1080));
    popup->setContentView(protectedThis);
    GXDialog::postDialogWithControlIdentifierStyleOpaque(popup, kGXDownloadPlayableAlertIdentifier, kDialogStyle,
                                                         false);
}

void GXDownloadPlayableAlertControl::_playAsset() {
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = manager->playerForMediaAsset(_asset, &error);
    // Without a player the manager has nothing to show; the title stays in its list to pick.
    if (!player) return;
    manager->presentPlayer(player, pf::Value::dictionary({{"resumeMenuDisabled", true}}));
}

void GXDownloadPlayableAlertControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // Starts the guard period that gxEventAction() checks. Uptime is used, so setting the clock
    // does not shorten or stretch it.
    _activationTime = pf::Clock::currentUptime();
}

bool GXDownloadPlayableAlertControl::gxEventAction(GXEvent& event) {
    // Zero means not yet activated. For an alert activated at 100.0, a press at 101.2 is swallowed
    // and one at 101.6 is acted on.
    if (_activationTime == 0 || pf::Clock::currentUptime() - _activationTime < kEventGuard) return true;
    // Dismissing the dialog may release the popup and this control with it, while _playAsset()
    // still has to read _asset.
    pf::Ref<GXDownloadPlayableAlertControl> protectedThis(this);
    switch (event.remoteAction()) {
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton:
    case kGXRemotePlay:
        // The dialog goes first, so it is not left on top of the player.
        GXDialog::dismissDialogWithIdentifier(kGXDownloadPlayableAlertIdentifier);
        _playAsset();
        break;
    case kGXRemoteMenuButton: GXDialog::dismissDialogWithIdentifier(kGXDownloadPlayableAlertIdentifier); break;
    default: break;
    }
    // Reports even unused events as handled, so they do not go further while the alert is up.
    return true;
}

// Places everything from the top down with y up: artwork at the left, and title, directions and
// button centred in the column beside it. Of the size passed in, just the height is used; the
// width comes from the design.
pf::Value GXDownloadPlayableAlertControl::_computeFramesForSize(pf::Size size) const {
    const double H = size.height;
    const double width = screenWidth(kWidth);
    const bool tvShow = _asset && _asset->mediaType() == GXMediaType::TVShow();
    const pf::Size artwork{screenWidth(kArtworkWidth), screenHeight(tvShow ? kTVShowArtworkHeight : kArtworkHeight)};
    pf::Value frames = pf::Value::array();
    frames.append(frameEntry({0, std::floor(H - artwork.height), artwork.width, artwork.height}, _imageControl));

    const double columnStart = artwork.width + screenWidth(kTextGap);
    const double remaining = width - columnStart;
    // Where design and screen units agree, the column starts at 167 + 70 = 237, is 786 - 237 = 549
    // wide and has its centre at 237 + 274 = 511.
    const double centre = columnStart + std::floor(remaining / 2);
    const pf::Size maxSize{remaining, screenHeight(kTextMaxHeight)};
    // Fits a control and hangs it from top, returning the frame so that the next one can go below.
    // With H = 279, a title of 400 x 30 lands at x = 311, y = 249, and the directions start 20
    // lower, at 229.
    auto centred = [&](const pf::Ref<GXControl>& control, double top) {
        pf::Size fit = control->sizeThatFits(maxSize);
        pf::Rect frame{centre - std::floor(fit.width * 0.5), top - fit.height, fit.width, fit.height};
        frames.append(frameEntry(frame, control));
        return frame;
    };
    pf::Rect title = centred(_titleControl, H);
    pf::Rect directions = centred(_directionsControl, title.origin.y - screenHeight(kDirectionsGap));
    centred(_playButton, directions.origin.y - screenHeight(kButtonGap));
    return frames;
}

pf::Size GXDownloadPlayableAlertControl::sizeThatFits(pf::Size proposed) const {
    // Measuring and layout share one computation, so the reported size matches what
    // layoutSubcontrols() places.
    return computeSizeThatFitsControlFrames(_computeFramesForSize(proposed));
}

void GXDownloadPlayableAlertControl::layoutSubcontrols() {
    layoutSubcontrolsWithControlFrames(_computeFramesForSize(bounds().size));
}

std::string GXDownloadPlayableAlertControl::accessibilityLabel() const {
    // The button is left out here because accessibilityControls() offers it as an element of its
    // own.
    return GXAXJoinLabels(_titleControl->accessibilityLabel(), _directionsControl->accessibilityLabel());
}

pf::KeyValueArray<GXControl> GXDownloadPlayableAlertControl::accessibilityControls() const {
    // The lambdas hold the button itself and not this, so the array stays usable if it outlives
    // the alert.
    pf::Ref<GXControl> button = _playButton;
    return pf::KeyValueArray<GXControl>(
        [] { return int32_t(1); }, [button](int32_t) -> GXControl* { return button.get(); },
        [button](const GXControl* control) {
            return control == button.get() ? int32_t(0) : pf::KeyValueArray<GXControl>::kNotFound;
        });
}
