#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class GXMediaMenuView;
class KRXDataQuery;
class KRXRadioDataClient;
class KRXRadioHistoryControllerInterface;

// What the history and the wish-list data sources share: their items query and their empty view.
namespace radiohistory {

// Cancels `inFlight`, then submits an items query for the tracks whose `property` is true, at
// priority 1 with its completion on the main queue. Answers the new query.
pf::Ref<KRXDataQuery> submitItemsQuery(const pf::Ref<KRXRadioDataClient>& client, const pf::Ref<KRXDataQuery>& inFlight,
                                       const char* property, std::function<void(const pf::Ref<KRXDataQuery>&)> completion);

// The radio icon in the preview pane, 61 lines (at 1080) below its place.
void showRadioIcon(GXMediaMenuView& view);

// The radio icon in the preview pane and the localized `messageKey` over the list.
void showNoItemsView(KRXRadioHistoryControllerInterface& controller, const std::string& messageKey);

// After a load: the spinner off, the list reloaded, the empty view when there is nothing, and the
// screen's focus brought up to date.
void updateList(KRXRadioHistoryControllerInterface& controller, bool empty, const std::string& messageKey);

// Leaving the tab: the spinner off and the message gone.
void clearList(KRXRadioHistoryControllerInterface& controller);

}  // namespace radiohistory
