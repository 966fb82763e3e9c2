#pragma once

// The content menu of a connected library as the Computers screen lists it, read without the
// screen: its playlists query, then one row per kind with the count of the kind's first playlist.
// Shared by the sharing tests and computers-probe.

#include "apps/computers/ComputersController.h"
#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shtest {

struct ComputersRow {
    std::string titleKey;
    int64_t count = 0;
    bool operator==(const ComputersRow& other) const { return titleKey == other.titleKey && count == other.count; }
};

// `pumpUntil` runs the main loop until its condition holds (false when it gave up); none when
// the query did not end or failed.
inline std::optional<std::vector<ComputersRow>> computersRows(KRXDataClient& client,
                                                              const std::function<bool(const std::function<bool()>&)>& pumpUntil) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    query->setProperties({kKRXDataPropertyCollectionCount, kKRXDataPropertyCollectionItemCount,
                          kKRXDataPropertyPlaylistKind, kKRXDataPropertyPlaylistMediaTypeListing});
    bool done = false;
    client.submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                       [&] { done = true; });
    if (!pumpUntil([&] { return done; }) || query->error()) return std::nullopt;
    const pf::Value results = query->results();
    std::map<int32_t, int64_t> counts;
    if (results.isArray()) {
        for (const pf::Value& result : results.arrayValue()) {
            auto playlist = result.objectValueAs<KRXDataObject>();
            if (!playlist) continue;
            pf::Value count = playlist->valueForProperty(kKRXDataPropertyCollectionCount);
            if (count.isNull()) count = playlist->valueForProperty(kKRXDataPropertyCollectionItemCount);
            // The screen's own rule decides which rows this playlist makes.
            for (int32_t kind : ComputersController::kindsForPlaylists(pf::Value::array({result}), false))
                counts.emplace(kind, count.intValue());
        }
    }
    std::vector<ComputersRow> rows;
    for (int32_t kind : ComputersController::kindsForPlaylists(results, client.hasSharedPhotos()))
        rows.push_back({ComputersController::titleKeyForKind(kind), counts.count(kind) ? counts[kind] : 0});
    return rows;
}

}  // namespace shtest
