#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/Base/Noncopyable.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace duzuraz::http {
class IHttpStream;
}

namespace duzuraz::zado {

class IZadoHandler;

// One control-protocol transaction object: posts a request, checks the answer's signature,
// redirect and echoed clock, and carries out the error action the service names. It runs wholly
// on its owner's thread; other threads may only abort it.
class Zado : public IZadoInternal, private Noncopyable {
public:
    Zado(std::shared_ptr<IZadoHandler> handler, uint32_t retryCount);
    ~Zado() override;

    void abortTransaction() override;
    int executeRequest(ZadoRequest& request, ZadoResponse& response, int delay) override;
    bool wait(unsigned seconds) override;

    // For an owner that stops its runs from other threads: clears an earlier abort, and from then
    // on no run clears the flag by itself. An owner that calls it under the lock its stop takes,
    // when it takes this object for a run, loses no stop that comes before the run has begun.
    void clearAbort();

    // How often the object was told to abort, for diagnostics.
    int abortCount() const;
    const std::shared_ptr<IZadoHandler>& handler() const { return mHandler; }

    // Hosts besides the configured one that a redirect may lead to (tests add their own).
    static void setServiceHostsForTesting(std::vector<std::string> hosts);
    // Called on the running thread as each outermost run begins, before it does anything, so
    // that a test can hold a run there; empty to remove.
    static void setRunStartHookForTesting(std::function<void()> hook);

private:
    struct Outcome;
    void execute(ZadoRequest& request, ZadoResponse& response, int delay);
    // False when the loop ends.
    bool attempt(ZadoRequest& request, ZadoResponse& response, int delay);
    DZErrors sendData(std::string& answer, ZadoRequest& request, int32_t& status);
    // The controller URL that the stream's redirect of `posted` leads to, when the service may
    // move the controller there; else none, with the refusal logged and in `result`.
    std::optional<std::string> checkRedirect(const std::string& posted, DZErrors& result);
    void adoptRedirect(const std::string& adopted);
    void refuseRedirect(const std::string& posted, DZErrors& result);
    bool executeErrorAction(uint32_t actionId, uint32_t retryControl, int delay, const std::string& account);
    bool processResponseHeader(ZadoResponse& response, uint32_t clientTime);
    bool takeAbort();

    std::shared_ptr<IZadoHandler> mHandler;
    uint32_t mRetryCount;
    mutable DURAdiroz::Mutex mStateMutex;
    bool mAbort = false;
    bool mOwnerClearsAbort = false;
    int mAbortCount = 0;
    DURAdiroz::Mutex mWaitMutex;
    DURAdiroz::ConditionVariable mWaitCondition;
    unsigned mDepth = 0;
    bool mClockRejected = false;
    std::shared_ptr<http::IHttpStream> mStream;
    std::string mCurrentRequestName;
};

}  // namespace duzuraz::zado
