#pragma once

#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"
#include "vaz/vurozu-core/src/Utilities/PeriodicAction.h"

#include <atomic>
#include <cstdint>

namespace duzuraz {

// Renews the device's authorization while the library runs: ten seconds before the current
// ticket expires, never sooner than a minute after the last run, backing off after renewals
// that fail; once a day while the device is not registered, when a run sends nothing. A new
// stored expiration reschedules it at once.
class PeriodicAuthRenew : public util::PeriodicAction, public config::SystemDataListener {
public:
    static constexpr uint64_t kUnregisteredPeriodSeconds = 86400;
    static constexpr uint64_t kMinimumPeriodSeconds = 60;
    static constexpr uint64_t kMaximumBackOffSeconds = 3600;
    static constexpr uint64_t kEarlySeconds = 10;

    PeriodicAuthRenew();

    // Works out the period from the stored expiration and the failures in a row, and stores it
    // without moving the time of the last run.
    uint64_t calculateNextPeriod();
    void execute(const std::shared_ptr<zado::IZadoInternal>& zado) override;
    void datumChanged(config::SystemDataKey::Key key) override;

private:
    std::atomic<uint32_t> mFailures{0};
};

}  // namespace duzuraz
