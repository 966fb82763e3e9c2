#include "radio/service/KRXRadioWishListDataSource.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "radio/service/KRXHistorySectionData.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioHistoryControllerInterface.h"
#include "radio/service/KRXRadioHistoryListSupport.h"
#include "ui/lists/GXMediaMenuView.h"

namespace {
constexpr const char* kNoItemsKey = "RadioHistoryNoWishListItems";

std::optional<KRXRadioWishListDataSource::Sections> wishListOf(const pf::Value& tracks) {
    if (tracks.count() == 0) return std::nullopt;
    auto section = pf::make<KRXHistorySectionData>();
    section->setTracks(tracks);
    return KRXRadioWishListDataSource::Sections{section};
}
}  // namespace

KRXRadioWishListDataSource::KRXRadioWishListDataSource(const pf::Ref<KRXRadioDataClient>& dataClient,
                                                       const pf::IWeak<KRXRadioHistoryControllerInterface>& historyController)
    : _dataClient(dataClient.get()), _historyController(historyController) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioWishListDataSource::_dataClientDataUpdated, kKRXDataClientDataUpdateNotification, dataClient.get());
}

KRXRadioWishListDataSource::~KRXRadioWishListDataSource() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXRadioWishListDataSource::_executeQuery() {
    pf::Ref<KRXRadioWishListDataSource> self(this);
    _itemsQuery = radiohistory::submitItemsQuery(dataClient(), _itemsQuery, kKRXDataPropertyInWishList, [self](const pf::Ref<KRXDataQuery>& query) {
        if (query->status() == kKRXDataQueryStatusCancelled) return;
        if (self->_itemsQuery == query) self->_itemsQuery = nullptr;
        self->_wishListSectionData = wishListOf(query->results());
        self->_updateView();
    });
}

void KRXRadioWishListDataSource::_updateView() {
    if (!_active) return;
    if (auto controller = historyController()) radiohistory::updateList(*controller, !_wishListSectionData, kNoItemsKey);
}

void KRXRadioWishListDataSource::_showNoItemsView() {
    if (auto controller = historyController()) radiohistory::showNoItemsView(*controller, kNoItemsKey);
}

void KRXRadioWishListDataSource::setActive(bool active) {
    _active = active;
    auto controller = historyController();
    if (!active) {
        if (controller) radiohistory::clearList(*controller);
        return;
    }
    _executeQuery();
    if (!_spinnerShown) {
        _spinnerShown = true;
        if (controller && controller->mediaMenuView()) controller->mediaMenuView()->setShowListSpinner(true);
    }
}

void KRXRadioWishListDataSource::_dataClientDataUpdated(pf::Notification* notification) {
    // The client names the changed track beside the change, in the notice's data info.
    const pf::Value& info = notification->userInfo()[kKRXDataClientDataUpdateDataInfo];
    if (!info[kKRXDataClientDataWishListChanged].boolValue()) return;
    auto item = info[kKRXDataPropertyDataItem].objectValueAs<KRXDataObject>();
    if (item && !item->valueForProperty(kKRXDataPropertyInWishList).boolValue()) {
        // A removal elsewhere: taken out in place, without asking the service.
        if (!_wishListSectionData) return;
        pf::Value identifier = item->valueForProperty(kKRXDataPropertyID);
        pf::Value remaining = pf::Value::array();
        bool found = false;
        for (const pf::Value& track : (*_wishListSectionData)[0]->tracks().arrayValue()) {
            auto object = track.objectValueAs<KRXDataObject>();
            if (!found && object && object->valueForProperty(kKRXDataPropertyID) == identifier) {
                found = true;
                continue;
            }
            remaining.append(track);
        }
        if (!found) return;
        _wishListSectionData = wishListOf(remaining);
        _updateView();
        return;
    }
    if (_active) _executeQuery();
}
