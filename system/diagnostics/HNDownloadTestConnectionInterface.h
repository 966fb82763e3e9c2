#pragma once

#include "media/model/GXDownload.h"
#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class HNDownloadTestConnectionInterface;

// Told how one test download goes, on the run loop that started it.
class HNDownloadTestConnectionDelegate {
public:
    // A sample of the rate (bytes per second) at `time` (seconds since the reference date).
    virtual void connectionDidGetMeasuredBytesPerSecondAtTime(HNDownloadTestConnectionInterface* connection,
                                                             double bytesPerSecond, double time) = 0;
    // The download failed, or could not start (code -1).
    virtual void connectionDidFailWithError(HNDownloadTestConnectionInterface* connection, pf::Error* error) = 0;
    // The download ended, or a cap ended the measurement.
    virtual void connectionDidFinishLoading(HNDownloadTestConnectionInterface* connection) = 0;

protected:
    ~HNDownloadTestConnectionDelegate() = default;
};

// One download of the network speed test: an HTTP GET of a test file with every option sent as a
// request header field, sampled every second, ended at the first cap reached (caps below 1 mean
// none); the movie kind fetches its file through the video cache. As a download it is test content
// and is never paused for another. The connections' own code installs the maker; until it does, no
// connection can be made and every test fails to start.
class HNDownloadTestConnectionInterface : public pf::Object, public GXDownload {
public:
    // What the response told: its final URL and every header field.
    struct Response {
        std::string url;
        pf::Value headers = pf::Value::dictionary();
    };

    virtual void setDelegate(HNDownloadTestConnectionDelegate* delegate) = 0;
    virtual void setDownloadCapTime(int64_t seconds) = 0;
    virtual void setDownloadCapBytes(int64_t bytes) = 0;
    virtual void startConnection() = 0;
    virtual void stopConnection() = 0;

    // Seconds since the reference date.
    virtual double startTime() const = 0;
    virtual double elapsedTime() const = 0;
    // Bytes received since the response (video: transferred by the cache's item), and the length
    // the response announced (0 while unknown); 64-bit, as a test file may pass 4 GiB.
    virtual uint64_t fetchedDataLength() const = 0;
    virtual uint64_t expectedContentLength() const = 0;
    // Samples (dictionaries with "secs"); empty when none were taken.
    virtual pf::Value progressLogs() const = 0;
    virtual std::optional<std::string> contentType() const = 0;
    virtual std::optional<Response> response() const = 0;
    virtual pf::Value options() const = 0;
    virtual std::string originalURLString() const = 0;
    // The kind that downloads through the video cache.
    virtual bool isMovieConnection() const = 0;

    // Left empty on the box: what a download test fetches is always test content.
    bool testContent() const override { return true; }

    // Makes a connection for the URL with its options (header fields), of the movie kind or not.
    using Maker = std::function<pf::Ref<HNDownloadTestConnectionInterface>(const std::string& urlString,
                                                                          const pf::Value& options, bool movie)>;
    // Null while no maker is installed.
    static pf::Ref<HNDownloadTestConnectionInterface> connectionWithURLString(const std::string& urlString,
                                                                              const pf::Value& options, bool movie) {
        Maker maker;
        {
            std::lock_guard guard(slot().lock);
            maker = slot().maker;
        }
        return maker ? maker(urlString, options, movie) : nullptr;
    }
    // Empty takes the maker away.
    static void setShared(Maker maker) {
        std::lock_guard guard(slot().lock);
        slot().maker = std::move(maker);
    }

protected:
    ~HNDownloadTestConnectionInterface() override = default;

private:
    struct Slot {
        std::mutex lock;
        Maker maker;
    };
    static Slot& slot() {
        static Slot shared;
        return shared;
    }
};
