#pragma once

#include "vaz/vurozu-core/src/IRegister.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <atomic>
#include <memory>

namespace duzuraz::zado {
class Zado;
class ZadoResponse;
class PreregisterResponse;
}  // namespace duzuraz::zado

namespace duzuraz::DURAdiroz {

// Registration by code on a thread of its own: provision, ask the service for a code, show it,
// then ask again and again whether the user has entered it, until the code's time runs out.
// The thread starts at construction and waits for a handler; the destructor aborts and waits.
class ZadoRegister : private Thread, public IRegister {
public:
    ZadoRegister();
    ~ZadoRegister() override;

    void reg(std::shared_ptr<Handler> handler) override;
    void abort() override;

private:
    // The handler of the thread's own transactions: keeps repeating the register request while
    // the code is valid, and notes a network failure.
    class RegErrorHandler : public zado::IZadoHandler {
    public:
        explicit RegErrorHandler(ZadoRegister* owner) : mOwner(owner) {}
        void startTransaction(zado::IZado* zado) override;
        void stopTransaction(uint32_t, uint32_t, const std::string&, const std::string&) override {}
        int handleActionId(zado::IZado* zado, uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                           const std::string& language, uint32_t retryControl, uint32_t retryCount) override;
        void reportNetworkingError() override { mNetworkError = true; }
        bool networkError() const { return mNetworkError; }

    private:
        ZadoRegister* mOwner;
        std::atomic<uint64_t> mStartMs{0};
        std::atomic<bool> mNetworkError{false};
    };

    void Run() override;
    bool aborted();
    // False once aborted; otherwise readies the transaction for the next step, so that an abort
    // from here on ends that step even before it has begun.
    bool goOn();
    std::shared_ptr<Handler> handler();
    void reportFailure(const zado::ZadoResponse& response, bool registerExchange);

    std::shared_ptr<RegErrorHandler> mErrorHandler;
    std::shared_ptr<zado::Zado> mZado;
    std::shared_ptr<Handler> mHandler;
    // Written once by the thread before the register exchange, read by the error handler on it.
    std::shared_ptr<zado::PreregisterResponse> mPreregister;
    Mutex mMutex;
    ConditionVariable mCondition;
    bool mAborted = false;
};

}  // namespace duzuraz::DURAdiroz
