#pragma once

#include "media/player/GXDownloadManager.h"
#include "media/player/GXDownloadTestManagerInterface.h"
#include "platform/base/Value.h"
#include "settings/network/KRXLumoraMetricsUploader.h"
#include "system/diagnostics/HNDownloadTestConnectionInterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KRXNetworkStatisticsMonitor;

// The network speed test: one set of test downloads at a time (HTTP test files the store's URL
// bag names, movie test files fetched through the video cache, and test files offered by the
// computers sharing their libraries), every other download paused and background work held off
// meanwhile. Each finished test leaves a record; at the end the records are announced and, unless
// asked otherwise, stored with the store's metrics service together with the route statistics
// and the waiting playback logs. Main thread: the connections report on the run loop that
// started them.
class HNLumoraDownloadTestManager final : public GXDownloadManager,
                                          public GXDownloadTestManagerInterface,
                                          public HNDownloadTestConnectionDelegate,
                                          public KRXLumoraMetricsUploaderDelegate {
public:
    // Test types (bits).
    static constexpr uint32_t kMovieTests = 1;
    static constexpr uint32_t kHTTPTests = 2;  // replace the Lanshare tests
    static constexpr uint32_t kLanshareTests = 4;
    static constexpr uint32_t kDoNotUpload = 8;
    static constexpr uint32_t kFirstURLOnly = 16;
    static constexpr uint32_t kDefaultTestType = kMovieTests | kLanshareTests;
    // Error statuses of GXNetworkLogErrorNotification.
    static constexpr int64_t kErrorAlreadyRunning = -4;
    static constexpr int64_t kErrorNoTests = -1;
    static constexpr int64_t kErrorDownloadFailed = -19;
    static constexpr int64_t kErrorNothingToUpload = -11;
    // The size of the test file asked of a computer: 50 MiB.
    static constexpr int64_t kLanshareTestDataSize = 52428800;
    static constexpr const char* kThroughputDistributionKey = "com.zelto.vimmera.perf.network.testthroughput";
    // The name whose answer tells which resolver the box uses.
    static constexpr const char* kDefaultResolverEchoHostName = "whoami.akamai.net";

    // Makes GXDownloadManager::registerLumoraDownloadTestManager register one of these.
    static void installMaker();

    HNLumoraDownloadTestManager();

    bool networkDiagnosticsAvailable() const override;
    bool shouldPerformMatchingAVDownloadTests() const;
    // The preference, replaced by the bag's value, then by the set's own cap when that is set and
    // tighter. Below 1: none.
    int64_t downloadCapTime() const;
    int64_t downloadCapBytes() const;
    // For the next set; -1 (none) again when a set ends.
    void setSessionDownloadCapTime(int32_t seconds) { _sessionDownloadCapTime = seconds; }
    void setSessionDownloadCapBytes(int32_t bytes) { _sessionDownloadCapBytes = bytes; }

    bool networkTestInProgress() const override { return _networkTestInProgress; }
    void startNetworkSpeedTestWithUserInput(const pf::Value& userInput) override;
    // The type is a set of the bits above.
    void startNetworkSpeedTestWithUserInputTestType(const pf::Value& userInput, uint32_t testType);
    void cancelNetworkSpeedTest() override;

    // HNDownloadTestConnectionDelegate
    void connectionDidGetMeasuredBytesPerSecondAtTime(HNDownloadTestConnectionInterface* connection,
                                                     double bytesPerSecond, double time) override;
    void connectionDidFailWithError(HNDownloadTestConnectionInterface* connection, pf::Error* error) override;
    void connectionDidFinishLoading(HNDownloadTestConnectionInterface* connection) override;

    // The record of a finished test, with the TCP statistics or without.
    pf::Value dictionaryForDownload(HNDownloadTestConnectionInterface* connection);
    pf::Value dictionaryForDownloadIncludingTCPStats(HNDownloadTestConnectionInterface* connection,
                                                     bool includeTCPStats);

    // The lists of the running set.
    const std::vector<std::string>& downloadURLs() const { return _downloadURLs; }
    const std::vector<std::string>& avDownloadURLs() const { return _avDownloadURLs; }
    // Tests: the name asked of the resolver for each record (default kDefaultResolverEchoHostName).
    void setResolverEchoHostNameForTesting(std::string hostName) { _resolverEchoHostName = std::move(hostName); }

private:
    ~HNLumoraDownloadTestManager() override;

    void _addLanshareTestURLs();
    void _addMovieTestURLs();
    bool _startNextDownloadTest();
    bool _startNextAVDownloadTest();
    bool _startConnection(const std::string& urlString, const pf::Value& options, bool movie);
    void _pauseAllDownloads();
    void _uploadNetworkSamplingData();
    void _resetManager();
    void _postError(int64_t status);
    void _dropCurrentConnection();
    int64_t _cap(const char* preferenceKey, int64_t preferenceDefault, const char* bagKey, int32_t sessionCap) const;

    pf::Value _uploadUserInput;
    std::vector<std::string> _downloadURLs;
    std::vector<std::string> _avDownloadURLs;
    std::map<std::string, pf::Value> _optionalHeadersDictionary;
    std::string _speedTestGUID;
    uint32_t _currentNetworkDownloadDataCount = 0;
    uint32_t _currentNetworkAVDownloadDataCount = 0;
    int32_t _sessionDownloadCapTime = -1;
    int32_t _sessionDownloadCapBytes = -1;
    uint32_t _totalTestsCount = 0;
    bool _networkTestInProgress = false;
    // One more at each start and each cancel: which set an upload's end belongs to.
    uint64_t _setNumber = 0;
    bool _networkDownloadInProgress = false;
    bool _networkUploadInProgress = false;
    bool _shouldUploadLogs = true;
    pf::Value _uploadLogData = pf::Value::array();
    pf::Ref<HNDownloadTestConnectionInterface> _currentDownloadConnection;
    pf::Ref<KRXNetworkStatisticsMonitor> _networkMonitor;
    // The downloads this set paused, in the order paused; only these resume.
    std::vector<pf::IRef<GXDownload>> _pausedDownloads;
    std::string _resolverEchoHostName = kDefaultResolverEchoHostName;
};
