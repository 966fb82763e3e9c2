/*
 * Streams a movie over https into a temporary file and moves it into place on the main thread once
 * it is whole. The factory checks its arguments and opens the file, start() gives the loader a
 * client that shares the Transfer, and the client's callbacks write, count and note failures under
 * the Transfer's lock. The last callback syncs and closes the file before it posts the outcome to
 * finishWithError, so the move sees finished contents. The client holds the download only weakly;
 * callbacks that come after cancel() or destruction find the descriptor closed and write nothing.
 */
#include "system/demo/KRXRetailMovieDownload.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLTask.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVStoreConfiguration.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {

pf::Ref<pf::Error> downloadError(int64_t code, const std::string& description) {
    return pf::Error::withDescription(pf::PFURLErrorDomain, code, description);
}

// The whole value must be plain decimal digits: "1048576" gives 1048576, while "+5", "12, 12" or a
// number beyond 64 bits gives none. The client fails a download without a length, since a body cut
// short could not be told from a whole one.
std::optional<uint64_t> contentLength(const pf::HTTPURLResponse& response) {
    std::optional<std::string> text = response.valueForHTTPHeaderField("Content-Length");
    if (!text || text->empty()) return std::nullopt;
    uint64_t value = 0;
    const char* end = text->data() + text->size();
    auto [stop, failure] = std::from_chars(text->data(), end, value);
    if (failure != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

// What the network thread fills in while the body arrives; read on the main thread only after
// the completion, which the task delivers last.
struct KRXRetailMovieDownload::Transfer {
    std::mutex lock;
    int fd = -1;
    std::string temporaryPath;
    // A null response leaves 0 here, which lies outside 200 to 299 and so fails the download.
    int status = 0;
    std::optional<uint64_t> expected;
    uint64_t received = 0;
    pf::Ref<pf::Error> failure;

    void closeFile() {
        if (fd >= 0) ::close(fd);
        // The -1 lets a second call do nothing and tells taskDidReceiveData to drop further bytes.
        fd = -1;
    }
    // The caller holds the lock. An empty temporaryPath means there is nothing left to delete,
    // which is how a movie already moved into place survives this call.
    void removeFile() {
        closeFile();
        if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
};

namespace {

class MovieClient final : public pf::URLTaskClient {
public:
    MovieClient(std::shared_ptr<KRXRetailMovieDownload::Transfer> transfer,
                std::function<void(const pf::Ref<pf::Error>&)> completion)
        : _transfer(std::move(transfer)), _completion(std::move(completion)) {}

    void taskDidReceiveResponse(pf::URLTask& task, const pf::Ref<pf::HTTPURLResponse>& response) override {
        auto& t = *_transfer;
        std::lock_guard guard(t.lock);
        t.status = response ? response->statusCode() : 0;
        t.expected = response ? contentLength(*response) : std::nullopt;
        if (response && !response->url().isHTTPSURL()) {
            // A redirect may not take the movie off checked TLS.
            t.failure = downloadError(pf::PFURLErrorSecureConnectionFailed, "The movie left https.");
        } else if (t.status < 200 || t.status > 299) {
            t.failure = downloadError(pf::PFURLErrorBadServerResponse,
                                      "The server answered " + std::to_string(t.status) + ".");
        } else if (!t.expected) {
            t.failure = downloadError(pf::PFURLErrorBadServerResponse, "The answer gives no length.");
        } else if (*t.expected > KRXRetailMovieDownload::kMaximumBytes) {
            t.failure = downloadError(pf::PFURLErrorResourceUnavailable, "The movie is too large.");
        }
        if (t.failure) task.cancel();
    }

    void taskDidReceiveData(pf::URLTask& task, const pf::Bytes& data) override {
        auto& t = *_transfer;
        std::lock_guard guard(t.lock);
        if (t.failure || t.fd < 0) return;
        // The subtraction cannot wrap, since received never passes expected: with 100 expected and
        // 90 received, 10 bytes fit and 11 fail. Reading expected relies on the response callback
        // having come first, as it leaves either a length or a failure.
        if (data.size() > *t.expected - t.received) {
            t.failure = downloadError(pf::PFURLErrorBadServerResponse, "The answer is longer than it said.");
            task.cancel();
            return;
        }
        const uint8_t* p = data.data();
        size_t left = data.size();
        // One write may take only part of the block, so the loop goes on from where it stopped. A
        // result of 0 becomes EIO instead of looping forever.
        while (left > 0) {
            ssize_t n = ::write(t.fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                t.failure = pf::Error::posix(n < 0 ? errno : EIO, t.temporaryPath);
                task.cancel();
                return;
            }
            p += n;
            left -= size_t(n);
        }
        t.received += data.size();
    }

    void taskDidComplete(pf::URLTask&, const pf::Ref<pf::Error>& error) override {
        pf::Ref<pf::Error> outcome;
        {
            auto& t = *_transfer;
            std::lock_guard guard(t.lock);
            // A failure noted here says why the task was cancelled, so it wins over the error the
            // task itself reports.
            outcome = t.failure ? t.failure : error;
            if (!outcome && (!t.expected || t.received != *t.expected))
                outcome = downloadError(pf::PFURLErrorNetworkConnectionLost, "The answer ended early.");
            // Syncing before the move keeps the destination's name from pointing at data that
            // never reached the disk.
            if (!outcome && t.fd >= 0 && ::fsync(t.fd) != 0) outcome = pf::Error::posix(errno, t.temporaryPath);
            t.closeFile();
        }
        // Called after the lock is released, so the completion is free to take it.
        _completion(outcome);
    }

private:
    std::shared_ptr<KRXRetailMovieDownload::Transfer> _transfer;
    std::function<void(const pf::Ref<pf::Error>&)> _completion;
};

}  // namespace

pf::Ref<KRXRetailMovieDownload> KRXRetailMovieDownload::downloadWithURLDestinationDelegate(
    const pf::URL& url, const std::string& destination, pf::IWeak<KRXRetailMovieDownloadDelegate> delegate,
    pf::Ref<pf::Error>* error) {
    // The movie replaces what the box shows in the shop: it comes only over checked TLS.
    if (url.isNull() || !url.isHTTPSURL() || url.host().empty()) {
        pf::setError(error, downloadError(pf::PFURLErrorUnsupportedURL, "The movie is fetched only over https."));
        return nullptr;
    }
    // Both a folder part and a file name are needed: "movie.mp4" and "/shop/" each end in EINVAL.
    const size_t slash = destination.rfind('/');
    if (slash == std::string::npos || slash + 1 == destination.size()) {
        pf::setError(error, pf::Error::posix(EINVAL, destination));
        return nullptr;
    }
    // A fresh name of our own beside the destination: mkstemp makes it with O_EXCL, so nothing
    // planted there (a link) is followed, and the rename stays on one file system. What a run
    // that ended in the middle of a download left under such a name goes first.
    const std::string folder = destination.substr(0, slash);
    // For "/shop/movie.mp4" the prefix is ".movie.mp4."; an entry counts as a leftover when
    // exactly six characters follow it, as many as mkostemp fills in.
    const std::string prefix = "." + destination.substr(slash + 1) + ".";
    if (auto entries = pf::contentsOfDirectory(folder))
        for (const std::string& entry : *entries)
            if (entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0)
                (void)::unlink((folder + "/" + entry).c_str());  // a leftover that cannot go stays unused
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    // mkostemp writes the chosen name back into pattern, so from here on it is the real path. The
    // new object takes over both the descriptor and the file.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        pf::setError(error, pf::Error::posix(errno, destination));
        return nullptr;
    }
    return pf::make<KRXRetailMovieDownload>(url, destination, std::move(delegate), pattern, fd);
}

KRXRetailMovieDownload::KRXRetailMovieDownload(pf::URL url, std::string destination,
                                               pf::IWeak<KRXRetailMovieDownloadDelegate> delegate,
                                               std::string temporaryPath, int fd)
    : _url(std::move(url)), _destination(std::move(destination)), _delegate(std::move(delegate)),
      _transfer(std::make_shared<Transfer>()) {
    _transfer->fd = fd;
    _transfer->temporaryPath = std::move(temporaryPath);
}

KRXRetailMovieDownload::~KRXRetailMovieDownload() {
    if (_task) _task->cancel();
    std::lock_guard guard(_transfer->lock);
    _transfer->removeFile();
}

void KRXRetailMovieDownload::start() {
    // An object runs once: a second start(), or one after cancel(), does nothing.
    if (_task || _finished) return;
    pf::URLRequest request(_url);
    request.setLargeDownload(true);
    // The length the server gives is checked against the bytes as they travel.
    request.setDecodesContent(false);
    request.setExtraTrustAnchorFile(QVStoreConfiguration::extraTrustAnchorFile());
    pf::Weak<KRXRetailMovieDownload> weakThis(this);
    auto client = std::make_shared<MovieClient>(_transfer, [weakThis](const pf::Ref<pf::Error>& error) {
        KRXPerformBlockOnMainThread([weakThis, error] {
            if (auto download = weakThis.strongRef()) download->finishWithError(error);
        });
    });
    _task = pf::URLLoader::sharedLoader()->startTask(request, client);
}

void KRXRetailMovieDownload::cancel() {
    // Set first, so that a completion already queued for the main thread returns early from
    // finishWithError and the delegate hears nothing.
    _finished = true;
    if (_task) _task->cancel();
    std::lock_guard guard(_transfer->lock);
    _transfer->removeFile();
}

void KRXRetailMovieDownload::finishWithError(const pf::Ref<pf::Error>& error) {
    if (_finished) return;
    _finished = true;
    _task = nullptr;
    pf::Ref<pf::Error> outcome = error;
    {
        std::lock_guard guard(_transfer->lock);
        // A successful move clears temporaryPath, so removeFile below deletes nothing; a failed
        // one becomes the outcome and the temporary file goes.
        if (!outcome) {
            pf::Ref<pf::Error> moveError;
            if (pf::moveItem(_transfer->temporaryPath, _destination, &moveError))
                _transfer->temporaryPath.clear();
            else
                outcome = moveError;
        }
        _transfer->removeFile();
    }
    // The delegate may drop the last outside reference during its callback; this one keeps the
    // object alive until the method returns.
    pf::Ref<KRXRetailMovieDownload> protectedThis(this);
    auto delegate = _delegate.strongRef();
    if (!delegate) return;
    if (outcome)
        delegate->downloadDidFailWithError(*this, outcome);
    else
        delegate->downloadDidFinish(*this);
}
