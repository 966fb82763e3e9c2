#pragma once

#include "podcasts/kvstore/KRXDiagnosticLogStore.h"
#include "settings/network/KRXDiagnosticLogStoreInterface.h"

namespace vtest {

// The key-value client, with the count of puts whose answer has not come: a test ends only once
// its answers are in, so that none reaches the next test.
class CountingLogStore final : public KRXDiagnosticLogStoreInterface {
public:
    void putItem(const std::string& key, pf::Bytes value, const std::string& domain,
                 std::function<void(pf::Value values)> done) override {
        ++outstanding;
        client.putItem(key, std::move(value), domain, [this, done = std::move(done)](pf::Value values) {
            --outstanding;
            done(std::move(values));
        });
    }
    KRXDiagnosticLogStore client;
    int outstanding = 0;
};

}  // namespace vtest
