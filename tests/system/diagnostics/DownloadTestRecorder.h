/*
 * Stores what a download test connection reports to its delegate, so that a test can check it
 * afterwards. Rates, failures and finishes are kept separately, which preserves the order within
 * the first two but not between the kinds.
 */
#pragma once

#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "system/diagnostics/HNDownloadTestConnectionInterface.h"

#include <string>
#include <vector>

namespace vtest {

// What a test download told its delegate, in order.
class DownloadTestRecorder final : public HNDownloadTestConnectionDelegate {
public:
    struct Rate {
        double bytesPerSecond;
        double time;
        // What the connection had counted, and the monotonic clock, when it told the rate.
        uint64_t fetchedBytes;
        double uptime;
    };
    struct Failure {
        std::string domain;
        int64_t code;
    };

    void connectionDidGetMeasuredBytesPerSecondAtTime(HNDownloadTestConnectionInterface* connection,
                                                      double bytesPerSecond, double time) override {
        // The byte count and the clock are read during the callback, since both may have moved on
        // by the time a test looks. A null connection counts as 0 bytes.
        rates.push_back({bytesPerSecond, time, connection ? connection->fetchedDataLength() : 0,
                         pf::Clock::currentUptime()});
    }
    void connectionDidFailWithError(HNDownloadTestConnectionInterface*, pf::Error* error) override {
        // Only domain and code are kept; a null error becomes an empty domain and code 0.
        failures.push_back({error ? error->domain() : "", error ? error->code() : 0});
    }
    void connectionDidFinishLoading(HNDownloadTestConnectionInterface*) override { ++finishes; }

    bool ended() const { return finishes > 0 || !failures.empty(); }
    size_t calls() const { return rates.size() + failures.size() + size_t(finishes); }

    std::vector<Rate> rates;
    std::vector<Failure> failures;
    int finishes = 0;
};

}  // namespace vtest
