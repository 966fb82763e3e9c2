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

class VelornFacadeEventConnection;

// The process-wide platform bridge object. It holds what the HTTP client keeps between its start
// and its stop (the two certificate-status caches, which every TLS handshake reads from its own
// thread, and the stream pool), and the facade's one event connection to the bridge.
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

    // Attaches the facade's event connection to the running bridge once (the facade calls this
    // when the bridge has started); the bridge syncs its objects to it at once.
    static void init();
    // Detaches it and deletes it.
    void cleanup();

private:
    ZUDVelorn();
    ~ZUDVelorn();

    std::mutex mMutex;
    std::shared_ptr<certstatus::CertCache> mValidCertCache;
    std::shared_ptr<certstatus::CertCache> mCertErrorCache;
    std::unique_ptr<http::HttpStreamManager> mStreamManager;
    std::mutex mConnectionMutex;
    std::unique_ptr<VelornFacadeEventConnection> mConnection;
};

}  // namespace duzuraz::zud
