/*
 * Downloads one asset's payload over https into a folder named by its digest, then verifies,
 * unpacks and installs it, or removes what it left. Control passes from beginDownloadWithOptions
 * to startTransfer on the serial queue, through the URL client's callbacks to transferDidFinish,
 * and from there to a pause or to verifyAndUnarchive. _mutex guards the state, the pause flag, the
 * handler and the current Download. That Download pointer also tells a live transfer from a
 * cancelled one, so it is compared again after each hand-over.
 */
#include "platform/assets/ASAsset.h"

#include "platform/assets/ASArchive.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLTask.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXLog.h"

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// A missing, zero or negative size becomes 0, so that -5 does not turn into a huge unsigned number
// and pass as a limit.
uint64_t sizeAttribute(const pf::Value& attributes, const char* key) {
    int64_t size = attributes[key].intValue(0);
    return size > 0 ? uint64_t(size) : 0;
}

pf::Ref<pf::Error> assetError(int64_t code, const std::string& reason) {
    return pf::Error::withDescription(ASErrorDomain, code, reason);
}

}  // namespace

// One transfer in flight: the file it fills and what the stall watch needs.
struct ASAsset::Download {
    pf::Value options;
    // -1 until startTransfer opens the payload, and again once transferDidFinish has closed it.
    int fd = -1;
    uint64_t expected = 0;
    uint64_t received = 0;
    // Stays 0 until a response arrives, so a transfer that ended without one fails the check for
    // 200.
    int status = 0;
    bool overLimit = false;
    // Set by the stall thread before it cancels the task; transferDidFinish then reports a stall
    // in place of a failed download.
    bool stalled = false;
    bool finished = false;
    double startUptime = 0;
    double lastByteUptime = 0;
    // Empty while the download is still queued, so whoever cancels tests it first.
    pf::Ref<pf::URLTask> task;
    pf::ClockCondition condition;  // guards received, finished and lastByteUptime
};

// Writes the payload as it arrives and passes the end of the transfer on to the asset. The asset
// is held weakly and the Download shared, so a chunk can still be written and counted when the
// asset has gone.
class ASAsset::DownloadClient final : public pf::URLTaskClient {
public:
    DownloadClient(pf::Weak<ASAsset> asset, std::shared_ptr<Download> download)
        : _asset(std::move(asset)), _download(std::move(download)) {}

    void taskDidReceiveResponse(pf::URLTask&, const pf::Ref<pf::HTTPURLResponse>& response) override {
        _download->status = response ? response->statusCode() : 0;
    }

    void taskDidReceiveData(pf::URLTask& task, const pf::Bytes& data) override {
        Download& d = *_download;
        // The body of any answer but 200, such as an error page, stays out of the payload file;
        // transferDidFinish turns the status into a failure.
        if (d.status != 200 || d.overLimit) return;
        // received never exceeds expected, so the subtraction cannot wrap. With 100 bytes expected
        // and 90 received, a chunk of 10 is taken and one of 11 ends the transfer before any of it
        // is written.
        if (data.size() > d.expected - d.received) {
            // More than the signed entry announced: whatever comes is not the payload.
            d.overLimit = true;
            task.cancel();
            return;
        }
        const uint8_t* p = data.data();
        size_t left = data.size();
        // write() may take only part of the chunk or be interrupted by a signal, so the loop goes
        // on from the first unwritten byte.
        while (left > 0) {
            ssize_t n = ::write(d.fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                d.overLimit = true;
                task.cancel();
                return;
            }
            p += n;
            left -= size_t(n);
        }
        double now = pf::Clock::currentUptime();
        uint64_t received;
        {
            // The count and its time change together under the condition's mutex, so the stall
            // thread cannot pair a new count with an old time.
            std::lock_guard lock(d.condition.mutex());
            d.received += data.size();
            d.lastByteUptime = now;
            received = d.received;
        }
        d.condition.notifyAll();
        auto asset = _asset.strongRef();
        if (!asset) return;
        double fraction = d.expected ? double(received) / double(d.expected) : 0;
        std::optional<double> estimate;
        double elapsed = now - d.startUptime;
        // Assumes the average speed so far holds: 25 of 100 bytes after 5 seconds gives 5 / 25 *
        // 75 = 15 seconds left.
        if (received > 0 && elapsed > 0) estimate = elapsed / double(received) * double(d.expected - received);
        asset->reportOperation(ASOperationDownloadingAsset, fraction, estimate);
    }

    void taskDidComplete(pf::URLTask&, const pf::Ref<pf::Error>& error) override {
        if (auto asset = _asset.strongRef()) asset->transferDidFinish(_download, error);
    }

private:
    pf::Weak<ASAsset> _asset;
    std::shared_ptr<Download> _download;
};

// The static is initialised once even when several threads make the first call. Because the queue
// is serial, reports arrive in the order they were made.
pf::Ref<pf::DispatchQueue> ASAsset::frameworkQueue() {
    static pf::Ref<pf::DispatchQueue>& queue = pf::neverDestroyed(pf::DispatchQueue::serial("com.zelto.assets"));
    return queue;
}

std::string ASAsset::assetsFolderForType(const std::string& assetType) {
    return pf::childPath(pf::boxPath("/var/assets"), assetType);
}

// Works out the state from what lies on disk, so a new object for a known entry picks up an
// earlier installation. Without a usable digest _folder stays empty and beginDownloadWithOptions
// refuses the asset.
ASAsset::ASAsset(std::string assetType, pf::Value attributes)
    : _assetType(std::move(assetType)), _attributes(std::move(attributes)) {
    std::string digest = _attributes[ASAttributePayloadSHA256].stringValue();
    std::string typeFolder = assetsFolderForType(_assetType);
    // The digest becomes a folder name, so it has to be 64 hex digits, which leaves no room for a
    // slash or a dot.
    if (!typeFolder.empty() && digest.size() == 64 && pf::bytesFromHexString(digest))
        _folder = pf::childPath(typeFolder, digest);
    if (_folder.empty()) return;
    bool isFolder = false;
    // AssetData is looked for first because Info.plist stays beside it after installation; in the
    // other order an installed asset would count as downloading.
    if (pf::fileExists(_folder + "/AssetData", &isFolder) && isFolder)
        _state = kASAssetStateInstalled;
    else if (pf::fileExists(_folder + "/Info.plist"))
        _state = kASAssetStateDownloading;  // left by a download that never finished
}

ASAsset::~ASAsset() = default;

int64_t ASAsset::state() const {
    std::lock_guard lock(_mutex);
    return _state;
}

std::optional<std::string> ASAsset::localURL() const {
    if (state() != kASAssetStateInstalled) return std::nullopt;
    return _folder + "/AssetData";
}

std::string ASAsset::description() const {
    return pf::format("<ASAsset %@ %@/%@ state:%lld>", _assetType, _attributes["OSVersion"].stringValue(),
                      _attributes["Build"].stringValue(), (long long)state());
}

// A paused download has its payload on disk already. With 100 bytes to download and 300 unpacked,
// the answer is 400 before the download and 300 after it. Both sizes come from signed 64-bit
// values, so the unsigned sum cannot overflow. requiredBytes is filled in even when the result is
// false.
bool ASAsset::requiredDiskSpaceIsAvailableForDownloadOptions(const pf::Value& options, uint64_t* requiredBytes,
                                                             pf::Ref<pf::Error>* error) {
    uint64_t unarchived = sizeAttribute(_attributes, ASAttributeUnarchivedSize);
    bool downloaded;
    {
        std::lock_guard lock(_mutex);
        downloaded = _paused || _state == kASAssetStateInstalled;
    }
    uint64_t required = downloaded ? unarchived : unarchived + sizeAttribute(_attributes, ASAttributeDownloadSize);
    if (requiredBytes) *requiredBytes = required;
    if (required > KRXDiskSpaceUtility::mediaFreeSpace()) {
        pf::setError(error, assetError(kASErrorInsufficientSpace, "not enough space for the asset"));
        return false;
    }
    return true;
}

void ASAsset::setProgressHandler(ProgressHandler handler) {
    std::lock_guard lock(_mutex);
    _handler = std::move(handler);
}

// The queued block holds a strong reference, so the asset lives until the report is delivered. The
// handler is looked up at delivery, so one set after the report was made still receives it.
void ASAsset::report(pf::Value state, pf::Ref<pf::Error> error) {
    pf::Ref<ASAsset> self(this);
    frameworkQueue()->async([self, state = std::move(state), error = std::move(error)] {
        ProgressHandler handler;
        {
            std::lock_guard lock(self->_mutex);
            // Copied here and called without the lock, so the handler may call back into the
            // asset, setProgressHandler included, without deadlock.
            handler = self->_handler;
        }
        if (handler) handler(state, error);
    });
}

void ASAsset::reportOperation(const char* operation, std::optional<double> fraction, std::optional<double> estimate) {
    pf::Value state = pf::Value::dictionary({{ASStateOperation, operation}});
    if (fraction) state.setObjectForKey(*fraction, ASStateOperationProgress);
    if (estimate) state.setObjectForKey(*estimate, ASStateOperationEstimatedTimeRemaining);
    report(std::move(state), nullptr);
}

// Call this without holding _mutex: description() reads the state under that lock, which is not
// recursive. That is why callers unlock first.
void ASAsset::fail(const char* operation, int64_t code, const std::string& reason) {
    _KRXLog(3, kKRXSystemLog, "Asset %@ failed: %@", description(), reason);
    report(pf::Value::dictionary({{ASStateOperation, operation}}), assetError(code, reason));
}

void ASAsset::reportProgressForTesting(pf::Value state, pf::Ref<pf::Error> error) {
    report(std::move(state), std::move(error));
}

// Claims the asset by setting _download under the lock before anything is queued, so a second call
// made meanwhile gets kASErrorBusy. Refusals arrive through the progress handler, as nothing is
// returned.
void ASAsset::beginDownloadWithOptions(const pf::Value& options) {
    std::unique_lock lock(_mutex);
    if (_download || _paused || _state == kASAssetStateInstalled) {
        lock.unlock();
        fail(ASOperationWaitingToDownload, kASErrorBusy, "asset already downloaded or downloading");
        return;
    }
    if (_folder.empty()) {
        lock.unlock();
        fail(ASOperationWaitingToDownload, kASErrorDownloadFailed, "asset has no payload digest");
        return;
    }
    auto download = std::make_shared<Download>();
    download->options = options;
    download->expected = sizeAttribute(_attributes, ASAttributeDownloadSize);
    _download = download;
    _state = kASAssetStateQueued;
    lock.unlock();
    // Both reports enter the serial queue ahead of startTransfer, so they reach the handler before
    // any download progress.
    reportOperation(ASOperationWaitingToDownload);
    reportOperation(ASOperationDownloadQueued);
    pf::Ref<ASAsset> self(this);
    frameworkQueue()->async([self, download] { self->startTransfer(download); });
}

// Every failure in here goes through transferDidFinish, which closes the file, clears _download
// and removes the folder, so this method does no tidying of its own.
void ASAsset::startTransfer(std::shared_ptr<Download> download) {
    pf::Ref<pf::Error> error;
    {
        std::lock_guard lock(_mutex);
        if (_download != download) return;  // cancelled while queued
        _state = kASAssetStateDownloading;
    }
    pf::URL url = pf::URL::URLWithString(_attributes[ASAttributePayloadURL].stringValue());
    if (url.scheme() != "https") {
        transferDidFinish(download, assetError(kASErrorInsecureURL, "payload URL is not https"));
        return;
    }
    // Info.plist is written before the payload: by it the constructor recognises an unfinished
    // download and ASAssetQuery lists the folder.
    if (!pf::createDirectory(_folder, true, &error) ||
        !pf::writePropertyListToFile(_attributes, _folder + "/Info.plist", pf::PropertyListFormat::XML, &error)) {
        transferDidFinish(download, error);
        return;
    }
    std::string payload = _folder + "/payload";
    // O_TRUNC drops what an earlier attempt left, and O_NOFOLLOW refuses a symbolic link in the
    // payload's place.
    download->fd = ::open(payload.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (download->fd < 0) {
        transferDidFinish(download, pf::Error::posix(errno, payload));
        return;
    }
    // The stall clock starts before the first byte, so a server that never sends one is caught
    // too.
    download->startUptime = download->lastByteUptime = pf::Clock::currentUptime();
    auto client = std::make_shared<DownloadClient>(pf::Weak<ASAsset>(this), download);
    download->task = as::loader()->startTask(as::requestForURL(url), client);
    watchForStall(download);
}

// A thread per download that waits on the clock: a download that goes kASStallInterval seconds
// without a byte is reported stalled and stopped.
void ASAsset::watchForStall(std::shared_ptr<Download> download) {
    pf::Weak<ASAsset> weak(this);
    std::thread([weak, download] {
        // The thread shares ownership of the Download, so the mutex and condition stay valid after
        // the asset lets go of it.
        std::unique_lock lock(download->condition.mutex());
        for (;;) {
            uint64_t seen = download->received;
            double deadline = download->lastByteUptime + kASStallInterval;
            // Ends on completion, new bytes or the deadline. New bytes start a new wait from their
            // own time: a byte at 40 sets the deadline to 40 + kASStallInterval, and one at 45
            // moves it to 45 + kASStallInterval.
            bool changed = download->condition.waitUntil(
                lock, deadline, [&] { return download->finished || download->received != seen; });
            if (download->finished) return;
            if (changed) continue;
            download->stalled = true;
            break;
        }
        // transferDidFinish takes the same mutex, so cancelling with it held would deadlock if the
        // task called back at once.
        lock.unlock();
        // The transfer's end reports the stall, once what it left is gone.
        if (download->task) download->task->cancel();
    }).detach();
}

// Ends a transfer whatever its outcome. Waking the stall thread and closing the file come before
// the check for a cancelled download, because a cancelled one needs both as well.
void ASAsset::transferDidFinish(std::shared_ptr<Download> download, pf::Ref<pf::Error> error) {
    {
        std::lock_guard lock(download->condition.mutex());
        download->finished = true;
    }
    download->condition.notifyAll();
    if (download->fd >= 0) {
        // close() can be the first call to report a failed write; an earlier error is kept in
        // preference to it.
        if (::close(download->fd) != 0 && !error) error = pf::Error::posix(errno);
        download->fd = -1;
    }
    std::unique_lock lock(_mutex);
    if (_download != download) return;  // cancelled: the cancel reported it
    _download.reset();
    // Looked at before the error, since cancelling a stalled task may produce an error of its own.
    if (download->stalled) {
        _state = kASAssetStateNotPresent;
        lock.unlock();
        removeLocalData();
        _KRXLog(3, kKRXSystemLog, "Asset %@ stalled", description());
        reportOperation(ASOperationStalled);
        return;
    }
    std::string reason;
    // The first match gives the reason. The length check catches a transfer that looks fine
    // otherwise: 80 of 100 announced bytes with status 200 and no error still fails.
    if (error) reason = error->localizedDescription();
    else if (download->overLimit) reason = "payload larger than announced";
    else if (download->status != 200) reason = pf::format("payload answered status %d", download->status);
    else if (download->received != download->expected) reason = "payload shorter than announced";
    if (!reason.empty()) {
        _state = kASAssetStateNotPresent;
        lock.unlock();
        removeLocalData();
        fail(ASOperationDownloadingAsset, kASErrorDownloadFailed, reason);
        return;
    }
    // _download is already cleared here, so _paused alone marks the payload as waiting and makes a
    // new begin call fail as busy.
    if (download->options[ASDownloadOptionPauseBeforeUnarchiving].boolValue()) {
        _paused = true;
        lock.unlock();
        reportOperation(ASOperationDownloadPaused);
        return;
    }
    lock.unlock();
    pf::Ref<ASAsset> self(this);
    frameworkQueue()->async([self] { self->verifyAndUnarchive(); });
}

// The completion runs before the verification starts, so a null error means only that the work was
// resumed. _paused stays set until verifyAndUnarchive settles the outcome, which keeps a new
// download out meanwhile.
void ASAsset::resumeDownload(Completion completion) {
    pf::Ref<ASAsset> self(this);
    frameworkQueue()->async([self, completion = std::move(completion)] {
        bool paused;
        {
            std::lock_guard lock(self->_mutex);
            paused = self->_paused;
        }
        if (!paused) {
            if (completion) completion(assetError(kASErrorNotPaused, "no paused download to resume"));
            return;
        }
        if (completion) completion(nullptr);
        self->verifyAndUnarchive();
    });
}

// Hashes the payload file, unpacks it, moves the result into place and only then sets the
// installed state. The digest is taken from the file rather than during the transfer, so a payload
// that waited through a pause is checked as it now lies on disk.
void ASAsset::verifyAndUnarchive() {
    std::string payload = _folder + "/payload";
    reportOperation(ASOperationVerifyingAsset, 0.0);
    int fd = ::open(payload.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    pf::Digest digest(pf::DigestAlgorithm::SHA256);
    uint64_t total = sizeAttribute(_attributes, ASAttributeDownloadSize), done = 0;
    bool readOK = fd >= 0;
    std::vector<uint8_t> buffer(1 << 20);
    while (readOK) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // An interrupted read is repeated. Zero bytes mean the end of the file and leave readOK
        // set, while other errors clear it.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readOK = false;
        if (n <= 0) break;
        digest.update(buffer.data(), size_t(n));
        done += uint64_t(n);
        if (total) reportOperation(ASOperationVerifyingAsset, double(done) / double(total));
    }
    if (fd >= 0) ::close(fd);
    // Resets the flags and removes the whole folder before reporting, so the asset can then be
    // downloaded from the start.
    auto finishWithFailure = [&](const char* operation, int64_t code, const std::string& reason) {
        {
            std::lock_guard lock(_mutex);
            _paused = false;
            _state = kASAssetStateNotPresent;
        }
        removeLocalData();
        fail(operation, code, reason);
    };
    if (!readOK) return finishWithFailure(ASOperationVerifyingAsset, kASErrorDownloadFailed, "payload unreadable");
    // The digests are compared as text, so letter case matters; checkedEntry puts the catalogue's
    // digest in lower case.
    if (pf::hexString(digest.finish()) != _attributes[ASAttributePayloadSHA256].stringValue())
        return finishWithFailure(ASOperationVerifyingAsset, kASErrorDigestMismatch, "payload digest does not match");

    reportOperation(ASOperationUnarchivingAsset, 0.0);
    // Unpacking under another name keeps the constructor from taking a half-unpacked folder for an
    // installed asset. A leftover is removed first, because unarchiveFile wants a destination that
    // does not exist.
    std::string partial = _folder + "/AssetData.partial";
    (void)pf::removeItem(partial);
    pf::Ref<pf::Error> error;
    bool unpacked = as::unarchiveFile(payload, partial, sizeAttribute(_attributes, ASAttributeUnarchivedSize),
                                      [this](double f) { reportOperation(ASOperationUnarchivingAsset, f); }, &error);
    if (!unpacked || !pf::moveItem(partial, _folder + "/AssetData", &error)) {
        (void)pf::removeItem(partial);
        return finishWithFailure(ASOperationUnarchivingAsset, kASErrorArchiveRefused,
                                 error ? error->localizedDescription() : "payload could not be unpacked");
    }
    (void)pf::removeItem(payload);
    {
        std::lock_guard lock(_mutex);
        _paused = false;
        _state = kASAssetStateInstalled;
    }
    reportOperation(ASOperationCompleted);
}

// Info.plist goes with the folder, so the asset no longer turns up among the local ones.
void ASAsset::removeLocalData() {
    if (!_folder.empty() && pf::fileExists(_folder)) (void)pf::removeItem(_folder);
}

// Taking _download away under the lock makes a later transferDidFinish return early, so the
// cancellation is reported once, from here. A paused asset has no Download, and its payload is
// dropped without a report.
bool ASAsset::cancelDownloadAndReturnError(pf::Ref<pf::Error>* error) {
    std::shared_ptr<Download> download;
    {
        std::lock_guard lock(_mutex);
        if (_state == kASAssetStateInstalled) return true;  // nothing in flight
        download = std::move(_download);
        _download.reset();
        _paused = false;
        _state = kASAssetStateNotPresent;
    }
    if (download && download->task) download->task->cancel();
    removeLocalData();
    if (download) report(pf::Value::dictionary({{ASStateOperation, ASOperationDownloadingAsset}}),
                         assetError(kASErrorCancelled, "download cancelled"));
    return true;
}

bool ASAsset::purgeAndReturnError(pf::Ref<pf::Error>* error) {
    bool hasData;
    {
        std::lock_guard lock(_mutex);
        hasData = _state != kASAssetStateNotPresent || _paused || _download;
    }
    if (!hasData) {
        pf::setError(error, assetError(kASErrorNoLocalData, "asset has no local data"));
        return false;
    }
    (void)cancelDownloadAndReturnError(nullptr);
    {
        // The cancel leaves an installed asset as it is, so the state is reset and the folder
        // removed here for that case.
        std::lock_guard lock(_mutex);
        _state = kASAssetStateNotPresent;
    }
    removeLocalData();
    return true;
}

// Runs behind work already on the serial queue, so a purge asked for during a verification starts
// after it ends.
void ASAsset::purge(Completion completion) {
    pf::Ref<ASAsset> self(this);
    frameworkQueue()->async([self, completion = std::move(completion)] {
        pf::Ref<pf::Error> error;
        self->purgeAndReturnError(&error);
        if (completion) completion(error);
    });
}

void ASAsset::cancelDownload(Completion completion) {
    pf::Ref<ASAsset> self(this);
    frameworkQueue()->async([self, completion = std::move(completion)] {
        pf::Ref<pf::Error> error;
        self->cancelDownloadAndReturnError(&error);
        if (completion) completion(error);
    });
}
