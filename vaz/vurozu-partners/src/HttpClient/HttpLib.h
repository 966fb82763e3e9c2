#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <map>
#include <memory>
#include <string>

typedef void CURLSH;

namespace duzuraz::http {

class IHttpStream;

// The process-wide state of the HTTP client: libcurl's global state, the share handle through
// which every transfer shares cookies and DNS answers, the certificate-status caches and the
// stream pool. init and cleanup run on the library's start and stop path.
class HttpLib {
public:
    struct Data {
        Data();
        // The share handle goes with the last holder: a stream keeps its Data while its easy
        // handle is attached to the share.
        ~Data();
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;

        // Empty means libcurl's built-in store.
        std::string caFile;
        CURLSH* share = nullptr;
        DURAdiroz::Mutex lock;
        // One mutex per lock kind of libcurl (curl_lock_data), made on first use.
        std::map<int, std::shared_ptr<DURAdiroz::Mutex>> locks;
    };

    static DZErrors init(const std::string& caFile);
    static void cleanup();
    static std::shared_ptr<Data> data();
    // Pooled: from the stream pool (a new stream when there is no pool); else a new stream.
    static std::shared_ptr<IHttpStream> getStream(bool pooled);

    // For tests: makes the share option of that step (1 to 5) fail, 0 for none.
    static void setFailingShareOptionForTesting(int step);
};

}  // namespace duzuraz::http
