#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"

#include "vaz/app/velorn/ZUDVelorn.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStream.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStreamManager.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace duzuraz::http {

namespace {

std::mutex& holderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<HttpLib::Data>& holder() {
    static std::shared_ptr<HttpLib::Data> data;
    return data;
}

void setHolder(std::shared_ptr<HttpLib::Data> data) {
    std::shared_ptr<HttpLib::Data> old;
    std::lock_guard guard(holderMutex());
    old.swap(holder());
    holder() = std::move(data);
}

std::atomic<int> failingShareOption{0};

// The share options go through here so that a test can make one of them fail.
template <typename Value>
CURLSHcode shareSetopt(int step, CURLSH* share, CURLSHoption option, Value value) {
    if (failingShareOption == step) return CURLSHE_BAD_OPTION;
    return curl_share_setopt(share, option, value);
}

void share_lock_cb(CURL*, curl_lock_data kind, curl_lock_access, void* user) {
    auto* data = static_cast<HttpLib::Data*>(user);
    // Before init set the user data (a share option failed), libcurl has nothing to lock with.
    if (!data) return;
    std::shared_ptr<DURAdiroz::Mutex> mutex;
    {
        DURAdiroz::ScopedLock guard(data->lock);
        std::shared_ptr<DURAdiroz::Mutex>& slot = data->locks[kind];
        if (!slot) slot = std::make_shared<DURAdiroz::Mutex>();
        mutex = slot;
    }
    // Every lock is exclusive, whether libcurl asks for shared or single access.
    (void)mutex->lock();
}

void share_unlock_cb(CURL*, curl_lock_data kind, void* user) {
    auto* data = static_cast<HttpLib::Data*>(user);
    if (!data) return;
    std::shared_ptr<DURAdiroz::Mutex> mutex;
    {
        DURAdiroz::ScopedLock guard(data->lock);
        auto found = data->locks.find(kind);
        if (found != data->locks.end()) mutex = found->second;
    }
    if (mutex) (void)mutex->unlock();
}

}  // namespace

HttpLib::Data::Data() = default;

HttpLib::Data::~Data() {
    if (share) curl_share_cleanup(share);
}

DZErrors HttpLib::init(const std::string& caFile) {
    HttpStreamBuf::initCrlOcspCaches();
    // SSL is left out: OpenSSL is set up by the message-security library.
    if (curl_global_init(CURL_GLOBAL_WIN32) != CURLE_OK) return DZErr_Internal;

    auto data = std::make_shared<Data>();
    data->caFile = caFile;
    data->share = curl_share_init();
    setHolder(data);
    if (!data->share) return DZErr_Internal;
    if (shareSetopt(1, data->share, CURLSHOPT_LOCKFUNC, share_lock_cb) != CURLSHE_OK ||
        shareSetopt(2, data->share, CURLSHOPT_UNLOCKFUNC, share_unlock_cb) != CURLSHE_OK ||
        shareSetopt(3, data->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK ||
        shareSetopt(4, data->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK ||
        shareSetopt(5, data->share, CURLSHOPT_USERDATA, data.get()) != CURLSHE_OK)
        return DZErr_Internal;

    auto manager = std::make_unique<HttpStreamManager>(6);
    HttpStreamManager* pool = manager.get();
    zud::ZUDVelorn::instance().setStreamManager(std::move(manager));
    pool->init();
    return DZErr_OK;
}

void HttpLib::cleanup() {
    HttpStreamBuf::destroyCrlOcspCaches();
    zud::ZUDVelorn& velorn = zud::ZUDVelorn::instance();
    if (HttpStreamManager* manager = velorn.streamManager()) manager->cleanup();
    velorn.setStreamManager(nullptr);
    // The share handle itself is cleaned up by Data once the streams still attached to it go.
    setHolder(nullptr);
    curl_global_cleanup();
}

std::shared_ptr<HttpLib::Data> HttpLib::data() {
    std::lock_guard guard(holderMutex());
    return holder();
}

std::shared_ptr<IHttpStream> HttpLib::getStream(bool pooled) {
    if (pooled) {
        if (HttpStreamManager* manager = zud::ZUDVelorn::instance().streamManager()) return manager->get();
    }
    return std::make_shared<HttpStream>();
}

void HttpLib::setFailingShareOptionForTesting(int step) { failingShareOption = step; }

}  // namespace duzuraz::http
