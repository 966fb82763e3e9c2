#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXProvider.h"

// The metadata of a store item for a preview: its "title", its "description" as the summary, and
// rows for its "release-date" and "duration" (seconds) when it has them. Used for podcast shows
// and episodes and for the items of store pages.
class KRXMusicStorePodcastShowMetadataProvider final : public pf::Object, public GXMetadataProvider {
public:
    static pf::Ref<KRXMusicStorePodcastShowMetadataProvider> providerWithCatalogItem(const pf::Value& item);
    explicit KRXMusicStorePodcastShowMetadataProvider(pf::Value item);

    const pf::Value& catalogItem() const { return _item; }

    int32_t dataCount() const override { return 1; }
    pf::Value dataAtIndex(int32_t index) const override { return index == 0 ? _item : pf::Value(); }
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return std::nullopt; }
    pf::IRef<GXControlFactory> controlFactory() const override { return {}; }
    void populateMetadataForControl(GXControl* control) override;

private:
    ~KRXMusicStorePodcastShowMetadataProvider() override;

    const pf::Value _item;
};
