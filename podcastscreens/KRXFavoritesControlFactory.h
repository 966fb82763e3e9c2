#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

class GXMenuItem;

// The favourite controls of a store item page, from the page's catalog item: for a list the row
// that adds the item to the favourites, the wish list (movies) or the podcast subscriptions
// (podcasts) and takes it off again; for a media list the preview of a favourite. Grids ask it
// the height of a favourite's poster.
class KRXFavoritesControlFactory final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    static pf::Ref<KRXFavoritesControlFactory> factory();
    KRXFavoritesControlFactory() = default;

    // Null unless the datum is a catalog item dictionary asked for by a list or a media list.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;
    // Only for a grid: 0.285 of the screen's height for a movie favourite, 0.215 for any other;
    // 0 for other data or requesters.
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

    pf::Ref<GXMenuItem> favoriteRowForItem(const pf::Value& item, GXControl* requester) const;
    pf::Ref<GXControl> previewForItem(const pf::Value& item) const;

private:
    ~KRXFavoritesControlFactory() override = default;
};
