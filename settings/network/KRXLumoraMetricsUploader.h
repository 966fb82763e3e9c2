#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// Posted (no object) when a log cannot be stored for want of an account id.
inline constexpr const char* GXNetworkLogCanceledNotification = "GXNetworkLogCanceledNotification";
// Posted (no object) when the key-value service did not take a log; user info
// {GXNetworkLogErrorStatusKey: -101}.
inline constexpr const char* GXNetworkLogErrorNotification = "GXNetworkLogErrorNotification";
inline constexpr const char* GXNetworkLogErrorStatusKey = "GXNetworkLogErrorStatusKey";
inline constexpr int64_t kGXNetworkLogErrorStatus = -101;

inline constexpr const char* kKRXMetricsDSIDKey = "dsid";
inline constexpr const char* kKRXMetricsLogTypeKey = "logType";
inline constexpr const char* kKRXMetricsPlaybackLogType = "playbackLog";
inline constexpr const char* kKRXMetricsLanTypeKey = "lan-type";
inline constexpr const char* kKRXMetricsSignalStrengthKey = "lan-wireless-signal-strength";
inline constexpr const char* kKRXMetricsDNSKey = "clientDNSIP";
inline constexpr const char* kKRXMetricsDNSListKey = "clientDNSIPs";
inline constexpr const char* kKRXMetricsDomainBagKey = "bookkeeper-domain-clientdiagnostics";
inline constexpr const char* kKRXMetricsDefaultDomain = "com.zelto.client-diagnostics";

// Told how the storing of its log ended.
class KRXLumoraMetricsUploaderDelegate {
public:
    virtual void connectionDidFinishLoading() {}
    virtual void connectionDidFailWithError(pf::Error*) {}

protected:
    ~KRXLumoraMetricsUploaderDelegate() = default;
};

// The queue through which the network speed test stores its measurement logs and the playback
// logs it gathers: each becomes a property list (gzip-compressed for a playback log) stored
// as one item of the store's key-value service, named by a counter, the date and the account
// id. Playback logs are gathered in the background and stored only while the user allows
// diagnostics; measurement logs are the user's own request and always stored. A block queued
// after logs runs once every log sent before it has its answer, taken or not (a log the service
// did not take is not sent again). The queue may be filled from any thread; it is drained on the
// main thread.
class KRXLumoraMetricsUploader final : public GXSingleton<KRXLumoraMetricsUploader> {
public:
    explicit KRXLumoraMetricsUploader(SingletonKey) {}

    static std::optional<std::string> generateGUID();
    static uint64_t preferredAccountDSID();
    // Gzip framing; none for an empty input or when zlib fails.
    static std::optional<pf::Bytes> _copyCompressedData(const pf::Bytes& data);

    void enqueueMetricsDictionaryWithDelegate(const pf::Value& log, pf::IRef<KRXLumoraMetricsUploaderDelegate> delegate);
    void enqueueBlock(std::function<void()> block);
    void uploadAvailableMetrics();
    bool sendLogDictionary(const pf::Value& log);
    void augmentDownloadInfoWithExtraData(pf::Value& log);

    uint64_t lastDSID() const { return _lastDSID.load(); }
    void setLastDSID(uint64_t dsid) { _lastDSID.store(dsid); }
    // The counter the next file name follows.
    static void setFileCounterForTesting(uint8_t counter);

private:
    ~KRXLumoraMetricsUploader() override = default;
    bool sendLog(const pf::Value& log, pf::IRef<KRXLumoraMetricsUploaderDelegate> delegate);
    // A put's answer has come: the blocks it held may run.
    void _putAnswered();
    struct Entry {
        pf::Value log;
        pf::IRef<KRXLumoraMetricsUploaderDelegate> delegate;
        std::function<void()> block;
    };
    std::mutex _queueLock;
    std::deque<Entry> _uploadQueue;
    // Puts sent and not yet answered; under _queueLock.
    size_t _putsOut = 0;
    std::atomic<uint64_t> _lastDSID{0};
};
