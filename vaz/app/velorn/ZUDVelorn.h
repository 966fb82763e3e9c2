#pragma once

#include <memory>
#include <mutex>

namespace duzuraz::certstatus {
class CertCache;
}
namespace duzuraz::http {
class HttpStreamManager;
}

namespace duzuraz::zud {

// The process-wide platform bridge object. It holds what the HTTP client keeps between its start
// and its stop (the two certificate-status caches, which every TLS handshake reads from its own
// thread, and the stream pool), and tells the host when to attach and detach its connection.
class ZUDVelorn {
public:
    static ZUDVelorn& instance();

    // Shared copies taken under the holder's mutex, so a handshake keeps its caches alive even
    // when the library stops meanwhile.
    std::shared_ptr<certstatus::CertCache> validCertCache();
    std::shared_ptr<certstatus::CertCache> certErrorCache();
    void setValidCertCache(std::shared_ptr<certstatus::CertCache> cache);
    void setCertErrorCache(std::shared_ptr<certstatus::CertCache> cache);

    // The pool is owned here alone: a new one replaces and destroys the old.
    http::HttpStreamManager* streamManager();
    void setStreamManager(std::unique_ptr<http::HttpStreamManager> manager);

    // The host attaches its event connection to the running bridge (the facade calls this when
    // the bridge has started); the bridge syncs its objects to it at once.
    static void init();
    // The host detaches it.
    void cleanup();

private:
    ZUDVelorn();
    ~ZUDVelorn();

    std::mutex mMutex;
    std::shared_ptr<certstatus::CertCache> mValidCertCache;
    std::shared_ptr<certstatus::CertCache> mCertErrorCache;
    std::unique_ptr<http::HttpStreamManager> mStreamManager;
};

}  // namespace duzuraz::zud
