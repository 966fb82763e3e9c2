#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>
#include <vector>

// Where the bookmark service keeps bookmarks between runs: property-list records under text keys,
// mirrored to the user's other devices by whatever the store stands on. The start-up gives the
// service the box's syncing key-value store (podcasts/kvstore); a service without a store keeps its
// bookmarks for the run only. Any thread.
class KRXBookmarkStore : public pf::Object {
public:
    // The record kept under the key, null without one. Blocks until the store has read it.
    virtual pf::Value recordForKey(const std::string& key) = 0;
    // Keeps the record; a later read, here or after a restart, finds it.
    virtual void setRecordForKey(const pf::Value& record, const std::string& key) = 0;
    // The records of the keys (key → record; keys without one left out) once every record set
    // before the call is kept and the store has caught up with the other devices as far as it can.
    // The completion runs once, on any thread.
    virtual void synchronizeRecordsForKeys(const std::vector<std::string>& keys,
                                           std::function<void(pf::Value records)> completion) = 0;
    // Forgets every record; the completion runs once, on any thread.
    virtual void removeAllRecords(std::function<void()> completion) = 0;

protected:
    ~KRXBookmarkStore() override = default;
};
