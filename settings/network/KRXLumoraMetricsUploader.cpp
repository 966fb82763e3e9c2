/*
 * Takes logs and blocks from one queue in order, turns each log into a named property list and
 * hands it to a key-value store that answers later. uploadAvailableMetrics drains the queue and
 * stops at a block while puts are unanswered; each answer comes back through _putAnswered, which
 * lowers the count and drains again. The queue and that count share _queueLock, which is never
 * held while a block runs or a log is sent. The file counter belongs to the process, the last
 * account id to the uploader.
 */
#include "settings/network/KRXLumoraMetricsUploader.h"

#include "platform/base/Format.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVURLBag.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/network/KRXDiagnosticLogStoreInterface.h"
#include "settings/store/KRXSettingsFacade.h"

#include <ctime>
#include <zlib.h>

namespace {

// Wraps with its type: after 255 the next file gets 0, so the counter alone does not make a name
// unique.
std::atomic<uint8_t> fileCounter{0};

std::string storeDomain() {
    // The held bag only: the main thread never waits for the bag to load.
    pf::Value bag = QVURLBag::URLBagForContext()->dictionary();
    pf::Value domain = bag[kKRXMetricsDomainBagKey];
    return domain.isString() && !domain.stringValue().empty() ? domain.stringValue() : kKRXMetricsDefaultDomain;
}

bool isPlaybackLog(const pf::Value& log) { return log[kKRXMetricsLogTypeKey] == pf::Value(kKRXMetricsPlaybackLogType); }

}  // namespace

std::optional<std::string> KRXLumoraMetricsUploader::generateGUID() { return pf::UUID::random().UUIDString(); }

// Gives 0 for no account, which sendLog takes as a sign to try the next source. The test for a
// positive id also keeps a negative one from turning into a huge unsigned number.
uint64_t KRXLumoraMetricsUploader::preferredAccountDSID() {
    pf::Ref<QVAccount> account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    return account && account->uniqueIdentifier() > 0 ? uint64_t(account->uniqueIdentifier()) : 0;
}

void KRXLumoraMetricsUploader::setFileCounterForTesting(uint8_t counter) { fileCounter.store(counter); }

void KRXLumoraMetricsUploader::enqueueMetricsDictionaryWithDelegate(const pf::Value& log,
                                                                    pf::IRef<KRXLumoraMetricsUploaderDelegate> delegate) {
    if (!log.isDictionary()) return;
    std::lock_guard lock(_queueLock);
    _uploadQueue.push_back({log, std::move(delegate), {}});
}

void KRXLumoraMetricsUploader::enqueueBlock(std::function<void()> block) {
    if (!block) return;
    std::lock_guard lock(_queueLock);
    _uploadQueue.push_back({pf::Value(), nullptr, std::move(block)});
}

// With two logs and then a block queued, both logs are sent and the loop returns at the block with
// _putsOut at 2. The first answer drains again and stops at 1; the second brings it to 0 and the
// block runs.
void KRXLumoraMetricsUploader::uploadAvailableMetrics() {
    pf::Ref<KRXLumoraMetricsUploader> protectedThis(this);
    for (;;) {
        // The entry is taken out under the lock and handled after it is released: sendLog locks
        // _queueLock itself, and a block may queue more work.
        Entry entry;
        {
            std::lock_guard lock(_queueLock);
            if (_uploadQueue.empty()) return;
            // What a block does (such as clearing the logs just sent) waits for their answers.
            if (_uploadQueue.front().block && _putsOut > 0) return;
            entry = std::move(_uploadQueue.front());
            _uploadQueue.pop_front();
        }
        if (entry.block) {
            entry.block();
            continue;
        }
        if (isPlaybackLog(entry.log)) augmentDownloadInfoWithExtraData(entry.log);
        (void)sendLog(entry.log, std::move(entry.delegate));
    }
}

bool KRXLumoraMetricsUploader::sendLogDictionary(const pf::Value& log) { return sendLog(log, nullptr); }

// True means that the log was handed to the store, not that it was taken; the delegate hears the
// answer. After false no put is counted, so no block waits for it.
bool KRXLumoraMetricsUploader::sendLog(const pf::Value& given, pf::IRef<KRXLumoraMetricsUploaderDelegate> delegate) {
    bool playback = isPlaybackLog(given);
    if (playback && !KRXSettingsFacade::sharedInstance()->crashReportingEnabled()) {
        _KRXLog(3, kKRXSystemLog, "NET: diagnostics not allowed, playback log dropped");
        return false;
    }
    // The account id comes from the log itself, then from the active account, then from the last
    // one remembered here. 0 means none at each step.
    uint64_t dsid = uint64_t(given[kKRXMetricsDSIDKey].intValue());
    if (!dsid) dsid = preferredAccountDSID();
    if (!dsid) dsid = lastDSID();
    if (!dsid) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXNetworkLogCanceledNotification, nullptr);
        return false;
    }
    pf::Value log = given;
    if (!given.objectForKey(kKRXMetricsDSIDKey).isNumber()) {
        log.setObjectForKey(pf::Value(int64_t(dsid)), kKRXMetricsDSIDKey);
        setLastDSID(dsid);
    }

    std::optional<pf::Bytes> data = pf::dataWithPropertyList(log, pf::PropertyListFormat::XML);
    if (!data) {
        _KRXLog(3, kKRXSystemLog, "NET: a diagnostic log that is no property list was not stored");
        return false;
    }
    std::string extension;
    if (playback) {
        // When compression fails the plain list is sent and the name gets no .gz, so the name
        // always matches the content.
        if (std::optional<pf::Bytes> compressed = _copyCompressedData(*data)) {
            data = std::move(compressed);
            extension = ".gz";
        }
    }

    time_t now = time_t(pf::Clock::currentDate().timeIntervalSince1970());
    std::tm parts{};
    localtime_r(&now, &parts);
    uint8_t counter = uint8_t(fileCounter.fetch_add(1) + 1);
    // Years count from 1900 and months from 0 in std::tm, hence the additions. With counter 7 and
    // account 42, a log sent at 14:07:09 gets a name starting with KRXNetworkTest07 and ending in
    // /14/0709-42.plist.
    std::string key = pf::format("KRXNetworkTest%02d-%04ld/%02ld/%02ld/%02ld/%02ld%02ld-%lld.plist", int(counter),
                                 long(parts.tm_year + 1900), long(parts.tm_mon + 1), long(parts.tm_mday),
                                 long(parts.tm_hour), long(parts.tm_min), long(parts.tm_sec), (long long)dsid) +
                      extension;

    KRXDiagnosticLogStoreInterface* store = KRXDiagnosticLogStoreInterface::shared();
    if (!store) {
        _KRXLog(3, kKRXSystemLog, "NET: no key-value service to store a diagnostic log");
        return false;
    }
    {
        // Counted before the put is made: an answer arriving before putItem returns would
        // otherwise find nothing to take off, and the count raised afterwards would hold back
        // later blocks.
        std::lock_guard lock(_queueLock);
        ++_putsOut;
    }
    pf::Weak<KRXLumoraMetricsUploader> weakThis(this);
    store->putItem(key, std::move(*data), storeDomain(), [weakThis, delegate](pf::Value values) {
        auto uploader = weakThis.strongRef();
        if (values.isArray() && values.count() > 0) {
            // The delegate is told before the answer is counted, so it hears of its log before a
            // waiting block runs.
            if (delegate) delegate->connectionDidFinishLoading();
            if (uploader) uploader->_putAnswered();
            return;
        }
        // The key names the account: the line gives only what went and how it ended.
        _KRXLog(4, kKRXSystemLog, "Put All items: %@, request results: %@", 1, values);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXNetworkLogErrorNotification, nullptr,
            pf::Value::dictionary({{GXNetworkLogErrorStatusKey, pf::Value(kGXNetworkLogErrorStatus)}}));
        if (delegate) {
            auto error = pf::Error::errorWithDomainCodeUserInfo("GXNetworkLog", kGXNetworkLogErrorStatus, pf::Value());
            delegate->connectionDidFailWithError(error.get());
        }
        if (uploader) uploader->_putAnswered();
    });
    return true;
}

void KRXLumoraMetricsUploader::_putAnswered() {
    {
        std::lock_guard lock(_queueLock);
        if (_putsOut > 0) --_putsOut;
    }
    uploadAvailableMetrics();
}

void KRXLumoraMetricsUploader::augmentDownloadInfoWithExtraData(pf::Value& log) {
    auto configuration = GXIPConfiguration::currentConfiguration();
    // Interface 0 is taken as the wired one; when it is not active, the log is described as
    // wireless and gets a signal strength, a quality of 3 giving 60.
    int interface = configuration->isActiveForInterface(0) ? 0 : 1;
    if (interface == 0) {
        log.setObjectForKey("ethernet", kKRXMetricsLanTypeKey);
    } else {
        log.setObjectForKey("wireless-80211-unknown", kKRXMetricsLanTypeKey);
        log.setObjectForKey(pf::Value(configuration->wirelessSignalQuality() * 20), kKRXMetricsSignalStrengthKey);
    }
    const std::vector<std::string>& dns = configuration->dnsAddressesForInterface(interface);
    if (dns.empty()) return;
    log.setObjectForKey(dns.front(), kKRXMetricsDNSKey);
    pf::Value list = pf::Value::array();
    for (const auto& server : dns) list.append(server);
    log.setObjectForKey(list, kKRXMetricsDNSListKey);
}

std::optional<pf::Bytes> KRXLumoraMetricsUploader::_copyCompressedData(const pf::Bytes& data) {
    if (data.empty()) return std::nullopt;
    z_stream stream{};
    // Window bits of 31 are 15 for the largest window plus 16, which asks zlib for a gzip header
    // and trailer.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    // Large enough for any input, incompressible ones included.
    pf::Bytes output(deflateBound(&stream, uLong(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = output.data();
    stream.avail_out = uInt(output.size());
    int status = deflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    bool consumed = stream.avail_in == 0;
    // Called before the result is judged, so that zlib's state is freed on failure too; total_out
    // is read above, while the stream is still in use.
    int ended = deflateEnd(&stream);
    if (status != Z_STREAM_END || ended != Z_OK || !consumed) return std::nullopt;
    output.resize(produced);
    return output;
}
