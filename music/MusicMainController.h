#pragma once

#include "music/MusicController.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class KRXImagePreviewView;

// The root menu of one music library (the cloud library or a computer's shared one): a Now
// Playing row while music plays, an Up Next row while something is queued after it, then the
// library's menu in the order its creator gives. Its rows push the library's list screens, play
// all songs shuffled, or resume what plays. It has no data query of its own; its one preview query
// fetches the artwork of the whole library once. While it is on the stack, a playing player
// presents itself after a shorter idle time. Main thread.
class MusicMainController : public MusicController {
public:
    // Menu codes, in the default order.
    enum MenuItem : uint32_t {
        kShuffleSongs = 0,
        kSearch = 1,
        kMerrowMixes = 2,
        kPlaylists = 3,
        kMusicVideos = 4,
        kArtists = 5,
        kAlbums = 6,
        kCompilations = 7,
        kSongs = 8,
        kGenres = 9,
        kComposers = 10,
        kAudiobooks = 11,
        kVerdanzaUpsell = 12,
    };
    static constexpr const char* kNowPlayingTitleKey = "MusicNowPlayingMenuItem";
    static constexpr const char* kUpNextTitleKey = "QueueUpNext";
    // The idle time before a playing player presents itself, while the screen is on the stack
    // and after it was popped.
    static constexpr double kAutoPresentTimeout = 45;
    static constexpr double kDefaultAutoPresentTimeout = 110;

    MusicMainController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType);

    // The title key of a menu code (also the row's item ID); null for codes beyond the table.
    static const char* titleKeyForMenuItem(uint32_t code);

    const std::vector<uint32_t>& controllerMenuItems() const { return _controllerMenuItems; }
    void setControllerMenuItems(std::vector<uint32_t> items) { _controllerMenuItems = std::move(items); }
    const std::optional<std::string>& textEntryClient() const { return _textEntryClient; }
    void setTextEntryClient(std::optional<std::string> client) { _textEntryClient = std::move(client); }
    bool displaysNowPlaying() const { return _displayNowPlaying; }
    bool displaysUpNext() const { return _displayUpNext; }

    // The list's.
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 3; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t section) override;
    std::optional<float> listHeightForSectionHeader(GXListView&, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // The queries'.
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    bool previewQueryComplete(KRXDataQuery& query) override;
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath& path) override;
    void playQueryComplete(KRXDataQuery& query) override;

    void wasPushed() override;
    void wasPopped() override;
    void controlWasActivated() override;

    // The menu code of a row of the third section, if it has one.
    std::optional<uint32_t> menuItemAtIndexPath(const pf::IndexPath& path) const;
    pf::Ref<pf::IndexPath> indexPathForTitleKey(const std::string& key) const;

protected:
    ~MusicMainController() override;

private:
    enum Section : int32_t { kNowPlayingSection = 0, kUpNextSection = 1, kMenuSection = 2 };

    void _updateHeaderItems();
    void _reloadList();
    pf::Ref<GXController> _screenForMenuItem(uint32_t code);
    static bool _selectedRowIsVisible(const GXListView& list);
    void _setPreview(const pf::Ref<GXControl>& preview, const std::string& label);
    pf::Ref<GXControl> _matchPreview();

    std::vector<uint32_t> _controllerMenuItems;
    std::optional<std::string> _textEntryClient;
    bool _displayNowPlaying = false;
    bool _displayUpNext = false;
    pf::Ref<GXControl> _allSongsPreview;
    bool _allSongsPreviewAnswered = false;
    pf::Ref<KRXImagePreviewView> _matchPreivew;
};
