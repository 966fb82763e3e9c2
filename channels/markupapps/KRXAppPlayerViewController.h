#pragma once

#include "channels/markupapps/KRXAppStoreAcquisitionInterface.h"
#include "channels/markupapps/KRXAppViewController.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/markupkit/LKAppDOMPlayer.h"
#include "ui/controllers/GXController.h"

#include <cstdint>
#include <vector>

class GXMediaPlayer;
class KRXAppAVAsset;
class KRXDataItem;
class LKAssetElement;
class LKMediaElement;
class LKPlaylistElement;
class LKTimelineEventElement;
class LKViewElement;
namespace pf {
class Notification;
}

// The template screen of a playlist: no view of its own; the playlist's videos play full screen
// through the box's video player, or a store item first goes through the store's acquisition
// screen, which starts its playback. The player's states reach the script as the kit's player
// events, and a video with a scenes timeline plays scene by scene, each scene's texts and times
// written into the playing item. The player's stop takes the document off the application's
// stack. Main thread.
class KRXAppPlayerViewController final : public pf::Object,
                                         public KRXAppViewController,
                                         public LKAppPlayerDelegate,
                                         public KRXMusicStoreAcquisitionControllerDelegate {
public:
    KRXAppPlayerViewController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);

    const pf::Ref<LKPlaylistElement>& playlistElement() const { return _playlistElement; }
    size_t activeSceneIndex() const { return _activeSceneIndex; }
    bool playerHooksConfigured() const { return _playerHooksConfigured; }
    // The store item being acquired; none once its player is presented or its acquisition ended.
    const pf::Ref<KRXAppAVAsset>& lumoraAssetBeingAcquired() const { return _lumoraAssetBeingAcquired; }
    pf::Ref<GXController> acquisitionController() const { return _acquisitionController.strongRef(); }

    // KRXAppViewController
    pf::Ref<GXControl> view() override { return nullptr; }
    pf::Ref<pf::Object> backgroundAudio() override { return nullptr; }
    void loadWithCompletion(std::function<void()> completion) override;
    KRXAppDocumentController* parentController() const override;
    void setParentController(KRXAppDocumentController* controller) override;

    // LKAppPlayerDelegate
    pf::Ref<LKMediaElement> currentAVMediaElementForPlayer(LKAppDOMPlayer* player) override;

    // KRXMusicStoreAcquisitionControllerDelegate
    pf::Value acquisitionControllerWillPresentPlayerWithItemPlayerOptions(GXController& acquisitionController,
                                                                         const pf::Ref<KRXDataItem>& item,
                                                                         const pf::Value& options) override;

private:
    ~KRXAppPlayerViewController() override;

    // What the video player plays: the application asset, and the store's item when the asset
    // came through the store's acquisition.
    struct CurrentMedia {
        pf::Ref<KRXAppAVAsset> asset;
        pf::Ref<KRXDataItem> dataItem;
    };

    void _playItems(const std::vector<pf::Ref<LKMediaElement>>& items);
    void _acquireStoreItem(const pf::Ref<LKMediaElement>& item, const LKAssetElement& storeAsset);
    void _acquisitionControllerFreed();
    void _showNothingToPlay(const char* description);
    void _configurePlayerHooks(bool on, bool handleScenes);
    CurrentMedia _currentMedia() const;
    void _playerStateChanged(pf::Notification* notification);
    void _playerAssetWillChange(pf::Notification* notification);
    void _playerAssetChanged(pf::Notification* notification);
    void _playerProgressChanged(pf::Notification* notification);
    void _playerTimeSkipped(pf::Notification* notification);
    void _sendPlayerStateChange(GXMediaPlayer& player, int64_t code);
    void _dispatch(const pf::Ref<LKViewElement>& element, int64_t type, const pf::Value& extraInfo);
    void _selectNewScene(GXMediaPlayer& player, const CurrentMedia& media, bool forward);
    void _removeDocument();

    pf::Weak<KRXAppDocumentController> _parentController;
    pf::Ref<LKPlaylistElement> _playlistElement;
    pf::Ref<LKAppDOMPlayer> _appPlayer;
    std::vector<pf::Ref<LKMediaElement>> _avItems;
    pf::Ref<KRXAppAVAsset> _lumoraAssetBeingAcquired;
    // The store's screen owns itself on the stack; it tells its end through the freed block.
    pf::Weak<GXController> _acquisitionController;
    bool _playerHooksConfigured = false;
    bool _playerSessionActive = false;
    size_t _activeSceneIndex = 0;
    bool _lastSceneStateChangedToPlaying = false;
    double _lastElapsedTime = 0;
};

// A scene of a timeline: where it starts and how long it lasts, in seconds into the media.
struct KRXAppScene {
    double offset = 0;
    double duration = 0;
    double end() const { return offset + duration; }
    bool contains(double t) const { return offset <= t && t <= end(); }
};
KRXAppScene KRXAppSceneOfEvent(const LKTimelineEventElement& event);
