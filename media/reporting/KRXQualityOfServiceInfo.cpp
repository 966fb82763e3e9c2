/*
 * Turns a player's access log into a list of samples by handing the log's events one after another
 * to the sample factory.
 */
#include "media/reporting/KRXQualityOfServiceInfo.h"

#include "media/reporting/KRXQualityOfServiceSample.h"
#include "platform/media/PFPlayerItemLog.h"

KRXQualityOfServiceInfo::KRXQualityOfServiceInfo(Samples samples) : _samples(std::move(samples)) {}
KRXQualityOfServiceInfo::~KRXQualityOfServiceInfo() = default;

pf::Ref<KRXQualityOfServiceInfo> KRXQualityOfServiceInfo::infoWithAccessLog(const PFPlayerItemAccessLog* log) {
    Samples samples;
    // With a null log the loop is skipped, so callers get an object with an empty list, not a null
    // reference.
    if (log)
        for (const auto& event : log->events()) samples.push_back(KRXQualityOfServiceSample::sampleWithAccessLogEvent(*event));
    return pf::make<KRXQualityOfServiceInfo>(std::move(samples));
}
