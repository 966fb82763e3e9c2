/*
 * Copies one access-log event field by field into a new sample, through the sample's setters.
 */
#include "media/reporting/KRXQualityOfServiceSample.h"

#include "platform/media/PFPlayerItemLog.h"

pf::Ref<KRXQualityOfServiceSample> KRXQualityOfServiceSample::sampleWithAccessLogEvent(
    const PFPlayerItemAccessLogEvent& event) {
    auto sample = pf::make<KRXQualityOfServiceSample>();
    // A figure added to the sample needs its own line in this run of setters: one left out raises
    // no error, and readers see the default, 0 or an empty string.
    sample->setNumberOfSegmentsDownloaded(event.numberOfSegmentsDownloaded);
    sample->setServerAddress(event.serverAddress);
    sample->setNumberOfServerAddressChanges(event.numberOfServerAddressChanges);
    sample->setURI(event.URI);
    sample->setNumberOfStalls(event.numberOfStalls);
    sample->setNumberOfDroppedVideoFrames(event.numberOfDroppedVideoFrames);
    sample->setSegmentsDownloadedDuration(event.segmentsDownloadedDuration);
    sample->setDurationWatched(event.durationWatched);
    sample->setNumberOfBytesTransferred(event.numberOfBytesTransferred);
    sample->setObservedBitrate(event.observedBitrate);
    sample->setIndicatedBitrate(event.indicatedBitrate);
    return sample;
}
