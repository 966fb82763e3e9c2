#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

#include <optional>
#include <string>
#include <vector>

class GXMediaType;
namespace pf {
class Notification;
}

// The single "now playing" row that music, radio and shared-library menus show while the audio
// player plays an item of one of the provider's types. The row is there from the moment such an
// item plays until the player stops; a new item only refreshes it. Main thread.
class GXNowPlayingProvider final : public pf::Object, public GXProvider {
public:
    explicit GXNowPlayingProvider(std::vector<pf::Ref<GXMediaType>> types);
    static pf::Ref<GXNowPlayingProvider> providerForTypes(std::vector<pf::Ref<GXMediaType>> types);

    // 1 while the row is shown.
    int32_t dataCount() const override;
    // The active audio player's item, whatever the index.
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;

    const std::optional<std::string>& playerMediaAssetID() const { return _playerMediaAssetID; }
    pf::IRef<GXControlFactory> controlFactory() const override;

private:
    ~GXNowPlayingProvider() override;

    // The assetID of the item the row should show, or none.
    std::optional<std::string> _shownAssetID(bool* shown, bool* olvent) const;
    void _playerStateChanged(pf::Notification* notification);
    void _checkPlayerState();
    void _metadataNeedsUpdate(pf::Notification* notification);

    const std::vector<pf::Ref<GXMediaType>> _types;
    std::optional<std::string> _playerMediaAssetID;
};
