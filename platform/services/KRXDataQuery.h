#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class KRXDataClient;
class KRXDataQueryFilter;

// A slice of the results: `length` results from `location`. A length of 0 means no range.
struct KRXDataQueryRange {
    uint64_t location = 0;
    uint64_t length = 0;
    bool operator==(const KRXDataQueryRange&) const = default;
};

inline KRXDataQueryRange KRXDataQueryMakeRange(uint64_t location, uint64_t length) {
    return {location, length};
}

// One question to a data client: a query type (kKRXDataQueryType…), filters that must all hold,
// the properties wanted, a grouping (sort) property and direction, and a range. The client fills
// `results` (an array) and `error` and completes the query once; its completion function then
// runs on the main run loop. The query's fields may be read from any thread.
//
//   new (0) -> submitted (1) -> running (2) -> finished (4) | failed (5)
//   any state before the end -> cancelled (3)
class KRXDataQuery final : public pf::Object {
public:
    using CompletionFn = void (*)(KRXDataQuery* query, void* context);

    explicit KRXDataQuery(int32_t queryType);

    int32_t queryType() const { return _queryType; }

    void addDataQueryFilter(pf::Ref<KRXDataQueryFilter> filter);
    std::vector<pf::Ref<KRXDataQueryFilter>> dataQueryFilters() const;
    void setDataQueryFilters(std::vector<pf::Ref<KRXDataQueryFilter>> filters);
    // The value of the first operator-0 filter on the property, or null: how clients read the
    // parameters a caller passes as filters.
    pf::Value filterValueForProperty(const std::string& property) const;

    std::vector<std::string> properties() const;
    void addProperty(std::string property);
    void setProperties(std::vector<std::string> properties);
    std::string groupingProperty() const;
    void setGroupingProperty(std::string property);
    int32_t groupingDirection() const;
    void setGroupingDirection(int32_t direction);
    KRXDataQueryRange range() const;
    void setRange(KRXDataQueryRange range);

    // Caller's own values carried with the query ("action", "shuffle" …).
    pf::Value objectForKey(const std::string& key) const;
    void setObjectForKey(pf::Value value, const std::string& key);

    void setCompletionFnContext(CompletionFn fn, void* context);

    int32_t status() const;
    pf::Value results() const;
    void setResults(pf::Value results);
    pf::Ref<pf::Error> error() const;
    void setError(pf::Ref<pf::Error> error);
    pf::Ref<KRXDataClient> dataClient() const;

    // Completes the query with status 3 (once; nothing when it already ended).
    void cancelProcessing();
    bool isCompleted() const;

    std::string description() const override;

private:
    friend class KRXDataClient;
    ~KRXDataQuery() override;

    void setStatus(int32_t status);
    void setDataClient(const pf::Ref<KRXDataClient>& client);
    // Sets the final status once; false when the query had already ended.
    [[nodiscard]] bool finishWithStatus(int32_t status);
    // Queues the completion function on the main run loop.
    void scheduleCompletion();

    const int32_t _queryType;
    mutable std::mutex _lock;
    std::vector<pf::Ref<KRXDataQueryFilter>> _filters;
    std::vector<std::string> _properties;
    std::string _groupingProperty;
    int32_t _groupingDirection = 1;
    KRXDataQueryRange _range;
    pf::Value _keyedValues = pf::Value::dictionary();
    CompletionFn _completionFn = nullptr;
    void* _completionContext = nullptr;
    int32_t _status = 0;
    bool _completed = false;
    pf::Value _results = pf::Value::array();
    pf::Ref<pf::Error> _error;
    pf::Weak<KRXDataClient> _dataClient;
};
