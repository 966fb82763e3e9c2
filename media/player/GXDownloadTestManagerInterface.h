#pragma once

namespace pf {
class Value;
}

// Notifications of the speed test (process-wide, no object) and their keys; the errors and the
// cancel are the metrics uploader's (settings/network/KRXLumoraMetricsUploader.h).
inline constexpr const char* GXNetworkLogUpdateProgressNotification = "GXNetworkLogUpdateProgressNotification";
inline constexpr const char* GXNetworkLogDownloadsFinishedNotification = "GXNetworkLogDownloadsFinishedNotification";
inline constexpr const char* GXNetworkLogUploadFinishedNotification = "GXNetworkLogUploadFinishedNotification";
inline constexpr const char* GXNetworkLogUpdateCurrentStartTimeKey = "GXNetworkLogUpdateCurrentStartTimeKey";
inline constexpr const char* GXNetworkLogUpdateMeasuredBandwidthKey = "GXNetworkLogUpdateMeasuredBandwidthKey";
inline constexpr const char* GXNetworkLogUpdatePercentCompleteKey = "GXNetworkLogUpdatePercentCompleteKey";
inline constexpr const char* GXNetworkLogTestDataKey = "GXNetworkLogTestDataKey";
// The 1-based number of the test a progress notice is about (an integer).
inline constexpr const char* GXNetworkLogTestNumberKey = "test-number";

// The network speed test as its screens see it: whether it is offered, whether a set of test
// downloads is running, and starting and cancelling one. The store's download test implements it
// and is registered at start-up; GXDownloadManager::downloadTestManager() answers it, null while
// none is registered. The test reports through the GXNetworkLog… notifications. Main thread.
class GXDownloadTestManagerInterface {
public:
    virtual bool networkDiagnosticsAvailable() const = 0;
    virtual bool networkTestInProgress() const = 0;
    // The user input is a dictionary the set holds until it ends (the answers and the versions).
    virtual void startNetworkSpeedTestWithUserInput(const pf::Value& userInput) = 0;
    virtual void cancelNetworkSpeedTest() = 0;

protected:
    ~GXDownloadTestManagerInterface() = default;
};
