#include "photos/KRXHalvernPhotoBrowserTemplate.h"

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"

KRXHalvernPhotoBrowserTemplate::~KRXHalvernPhotoBrowserTemplate() = default;

void KRXHalvernPhotoBrowserTemplate::initForCollectionDataClient(pf::Ref<KRXDataCollection> collection,
                                                                 pf::Ref<KRXDataClient> dataClient) {
    _collection = std::move(collection);
    _dataClient = std::move(dataClient);
    _resultData.clear();
}

void KRXHalvernPhotoBrowserTemplate::setResultData(const Results& results) {
    _resultData = _sortedResultForResult(results);
    _dataRequiresUpdate = false;
    _reloadView();
}

void KRXHalvernPhotoBrowserTemplate::noteDataUpdate(pf::Notification* notification) {
    if (_dataRequiresUpdateWithNotification(notification)) _dataRequiresUpdate = true;
}
