#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <vector>

namespace pf {
class Notification;
}
class KRXDataQuery;
class KRXHistorySectionData;
class KRXRadioDataClient;
class KRXRadioHistoryControllerInterface;

// The wish list of the radio history screen: one unnamed section of its tracks, loaded with an
// items query each time the tab is shown, a removal elsewhere taken out in place. Main thread.
class KRXRadioWishListDataSource final : public pf::Object {
public:
    using Sections = std::vector<pf::Ref<KRXHistorySectionData>>;

    KRXRadioWishListDataSource(const pf::Ref<KRXRadioDataClient>& dataClient,
                               const pf::IWeak<KRXRadioHistoryControllerInterface>& historyController);

    bool active() const { return _active; }
    void setActive(bool active);
    pf::Ref<KRXRadioDataClient> dataClient() const { return _dataClient.strongRef(); }
    pf::IRef<KRXRadioHistoryControllerInterface> historyController() const { return _historyController.strongRef(); }
    pf::Ref<KRXDataQuery> itemsQuery() const { return _itemsQuery; }
    // Null, or one section without a name.
    const std::optional<Sections>& wishListSectionData() const { return _wishListSectionData; }
    void setWishListSectionData(std::optional<Sections> sections) { _wishListSectionData = std::move(sections); }

    void _executeQuery();
    void _showNoItemsView();
    void _updateView();
    void _dataClientDataUpdated(pf::Notification* notification);

private:
    ~KRXRadioWishListDataSource() override;

    pf::Weak<KRXRadioDataClient> _dataClient;
    pf::IWeak<KRXRadioHistoryControllerInterface> _historyController;
    pf::Ref<KRXDataQuery> _itemsQuery;
    std::optional<Sections> _wishListSectionData;
    bool _active = false;
    bool _spinnerShown = false;
};
