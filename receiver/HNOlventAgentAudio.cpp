// Streamed audio and presentations: a sender's sound played by the receiver service and shown
// by the streamed-audio player, and the screen the service draws a sender's photos into.
#include "receiver/HNOlventAgent.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXLog.h"
#include "receiver/HNOlventPresentationController.h"
#include "receiver/VQMelviraPlayer.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"

namespace {

constexpr const char* kLog = "Olvent";

// Gives null when the manager's streamed-audio player is not a VQMelviraPlayer. The callers test
// for that and still report success, so a metadata or progress update without such a player is
// dropped quietly.
pf::Ref<VQMelviraPlayer> streamedAudioPlayer() {
    return pf::dynamicCast<VQMelviraPlayer>(GXMediaPlayerManager::sharedInstance()->melviraAudioPlayer());
}

// False covers three cases: no player, a player without media, and media without video. A caller
// that must tell a missing player apart has to test for it separately, as
// olventUIStartAudioOutputParams does.
bool hasVideo(const pf::Ref<GXMediaPlayer>& player) {
    pf::IRef<GXMediaAsset> asset = player ? player->media() : nullptr;
    return asset && asset->hasVideoContent();
}

}  // namespace

// MARK: Streamed audio

std::optional<int32_t> HNOlventAgent::olventUIStartAudioOutputParams(const pf::Value&, pf::Value*) {
    _KRXForceLog(5, kLog, "Olvent starting audio");
    auto manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<GXMediaPlayer> active = manager->activePlayer();
    // A video session keeps its screen; so does music, which goes on under the stream's.
    if (!_videoPlayer && (!active || hasVideo(active))) manager->endPresentation();

    pf::Ref<VQMelviraPlayer> streamed = streamedAudioPlayer();
    pf::Ref<GXMediaPlayer> audio = manager->activeAudioPlayer();
    // The streamed player is exempt: a sender that starts audio again while its own stream is the
    // active audio must not have that stream stopped here.
    if (audio && audio != streamed) (void)audio->setStateWithError(kGXMediaPlayerStateStopped, nullptr);

    // Flag first, then the observer, because _updatePlayerStateObserving reads _audioStarted. With
    // both in place before started(), a state change caused by that call already reaches
    // _playerStateChanged.
    _audioStarted = true;
    _updatePlayerStateObserving();
    if (streamed) streamed->started();
    // Asked for again instead of reusing active, since the calls above may have put another player
    // in front.
    if (pf::Ref<GXMediaPlayer> now = manager->activePlayer())
        now->setPlayerSpecificOptions(pf::Value::dictionary({{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, false}}));
    return kOlventStatusSuccess;
}

std::optional<int32_t> HNOlventAgent::olventUIStopAudio(const pf::Value&) {
    _KRXForceLog(5, kLog, "Olvent stopping audio");
    // Cleared before stopped(), so that without a video session the state observer is already gone
    // when the streamed player stops, and the sender that asked for the stop gets no stop event in
    // return.
    _audioStarted = false;
    _updatePlayerStateObserving();
    if (pf::Ref<VQMelviraPlayer> streamed = streamedAudioPlayer()) streamed->stopped();
    return kOlventStatusSuccess;
}

std::optional<int32_t> HNOlventAgent::olventUIUpdateAudioMetaData(const pf::Value& metadata) {
    if (pf::Ref<VQMelviraPlayer> streamed = streamedAudioPlayer()) streamed->updateMetaData(metadata);
    return kOlventStatusSuccess;
}

std::optional<int32_t> HNOlventAgent::olventUIUpdateAudioProgressDuration(double elapsed, double duration) {
    if (pf::Ref<VQMelviraPlayer> streamed = streamedAudioPlayer()) streamed->updateProgressDuration(elapsed, duration);
    return kOlventStatusSuccess;
}

// MARK: Presentations

pf::Ref<HNOlventPresentationController> HNOlventAgent::_presentationController() {
    // Walks the labelled controllers from the end of the list, so of two matching screens the
    // later one is taken. The cast passes over a controller that has the label but another type.
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return nullptr;
    auto labelled = stack->controllersLabeled(kHNOlventPresentationControllerLabel);
    for (auto it = labelled.rbegin(); it != labelled.rend(); ++it)
        if (auto screen = pf::dynamicCast<HNOlventPresentationController>(*it)) return screen;
    return nullptr;
}

// A denial returns before any player, speaker route or screen is touched. A second start while the
// screen is up finds it by its label and reuses it, so no second controller is pushed.
std::optional<int32_t> HNOlventAgent::olventUIStartPresentationOutputParams(const pf::Value& parameters,
                                                                            pf::Value* output) {
    if (int32_t denied = _allowInterruption()) {
        _KRXForceLog(5, kLog, "Olvent interruption for presentation denied: %d", denied);
        return denied;
    }
    olventUIActivity();
    // The sender's presentation sound plays on the box, not on the chosen speakers.
    if (KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
        speakers && speakers->areAlternateSpeakersSelected())
        speakers->disableSelectedRoute();
    _KRXForceLog(5, kLog, "Olvent starting presentation");

    auto manager = GXMediaPlayerManager::sharedInstance();
    if (!_videoPlayer) {
        pf::Ref<GXMediaPlayer> active = manager->activePlayer();
        // Music, a player without visual content, goes on playing and loses just its screen. With
        // no active player, or one that shows pictures, the whole presentation ends.
        if (!active || active->playingVisualContent())
            manager->endPresentation();
        else
            manager->removePresentation();
    }
    const pf::Value& hasAudio = parameters["hasAudio"];
    if (hasAudio.isBool() && hasAudio.boolValue()) {
        // With sound announced, the active player is stopped unless it belongs to the video
        // session or is the streamed-audio player. A missing or non-boolean hasAudio counts as a
        // silent presentation and stops nothing here.
        pf::Ref<GXMediaPlayer> active = manager->activePlayer();
        pf::Ref<GXMediaPlayer> streamed = manager->melviraAudioPlayer();
        if (active && active != _videoPlayer && active != streamed)
            (void)active->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }

    pf::Ref<HNOlventPresentationController> screen = _presentationController();
    if (!screen) {
        screen = pf::make<HNOlventPresentationController>();
        screen->addLabel(kHNOlventPresentationControllerLabel);
        if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
            stack->pushController(screen);
    }
    // The caller may pass no output; the screen is then still put up, and just the layer is not
    // handed back.
    if (output)
        output->setObjectForKey(pf::Value(pf::Ref<PFLayer>(screen->presentationLayer())), "presentationLayer");
    return kOlventStatusSuccess;
}

std::optional<int32_t> HNOlventAgent::olventUIStopPresentation(const pf::Value&) {
    _KRXForceLog(5, kLog, "Olvent stopping presentation");
    if (pf::Ref<HNOlventPresentationController> screen = _presentationController()) screen->stopPresentation();
    return kOlventStatusSuccess;
}

std::optional<int32_t> HNOlventAgent::olventUIShowProgress() {
    olventUIActivity();
    if (pf::Ref<HNOlventPresentationController> screen = _presentationController()) screen->showProgress();
    return kOlventStatusSuccess;
}

std::optional<int32_t> HNOlventAgent::olventUIHideProgress() {
    olventUIActivity();
    if (pf::Ref<HNOlventPresentationController> screen = _presentationController()) screen->hideProgress();
    return kOlventStatusSuccess;
}
