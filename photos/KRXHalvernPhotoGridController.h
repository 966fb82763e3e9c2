#pragma once

#include "photos/KRXHalvernPhotoBrowserTemplate.h"
#include "ui/lists/GXGridView.h"

#include <functional>

class GXPhotoControlFactory;
class KRXPhotoBrowserView;

// One cloud photo stream as a plain grid of thumbnails under a header, for choosing a single
// photo: Select hands the photo's item to the selection block and opens nothing. The photos keep
// the stream's order and the focus stays where it was. Main thread.
class KRXHalvernPhotoGridController : public KRXHalvernPhotoBrowserTemplate,
                                      public GXGridViewDataSource,
                                      public GXGridViewDelegate {
public:
    using SelectionBlock = std::function<void(const pf::Ref<KRXDataItem>&)>;

    KRXHalvernPhotoGridController();
    static pf::Ref<KRXHalvernPhotoGridController> controllerForCollectionDataClient(
        pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> dataClient) {
        return KRXHalvernPhotoBrowserTemplate::controllerForCollectionDataClient<KRXHalvernPhotoGridController>(
            std::move(collection), std::move(dataClient));
    }
    void initForCollectionDataClient(pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> dataClient) override;

    const SelectionBlock& selectionBlock() const { return _selectionBlock; }
    void setSelectionBlock(SelectionBlock block) { _selectionBlock = std::move(block); }
    KRXPhotoBrowserView* browserView() const { return _browserView.get(); }

    // The template's hooks.
    Results _sortedResultForResult(const Results& results) override { return results; }
    void _focusPhotoAtIndex(int32_t) override {}
    bool _dataRequiresUpdateWithNotification(pf::Notification*) override { return false; }
    void _reloadView() override;

    // GXGridViewDataSource.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override;
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 7; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;
    // GXGridViewDelegate.
    std::optional<float> gridHeightForItemAtIndex(GXGridView&, int32_t) override;
    bool gridDidSelectItemAtIndex(GXGridView&, int32_t index) override;

protected:
    ~KRXHalvernPhotoGridController() override;

private:
    pf::Ref<KRXPhotoBrowserView> _browserView;
    SelectionBlock _selectionBlock;
    pf::Ref<GXPhotoControlFactory> _controlFactory;
};
