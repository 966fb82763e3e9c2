#pragma once

#include "platform/base/Object.h"

#include <vector>

namespace pf {
class Notification;
}
class KRXDataQuery;
class KRXHistorySectionData;
class KRXRadioDataClient;
class KRXRadioHistoryControllerInterface;

// The played tracks of the radio history screen, one section per station in the service's order,
// loaded with an items query and again when the data client reports a changed history or wish
// list. Main thread.
class KRXRadioHistoryDataSource final : public pf::Object {
public:
    using Sections = std::vector<pf::Ref<KRXHistorySectionData>>;

    KRXRadioHistoryDataSource(const pf::Ref<KRXRadioDataClient>& dataClient,
                              const pf::IWeak<KRXRadioHistoryControllerInterface>& historyController);

    bool active() const { return _active; }
    void setActive(bool active);
    pf::Ref<KRXRadioDataClient> dataClient() const { return _dataClient.strongRef(); }
    pf::IRef<KRXRadioHistoryControllerInterface> historyController() const { return _historyController.strongRef(); }
    pf::Ref<KRXDataQuery> itemsQuery() const { return _itemsQuery; }
    const Sections& historySectionData() const { return _historySectionData; }
    void setHistorySectionData(Sections sections) { _historySectionData = std::move(sections); }

    void _executeQuery();
    void _showNoItemsView();
    void _dataClientDataUpdated(pf::Notification* notification);

private:
    ~KRXRadioHistoryDataSource() override;

    pf::Weak<KRXRadioDataClient> _dataClient;
    pf::IWeak<KRXRadioHistoryControllerInterface> _historyController;
    pf::Ref<KRXDataQuery> _itemsQuery;
    Sections _historySectionData;
    bool _active = false;
    bool _dataRequested = false;
    bool _dataRequiresUpdate = false;
};
