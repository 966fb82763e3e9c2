/*
 * Shows a right-aligned menu over a running photo slideshow. Activation obtains a player, merges
 * the options collected so far into it, puts its visuals behind the menu and starts it;
 * deactivation takes all of that down. Options go to the player while there is one and are
 * otherwise held for the next. A theme switch is a chain of callbacks: wait for a running slide
 * move, fade to black, change the theme, fade back. _themeSwitchInFlight guards that chain, and
 * theme requests or changed visuals that arrive meanwhile wait for its end.
 */
#include "ui/lists/GXOstrelMenuView.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/slideshow/MROstrelLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXListView.h"

namespace {

constexpr int32_t kRightAlignedList = 2;
constexpr double kGradientAlpha = 0.8;
constexpr double kShroudFadeDuration = 0.25;
constexpr int32_t kStateStopped = 0;
constexpr int32_t kStatePaused = 1;
constexpr int32_t kStatePlaying = 3;
// Themes whose slides move between photos; a switch waits until the running move has ended.
constexpr const char* kThemesWithSlideTransitions[] = {"Classic", "KenBurns"};

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

pf::Value dictionaryOrEmpty(const pf::Value& value) { return value.isDictionary() ? value : pf::Value::dictionary(); }

}  // namespace

GXOstrelMenuView::GXOstrelMenuView(pf::Ref<GXPhotoMediaCollection> collection)
    : GXMenuView(kRightAlignedList), _collection(std::move(collection)), _optionsForNextPlayer(pf::Value::dictionary()) {
    if (GXScrollControl* scroller = list() ? list()->parentScrollControl() : nullptr) scroller->setUseRealMasks(true);
    _listBackgroundControl = GXImageControl::imageControl();
    _listBackgroundControl->setImage(GXThemeInfo::sharedTheme()->_krxImageForFileOfType("GradientForScreenSaver", "png"));
    _listBackgroundControl->setAlpha(kGradientAlpha);
    insertSubviewAtIndex(_listBackgroundControl, 0);
    // The shroud is created transparent and outside the view tree; only a theme switch inserts it,
    // and _endThemeSwitch takes it out again.
    _fadeThroughBlackShroudControl = GXControl::control();
    _fadeThroughBlackShroudControl->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    _fadeThroughBlackShroudControl->setAlpha(0);
}

pf::Ref<GXOstrelMenuView> GXOstrelMenuView::initWithMediaCollection(pf::Ref<GXPhotoMediaCollection> collection) {
    return pf::make<GXOstrelMenuView>(std::move(collection));
}

GXOstrelMenuView::~GXOstrelMenuView() {
    notifications().removeObserver(this);
    if (_slideshowPhotoPlayer) (void)_slideshowPhotoPlayer->setStateWithError(kStateStopped, nullptr);  // nothing to report to
}

// MARK: Activation

void GXOstrelMenuView::controlWasActivated() {
    GXMenuView::controlWasActivated();
    // A second activation without a stop in between keeps the running player.
    if (_slideshowPhotoPlayer || !_collection) return;
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    if (!manager) return;
    pf::Ref<GXMediaPlayer> player = manager->playerForMediaAssetAtIndexInTrackList(-1, _collection->photoAssets(), nullptr);
    if (!player) return;  // a plain menu over the gradient
    _slideshowPhotoPlayer = player;

    pf::Value options = dictionaryOrEmpty(player->playerSpecificOptions());
    // Later writes win: options asked for before activation override the player's own, and the
    // keys forced below override both.
    for (const auto& [key, value] : _optionsForNextPlayer.dictionaryValue()) options.setObjectForKey(value, key);
    _optionsForNextPlayer = pf::Value::dictionary();
    for (const char* key : {GXPhotoPlayerUseForScreenSaver, GXPhotoPlayerDisableLoadingSpinnerKey,
                            kGXOstrelPhotoPlayerDisableAutoFacesKey, GXOstrelPhotoPlayerSuppressSaylineContent})
        options.setObjectForKey(true, key);
    player->setPlayerSpecificOptions(options);
    player->setRepeatMode(_loopPhotos ? 1 : 0);
    // Only this player's notices are observed, and from before its visuals are first fetched, so a
    // change after that is not missed.
    notifications().addObserverSelectorNameObject(this, &GXOstrelMenuView::_playerVisualsChanged,
                                                  kGXMediaPlayerVisualControlChanged, player.get());
    _insertSlideshowPreview();
    playSlideshow();
}

void GXOstrelMenuView::controlWasDeactivated() {
    GXMenuView::controlWasDeactivated();
    stopSlideshow();
}

void GXOstrelMenuView::layoutSubcontrols() {
    GXMenuView::layoutSubcontrols();
    pf::Rect screen = GXScreen::drawingBounds();
    _listBackgroundControl->setFrame(screen);
    // The preview keeps the shape of 1280 by 720 and fills the screen's width: a screen 1920 wide
    // gives a scale of 1.5, hence 1920 by 1080.
    pf::Rect previewFrame(pf::Point(0, 0), GXSizeScaledRounded(screen.size.width / 1280.0, 1280, 720));
    if (_slideshowPreview) _slideshowPreview->setFrame(previewFrame);
    // The shroud covers just the preview, and needs a frame only while a switch has it in the view
    // tree.
    if (_fadeThroughBlackControlNeedsLayout) _fadeThroughBlackShroudControl->setFrame(previewFrame);
}

// MARK: Playback

void GXOstrelMenuView::_setPlayerState(int32_t state) {
    // A player that cannot change state leaves the slideshow as it is; the menu goes on.
    if (_slideshowPhotoPlayer) (void)_slideshowPhotoPlayer->setStateWithError(state, nullptr);
}

void GXOstrelMenuView::playSlideshow() {
    // A switch holds the renderer paused behind the fade and plays it again itself once the new
    // theme is set.
    if (_themeSwitchInFlight) return;
    _setPlayerState(kStatePlaying);
}

void GXOstrelMenuView::stopSlideshow() {
    // Observation ends first, so no notice can rebuild the preview while it is being taken down.
    notifications().removeObserver(this);
    _setPlayerState(kStateStopped);
    // Cleared before the preview is removed, because _removeSlideshowPreview pauses the player it
    // finds and would otherwise follow the stop with a pause.
    _slideshowPhotoPlayer = nullptr;
    _removeSlideshowPreview();
    if (!_themeSwitchInFlight) return;
    // A switch cut short by the stop would otherwise hold every later request back. The theme
    // asked for last is kept for the next player, as one asked for before activation is.
    std::optional<std::string> theme = std::exchange(_newlyRequestedThemeKey, std::nullopt);
    if (!theme) theme = _nextSlideshowThemeKey;
    _endThemeSwitch();
    // The player is gone by now, so this lands in _optionsForNextPlayer. If a switch to Classic
    // was still fading out when KenBurns was asked for, KenBurns is kept.
    if (theme) _setOption(GXPhotoPlayerSlideshowStyle, *theme);
}

void GXOstrelMenuView::toggleSlideshowPlayback() {
    if (!_slideshowPhotoPlayer) return;
    // Any state other than playing, stopped included, leads to playing.
    _setPlayerState(_slideshowPhotoPlayer->playerState() == kStatePlaying ? kStatePaused : kStatePlaying);
}

void GXOstrelMenuView::setMuted(bool muted) {
    if (_slideshowPhotoPlayer) _slideshowPhotoPlayer->setMuted(muted);
}

void GXOstrelMenuView::setLoopPhotos(bool loop) {
    // Remembered without a player too; controlWasActivated passes it on to the next one.
    _loopPhotos = loop;
    if (_slideshowPhotoPlayer) _slideshowPhotoPlayer->setRepeatMode(loop ? 1 : 0);
}

void GXOstrelMenuView::switchToNewMenu() {
    if (list()) list()->reload();
}

// MARK: Options

pf::Value GXOstrelMenuView::_options() const {
    if (!_slideshowPhotoPlayer) return _optionsForNextPlayer;
    return dictionaryOrEmpty(_slideshowPhotoPlayer->playerSpecificOptions());
}

void GXOstrelMenuView::_setOption(const std::string& key, pf::Value value) {
    // The whole dictionary is read, changed in one key and written back, so the other options
    // survive.
    pf::Value options = _options();
    options.setObjectForKey(std::move(value), key);
    if (_slideshowPhotoPlayer) _slideshowPhotoPlayer->setPlayerSpecificOptions(options);
    else _optionsForNextPlayer = options;
}

std::string GXOstrelMenuView::currentTheme() const { return _options()[GXPhotoPlayerSlideshowStyle].stringValue(); }

void GXOstrelMenuView::switchToTransition(const std::string& transition) {
    if (transition.empty()) return;
    _setOption(kGXPhotoPlayerSlideTransitionStyleKey, transition);
}

std::string GXOstrelMenuView::currentTransitions() const {
    return _options()[kGXPhotoPlayerSlideTransitionStyleKey].stringValue();
}

void GXOstrelMenuView::setMusicServerIDPlaylistIDPlaylistRef(const pf::Value& serverID, const pf::Value& playlistID,
                                                             const pf::Value& playlistRef) {
    // Starts from an empty dictionary, so a part passed as null is also forgotten if an earlier
    // call had set it.
    pf::Value music = pf::Value::dictionary();
    if (!serverID.isNull()) music.setObjectForKey(serverID, kGXPhotoPlayerMusicServerIDKey);
    if (!playlistID.isNull()) music.setObjectForKey(playlistID, kGXPhotoPlayerMusicPlaylistIDKey);
    if (!playlistRef.isNull()) music.setObjectForKey(playlistRef, kGXPhotoPlayerMusicCollectionRefKey);
    _setOption(kGXPhotoPlayerMusicServerAndPlaylistKey, music);
}

pf::Value GXOstrelMenuView::musicServerID() const {
    return _options()[kGXPhotoPlayerMusicServerAndPlaylistKey][kGXPhotoPlayerMusicServerIDKey];
}

pf::Value GXOstrelMenuView::playlistID() const {
    return _options()[kGXPhotoPlayerMusicServerAndPlaylistKey][kGXPhotoPlayerMusicPlaylistIDKey];
}

void GXOstrelMenuView::setTimePerSlide(double seconds) { _setOption(kGXPhotoPlayerSecondsPerSlideKey, seconds); }

// MARK: The preview

MROstrelLayer* GXOstrelMenuView::_rendererLayer() const {
    // Null without a preview, or when the preview draws through another kind of layer. The theme
    // code takes that to mean there is no renderer to fade.
    return _slideshowPreview ? dynamic_cast<MROstrelLayer*>(_slideshowPreview->layer()) : nullptr;
}

void GXOstrelMenuView::_insertSlideshowPreview() {
    if (!_slideshowPhotoPlayer) return;
    _slideshowPreview = pf::dynamicCast<GXControl>(_slideshowPhotoPlayer->visuals());
    if (!_slideshowPreview) return;
    _slideshowPreview->setAcceptsFocus(false);
    // Index 0 puts the preview beneath the gradient, which the constructor had inserted at the
    // bottom.
    insertSubviewAtIndex(_slideshowPreview, 0);
    setNeedsLayout();
}

void GXOstrelMenuView::_removeSlideshowPreview() {
    // This takes off a fade that is still running; its completion then sees an unfinished
    // animation and returns.
    _fadeThroughBlackShroudControl->layer()->removeAllAnimations();
    _setPlayerState(kStatePaused);
    if (_slideshowPreview) _slideshowPreview->removeFromSuperview();
    _slideshowPreview = nullptr;
}

void GXOstrelMenuView::_rebuildSlideshowPreview() {
    if (!_slideshowPhotoPlayer) return;
    // Read before the removal, which pauses the player: a playing show goes from 3 to 1 and back
    // to 3.
    int32_t state = _slideshowPhotoPlayer->playerState();
    _removeSlideshowPreview();
    _insertSlideshowPreview();
    _setPlayerState(state);
}

void GXOstrelMenuView::_playerVisualsChanged(pf::Notification*) {
    // Replacing the preview in the middle of a fade would break the switch, so the change is only
    // noted and _fadeInAnimationCompleted acts on it.
    if (_themeSwitchInFlight) _playerVisualsChangedDuringSwitch = true;
    else _rebuildSlideshowPreview();
}

// MARK: Theme switch

bool GXOstrelMenuView::switchToThemeKey(const std::string& themeKey) {
    // Without a renderer there is nothing to fade, so the theme is simply stored as an option.
    if (!_rendererLayer()) {
        _setOption(GXPhotoPlayerSlideshowStyle, themeKey);
        return true;
    }
    if (_themeSwitchInFlight) {
        // Only the latest waiting request is kept. False tells the caller that the theme is
        // queued, not started.
        _newlyRequestedThemeKey = themeKey;
        return false;
    }
    _themeSwitchInFlight = true;
    _nextSlideshowThemeKey = themeKey;
    // The work starts from the main run loop after this call has returned. The weak reference lets
    // the view go away before then.
    pf::RunLoop::performOnMainThread([weak = pf::Weak<GXOstrelMenuView>(this)] {
        if (auto view = weak.strongRef()) view->_prepareToBeginTransitionToNewTheme();
    });
    return true;
}

void GXOstrelMenuView::_prepareToBeginTransitionToNewTheme() {
    MROstrelLayer* layer = _rendererLayer();
    // The preview may have gone since the request was made.
    if (!layer) return _endThemeSwitch();
    std::string theme = currentTheme();
    bool movesBetweenSlides = false;
    for (const char* name : kThemesWithSlideTransitions) movesBetweenSlides |= theme == name;
    if (movesBetweenSlides && layer->isInTransition()) {
        layer->whenTransitionIsFinishedSendActionToTarget([weak = pf::Weak<GXOstrelMenuView>(this)] {
            if (auto view = weak.strongRef()) view->_ostrelLayerTransitionIsFinished();
        });
        return;
    }
    _beginTransitionToNewTheme();
}

void GXOstrelMenuView::_ostrelLayerTransitionIsFinished() {
    if (!_themeSwitchInFlight) return;  // the show was stopped meanwhile
    _beginTransitionToNewTheme();
}

void GXOstrelMenuView::_fadeShroud(double from, double to,
                                   void (GXOstrelMenuView::*completion)(pf::Animation&, bool)) {
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(from);
    fade->setToValue(to);
    fade->setDuration(kShroudFadeDuration);
    // Filling both ways and staying attached holds the final opacity after the fade ends. The
    // control's alpha is set to the same value below, so the two agree.
    fade->setFillMode(pf::FillMode::Both);
    fade->setRemovedOnCompletion(false);
    fade->setDelegate(pf::IRef<pf::AnimationDelegate>(
        GXInvocationAnimationDelegate::delegateWithTargetStartSelectorEndSelector(
            this, static_cast<void (GXOstrelMenuView::*)(pf::Animation&)>(nullptr), completion)));
    _fadeThroughBlackShroudControl->setAlpha(to);
    // The fixed key makes the fade back replace the fade to black, which is still attached.
    _fadeThroughBlackShroudControl->layer()->addAnimationForKey(fade, "opacity");
}

void GXOstrelMenuView::_beginTransitionToNewTheme() {
    MROstrelLayer* layer = _rendererLayer();
    if (!layer) return _endThemeSwitch();
    // Holds the old slide still while it is covered.
    layer->pause();
    if (!_fadeThroughBlackShroudControl->superview()) {
        // The shroud goes directly above the preview and so below the gradient and the list. With
        // the preview at index 0 it is inserted at 1, and the menu stays visible during the fade.
        size_t above = 0;
        const auto& children = subviews();
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] == _slideshowPreview) above = i + 1;
        insertSubviewAtIndex(_fadeThroughBlackShroudControl, above);
    }
    _fadeThroughBlackControlNeedsLayout = true;
    setNeedsLayout();
    _fadeShroud(0, 1, &GXOstrelMenuView::_fadeOutAnimationCompleted);
}

// A fade that was taken off before its end belongs to a switch the stop has already ended.
void GXOstrelMenuView::_fadeOutAnimationCompleted(pf::Animation&, bool finished) {
    if (!finished || !_themeSwitchInFlight) return;
    std::string theme;
    if (_nextSlideshowThemeKey) theme = *_nextSlideshowThemeKey;
    else if (KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared()) theme = settings->ostrelSlideshowStyle();
    // The preview is fully black at this point, so the change of theme and the restart below are
    // not seen.
    _setOption(GXPhotoPlayerSlideshowStyle, theme);
    _nextSlideshowThemeKey.reset();
    if (MROstrelLayer* layer = _rendererLayer()) {
        layer->gotoBeginning();
        layer->warmupRenderer();
        layer->play();
    }
    // The fade back starts in a later call on the main thread, after the renderer has been told to
    // warm up and play.
    pf::RunLoop::performOnMainThread([weak = pf::Weak<GXOstrelMenuView>(this)] {
        if (auto view = weak.strongRef()) view->_finishTransitionToNewTheme();
    });
}

void GXOstrelMenuView::_finishTransitionToNewTheme() {
    // The slideshow may have been stopped between the scheduling and this call.
    if (!_themeSwitchInFlight) return;
    _fadeShroud(1, 0, &GXOstrelMenuView::_fadeInAnimationCompleted);
}

void GXOstrelMenuView::_fadeInAnimationCompleted(pf::Animation&, bool finished) {
    if (!finished || !_themeSwitchInFlight) return;
    // The switch ends first: rebuilding the preview takes the shroud's animations off, which
    // reports this fade again.
    bool rebuild = _playerVisualsChangedDuringSwitch;
    _endThemeSwitch();
    if (rebuild) _rebuildSlideshowPreview();
    // The request is taken out of its slot before it is used, so the end of the next switch does
    // not run it again.
    if (std::optional<std::string> waiting = std::exchange(_newlyRequestedThemeKey, std::nullopt))
        (void)switchToThemeKey(*waiting);  // no switch is under way now, so it is taken
}

// Resets the state of one switch but leaves _newlyRequestedThemeKey alone: stopSlideshow has
// already taken it by then, and _fadeInAnimationCompleted reads it afterwards.
void GXOstrelMenuView::_endThemeSwitch() {
    _playerVisualsChangedDuringSwitch = false;
    _fadeThroughBlackShroudControl->removeFromSuperview();
    _fadeThroughBlackControlNeedsLayout = false;
    _themeSwitchInFlight = false;
    _nextSlideshowThemeKey.reset();
}
