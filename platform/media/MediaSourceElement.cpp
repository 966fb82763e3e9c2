#include "platform/media/MediaSourceElement.h"

#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLProtocol.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLTask.h"
#include "platform/media/AssetCache.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFAssetResourceLoader.h"
#include "platform/media/TimedMetadataScanner.h"

#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>

#include <arpa/inet.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace pf {

namespace {

// A peer that stops sending for this long has failed the load.
constexpr double kStallTimeout = 30;
constexpr int kMaximumRedirects = 8;
constexpr uint64_t kMaximumBuffered = 16 * 1024 * 1024;
// What a read may go back (or skip ahead) and still be answered from the bytes kept.
constexpr uint64_t kRecentWindow = 1024 * 1024;
// Of a stream without a length, the opening bytes that a read waits for whole: what type finding
// reads to know a station's frames, and a second or two of a station, sent at once as it starts.
constexpr uint64_t kStreamOpening = 16 * 1024;

// One load in flight: the network thread (or a worker) fills it, the streaming thread drains it.
struct Load final : public URLTaskClient {
    std::mutex mutex;
    std::condition_variable changed;
    bool responded = false;
    bool complete = false;
    int statusCode = 0;
    int64_t contentLength = -1;
    std::string contentType;
    Ref<Error> error;
    std::deque<Bytes> pieces;
    uint64_t buffered = 0;
    // The network gives no back-pressure: a load that runs this far ahead of the demuxer is
    // dropped and resumed later from where the demuxer has got to.
    bool overflowed = false;
    // Weak: the task holds this load as its client, and the loading system holds the task for
    // as long as it runs.
    Weak<URLTask> task;

    void cancel() {
        if (Ref<URLTask> running = task.strongRef()) running->cancel();
    }

    void taskDidReceiveResponse(URLTask&, const Ref<HTTPURLResponse>& response) override {
        std::lock_guard lock(mutex);
        responded = true;
        statusCode = response->statusCode();
        contentLength = response->expectedContentLength();
        contentType = response->mimeType();
        changed.notify_all();
    }
    void taskDidReceiveData(URLTask& t, const Bytes& data) override {
        std::lock_guard lock(mutex);
        if (overflowed) return;
        pieces.push_back(data);
        buffered += data.size();
        if (buffered > kMaximumBuffered) {
            overflowed = true;
            t.cancel();
        }
        changed.notify_all();
    }
    void taskDidComplete(URLTask&, const Ref<Error>& e) override {
        std::lock_guard lock(mutex);
        complete = true;
        error = overflowed ? nullptr : e;
        changed.notify_all();
    }
};

std::string numericAddress(const URL& url) {
    std::string host = url.host();
    if (!host.empty() && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    in_addr v4;
    in6_addr v6;
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1) return host;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return "";
    char text[INET6_ADDRSTRLEN] = {0};
    void* address = found->ai_family == AF_INET ? static_cast<void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr)
                                                : static_cast<void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr);
    inet_ntop(found->ai_family, address, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

}  // namespace

}  // namespace pf

// ---- the GObject type ----

namespace {

struct PFURLSrc {
    GstBaseSrc parent;
    // C++ state lives behind a pointer: GObject zero-fills the instance and never runs constructors.
    struct State* state;
};

struct PFURLSrcClass {
    GstBaseSrcClass parent;
    const gchar* const* protocols;
};

struct State {
    std::mutex mutex;  // guards location and the load pointer against unlock()
    // Held by the thread that reads (create) for as long as it is inside. A pulling element
    // downstream reads from a thread of its own, so stop() can come while it is still inside:
    // stop makes it let go, then waits here before it touches what the reader uses.
    std::mutex reading;
    std::string location;
    std::shared_ptr<pf::Load> load;
    std::atomic<bool> flushing{false};

    // The resource as served to the demuxer: either streamed from `load` or held whole.
    bool whole = false;
    pf::Bytes body;
    size_t bodyOffset = 0;

    uint64_t position = 0;     // offset of the next byte the transfer gives
    // The bytes last handed out, ending at `position`. Type finding and the parsers read back
    // and a little ahead of the stream; answered from here, those reads need no new transfer,
    // which a station (no length, ranges ignored) would answer from its start.
    pf::Bytes recent;
    uint64_t recentStart = 0;
    int64_t stop = -1;         // exclusive end of the requested range, -1 for none
    int64_t size = -1;         // the resource's size, when known
    bool opened = false;
    bool eos = false;

    // Accounting of the current transfer.
    pf::Ref<pf::MediaLoadContext> context;
    pf::URL url;
    uint64_t transferred = 0;
    std::chrono::steady_clock::time_point started;
    bool playlist = false;
    bool fromCache = false;
    bool storeInCache = false;
    pf::Bytes cacheCopy;
    // Media handed out is looked through for the ID3 tags it carries.
    std::unique_ptr<pf::TimedMetadataScanner> scanner;
};

}  // namespace

static GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

static const gchar* const kHTTPProtocols[] = {"http", "https", nullptr};

enum { PROP_0, PROP_LOCATION };

static gpointer pfurlsrcParentClass = nullptr;

static void noteTransfer(State& s, int status, pf::Ref<pf::Error> error) {
    if (!s.context || s.url.isNull()) return;
    pf::MediaLoadContext::Transfer transfer;
    transfer.url = s.url;
    transfer.bytes = s.transferred;
    transfer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.started).count();
    transfer.isPlaylist = s.playlist;
    transfer.fromCache = s.fromCache;
    transfer.serverAddress = s.fromCache || !s.url.isHTTPFamilyURL() ? "" : pf::numericAddress(s.url);
    transfer.statusCode = status;
    transfer.date = pf::Date::now();
    if (error) {
        transfer.errorDomain = error->domain();
        transfer.errorCode = error->code();
        transfer.errorComment = error->localizedDescription();
    }
    s.context->noteTransfer(std::move(transfer));
}

// Hands the tags found so far to the item's loads; with `finished` the resource has ended.
static void deliverTimedMetadata(State& s, bool finished) {
    if (!s.scanner) return;
    if (finished) s.scanner->finish();
    auto tags = s.scanner->takeTags();
    if ((!tags.empty() || finished) && s.context) {
        std::vector<std::pair<pf::Bytes, std::optional<double>>> found;
        for (auto& tag : tags) found.emplace_back(std::move(tag.bytes), tag.presentationTime);
        s.context->noteTimedMetadata(s.url, std::move(found), s.scanner->firstPresentationTime());
    }
    if (finished) s.scanner.reset();
}

static void scanMedia(State& s, const pf::Bytes& chunk) {
    if (!s.scanner || chunk.empty()) return;
    s.scanner->append(chunk.data(), chunk.size());
    deliverTimedMetadata(s, false);
}

// Opens the resource at s.position (up to s.stop) and reads far enough to know what it is.
// False with an element error posted.
// The load in hand. A pulling element downstream (type finding) calls in from its own thread,
// so the source can be stopped, and its load dropped, while that thread is still reading.
static std::shared_ptr<pf::Load> currentLoad(State& s) {
    std::lock_guard lock(s.mutex);
    return s.load;
}

static bool openResource(PFURLSrc* src) {
    State& s = *src->state;
    std::string location;
    {
        std::lock_guard lock(s.mutex);
        location = s.location;
    }
    pf::URL url = pf::URL::URLWithString(location);
    if (!url) {
        GST_ELEMENT_ERROR(src, RESOURCE, NOT_FOUND, ("The address cannot be read."), (nullptr));
        return false;
    }
    s.context = pf::MediaLoadContext::contextForURL(url);
    // A transfer resumed where the last one stopped keeps what that one gave.
    if (s.position != s.recentStart + s.recent.size()) {
        s.recent.clear();
        s.recentStart = s.position;
    }
    s.whole = false;
    s.body.clear();
    s.bodyOffset = 0;
    s.eos = false;
    s.transferred = 0;
    s.fromCache = false;
    s.storeInCache = false;
    s.cacheCopy.clear();
    s.started = std::chrono::steady_clock::now();
    bool ranged = s.position > 0 || s.stop >= 0;

    pf::MediaLoadContext::Options options = s.context ? s.context->options() : pf::MediaLoadContext::Options{};
    // Only what a server sends is kept: what a URL protocol of this process answers (the local
    // playlists of a title) is made afresh for each open, and a kept copy would outlive it.
    if (!url.isHTTPFamilyURL()) options.cache = nullptr;
    std::string cacheKey = options.cache ? pf::AssetCache::cacheKeyForURL(url, options.cacheMatching) : "";

    for (int redirects = 0;; ++redirects) {
        s.url = url;
        s.playlist = pf::isPlaylistURL(url, "");
        if (options.cache) {
            if (auto cached = options.cache->dataForKey(cacheKey)) {
                s.fromCache = true;
                s.whole = true;
                s.size = int64_t(cached->size());
                uint64_t end = s.stop >= 0 ? std::min<uint64_t>(uint64_t(s.stop), cached->size()) : cached->size();
                uint64_t begin = std::min<uint64_t>(s.position, end);
                s.body.assign(cached->begin() + std::ptrdiff_t(begin), cached->begin() + std::ptrdiff_t(end));
                break;
            }
        }
        pf::URLRequest request(url);
        request.setExtraTrustAnchorFile(pf::MediaLoadContext::extraTrustAnchorFile());
        for (const std::string& name : options.headerFields.allKeys())
            if (options.headerFields[name].isString())
                request.setValueForHTTPHeaderField(options.headerFields[name].stringValue(), name);
        if (ranged) {
            std::string range = "bytes=" + std::to_string(s.position) + "-";
            if (s.stop > 0) range += std::to_string(uint64_t(s.stop) - 1);
            request.setValueForHTTPHeaderField(range, "Range");
        }

        bool network = url.isHTTPFamilyURL() || pf::URLProtocolRegistry::classForRequest(request);
        if (!network) {
            pf::Ref<PFAssetResourceLoadingRequest> answer;
            if (options.resourceLoader) answer = options.resourceLoader->loadResource(request, 60, &s.flushing);
            if (s.flushing) return false;
            if (!answer || answer->error()) {
                noteTransfer(s, 0, answer ? answer->error() : nullptr);
                GST_ELEMENT_ERROR(src, RESOURCE, NOT_FOUND, ("Nothing loads this address."), (nullptr));
                return false;
            }
            if (auto redirect = answer->redirect(); redirect && redirects < pf::kMaximumRedirects) {
                url = redirect->url();
                continue;
            }
            s.whole = true;
            s.body = answer->data();
            if (ranged) {
                uint64_t end = s.stop >= 0 ? std::min<uint64_t>(uint64_t(s.stop), s.body.size()) : s.body.size();
                uint64_t begin = std::min<uint64_t>(s.position, end);
                s.body = pf::Bytes(s.body.begin() + std::ptrdiff_t(begin), s.body.begin() + std::ptrdiff_t(end));
            } else {
                s.size = int64_t(s.body.size());
            }
            s.transferred = s.body.size();
            break;
        }

        auto load = std::make_shared<pf::Load>();
        {
            std::lock_guard lock(s.mutex);
            if (s.flushing) return false;
            s.load = load;
        }
        load->task = pf::URLLoader::sharedLoader()->startTask(request, load);  // running: the loader keeps it
        std::unique_lock lock(load->mutex);
        load->changed.wait_for(lock, std::chrono::duration<double>(pf::kStallTimeout),
                               [&] { return load->responded || load->complete || s.flushing; });
        if (s.flushing) return false;
        if (!load->responded) {
            pf::Ref<pf::Error> error = load->error;
            lock.unlock();
            noteTransfer(s, 0, error);
            std::string why = error ? error->localizedDescription() : "the server did not answer";
            GST_ELEMENT_ERROR(src, RESOURCE, OPEN_READ, ("The media cannot be loaded: %s", why.c_str()), (nullptr));
            return false;
        }
        if (load->statusCode >= 400) {
            int status = load->statusCode;
            lock.unlock();
            load->cancel();
            noteTransfer(s, status, nullptr);
            if (status == 404 || status == 410)
                GST_ELEMENT_ERROR(src, RESOURCE, NOT_FOUND, ("The server has no such media (%d).", status), (nullptr));
            else
                // A server's answer, told apart from a transfer that never had one (OPEN_READ).
                GST_ELEMENT_ERROR(src, RESOURCE, FAILED, ("The server refused the media (%d).", status), (nullptr));
            return false;
        }
        s.playlist = pf::isPlaylistURL(url, load->contentType);
        if (!ranged && load->contentLength >= 0) s.size = load->contentLength;
        if (ranged && load->statusCode == 200) {
            // The server ignored the range: skip to the position ourselves.
            s.bodyOffset = 0;
            s.transferred = 0;
        }
        lock.unlock();
        s.storeInCache = options.cache && !options.doNotPersist && !ranged && load->statusCode == 200 &&
                         (load->contentLength < 0 || uint64_t(load->contentLength) <= options.cache->maximumEntrySize());
        if (ranged && load->statusCode == 200 && s.position > 0) {
            // Read and drop up to the position.
            uint64_t skip = s.position;
            std::unique_lock l(load->mutex);
            while (skip > 0) {
                load->changed.wait_for(l, std::chrono::duration<double>(pf::kStallTimeout),
                                       [&] { return !load->pieces.empty() || load->complete || s.flushing; });
                if (load->pieces.empty()) break;
                pf::Bytes& piece = load->pieces.front();
                if (piece.size() <= skip) {
                    skip -= piece.size();
                    load->pieces.pop_front();
                } else {
                    piece.erase(piece.begin(), piece.begin() + std::ptrdiff_t(skip));
                    skip = 0;
                }
            }
        }
        break;
    }

    if (s.playlist) {
        // Playlists are read whole: their text is checked and may be rewritten.
        pf::Bytes text = s.whole ? s.body : pf::Bytes();
        if (!s.whole) {
            auto load = currentLoad(s);
            if (!load) return false;  // stopped under us
            std::unique_lock lock(load->mutex);
            for (;;) {
                load->changed.wait_for(lock, std::chrono::duration<double>(pf::kStallTimeout),
                                       [&] { return !load->pieces.empty() || load->complete || s.flushing; });
                if (s.flushing) return false;
                while (!load->pieces.empty()) {
                    text.insert(text.end(), load->pieces.front().begin(), load->pieces.front().end());
                    load->pieces.pop_front();
                }
                if (text.size() > pf::MediaLoadContext::kMaximumPlaylistSize) {
                    lock.unlock();
                    load->cancel();
                    noteTransfer(s, 200, nullptr);
                    GST_ELEMENT_ERROR(src, STREAM, FAILED, ("The playlist is larger than a playlist may be."), (nullptr));
                    return false;
                }
                if (load->complete) break;
            }
            if (load->error) {
                pf::Ref<pf::Error> error = load->error;
                lock.unlock();
                noteTransfer(s, 200, error);
                GST_ELEMENT_ERROR(src, RESOURCE, READ, ("The playlist could not be read."), (nullptr));
                return false;
            }
            s.transferred = text.size();
        }
        if (s.storeInCache) (void)options.cache->storeDataForKey(text, cacheKey);  // a cache miss later is harmless
        std::string read(text.begin(), text.end());
        if (s.context) read = s.context->readPlaylist(s.url, read);
        s.body.assign(read.begin(), read.end());
        s.whole = true;
        s.size = int64_t(s.body.size());
        s.storeInCache = false;
        noteTransfer(s, 200, nullptr);
        s.context = nullptr;  // noted: nothing more to count
    }
    s.scanner.reset();
    if (!s.playlist && s.context) s.scanner = std::make_unique<pf::TimedMetadataScanner>();
    s.opened = true;
    return true;
}

static void finishTransfer(PFURLSrc* src, pf::Ref<pf::Error> error) {
    State& s = *src->state;
    if (s.storeInCache && !error && s.context) {
        auto options = s.context->options();
        (void)options.cache->storeDataForKey(s.cacheCopy, pf::AssetCache::cacheKeyForURL(s.url, options.cacheMatching));
    }
    s.storeInCache = false;
    s.cacheCopy.clear();
    deliverTimedMetadata(s, true);
    noteTransfer(s, error ? 0 : 200, error);
    s.context = nullptr;
}

// The next bytes of the transfer, at s.position, kept in s.recent as they are handed out.
static GstFlowReturn nextPiece(PFURLSrc* src, guint length, pf::Bytes& chunk) {
    State& s = *src->state;
    if (s.eos) return GST_FLOW_EOS;
    if (s.whole) {
        if (s.bodyOffset >= s.body.size()) {
            if (s.fromCache || !s.playlist) finishTransfer(src, nullptr);
            s.eos = true;
            return GST_FLOW_EOS;
        }
        size_t n = std::min<size_t>(length ? length : 4096, s.body.size() - s.bodyOffset);
        chunk.assign(s.body.begin() + std::ptrdiff_t(s.bodyOffset), s.body.begin() + std::ptrdiff_t(s.bodyOffset + n));
        s.bodyOffset += n;
    } else {
        auto load = currentLoad(s);
        if (!load) return GST_FLOW_FLUSHING;  // stopped under us
        std::unique_lock lock(load->mutex);
        bool progressed = load->changed.wait_for(lock, std::chrono::duration<double>(pf::kStallTimeout), [&] {
            return !load->pieces.empty() || load->complete || s.flushing;
        });
        if (s.flushing) return GST_FLOW_FLUSHING;
        if (!progressed) {
            lock.unlock();
            load->cancel();
            finishTransfer(src, pf::Error::withDescription(pf::PFURLErrorDomain, -1001, "The transfer stalled."));
            GST_ELEMENT_ERROR(src, RESOURCE, READ, ("The media stopped arriving."), (nullptr));
            return GST_FLOW_ERROR;
        }
        if (load->pieces.empty() && load->overflowed) {
            // Ran ahead and was dropped: carry on from here with a new load of the rest, which
            // is ranged and so never cached.
            lock.unlock();
            s.storeInCache = false;
            s.cacheCopy.clear();
            finishTransfer(src, nullptr);
            s.opened = false;
            if (!openResource(src)) return s.flushing ? GST_FLOW_FLUSHING : GST_FLOW_ERROR;
            return nextPiece(src, length, chunk);
        }
        if (load->pieces.empty()) {
            pf::Ref<pf::Error> error = load->error;
            lock.unlock();
            finishTransfer(src, error);
            if (error) {
                GST_ELEMENT_ERROR(src, RESOURCE, READ, ("The media could not be read to its end."), (nullptr));
                return GST_FLOW_ERROR;
            }
            s.eos = true;
            return GST_FLOW_EOS;
        }
        chunk = std::move(load->pieces.front());
        load->pieces.pop_front();
        load->buffered -= chunk.size();
        s.transferred += chunk.size();
        if (s.storeInCache) {
            s.cacheCopy.insert(s.cacheCopy.end(), chunk.begin(), chunk.end());
            if (s.context && s.cacheCopy.size() > s.context->options().cache->maximumEntrySize()) {
                s.storeInCache = false;
                s.cacheCopy.clear();
            }
        }
    }
    if (s.stop >= 0 && s.position + chunk.size() > uint64_t(s.stop))
        chunk.resize(size_t(uint64_t(s.stop) - std::min<uint64_t>(s.position, uint64_t(s.stop))));
    if (chunk.empty()) {
        if (auto load = currentLoad(s); !s.whole && load) load->cancel();
        finishTransfer(src, nullptr);
        s.eos = true;
        return GST_FLOW_EOS;
    }
    scanMedia(s, chunk);
    s.position += chunk.size();
    s.recent.insert(s.recent.end(), chunk.begin(), chunk.end());
    return GST_FLOW_OK;
}

// Once a read is answered: the bytes kept go back to the window, in steps, so that keeping
// them costs no copy of the window for each piece.
static void trimRecent(State& s) {
    if (s.recent.size() <= 2 * pf::kRecentWindow) return;
    size_t drop = s.recent.size() - pf::kRecentWindow;
    s.recent.erase(s.recent.begin(), s.recent.begin() + std::ptrdiff_t(drop));
    s.recentStart += drop;
}

static GstBuffer* bufferAt(uint64_t offset, const uint8_t* bytes, size_t size) {
    GstBuffer* out = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_fill(out, 0, bytes, size);
    GST_BUFFER_OFFSET(out) = offset;
    GST_BUFFER_OFFSET_END(out) = offset + size;
    return out;
}

// A read away from where the transfer is, close enough to answer from the bytes kept.
static bool withinReach(const State& s, uint64_t offset, guint length) {
    return s.opened && offset != s.position && offset >= s.recentStart && length <= pf::kRecentWindow &&
           offset <= s.position + pf::kRecentWindow;
}

// Whether the transfer has more bytes in hand, so that taking them needs no wait.
static bool pieceInHand(State& s) {
    if (s.eos) return false;
    if (s.whole) return s.bodyOffset < s.body.size();
    auto load = currentLoad(s);
    if (!load) return false;
    std::lock_guard lock(load->mutex);
    return !load->pieces.empty();
}

// A read back is answered at once, one ahead once the transfer gets there. Of a resource of
// known size a read is whole up to its end. Of a stream without one, what has come so far is
// answered, as type finding scans far ahead of what a station has sent in its first seconds and
// stops at the first short answer; but a read of the stream's opening waits for it whole, as
// type finding drops a short answer there too, and on a busy machine the bytes in hand may be a
// part of one frame.
static GstFlowReturn readNearby(PFURLSrc* src, uint64_t offset, guint length, GstBuffer** buffer) {
    State& s = *src->state;
    uint64_t end = offset + std::max<guint>(length, 1);
    uint64_t needed = s.size >= 0 ? end : std::max(offset + 1, std::min(end, pf::kStreamOpening));
    while (s.position < end && (s.position < needed || pieceInHand(s))) {
        pf::Bytes piece;
        GstFlowReturn flow = nextPiece(src, guint(end - s.position), piece);
        if (flow == GST_FLOW_EOS) break;
        if (flow != GST_FLOW_OK) return flow;
    }
    if (offset >= s.position) return GST_FLOW_EOS;
    end = std::min(end, s.position);
    *buffer = bufferAt(offset, s.recent.data() + (offset - s.recentStart), size_t(end - offset));
    trimRecent(s);
    return GST_FLOW_OK;
}

static GstFlowReturn createWhileReading(GstBaseSrc* base, guint64 offset, guint length, GstBuffer** buffer) {
    auto* src = reinterpret_cast<PFURLSrc*>(base);
    State& s = *src->state;
    if (withinReach(s, offset, length)) return readNearby(src, offset, length, buffer);
    // A stream without a length (a station's) has no far end to read from: a station asked for
    // a range answers from its own start, so reaching the offset would mean dropping everything
    // before it as fast as the station plays it, while the reader waits. Type finding asks such
    // reads of a stream's first seconds, at offsets made of the bytes it has seen; they are past
    // the end for now, and the transfer goes on where it is.
    if (s.opened && s.size < 0 && offset > s.position + pf::kRecentWindow) return GST_FLOW_EOS;
    if (!s.opened || offset != s.position) {
        if (auto load = currentLoad(s); s.opened && load) load->cancel();
        s.opened = false;
        s.position = offset;
        if (!openResource(src)) return s.flushing ? GST_FLOW_FLUSHING : GST_FLOW_ERROR;
        // Demuxers that work from a byte stream want its length, known only now.
        if (s.size >= 0) {
            GST_OBJECT_LOCK(base);
            bool changed = base->segment.duration != guint64(s.size);
            base->segment.duration = guint64(s.size);
            GST_OBJECT_UNLOCK(base);
            if (changed) gst_element_post_message(GST_ELEMENT(base), gst_message_new_duration_changed(GST_OBJECT(base)));
        }
    }
    if (s.size < 0) return readNearby(src, offset, length, buffer);
    pf::Bytes chunk;
    GstFlowReturn flow = nextPiece(src, length, chunk);
    if (flow != GST_FLOW_OK) return flow;
    *buffer = bufferAt(s.position - chunk.size(), chunk.data(), chunk.size());
    trimRecent(s);
    return GST_FLOW_OK;
}

static GstFlowReturn pfurlsrcCreate(GstBaseSrc* base, guint64 offset, guint length, GstBuffer** buffer) {
    std::lock_guard reading(reinterpret_cast<PFURLSrc*>(base)->state->reading);
    return createWhileReading(base, offset, length, buffer);
}

static gboolean pfurlsrcUnlock(GstBaseSrc* base);

static gboolean pfurlsrcStart(GstBaseSrc* base) {
    auto* src = reinterpret_cast<PFURLSrc*>(base);
    State& s = *src->state;
    s.opened = false;
    s.position = 0;
    s.stop = -1;
    s.eos = false;
    s.recent.clear();
    s.recentStart = 0;
    std::lock_guard lock(s.mutex);
    s.flushing = false;
    return TRUE;
}

static gboolean pfurlsrcStop(GstBaseSrc* base) {
    auto* src = reinterpret_cast<PFURLSrc*>(base);
    State& s = *src->state;
    // A reader still inside create wakes up flushing and leaves (start clears the flag again);
    // until it has, the transfer's accounting, the cache copy and the tag scanner are its own.
    (void)pfurlsrcUnlock(base);
    std::lock_guard reading(s.reading);
    std::shared_ptr<pf::Load> load;
    {
        std::lock_guard lock(s.mutex);
        load = std::move(s.load);
    }
    if (load) load->cancel();
    if (s.opened && !s.eos && !s.whole) finishTransfer(src, nullptr);
    s.opened = false;
    s.context = nullptr;
    return TRUE;
}

static gboolean pfurlsrcUnlock(GstBaseSrc* base) {
    auto* src = reinterpret_cast<PFURLSrc*>(base);
    State& s = *src->state;
    std::lock_guard lock(s.mutex);
    s.flushing = true;
    if (s.load) {
        std::lock_guard l(s.load->mutex);
        s.load->changed.notify_all();
    }
    return TRUE;
}

static gboolean pfurlsrcUnlockStop(GstBaseSrc* base) {
    auto* src = reinterpret_cast<PFURLSrc*>(base);
    std::lock_guard lock(src->state->mutex);
    src->state->flushing = false;
    return TRUE;
}

static gboolean pfurlsrcIsSeekable(GstBaseSrc*) { return TRUE; }

static gboolean pfurlsrcGetSize(GstBaseSrc* base, guint64* size) {
    auto* src = reinterpret_cast<PFURLSrc*>(base);
    if (src->state->size < 0) return FALSE;
    *size = guint64(src->state->size);
    return TRUE;
}

static gboolean pfurlsrcDoSeek(GstBaseSrc* base, GstSegment* segment) {
    auto* src = reinterpret_cast<PFURLSrc*>(base);
    State& s = *src->state;
    int64_t stop = segment->stop == guint64(-1) ? -1 : int64_t(segment->stop);
    if (s.opened && segment->start == s.position && stop == s.stop) return TRUE;
    if (auto load = currentLoad(s); s.opened && load) load->cancel();
    if (s.opened && !s.eos && !s.whole) finishTransfer(src, nullptr);
    s.opened = false;
    s.position = segment->start;
    s.stop = stop;
    return TRUE;
}

static void pfurlsrcSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* src = reinterpret_cast<PFURLSrc*>(object);
    if (id != PROP_LOCATION) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    const gchar* location = g_value_get_string(value);
    std::lock_guard lock(src->state->mutex);
    src->state->location = location ? location : "";
}

static void pfurlsrcGetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* src = reinterpret_cast<PFURLSrc*>(object);
    if (id != PROP_LOCATION) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    std::lock_guard lock(src->state->mutex);
    g_value_set_string(value, src->state->location.c_str());
}

static void pfurlsrcFinalize(GObject* object) {
    auto* src = reinterpret_cast<PFURLSrc*>(object);
    delete src->state;
    src->state = nullptr;
    G_OBJECT_CLASS(pfurlsrcParentClass)->finalize(object);
}

static void pfurlsrcClassInit(gpointer klass, gpointer data) {
    pfurlsrcParentClass = g_type_class_peek_parent(klass);
    auto* objectClass = G_OBJECT_CLASS(klass);
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    auto* baseClass = GST_BASE_SRC_CLASS(klass);
    reinterpret_cast<PFURLSrcClass*>(klass)->protocols = data ? static_cast<const gchar* const*>(data) : kHTTPProtocols;
    objectClass->set_property = pfurlsrcSetProperty;
    objectClass->get_property = pfurlsrcGetProperty;
    objectClass->finalize = pfurlsrcFinalize;
    g_object_class_install_property(objectClass, PROP_LOCATION,
                                    g_param_spec_string("location", "Location", "The URL to read", nullptr,
                                                        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(elementClass, "Box URL source", "Source/Network",
                                          "Reads URLs through the box's URL loading", "Vimmera");
    baseClass->start = pfurlsrcStart;
    baseClass->stop = pfurlsrcStop;
    baseClass->unlock = pfurlsrcUnlock;
    baseClass->unlock_stop = pfurlsrcUnlockStop;
    baseClass->is_seekable = pfurlsrcIsSeekable;
    baseClass->get_size = pfurlsrcGetSize;
    baseClass->do_seek = pfurlsrcDoSeek;
    baseClass->create = pfurlsrcCreate;
}

static void pfurlsrcInit(GTypeInstance* instance, gpointer) {
    auto* src = reinterpret_cast<PFURLSrc*>(instance);
    src->state = new State;
    gst_base_src_set_format(GST_BASE_SRC(src), GST_FORMAT_BYTES);
    gst_base_src_set_automatic_eos(GST_BASE_SRC(src), FALSE);
}

static GstURIType uriGetType(GType) { return GST_URI_SRC; }

static const gchar* const* uriGetProtocols(GType type) {
    auto* klass = static_cast<PFURLSrcClass*>(g_type_class_ref(type));
    const gchar* const* protocols = klass->protocols;
    g_type_class_unref(klass);
    return protocols;
}

static gchar* uriGetURI(GstURIHandler* handler) {
    auto* src = reinterpret_cast<PFURLSrc*>(handler);
    std::lock_guard lock(src->state->mutex);
    return g_strdup(src->state->location.c_str());
}

static gboolean uriSetURI(GstURIHandler* handler, const gchar* uri, GError**) {
    auto* src = reinterpret_cast<PFURLSrc*>(handler);
    std::lock_guard lock(src->state->mutex);
    src->state->location = uri ? uri : "";
    return TRUE;
}

static void uriHandlerInit(gpointer iface, gpointer) {
    auto* handler = static_cast<GstURIHandlerInterface*>(iface);
    handler->get_type = uriGetType;
    handler->get_protocols = uriGetProtocols;
    handler->get_uri = uriGetURI;
    handler->set_uri = uriSetURI;
}

static GType registerType(const std::string& typeName, const gchar* const* protocols) {
    GTypeInfo info{};
    info.class_size = sizeof(PFURLSrcClass);
    info.class_init = pfurlsrcClassInit;
    info.class_data = protocols;
    info.instance_size = sizeof(PFURLSrc);
    info.instance_init = pfurlsrcInit;
    GType type = g_type_register_static(GST_TYPE_BASE_SRC, typeName.c_str(), &info, GTypeFlags(0));
    GInterfaceInfo uri{uriHandlerInit, nullptr, nullptr};
    g_type_add_interface_static(type, GST_TYPE_URI_HANDLER, &uri);
    return type;
}

namespace pf {

void registerMediaSourceElement() {
    static std::once_flag once;
    std::call_once(once, [] {
        GType type = registerType("PFURLSrc", nullptr);
        gst_element_register(nullptr, "pfurlsrc", GST_RANK_PRIMARY + 100, type);
        // The newer HLS demuxer fetches with an HTTP client of its own, past this source and
        // its cookies, cache and loaders; the older one fetches through source elements.
        if (GstPluginFeature* demux = gst_registry_find_feature(gst_registry_get(), "hlsdemux2", GST_TYPE_ELEMENT_FACTORY)) {
            gst_plugin_feature_set_rank(demux, GST_RANK_NONE);
            gst_object_unref(demux);
        }
    });
}

void registerMediaSourceScheme(const std::string& scheme) {
    static std::mutex mutex;
    static std::set<std::string> registered = {"http", "https"};
    std::string lower;
    for (char c : scheme) lower += char(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard lock(mutex);
    if (lower.empty() || lower == "file" || registered.count(lower)) return;
    for (char c : lower)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return;
    registered.insert(lower);
    auto** protocols = new const gchar*[2]{g_strdup(lower.c_str()), nullptr};  // lives as long as the type
    std::string suffix;
    for (char c : lower) suffix += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    GType type = registerType("PFURLSrc_" + suffix, protocols);
    gst_element_register(nullptr, ("pfurlsrc-" + suffix).c_str(), GST_RANK_PRIMARY + 100, type);
}

}  // namespace pf
