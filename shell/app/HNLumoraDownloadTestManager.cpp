#include "shell/app/HNLumoraDownloadTestManager.h"

#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "platform/base/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataClient.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVURLBag.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/network/KRXNetworkStatisticsMonitor.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <algorithm>

namespace {

// Computers sharing their libraries, and the kind of client that reaches one.
constexpr uint32_t kLibraryServerType = 2;
constexpr uint32_t kLanshareClientType = 2;

pf::Value bagValue(const char* key) {
    pf::Value bag = QVURLBag::URLBagForContext()->dictionary();
    return bag.isDictionary() ? bag.objectForKey(key) : pf::Value();
}

// The strings of an array value, in order.
std::vector<std::string> urlStrings(const pf::Value& list) {
    std::vector<std::string> strings;
    if (!list.isArray()) return strings;
    for (size_t i = 0; i < list.count(); ++i)
        if (list[i].isString() && !list[i].stringValue().empty()) strings.push_back(list[i].stringValue());
    return strings;
}

void keepFirstOnly(std::vector<std::string>& list) {
    if (list.size() > 1) list.resize(1);
}

void post(const char* name, const pf::Value& userInfo = pf::Value()) {
    if (userInfo.isNull())
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, nullptr);
    else
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, userInfo);
}

// The first dotted IPv4 address the resolver gives for the host.
std::optional<std::string> firstIPv4Address(const std::string& host) {
    auto addresses = GXIPConfiguration::ipAddressesForHostName(host);
    if (!addresses) return std::nullopt;
    for (const auto& address : *addresses)
        if (address.find(':') == std::string::npos) return address;
    return std::nullopt;
}

}  // namespace

void HNLumoraDownloadTestManager::installMaker() {
    GXDownloadManager::setLumoraDownloadTestManagerMaker(
        [] { return pf::Ref<GXDownloadManager>(pf::make<HNLumoraDownloadTestManager>()); });
}

HNLumoraDownloadTestManager::HNLumoraDownloadTestManager() : _networkMonitor(pf::make<KRXNetworkStatisticsMonitor>()) {}

HNLumoraDownloadTestManager::~HNLumoraDownloadTestManager() {
    if (_currentDownloadConnection) _currentDownloadConnection->setDelegate(nullptr);
}

bool HNLumoraDownloadTestManager::networkDiagnosticsAvailable() const {
    return sharedDorvanePreferences()->boolForKeyDefaultValue("ShouldShowHennockNetworkTest", true);
}

bool HNLumoraDownloadTestManager::shouldPerformMatchingAVDownloadTests() const {
    return sharedDorvanePreferences()->boolForKeyDefaultValue("ShouldPerformMatchingAVDownloadTests", false);
}

int64_t HNLumoraDownloadTestManager::_cap(const char* preferenceKey, int64_t preferenceDefault, const char* bagKey,
                                          int32_t sessionCap) const {
    int64_t cap = sharedDorvanePreferences()->integerForKeyDefaultValue(preferenceKey, preferenceDefault);
    pf::Value fromBag = bagValue(bagKey);
    if (fromBag.isNumber()) cap = fromBag.intValue();
    // A cap below 1 is none, so any set cap is tighter than it.
    if (sessionCap != -1 && (cap < 1 || sessionCap < cap)) cap = sessionCap;
    return cap;
}

int64_t HNLumoraDownloadTestManager::downloadCapTime() const {
    return _cap("DownloadCapTime", 30, "download-cap-in-seconds-speedtest", _sessionDownloadCapTime);
}

int64_t HNLumoraDownloadTestManager::downloadCapBytes() const {
    return _cap("DownloadCapBytes", -1, "download-cap-in-bytes-speedtest", _sessionDownloadCapBytes);
}

void HNLumoraDownloadTestManager::startNetworkSpeedTestWithUserInput(const pf::Value& userInput) {
    startNetworkSpeedTestWithUserInputTestType(userInput, kDefaultTestType);
}

void HNLumoraDownloadTestManager::startNetworkSpeedTestWithUserInputTestType(const pf::Value& userInput,
                                                                           uint32_t testType) {
    if (_networkTestInProgress) {
        _KRXLog(4, kKRXSystemLog, "Only one set of Lumora download tests are allowed at a time!");
        _postError(kErrorAlreadyRunning);
        return;
    }
    _networkMonitor->startRouteMonitoring();
    _networkTestInProgress = true;
    ++_setNumber;
    _uploadLogData = pf::Value::array();
    _uploadUserInput = userInput;

    _downloadURLs.clear();
    _avDownloadURLs.clear();
    _optionalHeadersDictionary.clear();
    if (testType & kLanshareTests) _addLanshareTestURLs();
    if (testType & kHTTPTests) {
        _downloadURLs = urlStrings(bagValue("download-speedtest-urls"));
        _optionalHeadersDictionary.clear();
    }
    if (testType & kFirstURLOnly) keepFirstOnly(_downloadURLs);
    if (testType & kMovieTests) {
        _addMovieTestURLs();
        if (testType & kFirstURLOnly) keepFirstOnly(_avDownloadURLs);
    }
    _shouldUploadLogs = !(testType & kDoNotUpload);

    _totalTestsCount = uint32_t(_downloadURLs.size() + _avDownloadURLs.size());
    _speedTestGUID = KRXLumoraMetricsUploader::generateGUID().value_or("");
    if (_totalTestsCount > 0) {
        _currentNetworkDownloadDataCount = 0;
        _currentNetworkAVDownloadDataCount = 0;
        (void)_startNextDownloadTest();
        return;
    }
    _resetManager();
    _postError(kErrorNoTests);
}

void HNLumoraDownloadTestManager::_addLanshareTestURLs() {
    auto preferences = sharedDorvanePreferences();
    if (!preferences->boolForKeyDefaultValue("ShouldTestLanshares", true)) return;
    const bool askEvery = preferences->boolForKeyDefaultValue("TestAllPossibleLanshares", true);
    const pf::Value options = pf::Value::dictionary({{kKRXLNSNetworkTestDataSizeKey, kLanshareTestDataSize}});
    for (const auto& server : KRXDataServer::serversOfTypes(kLibraryServerType)) {
        auto* client = dynamic_cast<KRXLNSDataClient*>(server->dataClientOfType(kLanshareClientType).get());
        if (!client) continue;
        auto test = client->networkTestURLWithOptions(options);
        if (!test) continue;
        const std::string& urlString = test->url.absoluteString();
        _downloadURLs.push_back(urlString);
        if (test->headers.isDictionary() && test->headers.count() > 0)
            _optionalHeadersDictionary[urlString] = test->headers;
        if (!askEvery) return;
    }
}

void HNLumoraDownloadTestManager::_addMovieTestURLs() {
    _avDownloadURLs = urlStrings(bagValue("download-movie-speedtest-urls"));
    if (!_avDownloadURLs.empty()) return;
    for (auto& url : urlStrings(sharedDorvanePreferences()->objectForKey("AVDownloadTestURLs")))
        _avDownloadURLs.push_back(std::move(url));
    if (shouldPerformMatchingAVDownloadTests())
        _avDownloadURLs.insert(_avDownloadURLs.end(), _downloadURLs.begin(), _downloadURLs.end());
}

void HNLumoraDownloadTestManager::_pauseAllDownloads() {
    for (const auto& download : GXDownloadManager::allDownloads()) {
        if (!download || download->testContent()) continue;
        // A download the user paused stays paused when the set ends: only the running ones are
        // remembered for the resume.
        const bool running = download->qualifiedDownloadState() == kGXDownloadStateDownloading;
        download->pause();
        if (running && std::find(_pausedDownloads.begin(), _pausedDownloads.end(), download) == _pausedDownloads.end())
            _pausedDownloads.push_back(download);
    }
    GXBackgroundTaskManager::holdOffBackgroundTasks();
}

bool HNLumoraDownloadTestManager::_startConnection(const std::string& urlString, const pf::Value& options, bool movie) {
    _pauseAllDownloads();
    post(GXUserActionNotification);
    auto connection = HNDownloadTestConnectionInterface::connectionWithURLString(urlString, options, movie);
    if (!connection) {
        // No connections can be made on this box: the test fails as a download would.
        _KRXLog(3, kKRXSystemLog, "No download test connection for the speed test");
        auto error = pf::Error::errorWithDomainCodeUserInfo("HNDownloadTestConnection", -1, pf::Value());
        connectionDidFailWithError(nullptr, error.get());
        return true;
    }
    _currentDownloadConnection = connection;
    _networkDownloadInProgress = true;
    connection->setDelegate(this);
    connection->setDownloadCapTime(downloadCapTime());
    connection->setDownloadCapBytes(downloadCapBytes());
    addDownload(pf::IRef<GXDownload>(connection));
    connection->startConnection();
    return true;
}

bool HNLumoraDownloadTestManager::_startNextDownloadTest() {
    if (_currentNetworkDownloadDataCount >= _downloadURLs.size()) return _startNextAVDownloadTest();
    const std::string& urlString = _downloadURLs[_currentNetworkDownloadDataCount];
    pf::Value options = pf::Value::dictionary(
        {{"test-guid", _speedTestGUID},
         {"test-number", int64_t(_currentNetworkDownloadDataCount + _currentNetworkAVDownloadDataCount + 1)}});
    if (auto kept = _optionalHeadersDictionary.find(urlString); kept != _optionalHeadersDictionary.end())
        for (const auto& name : kept->second.allKeys()) options.setObjectForKey(kept->second[name], name);
    return _startConnection(urlString, options, false);
}

bool HNLumoraDownloadTestManager::_startNextAVDownloadTest() {
    if (_currentNetworkAVDownloadDataCount < _avDownloadURLs.size())
        return _startConnection(_avDownloadURLs[_currentNetworkAVDownloadDataCount], pf::Value(), true);
    post(GXNetworkLogDownloadsFinishedNotification,
         pf::Value::dictionary({{GXNetworkLogTestDataKey, _uploadLogData}}));
    if (_shouldUploadLogs)
        _uploadNetworkSamplingData();
    else
        _resetManager();
    return false;
}

void HNLumoraDownloadTestManager::connectionDidGetMeasuredBytesPerSecondAtTime(
    HNDownloadTestConnectionInterface* connection, double bytesPerSecond, double /*time*/) {
    if (!connection || connection != _currentDownloadConnection.get()) return;
    post(GXNetworkLogUpdateProgressNotification,
         pf::Value::dictionary(
             {{GXNetworkLogUpdateCurrentStartTimeKey, connection->startTime()},
              {GXNetworkLogUpdateMeasuredBandwidthKey, bytesPerSecond},
              {"test-number",
               int64_t(_currentNetworkDownloadDataCount + _currentNetworkAVDownloadDataCount + 1)}}));
}

void HNLumoraDownloadTestManager::connectionDidFailWithError(HNDownloadTestConnectionInterface* connection,
                                                            pf::Error* /*error*/) {
    if (connection && connection != _currentDownloadConnection.get()) return;
    // The failed test must not linger among the box's downloads.
    _dropCurrentConnection();
    _resetManager();
    _postError(kErrorDownloadFailed);
}

void HNLumoraDownloadTestManager::connectionDidFinishLoading(HNDownloadTestConnectionInterface* connection) {
    if (!connection || connection != _currentDownloadConnection.get()) return;
    pf::Ref<HNDownloadTestConnectionInterface> finished(connection);
    const uint32_t number = _currentNetworkDownloadDataCount + _currentNetworkAVDownloadDataCount + 1;
    _uploadLogData.append(dictionaryForDownloadIncludingTCPStats(connection, number == 1 || number == _totalTestsCount));
    if (double elapsed = connection->elapsedTime(); elapsed != 0)
        GXUsageReporter::pushValueForDistributionKey(double(connection->fetchedDataLength()) / elapsed * 8,
                                                     kThroughputDistributionKey);
    connection->setDelegate(nullptr);
    removeDownload(pf::IRef<GXDownload>(finished));
    _currentDownloadConnection = nullptr;
    _networkDownloadInProgress = false;
    const bool movie = connection->isMovieConnection();
    if (movie)
        ++_currentNetworkAVDownloadDataCount;
    else
        ++_currentNetworkDownloadDataCount;
    if (_totalTestsCount > 0) {
        const float done = float(_currentNetworkDownloadDataCount + _currentNetworkAVDownloadDataCount) /
                           float(_totalTestsCount);
        post(GXNetworkLogUpdateProgressNotification,
             pf::Value::dictionary({{GXNetworkLogUpdatePercentCompleteKey, double(done)}}));
    }
    if (movie)
        (void)_startNextAVDownloadTest();
    else
        (void)_startNextDownloadTest();
}

pf::Value HNLumoraDownloadTestManager::dictionaryForDownload(HNDownloadTestConnectionInterface* connection) {
    return dictionaryForDownloadIncludingTCPStats(connection, true);
}

pf::Value HNLumoraDownloadTestManager::dictionaryForDownloadIncludingTCPStats(
    HNDownloadTestConnectionInterface* connection, bool includeTCPStats) {
    pf::Value record = pf::Value::dictionary();
    if (!connection) return record;
    pf::Value samples = connection->progressLogs();
    if (samples.isArray() && samples.count() > 0) record.setObjectForKey(samples, "download-measurements");
    if (auto type = connection->contentType()) record.setObjectForKey(*type, "Content-Type");
    record.setObjectForKey(double(connection->fetchedDataLength()), "bytes-read");
    record.setObjectForKey(double(connection->expectedContentLength()), "content-length");
    auto response = connection->response();
    pf::URL url = pf::URL::URLWithString(response && !response->url.empty() ? response->url
                                                                            : connection->originalURLString());
    if (url) {
        record.setObjectForKey(url.absoluteString(), "url");
        if (auto address = firstIPv4Address(url.host())) record.setObjectForKey(*address, "server-ip");
    }
    const pf::Date start(connection->startTime());
    record.setObjectForKey(start, "start-time");
    record.setObjectForKey(start, "when");
    record.setObjectForKey(connection->elapsedTime(), "elapsed-time");
    record.setObjectForKey(true, "is-download-test");
    record.setObjectForKey(int64_t(0), "initial-bytes-read");
    pf::Value options = connection->options();
    if (options.isDictionary())
        for (const auto& name : options.allKeys()) record.setObjectForKey(options[name], name);
    if (response) record.setObjectForKey(response->headers, "response-headers");
    if (includeTCPStats) {
        _networkMonitor->gatherStats();
        pf::Value tcp = _networkMonitor->tcpStatistics();
        if (tcp.isDictionary() && tcp.count() > 0) record.setObjectForKey(tcp, "tcp_stats");
    }
    if (!_resolverEchoHostName.empty())
        if (auto addresses = GXIPConfiguration::ipAddressesForHostName(_resolverEchoHostName);
            addresses && !addresses->empty())
            record.setObjectForKey(addresses->front(), _resolverEchoHostName);
    record.setObjectForKey("unknown", "kind");
    return record;
}

void HNLumoraDownloadTestManager::_uploadNetworkSamplingData() {
    _networkUploadInProgress = true;
    if (auto routes = _networkMonitor->cumulativeDefaultRouteStatistics(); routes && !routes->isNull() &&
                                                                            routes->count() > 0)
        _uploadLogData.append(*routes);
    if (_uploadLogData.count() == 0) {
        _resetManager();
        _KRXForceLog(5, "GXLog", "No upload data to send to the store!");
        _postError(kErrorNothingToUpload);
        return;
    }
    pf::Value metrics = pf::Value::dictionary({{"version", "1"}});
    for (size_t i = 0; i < _uploadLogData.count(); ++i)
        metrics.setObjectForKey(_uploadLogData[i], "test" + std::to_string(i));
    auto uploader = KRXLumoraMetricsUploader::sharedInstance();
    const pf::IRef<KRXLumoraMetricsUploaderDelegate> delegate(this);
    uploader->enqueueMetricsDictionaryWithDelegate(metrics, delegate);
    // Read in this same turn, so these are the files of the logs sent; a playback that ends while
    // the store has not answered yet leaves its report for the next upload.
    std::vector<std::string> sent = KRXPlaybackProgressMonitor::availableLogs();
    pf::Value logs = KRXPlaybackProgressMonitor::loadLogsToBeUploaded();
    for (size_t i = 0; logs.isArray() && i < logs.count(); ++i)
        uploader->enqueueMetricsDictionaryWithDelegate(logs[i], delegate);
    pf::Ref<HNLumoraDownloadTestManager> protectedThis(this);
    const uint64_t set = _setNumber;
    uploader->enqueueBlock([protectedThis, set, sent = std::move(sent)] {
        // The block waits for the store's answers: a set cancelled meanwhile has ended already,
        // and the one running now, if any, is another's to end.
        if (protectedThis->_setNumber == set) {
            protectedThis->_resetManager();
            post(GXNetworkLogUploadFinishedNotification);
        }
        KRXPlaybackProgressMonitor::removeLogs(sent);
    });
    uploader->uploadAvailableMetrics();
}

void HNLumoraDownloadTestManager::_resetManager() {
    _networkMonitor->stopRouteMonitoring();
    auto paused = std::move(_pausedDownloads);
    _pausedDownloads.clear();
    for (auto it = paused.rbegin(); it != paused.rend(); ++it) (*it)->resume();
    _networkTestInProgress = false;
    _networkDownloadInProgress = false;
    _networkUploadInProgress = false;
    _shouldUploadLogs = true;
    _uploadUserInput = pf::Value();
    _sessionDownloadCapTime = -1;
    _sessionDownloadCapBytes = -1;
}

void HNLumoraDownloadTestManager::cancelNetworkSpeedTest() {
    ++_setNumber;
    _uploadLogData = pf::Value::array();
    _uploadUserInput = pf::Value();
    for (const auto& download : downloads())
        if (download->testContent()) removeDownload(download);
    if (_currentDownloadConnection) {
        _currentDownloadConnection->stopConnection();
        _currentDownloadConnection->setDelegate(nullptr);
        _currentDownloadConnection = nullptr;
    }
    _resetManager();
}

void HNLumoraDownloadTestManager::_dropCurrentConnection() {
    auto connection = std::move(_currentDownloadConnection);
    _currentDownloadConnection = nullptr;
    if (!connection) return;
    connection->setDelegate(nullptr);
    removeDownload(pf::IRef<GXDownload>(connection));
}

void HNLumoraDownloadTestManager::_postError(int64_t status) {
    post(GXNetworkLogErrorNotification, pf::Value::dictionary({{GXNetworkLogErrorStatusKey, status}}));
}
