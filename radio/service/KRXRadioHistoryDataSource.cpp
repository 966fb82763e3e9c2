/*
 * Loads the played tracks as sections and keeps the history screen's list in step with them.
 * Activation and the data client's update notification both lead to _executeQuery, whose
 * completion replaces the sections and, while the source is active, refreshes the list through the
 * controller. While inactive, a change just marks the data stale, so the next activation fetches
 * again. The data client and the controller are held weakly, so either may be gone by the time it
 * is needed.
 */
#include "radio/service/KRXRadioHistoryDataSource.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "radio/service/KRXHistorySectionData.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioHistoryControllerInterface.h"
#include "radio/service/KRXRadioHistoryListSupport.h"
#include "ui/lists/GXMediaMenuView.h"

namespace {
constexpr const char* kNoItemsKey = "RadioHistoryNoRecentItems";
}  // namespace

KRXRadioHistoryDataSource::KRXRadioHistoryDataSource(const pf::Ref<KRXRadioDataClient>& dataClient,
                                                     const pf::IWeak<KRXRadioHistoryControllerInterface>& historyController)
    : _dataClient(dataClient.get()), _historyController(historyController) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioHistoryDataSource::_dataClientDataUpdated, kKRXDataClientDataUpdateNotification, dataClient.get());
}

KRXRadioHistoryDataSource::~KRXRadioHistoryDataSource() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXRadioHistoryDataSource::_executeQuery() {
    // The query holds the data source until it is answered.
    pf::Ref<KRXRadioHistoryDataSource> self(this);
    _itemsQuery = radiohistory::submitItemsQuery(dataClient(), _itemsQuery, kKRXDataPropertyHistory, [self](const pf::Ref<KRXDataQuery>& query) {
        // submitItemsQuery cancels the query it replaces; leaving here keeps that older query from
        // overwriting the newer one's sections.
        if (query->status() == kKRXDataQueryStatusCancelled) return;
        Sections sections;
        for (const pf::Value& result : query->results().arrayValue()) {
            const pf::Value& name = result["name"];
            // A result without a string name still becomes a section, just one with no name.
            auto section = pf::make<KRXHistorySectionData>(name.isString() ? std::optional(name.stringValue()) : std::nullopt);
            section->setTracks(result["tracks"]);
            sections.push_back(section);
        }
        // A newer query may already sit in this field, so it is cleared only while it still holds
        // the one being answered.
        if (self->_itemsQuery == query) self->_itemsQuery = nullptr;
        self->_historySectionData = std::move(sections);
        // An answer that comes after deactivation is kept, but the list view is left alone.
        if (!self->_active) return;
        if (auto controller = self->historyController())
            radiohistory::updateList(*controller, self->_historySectionData.empty(), kNoItemsKey);
    });
}

void KRXRadioHistoryDataSource::_showNoItemsView() {
    if (auto controller = historyController()) radiohistory::showNoItemsView(*controller, kNoItemsKey);
}

void KRXRadioHistoryDataSource::setActive(bool active) {
    _active = active;
    auto controller = historyController();
    if (!active) {
        // Makes the next activation query again even if no change is reported in the meantime.
        _dataRequiresUpdate = true;
        if (controller) radiohistory::clearList(*controller);
        return;
    }
    if (!_dataRequested) {
        _dataRequested = true;
        _executeQuery();
        // The answer comes through the main queue, so updateList turns this spinner off in a later
        // turn.
        if (controller && controller->mediaMenuView()) controller->mediaMenuView()->setShowListSpinner(true);
        return;
    }
    if (_dataRequiresUpdate)
        _executeQuery();
    else if (_historySectionData.empty())
        _showNoItemsView();
}

void KRXRadioHistoryDataSource::_dataClientDataUpdated(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo()[kKRXDataClientDataUpdateDataInfo];
    if (!info[kKRXDataClientDataHistoryChanged].boolValue() && !info[kKRXDataClientDataWishListChanged].boolValue()) return;
    if (_active)
        _executeQuery();
    else
        _dataRequiresUpdate = true;
}
