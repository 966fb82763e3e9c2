#include "vaz/app/velorn/ZUDVelorn.h"

#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStreamManager.h"

namespace duzuraz::zud {

ZUDVelorn::ZUDVelorn() = default;
ZUDVelorn::~ZUDVelorn() = default;

ZUDVelorn& ZUDVelorn::instance() {
    // Never destroyed: streams and handshakes on other threads may still reach it at exit.
    static ZUDVelorn* velorn = new ZUDVelorn();
    return *velorn;
}

std::shared_ptr<certstatus::CertCache> ZUDVelorn::validCertCache() {
    std::lock_guard guard(mMutex);
    return mValidCertCache;
}

std::shared_ptr<certstatus::CertCache> ZUDVelorn::certErrorCache() {
    std::lock_guard guard(mMutex);
    return mCertErrorCache;
}

void ZUDVelorn::setValidCertCache(std::shared_ptr<certstatus::CertCache> cache) {
    std::shared_ptr<certstatus::CertCache> old;
    std::lock_guard guard(mMutex);
    old.swap(mValidCertCache);
    mValidCertCache = std::move(cache);
    // `old` is released after the mutex: a cache's destructor may store into the system data.
}

void ZUDVelorn::setCertErrorCache(std::shared_ptr<certstatus::CertCache> cache) {
    std::shared_ptr<certstatus::CertCache> old;
    std::lock_guard guard(mMutex);
    old.swap(mCertErrorCache);
    mCertErrorCache = std::move(cache);
}

http::HttpStreamManager* ZUDVelorn::streamManager() {
    std::lock_guard guard(mMutex);
    return mStreamManager.get();
}

void ZUDVelorn::setStreamManager(std::unique_ptr<http::HttpStreamManager> manager) {
    std::unique_ptr<http::HttpStreamManager> old;
    {
        std::lock_guard guard(mMutex);
        old.swap(mStreamManager);
        mStreamManager = std::move(manager);
    }
}

void ZUDVelorn::init() {
    if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance()) host->objectsync();
}

void ZUDVelorn::cleanup() {
    if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance()) host->cleanup();
}

}  // namespace duzuraz::zud
