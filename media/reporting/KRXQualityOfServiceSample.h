/*
 * Holds the figures of one access-log event as plain values behind getters and setters. A sample
 * starts with zeros and empty strings, and the factory then fills it from an event. Nothing here
 * computes, checks or locks, so a figure reads back just as it was set.
 */
#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>

class PFPlayerItemAccessLogEvent;

// One access-log event of a played item, copied into a plain record that outlives the item.
class KRXQualityOfServiceSample final : public pf::Object {
public:
    // Public so that samples can also be built by hand through the setters, without an event.
    KRXQualityOfServiceSample() = default;
    // All eleven figures of the event.
    static pf::Ref<KRXQualityOfServiceSample> sampleWithAccessLogEvent(const PFPlayerItemAccessLogEvent& event);

    int numberOfSegmentsDownloaded() const { return _numberOfSegmentsDownloaded; }
    void setNumberOfSegmentsDownloaded(int v) { _numberOfSegmentsDownloaded = v; }
    const std::string& serverAddress() const { return _serverAddress; }
    // Takes the string by value and moves it in, so a caller passing a temporary pays for no copy.
    void setServerAddress(std::string v) { _serverAddress = std::move(v); }
    int numberOfServerAddressChanges() const { return _numberOfServerAddressChanges; }
    void setNumberOfServerAddressChanges(int v) { _numberOfServerAddressChanges = v; }
    const std::string& URI() const { return _URI; }
    void setURI(std::string v) { _URI = std::move(v); }
    int numberOfStalls() const { return _numberOfStalls; }
    void setNumberOfStalls(int v) { _numberOfStalls = v; }
    int numberOfDroppedVideoFrames() const { return _numberOfDroppedVideoFrames; }
    void setNumberOfDroppedVideoFrames(int v) { _numberOfDroppedVideoFrames = v; }
    double segmentsDownloadedDuration() const { return _segmentsDownloadedDuration; }
    void setSegmentsDownloadedDuration(double v) { _segmentsDownloadedDuration = v; }
    double durationWatched() const { return _durationWatched; }
    void setDurationWatched(double v) { _durationWatched = v; }
    int64_t numberOfBytesTransferred() const { return _numberOfBytesTransferred; }
    void setNumberOfBytesTransferred(int64_t v) { _numberOfBytesTransferred = v; }
    double observedBitrate() const { return _observedBitrate; }
    void setObservedBitrate(double v) { _observedBitrate = v; }
    double indicatedBitrate() const { return _indicatedBitrate; }
    void setIndicatedBitrate(double v) { _indicatedBitrate = v; }

private:
    // Private, so outside code can neither delete a sample nor put one on the stack; it is held
    // through pf::Ref.
    ~KRXQualityOfServiceSample() override = default;

    int _numberOfSegmentsDownloaded = 0;
    std::string _serverAddress;
    int _numberOfServerAddressChanges = 0;
    std::string _URI;
    int _numberOfStalls = 0;
    int _numberOfDroppedVideoFrames = 0;
    double _segmentsDownloadedDuration = 0;
    double _durationWatched = 0;
    // 64 bits, because a 32-bit int ends at 2,147,483,647: one hour at 5,000,000 bits per second
    // is already 2,250,000,000 bytes.
    int64_t _numberOfBytesTransferred = 0;
    double _observedBitrate = 0;
    double _indicatedBitrate = 0;
};
