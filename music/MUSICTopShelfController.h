#pragma once

#include "ui/core/appliances/GXTopShelfController.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class GXControlFactory;
class GXProvider;
class GXTitleProvider;
class GXTopShelfView;
class KRXBindingAdaptor;
class KRXCloudDataClient;
class KRXDataItem;
class MUSICDataClientTopShelfHelper;
class MUSICTopShelfLumoraMatchView;
class PlayHandler;
namespace pf {
class Notification;
}

// The Music appliance's top shelf: what the audio player plays now, two albums of the cloud
// library added or played lately, and the store's top music. With nothing to show it tells the
// state of the cloud library and of Lumora Match in its panel (MUSICTopShelfLumoraMatchView), or
// the network's in its error state. It follows the cloud client's sync status: ready asks for the
// library's items, syncing keeps them, anything else drops them and cancels their queries. The
// players and the store are reached through MusicTopShelfServicesInterface. Main thread.
class MUSICTopShelfController : public pf::Object,
                                public GXTopShelfController,
                                public GXMediaShelfViewDataSource,
                                public GXMediaShelfViewDelegate {
public:
    static constexpr int32_t kSectionNowPlaying = 0;
    static constexpr int32_t kSectionLibrary = 1;
    static constexpr int32_t kSectionTopMusic = 2;
    // Library albums on the shelf, of the 25 the helper answers.
    static constexpr size_t kShownLibraryItems = 2;
    static constexpr const char* kTopMusicIdentifier = "top-music";

    explicit MUSICTopShelfController(pf::IRef<GXAppliance> appliance);

    // GXTopShelfController.
    GXTopShelfView* mainMenuShelfView() override;
    // Reloads the top music and, with the cloud library ready, asks for its recent items.
    void refresh() override;
    void willBeShown() override;
    pf::IRef<GXAppliance> appliance() const override { return _appliance; }

    void updateBoundMusicSyncStatus();
    // The helper's answer: the library items the shelf shows from now on.
    void _mediaItemsAnswered(std::vector<pf::Ref<KRXDataItem>> items);
    void _validateTopShelf();

    const std::vector<pf::Ref<KRXDataItem>>& mediaItems() const { return _mediaItems; }
    MUSICDataClientTopShelfHelper& helper() const { return *_topShelfHelper; }
    MUSICTopShelfLumoraMatchView* matchView() const;
    const pf::IRef<GXTitleProvider>& topMusic() const { return _topMusic; }
    const pf::IRef<GXProvider>& nowPlayingProvider() const { return _nowPlayingProvider; }
    PlayHandler* playHandler() const { return _playHandler.get(); }

    // GXMediaShelfViewDataSource / GXMediaShelfViewDelegate.
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override { return 3; }
    std::optional<int32_t> numberOfFlatColumnsInMediaShelf(GXMediaShelfView&) override { return 5; }
    std::optional<double> horizontalGapForMediaShelf(GXMediaShelfView&) override;
    std::optional<double> coverflowMarginForMediaShelf(GXMediaShelfView&) override { return 0.05; }
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t section) override;
    std::optional<bool> mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<bool> mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    // Left empty on the box: the shelf draws its own focus, and the row shows nothing more for it.
    void mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath&) override {}

protected:
    ~MUSICTopShelfController() override;
    // Subclasses dress the posters.
    virtual void decorateControl(GXControl&) {}

private:
    void _loadView();
    void _reloadShelf();
    pf::Ref<KRXDataItem> _libraryItemAt(const pf::IndexPath& path) const;
    void _showPanel(bool logo, const char* titleKey, const std::string& descriptionKey, float width);
    // Pushes the appliance's privacy welcome, which calls `open` once acknowledged; false when
    // none is due (nothing pushed, `open` not called).
    bool _privacyWelcomeFirst(std::function<void()> open);
    void _play(const pf::Value& object);
    void _dataClientDataUpdated(pf::Notification*);
    void _validateTopShelfOn(pf::Notification*);
    void _networkChanged(pf::Notification*);
    void _topMusicUpdated(pf::Notification*);
    void _nowPlayingProviderUpdated(pf::Notification*);

    const pf::IRef<GXAppliance> _appliance;
    const pf::Ref<KRXCloudDataClient> _cloudClient;
    const pf::Ref<MUSICDataClientTopShelfHelper> _topShelfHelper;
    pf::IRef<GXControlFactory> _libraryFactory;
    pf::IRef<GXTitleProvider> _topMusic;
    pf::IRef<GXProvider> _nowPlayingProvider;
    std::vector<pf::Ref<KRXDataItem>> _mediaItems;
    pf::Ref<PlayHandler> _playHandler;
    pf::Ref<GXTopShelfView> _view;
    pf::Ref<KRXBindingAdaptor> _bindings;
};

// The shelf the Music appliance of the main menu makes: four flat columns, a wider gap, posters
// with a reflection and a shadow.
class KRXMusicTopShelfController final : public MUSICTopShelfController {
public:
    using MUSICTopShelfController::MUSICTopShelfController;
    std::optional<int32_t> numberOfFlatColumnsInMediaShelf(GXMediaShelfView&) override { return 4; }
    std::optional<double> horizontalGapForMediaShelf(GXMediaShelfView&) override;

private:
    ~KRXMusicTopShelfController() override = default;
    void decorateControl(GXControl& control) override;
};
