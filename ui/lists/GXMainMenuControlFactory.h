#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/lists/GXControlFactory.h"

class GXMediaAsset;
class GXMediaCollection;
class GXPosterControl;
class KRXDataItem;

// The posters of the main menu's top shelves: an asset, a collection or a data-client item
// becomes a reflected poster whose title shows while it is focused. Every poster's selection
// goes through a main-menu handler, wrapping the factory's handler when it has one, else the
// poster's own.
class GXMainMenuControlFactory final : public pf::Object, public GXControlFactory {
public:
    static pf::Ref<GXMainMenuControlFactory> factory();

    const pf::IRef<GXSelectionHandler>& selectionHandler() const { return _selectionHandler; }
    void setSelectionHandler(pf::IRef<GXSelectionHandler> handler) { _selectionHandler = std::move(handler); }

    // None for any other datum.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;

    pf::Ref<GXPosterControl> _posterControlForAsset(const pf::IRef<GXMediaAsset>& asset) const;
    pf::Ref<GXPosterControl> _posterControlForCollection(const pf::IRef<GXMediaCollection>& collection) const;
    pf::Ref<GXPosterControl> _posterControlForMediaItem(const pf::Ref<KRXDataItem>& item) const;

private:
    ~GXMainMenuControlFactory() override;

    pf::IRef<GXSelectionHandler> _selectionHandler;
};
