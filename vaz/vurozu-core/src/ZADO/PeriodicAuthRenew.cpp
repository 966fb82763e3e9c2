#include "vaz/vurozu-core/src/ZADO/PeriodicAuthRenew.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <algorithm>

namespace duzuraz {

namespace {

config::SystemData* currentSystemData() { return config::SystemDataRegistry::instance().get().get(); }

}  // namespace

PeriodicAuthRenew::PeriodicAuthRenew()
    : PeriodicAction("PeriodicAuthRenew", kUnregisteredPeriodSeconds, true), SystemDataListener(currentSystemData()) {
    (void)calculateNextPeriod();
}

uint64_t PeriodicAuthRenew::calculateNextPeriod() {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    uint64_t period = kUnregisteredPeriodSeconds;
    if (data && data->isRegistered()) {
        // Seconds as stored, whole: an expiration past 2038 stays in the future.
        const uint64_t expirationMs = data->cTicketExpiration() * 1000;
        const uint64_t nowMs = DURAdiroz::Time::now().ms();
        const uint64_t remaining = expirationMs > nowMs ? (expirationMs - nowMs) / 1000 : 0;
        period = std::max(remaining > kEarlySeconds ? remaining - kEarlySeconds : 0, kMinimumPeriodSeconds);
        // A ticket near or past its end would otherwise be asked for every minute while the
        // service keeps refusing.
        if (const uint32_t failures = mFailures.load(); failures > 0) {
            const uint64_t backOff =
                std::min(kMinimumPeriodSeconds << std::min<uint32_t>(failures - 1, 6), kMaximumBackOffSeconds);
            period = std::max(period, backOff);
        }
    }
    changePeriod(period);
    return period;
}

void PeriodicAuthRenew::execute(const std::shared_ptr<zado::IZadoInternal>& zado) {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data || !data->isRegistered()) return;
    std::shared_ptr<zado::AuthRenewResponse> response = zado::AuthRenewRequest::renewAuthentication(*zado, std::string());
    if (response && response->stored()) {
        if (mFailures.exchange(0) > 0) (void)calculateNextPeriod();
        return;
    }
    // A renewal that stored nothing leaves the expiration, so no notice comes: back off here.
    ++mFailures;
    (void)calculateNextPeriod();
}

void PeriodicAuthRenew::datumChanged(config::SystemDataKey::Key key) {
    if (key != config::SystemDataKey::CTicketExpiration) return;
    (void)calculateNextPeriod();
}

}  // namespace duzuraz
