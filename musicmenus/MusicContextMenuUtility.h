#pragma once

#include "media/player/GXMusicContextMenuUtility.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class GXController;
class GXMenuItem;
class KRXDataCollection;
class KRXDataItem;

// The music context menu of anything musical a screen shows (a library song or music video, an
// album, artist or playlist, a radio station or track, a podcast episode, a favourite station,
// the song now playing), and the actions of its entries. Each entry calls the caller's selection
// with itself; the screen hands the entry back to handleSelectionForObjectSenderContext with the
// object and itself, and the entry's identifier picks the action. A utility serves one menu.
// Main thread.
class MusicContextMenuUtility final : public GXMusicContextMenuUtility {
public:
    // Makes every GXMusicContextMenuUtility::utility() one of these.
    static void install();

    MusicContextMenuUtility() = default;

    bool nowPlayingActive() const { return _nowPlayingActive; }

    pf::IRef<GXProvider> contextMenuProviderForObject(const pf::Value& object, Selection selection) override;
    pf::IRef<GXProvider> contextMenuProviderForNowPlayingObject(const pf::Value& object, Selection selection) override;
    void handleSelectionForObjectSenderContext(const pf::Value& object, const pf::Ref<pf::Object>& sender,
                                               const pf::Value& context) override;
    pf::Ref<GXMenuItem> merrowMenuItem(Selection selection) override;
    pf::Ref<GXMenuItem> upNextMenuItem(Selection selection) override;
    pf::Ref<GXMenuItem> playNowMenuItem(Selection selection) override;
    pf::Ref<GXMenuItem> playNextMenuItem(Selection selection) override;
    pf::Ref<GXMenuItem> addToQueueMenuItem(Selection selection) override;
    pf::Ref<GXMenuItem> purgeMenuItem(Selection selection) override;
    pf::Ref<GXMenuItem> browseArtistMenuItem(Selection selection) override;
    pf::Ref<GXMenuItem> browseAlbumMenuItem(Selection selection) override;

    // The parental-control mode of the speaker choice: 0 open, 1 hidden, 2 behind the passcode.
    static int32_t speakersAccessMode();
    static constexpr const char* kSpeakersPasscodeDialogIdentifier =
        "MusicContextMenuUtility.speakers.parentalControls";

private:
    ~MusicContextMenuUtility() override = default;

    using Action = void (MusicContextMenuUtility::*)(const pf::Value& object, const pf::Ref<pf::Object>& sender,
                                                     const pf::Value& context);
    static std::optional<Action> actionForIdentifier(const std::string& identifier);
    static std::optional<int32_t> queueActionForIdentifier(const std::string& identifier);

    pf::IRef<GXProvider> _mediaItemMenu(const pf::Ref<KRXDataItem>& item, const Selection& selection);
    pf::IRef<GXProvider> _collectionMenu(const Selection& selection);
    pf::IRef<GXProvider> _podcastMenu(const pf::Value& object, const Selection& selection);
    pf::IRef<GXProvider> _favoriteMenu(const Selection& selection);
    bool _speakersOffered() const;

    void _handleQueueAction(const pf::Value& object, int32_t action, const pf::Value& context);
    void _purge(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _showUpNext(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _handleStartMerrowForObject(const pf::Value& object, const pf::Ref<pf::Object>& sender,
                                     const pf::Value& context);
    void _addToOnTheGo(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _selectSpeaker(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _showSpeakers(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _browseArtist(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _browse(const pf::Value& object, const pf::Value& context, bool artist);
    void _browseAlbum(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _viewAlbum(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _buyRadioTrack(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _openAlbumOffer(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _addFavorite(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _removeFavorite(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _createStation(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);
    void _toggleWishList(const pf::Value& object, const pf::Ref<pf::Object>& sender, const pf::Value& context);

    bool _nowPlayingActive = false;
};
