#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <string>

class KRXRetailMovieDownload;
namespace pf {
class URLTask;
}

// Told on the main thread how a movie download ended; exactly one of the two per download.
class KRXRetailMovieDownloadDelegate {
public:
    virtual ~KRXRetailMovieDownloadDelegate() = default;
    virtual void downloadDidFinish(KRXRetailMovieDownload& download) = 0;
    virtual void downloadDidFailWithError(KRXRetailMovieDownload& download, const pf::Ref<pf::Error>& error) = 0;
};

// One download of the store demo's movie into a file. The body goes into a new temporary file
// beside the destination and replaces the destination (rename) only when the answer was a 2xx
// whose byte count is its Content-Length; anything else deletes the partial file and leaves an
// earlier movie in place. Only https, with the store's trust anchors. Main thread.
class KRXRetailMovieDownload final : public pf::Object {
public:
    // Larger movies are refused as they arrive.
    static constexpr uint64_t kMaximumBytes = uint64_t(2) << 30;

    // Null (with an error) when the URL is not https or the destination's folder cannot take the
    // temporary file.
    static pf::Ref<KRXRetailMovieDownload> downloadWithURLDestinationDelegate(
        const pf::URL& url, const std::string& destination, pf::IWeak<KRXRetailMovieDownloadDelegate> delegate,
        pf::Ref<pf::Error>* error);

    KRXRetailMovieDownload(pf::URL url, std::string destination, pf::IWeak<KRXRetailMovieDownloadDelegate> delegate,
                           std::string temporaryPath, int fd);

    void start();
    // Ends it without telling the delegate; the partial file goes.
    void cancel();

    const pf::URL& url() const { return _url; }
    const std::string& destination() const { return _destination; }

    struct Transfer;

private:
    ~KRXRetailMovieDownload() override;
    void finishWithError(const pf::Ref<pf::Error>& error);

    const pf::URL _url;
    const std::string _destination;
    pf::IWeak<KRXRetailMovieDownloadDelegate> _delegate;
    std::shared_ptr<Transfer> _transfer;
    pf::Ref<pf::URLTask> _task;
    bool _finished = false;
};
