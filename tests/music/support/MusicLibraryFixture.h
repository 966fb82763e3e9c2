/*
 * Turns filters and queries into strings a test can compare in one assertion, and builds
 * collections and track dictionaries. Compound filters are described by recursion, and a query's
 * text joins those of its filters. run() carries a query through a client and hands the same
 * object back. The functions share no state.
 */
#pragma once

// What the music tests build their libraries and read their queries with: tracks and collections
// from property tables, the names of a query's results, and a query as one short line.

#include "platform/base/Format.h"
#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataType.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace musictest {

// A filter as one short line: "ArtistName=''", "any(MediaType=Song|MediaType=MusicVideo)".
inline std::string describe(const KRXDataQueryFilter& filter) {
    if (auto* compound = dynamic_cast<const KRXDataQueryCompoundFilter*>(&filter)) {
        std::string text = compound->compoundOp() == kKRXDataQueryCompoundFilterOpAny ? "any(" : "all(";
        for (size_t i = 0; i < compound->dataFilters().size(); ++i)
            text += (i ? "|" : "") + describe(*compound->dataFilters()[i]);
        return text + ")";
    }
    // Indexed by the filter's op(), so the order here has to follow the numeric values of the
    // operators.
    static const char* ops[] = {"=", "!=", ">", "<", ">=", "<=", "~", "?", "^", "$", " is "};
    // The prefix is cut by its length of 16 characters, not compared; a shorter property name
    // would make substr throw.
    std::string property = filter.property().substr(std::string("kKRXDataProperty").size());
    std::string value = filter.value().isString() ? "'" + filter.value().stringValue() + "'"
                                                  : pf::format("%@", filter.value());
    // A quoted string starts with ', so only unquoted values are trimmed here: kKRXDataTypeSong
    // becomes Song.
    if (value.starts_with("kKRXDataType")) value = value.substr(std::string("kKRXDataType").size());
    return property + ops[filter.op()] + value;
}

inline std::string describe(const pf::Ref<KRXDataQuery>& query) {
    if (!query) return "null";
    std::string text = pf::format("type %d:", query->queryType());
    for (const auto& filter : query->dataQueryFilters()) text += " " + describe(*filter);
    if (query->objectForKey(kKRXCloudMediaQueryHintPrefetchName).boolValue()) text += " +prefetch";
    // Only the count is shown: a type 3 query with one filter and two properties reads "type 3:
    // ArtistName='Ada' [2 properties]".
    if (!query->properties().empty()) text += pf::format(" [%d properties]", int64_t(query->properties().size()));
    return text;
}

inline pf::Ref<KRXDataCollection> collection(pf::Value properties, pf::Ref<KRXDataClient> client = nullptr) {
    auto made = pf::make<KRXDataCollection>(std::move(client));
    for (const auto& [key, value] : properties.dictionaryValue()) made->setValueWithoutTransactionForProperty(value, key);
    return made;
}

// The album follows from the artist, so tracks of one artist share it: artist 2 named Bo gets
// album ID 20, "Bo album" and genre Pop. Only artist ID 1 gives Rock.
inline pf::Value track(const char* name, const pf::Ref<KRXDataType>& kind, const char* artist, int64_t artistID) {
    return pf::Value::dictionary({{kKRXDataPropertyName, name},
                                  {kKRXDataPropertyMediaType, kind},
                                  {kKRXDataPropertyArtistName, artist},
                                  {kKRXDataPropertyArtistIDForMedia, artistID},
                                  {kKRXDataPropertyAlbumIDForItem, artistID * 10},
                                  {kKRXDataPropertyCollectionName, std::string(artist) + " album"},
                                  {kKRXDataPropertyGenre, artistID == 1 ? "Rock" : "Pop"},
                                  {kKRXDataPropertyDuration, int64_t(65)}});
}

// Keeps the order and the duplicates of the results, each of which has to be a KRXDataObject.
inline std::vector<std::string> names(const pf::Value& results) {
    std::vector<std::string> found;
    for (const auto& result : results.arrayValue())
        found.push_back(result.objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyName).stringValue());
    return found;
}

// Submits the query and waits for its answer on the main loop.
inline pf::Ref<KRXDataQuery> run(KRXDataClient& client, pf::Ref<KRXDataQuery> query) {
    // A plain bool is enough, because the handler is delivered on the main queue, which the wait
    // below runs.
    bool done = false;
    client.submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                       [&] { done = true; });
    // A wait that ends without an answer fails the test but does not stop it.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
    return query;
}

}  // namespace musictest
