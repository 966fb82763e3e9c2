#pragma once

#include "media/model/GXPlayerDelegate.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTPlayerControlling.h"

#include <cstdint>
#include <mutex>
#include <vector>

class GXControllerStack;
class GXMediaPlayer;
class WQUYTLoadWaitController;
class WQUYTVideoPlaybackAspect;
namespace pf {
class Error;
class Notification;
}  // namespace pf

// What is playing, so that playback can be taken up again from the menu shown over it.
class WQUYTPlayerMemento final : public pf::Object {
public:
    using TrackList = std::vector<pf::Ref<WQUYTMediaAsset>>;

    WQUYTPlayerMemento(int32_t mediaIndex, TrackList trackList)
        : _mediaIndex(mediaIndex), _trackList(std::move(trackList)) {}

    // While the player waits, paused or dropped, behind the related-videos menu.
    bool isPlaybackRestorable() const { return _isPlaybackRestorable; }
    void setIsPlaybackRestorable(bool restorable) { _isPlaybackRestorable = restorable; }
    int32_t mediaIndex() const { return _mediaIndex; }
    void setMediaIndex(int32_t index) { _mediaIndex = index; }
    // Read and replaced as a whole.
    TrackList trackList() const;
    void setTrackList(TrackList trackList);
    // The list's video at mediaIndex; null outside the list.
    pf::Ref<WQUYTMediaAsset> currentAsset() const;

private:
    bool _isPlaybackRestorable = false;
    int32_t _mediaIndex;
    mutable std::mutex _lock;
    TrackList _trackList;
};

// The list screen behind the playback. Both are optional.
class WQUYTVideoPlaybackAspectDelegate {
public:
    // Whether a further page of the playing list is being loaded; a delegate that does not page
    // answers NO, which ends the list as it stands.
    virtual bool loadMoreAssetsForVideoPlaybackAspect(WQUYTVideoPlaybackAspect&) { return false; }
    // Before the playback ends; the aspect's current asset and context are still those played.
    virtual void playbackWillEndForVideoPlaybackAspectError(WQUYTVideoPlaybackAspect&, const pf::Error*) {}

protected:
    ~WQUYTVideoPlaybackAspectDelegate() = default;
};

// How a list screen of the channel plays its videos: one video, or a list from a chosen video
// that pages in further videos while it plays. It presents the player full screen, shows the
// related-videos menu when a video ends or Menu is pressed (the player waiting behind it), shows a
// wait screen when the list's last loaded video has ended while more are on their way, and asks
// before a restricted video plays unless the user has agreed lately. Main thread.
class WQUYTVideoPlaybackAspect final : public pf::Object,
                                       public WQUYTPlayerControlling,
                                       public GXPlayerDelegate {
public:
    // What the player does when the last video of its list ends: keeps it.
    static constexpr int32_t kPlaylistEndActionHold = 2;

    explicit WQUYTVideoPlaybackAspect(const pf::Ref<GXControllerStack>& controllerStack);

    // One video; a restricted one only with the user's consent.
    void playbackAssetContext(const pf::Ref<WQUYTMediaAsset>& asset, pf::Value context);
    // The list from the index, paged in further as it plays.
    void playbackAssetAtIndexInPlaylistContext(int32_t index, const std::vector<pf::Ref<WQUYTMediaAsset>>& playlist,
                                               pf::Value context);
    void appendAssets(const std::vector<pf::Ref<WQUYTMediaAsset>>& assets);

    pf::Ref<WQUYTMediaAsset> currentAsset() const;
    bool isWaitingForMoreAssets() const;
    // Which list is playing, as its starter named it; null when nothing plays.
    const pf::Value& context() const { return _context; }
    void setDelegate(pf::IWeak<WQUYTVideoPlaybackAspectDelegate> delegate) { _delegate = std::move(delegate); }
    bool showsRelatedMenu() const { return _showsRelatedMenu; }
    void setShowsRelatedMenu(bool shows) { _showsRelatedMenu = shows; }
    const pf::Ref<GXMediaPlayer>& player() const { return _player; }
    const pf::Ref<WQUYTPlayerMemento>& memento() const { return _memento; }
    WQUYTLoadWaitController* loadWaitController() const { return _loadWaitController.get(); }

    bool canResumePlayback() override;
    void resumeYTPlayback() override;
    void playYTAssetAgain(const pf::Ref<WQUYTMediaAsset>& asset) override;
    void abandonYTPlayback() override;

    // Menu during playback: the related-videos menu over the paused player.
    bool menuActionForPlayer(const pf::Ref<pf::Object>& player) override;

private:
    ~WQUYTVideoPlaybackAspect() override;

    // The user's consent to a restricted video: given lately, or asked for now.
    static bool consentToInappropriateContent();
    void startList(int32_t index, const std::vector<pf::Ref<WQUYTMediaAsset>>& playlist, pf::Value context);
    pf::Ref<GXMediaPlayer> _playerForAssetAtIndexInPlaylist(int32_t index,
                                                            const std::vector<pf::Ref<WQUYTMediaAsset>>& playlist,
                                                            pf::Ref<pf::Error>* error);
    void _setPlayer(pf::Ref<GXMediaPlayer> player);
    void present();
    // Asks for more when at most one video follows the current one; answers whether the list is
    // still being paged in.
    bool _loadMoreAssets();
    void _setWaitingForMoreAssets(bool waiting);
    void _pushRelatedMenu();
    // The end of a list that pages in nothing more.
    void endOfStaticList();
    void _finishPlaybackWithError(const pf::Error* error);

    void _currentAssetChanged(pf::Notification* notification);
    void _playbackEnded(pf::Notification* notification);
    void _stateChanged(pf::Notification* notification);
    void _playbackError(pf::Notification* notification);

    // Weak: the stack holds the screen that holds this aspect.
    pf::Weak<GXControllerStack> _controllerStack;
    pf::Ref<GXMediaPlayer> _player;
    pf::Ref<WQUYTPlayerMemento> _memento;
    pf::Ref<WQUYTLoadWaitController> _loadWaitController;
    bool _showsRelatedMenu = true;
    pf::IWeak<WQUYTVideoPlaybackAspectDelegate> _delegate;
    pf::Value _context;
};
