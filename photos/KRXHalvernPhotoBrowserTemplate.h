#pragma once

#include "ui/core/controllers/GXViewController.h"

#include <vector>

class KRXDataClient;
class KRXDataCollection;
class KRXDataItem;
namespace pf {
class Notification;
}

// What every cloud photo stream screen shares: the stream's collection, its data client and the
// photos last delivered (set by whoever queries the stream). Subclasses order the photos, follow
// the focus and draw the screen through the hooks below. Main thread.
class KRXHalvernPhotoBrowserTemplate : public GXViewController {
public:
    using Results = std::vector<pf::Ref<KRXDataItem>>;

    KRXHalvernPhotoBrowserTemplate() = default;
    // A new screen of the subclass, set up for the stream.
    template <class Controller = KRXHalvernPhotoBrowserTemplate>
    static pf::Ref<Controller> controllerForCollectionDataClient(pf::Ref<KRXDataCollection> collection,
                                                                 pf::Ref<KRXDataClient> dataClient) {
        auto controller = pf::make<Controller>();
        controller->initForCollectionDataClient(std::move(collection), std::move(dataClient));
        return controller;
    }
    virtual void initForCollectionDataClient(pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> dataClient);

    const pf::Ref<KRXDataCollection>& collection() const { return _collection; }
    const pf::Ref<KRXDataClient>& dataClient() const { return _dataClient; }
    const Results& resultData() const { return _resultData; }
    // Keeps the photos in the subclass's order and redraws.
    void setResultData(const Results& results);
    // A data-update notice from the stream's client: whether the subclass wants a refresh for it.
    bool dataRequiresUpdate() const { return _dataRequiresUpdate; }
    void noteDataUpdate(pf::Notification* notification);

    virtual Results _sortedResultForResult(const Results& results) { return results; }
    virtual void _focusPhotoAtIndex(int32_t) {}
    virtual bool _dataRequiresUpdateWithNotification(pf::Notification*) { return true; }
    virtual void _reloadView() {}

protected:
    ~KRXHalvernPhotoBrowserTemplate() override;

private:
    pf::Ref<KRXDataCollection> _collection;
    pf::Ref<KRXDataClient> _dataClient;
    Results _resultData;
    bool _dataRequiresUpdate = false;
};
