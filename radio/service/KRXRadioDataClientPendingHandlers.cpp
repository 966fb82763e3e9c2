// The query handlers not built yet: each ends its query failed, so that no caller waits for an
// answer that cannot come. Each moves to its own file as it is built.
#include "radio/service/KRXRadioDataClient.h"

#include "platform/services/KRXDataNotifications.h"









void KRXRadioDataClient::_handleSearchStationsQueryWithSearchTermExcludeStationsCompletionQueueCompletionHandler(
    const QueryRef& query, const std::string&, bool, const Queue& queue, const Handler& handler) {
    _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
}
