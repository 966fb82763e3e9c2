#pragma once

#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::zado {

class IZadoInternal;
class ZadoResponse;

// Stands in for the control protocol's exchanges until they are built: each request asks here
// what it obtained, and is recorded by name. Nothing goes on the wire, so a request obtains no
// reply unless a test scripts one.
class ZadoRequestScript {
public:
    enum class Reply {
        None,     // no reply was obtained
        Success,  // a reply whose result reports success
        Failure,  // a reply whose result reports failure
        Hang,     // the exchange waits until its transaction object is aborted, then has none
    };

    ZadoRequestScript() = delete;

    static void setReply(const std::string& request, Reply reply, uint32_t serverTime = 0);
    // Forgets the replies and the recorded calls.
    static void reset();
    static std::vector<std::string> calls();

    static std::shared_ptr<ZadoResponse> exchange(const std::string& request, IZadoInternal& zado);
};

}  // namespace duzuraz::zado
