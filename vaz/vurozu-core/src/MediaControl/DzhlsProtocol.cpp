#include "vaz/vurozu-core/src/MediaControl/DzhlsProtocol.h"

#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include "platform/base/Error.h"
#include "platform/foundation/URLError.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/MediaSourceElement.h"
#include "platform/services/KRXLog.h"

#include <mutex>
#include <strings.h>

namespace duzuraz::mediacontrol {

namespace Log = DURAdiroz::Log;
using DURAdiroz::TRACE_MEDIACONTROL;

namespace {

// The playlist type registered for HLS, not the legacy audio one.
constexpr const char* kPlaylistMimeType = "application/vnd.apple.mpegurl";

struct Registration {
    std::mutex lock;
    bool registered = false;
    int registrations = 0;
    int unregistrations = 0;
};

Registration& registration() {
    static Registration* instance = new Registration();
    return *instance;
}

// A URL as the logs show it: the query may carry what the playback manager was given.
std::string loggable(const pf::URL& url) { return url.scheme() + "://" + url.host() + url.path(); }

// One request: answered at once from the playback manager's playlists.
class DzhlsLoad final : public pf::URLProtocol {
public:
    using URLProtocol::URLProtocol;

    void startLoading() override {
        const pf::URL& url = request().url();
        Log::console(TRACE_MEDIACONTROL, "DzhlsProtocol received startLoading - start");
        Log::console(TRACE_MEDIACONTROL, "the request %s", loggable(url).c_str());
        std::string path = url.path();
        Log::console(TRACE_MEDIACONTROL, "the path %s", path.c_str());
        if (!url.query().empty()) path += "?" + url.query();

        std::shared_ptr<DuzurazPlaybackHost> manager = DuzurazPlaybackHost::sharedInstance();
        std::optional<std::string> playlist;
        if (manager && path.find(".m3u8") != std::string::npos) playlist = manager->playlistForRequestedM3u8(path);
        if (!playlist) {
            Log::console(TRACE_MEDIACONTROL, "custom scheme indicate error");
            client()->URLProtocolDidFailWithError(
                pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, pf::PFURLErrorResourceUnavailable));
            return;
        }
        manager->selectedPlaylist(path);
        auto response = pf::make<pf::URLResponse>(url, kPlaylistMimeType, static_cast<int64_t>(playlist->size()), "UTF-8");
        Log::console(TRACE_MEDIACONTROL, "dzhls response - length=%d, MIME=%s, encoding=%s, URL=%s",
                     static_cast<int>(playlist->size()), kPlaylistMimeType, "UTF-8", loggable(url).c_str());
        // A live playlist read again must be built again.
        client()->URLProtocolDidReceiveResponseCacheStoragePolicy(response, pf::URLCacheStoragePolicy::NotAllowed);
        client()->URLProtocolDidLoadData(pf::Bytes(playlist->begin(), playlist->end()));
        client()->URLProtocolDidFinishLoading();
    }

    void stopLoading() override { Log::console(TRACE_MEDIACONTROL, "DzhlsProtocol received stopLoading"); }

private:
    ~DzhlsLoad() override = default;
};

}  // namespace

const DzhlsProtocol& DzhlsProtocol::instance() {
    static const DzhlsProtocol* protocol = new DzhlsProtocol();
    return *protocol;
}

bool DzhlsProtocol::canInitWithRequest(const pf::URLRequest& request) const {
    // Every class is asked for every load: other schemes pass without a word.
    const pf::URL& url = request.url();
    if (strcasecmp(url.scheme().c_str(), protocolScheme()) != 0) return false;
    Log::console(TRACE_MEDIACONTROL, "DzhlsProtocol received canInitWithRequest with url='%s' and scheme='%s'",
                 loggable(url).c_str(), url.scheme().c_str());
    return true;
}

pf::URLRequest DzhlsProtocol::canonicalRequestForRequest(const pf::URLRequest& request) const {
    Log::console(TRACE_MEDIACONTROL, "DzhlsProtocol received canonicalRequestForRequest");
    return request;
}

pf::Ref<pf::URLProtocol> DzhlsProtocol::protocolForRequest(pf::URLRequest request,
                                                           std::shared_ptr<pf::URLProtocolClient> client) const {
    return pf::make<DzhlsLoad>(std::move(request), std::move(client));
}

void DzhlsProtocol::registerProtocol() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    if (r.registered) return;
    _KRXLog(3, kKRXSystemLog, "registerProtocol %@", "DzhlsProtocol");
    // The player's source element takes the scheme from then on. Elements are registered with
    // the media runtime, which must be up first: a scheme registered before it stays unusable.
    (void)pf::MediaRuntime::shared();
    pf::registerMediaSourceScheme(protocolScheme());
    (void)pf::URLProtocolRegistry::registerClass(&instance());
    r.registered = true;
    ++r.registrations;
}

void DzhlsProtocol::unregisterProtocol() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    if (!r.registered) return;
    _KRXLog(3, kKRXSystemLog, "unregisterProtocol %@", "DzhlsProtocol");
    pf::URLProtocolRegistry::unregisterClass(&instance());
    r.registered = false;
    ++r.unregistrations;
}

bool DzhlsProtocol::isRegistered() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    return r.registered;
}

int DzhlsProtocol::registrationsForTesting() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    return r.registrations;
}

int DzhlsProtocol::unregistrationsForTesting() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    return r.unregistrations;
}

}  // namespace duzuraz::mediacontrol
