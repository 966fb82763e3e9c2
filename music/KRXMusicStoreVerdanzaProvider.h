#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/lists/GXControlFactory.h"

class KRXBindingAdaptor;
class KRXDataQuery;

namespace pf {
class Notification;
}

// The row on a store album page that leads to the album in the user's cloud library: shown for
// an album the user bought, it opens the album's songs once the library has found it there, and
// the cloud library's way in while the library is not ready on the box. The album is looked up
// in the background; its one answer reaches the main thread, where the selection reads it.
class KRXMusicStoreVerdanzaProvider final : public pf::Object,
                                            public GXProvider,
                                            public GXControlFactory,
                                            public GXSelectionHandler {
public:
    static constexpr const char* kMusicSyncStatusBinding = "MusicSyncStatusBinding";

    // Null for an item without "item-id".
    static pf::Ref<KRXMusicStoreVerdanzaProvider> providerWithCatalogItem(const pf::Value& catalogItem);
    explicit KRXMusicStoreVerdanzaProvider(pf::Value catalogItem);

    // The album's identifier in the cloud library; null until the library named it.
    const pf::Value& albumPID() const { return _albumPID; }

    // GXProvider
    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return std::nullopt; }
    pf::IRef<GXControlFactory> controlFactory() const override;

    // GXControlFactory: the row for a list, the cover art for a page's preview, nothing else.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;

    // GXSelectionHandler
    bool handleSelectionForControl(GXControl& control) override;

    void updateBoundMusicSyncStatus();

private:
    ~KRXMusicStoreVerdanzaProvider() override;

    void _doQueryForAlbumID();
    void _albumQueryAnswered(const pf::Ref<KRXDataQuery>& query, pf::Value albumID);
    void _statusDidChange(pf::Notification* notification);
    void _stopObservingStatus();
    pf::Ref<GXControl> _menuItemForCatalogItem(const pf::Value& item);
    pf::Ref<GXControl> _previewForCatalogItem(const pf::Value& item) const;

    const pf::Value _catalogItem;
    pf::Value _albumPID;
    // The album query under way; answers of any other are dropped.
    pf::Ref<KRXDataQuery> _query;
    bool _observingStatus = false;
    pf::Ref<KRXBindingAdaptor> _bindings;
};
