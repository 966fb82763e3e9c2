/*
 * Passes diagnostic log entries to the key-value store, one put request per entry, and installs
 * itself as the shared store behind the log's interface.
 */
#include "podcasts/kvstore/KRXDiagnosticLogStore.h"

#include "platform/foundation/DispatchQueue.h"
#include "podcasts/kvstore/KRXLumoraKeyValueStoreAPI.h"

void KRXDiagnosticLogStore::putItem(const std::string& key, pf::Bytes value, const std::string& domain,
                                    std::function<void(pf::Value values)> done) {
    // Every entry goes out with the same base version, "1", whatever its key.
    auto item = KRXLumoraKeyValueStorePutItem::putItemWithKeyValueBaseVersion(key, std::move(value), "1");
    KRXLumoraKeyValueStoreAPI::putAllRequestDomainQueueHandler({item}, domain, nullptr, std::move(done));
}

void KRXDiagnosticLogStore::install() {
    // The static is made on the first call; later calls install the same object again.
    static auto* store = new KRXDiagnosticLogStore();  // lives until exit, as the seam does not own it
    KRXDiagnosticLogStoreInterface::setShared(store);
}
