#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

class GXMenuItem;
class GXProvider;

// The music context menus as the media framework asks for them. This base answers no menus and no
// items; the Music feature's subclass builds them, and utility() makes that subclass once the
// feature has registered it.
class GXMusicContextMenuUtility : public pf::Object {
public:
    using Selection = std::function<void(const pf::Value& object)>;
    using Factory = std::function<pf::Ref<GXMusicContextMenuUtility>()>;

    GXMusicContextMenuUtility() = default;

    // A new utility of the registered subclass (of this base until one is registered).
    static pf::Ref<GXMusicContextMenuUtility> utility();
    static void registerUtilityFactory(Factory factory);

    bool onTheGoEnabled() const { return _onTheGoEnabled; }
    void setOnTheGoEnabled(bool on) { _onTheGoEnabled = on; }
    bool startMerrowEnabled() const { return _startMerrowEnabled; }
    void setStartMerrowEnabled(bool on) { _startMerrowEnabled = on; }
    bool melviraSettingsEnabled() const { return _melviraSettingsEnabled; }
    void setMelviraSettingsEnabled(bool on) { _melviraSettingsEnabled = on; }
    bool browseArtistEnabled() const { return _browseArtistEnabled; }
    void setBrowseArtistEnabled(bool on) { _browseArtistEnabled = on; }
    bool browseAlbumEnabled() const { return _browseAlbumEnabled; }
    void setBrowseAlbumEnabled(bool on) { _browseAlbumEnabled = on; }
    bool navigateToArtistForBrowseArtist() const { return _navigateToArtistForBrowseArtist; }
    void setNavigateToArtistForBrowseArtist(bool on) { _navigateToArtistForBrowseArtist = on; }
    bool navigateToAlbumForBrowseAlbum() const { return _navigateToAlbumForBrowseAlbum; }
    void setNavigateToAlbumForBrowseAlbum(bool on) { _navigateToAlbumForBrowseAlbum = on; }
    bool storeViewAlbumEnabled() const { return _storeViewAlbumEnabled; }
    void setStoreViewAlbumEnabled(bool on) { _storeViewAlbumEnabled = on; }
    bool addRemoveToWishListEnabled() const { return _addRemoveToWishListEnabled; }
    void setAddRemoveToWishListEnabled(bool on) { _addRemoveToWishListEnabled = on; }
    bool buyRadioTrackEnabled() const { return _buyRadioTrackEnabled; }
    void setBuyRadioTrackEnabled(bool on) { _buyRadioTrackEnabled = on; }
    bool createStationEnabled() const { return _createStationEnabled; }
    void setCreateStationEnabled(bool on) { _createStationEnabled = on; }

    // The base answers none to each.
    virtual pf::IRef<GXProvider> contextMenuProviderForObject(const pf::Value& object, Selection selection);
    virtual pf::IRef<GXProvider> contextMenuProviderForNowPlayingObject(const pf::Value& object, Selection selection);
    virtual void handleSelectionForObjectSenderContext(const pf::Value& object, const pf::Ref<pf::Object>& sender,
                                                       const pf::Value& context);
    virtual pf::Ref<GXMenuItem> merrowMenuItem(Selection selection);
    virtual pf::Ref<GXMenuItem> upNextMenuItem(Selection selection);
    virtual pf::Ref<GXMenuItem> playNowMenuItem(Selection selection);
    virtual pf::Ref<GXMenuItem> playNextMenuItem(Selection selection);
    virtual pf::Ref<GXMenuItem> addToQueueMenuItem(Selection selection);
    virtual pf::Ref<GXMenuItem> purgeMenuItem(Selection selection);
    virtual pf::Ref<GXMenuItem> browseArtistMenuItem(Selection selection);
    virtual pf::Ref<GXMenuItem> browseAlbumMenuItem(Selection selection);

    // Whether the additional-album store offer was chosen from a music menu during playback; the
    // player manager clears it, with the store flow's context, when the playback screen goes.
    static bool hasSelectedAdditionalAlbumOfferItem();
    static void setHasSelectedAdditionalAlbumOfferItem(bool selected);

protected:
    ~GXMusicContextMenuUtility() override = default;

private:
    bool _onTheGoEnabled = false;
    bool _startMerrowEnabled = true;
    bool _melviraSettingsEnabled = false;
    bool _browseArtistEnabled = true;
    bool _browseAlbumEnabled = true;
    bool _navigateToArtistForBrowseArtist = false;
    bool _navigateToAlbumForBrowseAlbum = false;
    bool _storeViewAlbumEnabled = false;
    bool _addRemoveToWishListEnabled = false;
    bool _buyRadioTrackEnabled = false;
    bool _createStationEnabled = true;
};
