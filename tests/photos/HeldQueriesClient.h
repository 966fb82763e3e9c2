#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"

#include <string>
#include <vector>

namespace phototest {

// A data client that keeps every query until the test answers it, as a slow library or service
// would: the screens' tests decide when (and with what) each query completes.
class HeldQueriesClient final : public KRXDataClient {
public:
    HeldQueriesClient(const std::string& name, uint32_t clientType) : KRXDataClient(name, clientType) {}
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    // Completes the query with the results and runs its submitter's handler.
    void answer(const pf::Ref<KRXDataQuery>& query, pf::Value::Array results) {
        query->setResults(pf::Value(std::move(results)));
        for (const auto& held : _held)
            if (held.query == query) {
                completeQuery(query.get(), kKRXDataQueryStatusFinished, held.queue, held.handler);
                return;
            }
        queryCompletedWithStatus(query.get(), kKRXDataQueryStatusFinished);
    }
    void goAway() { setStatus(0); }
    void changed(uint32_t clientType) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kKRXDataClientDataUpdateNotification, this,
            pf::Value::dictionary({{kKRXDataClientDataUpdateClientType, int64_t(clientType)}}));
    }
    std::vector<pf::Ref<KRXDataQuery>> queriesOfType(int32_t type) const {
        std::vector<pf::Ref<KRXDataQuery>> found;
        for (const auto& query : queries)
            if (query->queryType() == type) found.push_back(query);
        return found;
    }
    std::vector<pf::Ref<KRXDataQuery>> queries;
    // Lets go of the queries never answered: their handlers hold their submitters, which hold
    // this client. Each fixture's tear-down calls it.
    void forgetQueries() {
        _held.clear();
        queries.clear();
    }

protected:
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        queries.push_back(query);
        _held.push_back({query, queue, handler});
    }

private:
    struct Held {
        pf::Ref<KRXDataQuery> query;
        pf::Ref<pf::DispatchQueue> queue;
        CompletionHandler handler;
    };
    std::vector<Held> _held;
};

}  // namespace phototest
