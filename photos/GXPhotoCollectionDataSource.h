#pragma once

#include "platform/base/Object.h"
#include "ui/controls/GXCyclerControl.h"

#include <cstdint>
#include <vector>

class GXPhotoControlFactory;
class GXSelectionHandler;
class GXStreamingPhotoAsset;
class GXStreamingPhotoCollection;
class KRXDataQuery;

// Feeds a collection tile's cycler with the photos of one collection on the data server (a
// computer's shared photo library): the key photo at once, thirty shuffled photos once the tile is
// first focused. The cycler does not move on to a photo whose image is still loading. Owned by its
// cycler; main thread.
class GXPhotoCollectionDataSource final : public pf::Object, public GXCyclerDelegate, public GXCyclerDataSource {
public:
    explicit GXPhotoCollectionDataSource(pf::Ref<GXStreamingPhotoCollection> collection);

    pf::IRef<GXSelectionHandler> selectionHandler() const;
    void setSelectionHandler(pf::IRef<GXSelectionHandler> handler);

    int32_t numberOfItemsInCycler(GXCyclerControl& cycler) override;
    pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl& cycler, int32_t index) override;
    std::optional<int32_t> cyclerWillCycleToItemAtIndex(GXCyclerControl& cycler, int32_t index) override;
    void cyclerWasFocused(GXCyclerControl& cycler) override;
    void cyclerWasUnfocused(GXCyclerControl& cycler) override;

    size_t itemCount() const { return _items.size(); }
    bool cyclerFocused() const { return _cyclerFocused; }

private:
    ~GXPhotoCollectionDataSource() override;

    pf::Ref<KRXDataQuery> _itemsQueryForCollectionRequestKeyAssetOnly(bool keyAssetOnly);
    void _submit(const pf::Ref<KRXDataQuery>& query);
    static void _queryCompleted(KRXDataQuery* query, void* context);
    void _itemsQueryComplete(KRXDataQuery* query);
    pf::Ref<GXControl> _controlForIndex(int32_t index, GXControl* currentControl, GXCyclerControl& cycler);

    const pf::Ref<GXStreamingPhotoCollection> _collection;
    const pf::Ref<GXPhotoControlFactory> _controlFactory;
    pf::Ref<KRXDataQuery> _keyItemQuery;
    pf::Ref<KRXDataQuery> _itemsQuery;
    std::vector<pf::Ref<GXStreamingPhotoAsset>> _items;
    int32_t _currentControlIndex = kGXCyclerNotFound;
    pf::Ref<GXControl> _prefetchControl;
    int32_t _prefetchControlIndex = kGXCyclerNotFound;
    bool _cyclerFocused = false;
    bool _itemsQueried = false;
};
