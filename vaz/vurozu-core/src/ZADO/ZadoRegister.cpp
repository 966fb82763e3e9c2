#include "vaz/vurozu-core/src/ZADO/ZadoRegister.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/LogTags.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/Logging/UserTransaction.h"
#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ProvisionRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"

namespace duzuraz::DURAdiroz {

namespace {

constexpr uint32_t kActionRetry = 2;
constexpr uint32_t kActionClearAuth = 4;

void logRecord(Log::LogLevel level, Log::Message::Type type) { Log::Message(TRACE_ZADO_REG, level, type).send(); }

}  // namespace

ZadoRegister::ZadoRegister()
    : Thread("ZadoRegister"), mErrorHandler(std::make_shared<RegErrorHandler>(this)),
      mZado(std::make_shared<zado::Zado>(mErrorHandler, 0)) {
    (void)SetPriority(5);
    // A thread that could not start ends nothing and calls nobody: the registration just never
    // comes, as after an abort.
    (void)Start(16384);
}

ZadoRegister::~ZadoRegister() {
    abort();
    (void)Wait();
}

void ZadoRegister::reg(std::shared_ptr<Handler> handler) {
    ScopedLock lock(mMutex);
    mHandler = std::move(handler);
    mCondition.signal();
}

void ZadoRegister::abort() {
    ScopedLock lock(mMutex);
    mAborted = true;
    mZado->abortTransaction();
    mCondition.signal();
}

bool ZadoRegister::aborted() {
    ScopedLock lock(mMutex);
    return mAborted;
}

bool ZadoRegister::goOn() {
    // Under the lock abort takes: an abort either comes first and ends the run here, or comes
    // later and finds the transaction's flag no longer cleared by the step's start.
    ScopedLock lock(mMutex);
    if (mAborted) return false;
    mZado->clearAbort();
    return true;
}

std::shared_ptr<IRegister::Handler> ZadoRegister::handler() {
    ScopedLock lock(mMutex);
    return mHandler;
}

void ZadoRegister::Run() {
    {
        ScopedLock lock(mMutex);
        while (!mHandler && !mAborted) (void)mCondition.wait(&mMutex);
    }
    if (!goOn()) return;
    UserTransactionScoped transaction;

    // A device that needs provisioning and could not get it has nothing to register under.
    std::shared_ptr<zado::ProvisionResponse> provisioned = zado::provisionForDevice(mZado);
    if (!goOn()) return;
    if (provisioned && !provisioned->stored()) {
        reportFailure(*provisioned, false);
        return;
    }

    zado::PreregisterRequest preregister;
    std::shared_ptr<zado::PreregisterResponse> codeResponse = preregister.execute(*mZado);
    if (!goOn()) return;
    if (!codeResponse->isSuccess()) {
        reportFailure(*codeResponse, false);
        return;
    }
    {
        // From here on a "retry" answer means the user has not entered the code yet.
        ScopedLock lock(mMutex);
        mPreregister = codeResponse;
    }
    const std::string code = codeResponse->getRegCode();
    if (std::shared_ptr<Handler> target = handler()) target->setRegCode(code);
    // The code is the user's to type on the service's site; it stays out of the log.
    logRecord(Log::Info, Log::Message::ActCode);

    (void)Thread::Sleep(Time::fromMs(1000));
    std::shared_ptr<zado::RegisterResponse> registered =
        zado::RegisterRequest::byRendezvous(*mZado, code, static_cast<int32_t>(codeResponse->getRetryInterval()));
    if (aborted()) return;
    if (registered->stored()) {
        logRecord(Log::Info, Log::Message::ActSuccess);
        if (std::shared_ptr<Handler> target = handler()) target->success();
        return;
    }
    reportFailure(*registered, true);
}

void ZadoRegister::reportFailure(const zado::ZadoResponse& response, bool registerExchange) {
    std::shared_ptr<Handler> target = handler();
    if (mErrorHandler->networkError()) {
        if (target) target->networkError();
        return;
    }
    const std::shared_ptr<zado::ZadoError> error = response.getError();
    uint32_t actionId = error->actionId();
    // The service keeps answering "retry" until the code is entered; when the code's time ran
    // out first, the registration has expired.
    if (registerExchange && actionId == kActionRetry) actionId = kActionClearAuth;
    if (registerExchange && actionId == kActionClearAuth) {
        logRecord(Log::Info, Log::Message::ActExpired);
    } else {
        Log::Message message(TRACE_ZADO_REG, Log::Error, Log::Message::ActFail);
        message.setTag(Log::CommonTags::zadoactionid, static_cast<long long>(actionId));
        message.setTag(Log::CommonTags::zadoerr, static_cast<long long>(error->code()));
        message.send();
    }
    if (target) target->failure(actionId, error->userText().text(), error->userText().language());
}

// The code's life is counted on the monotonic clock: a date set meanwhile neither ends it early
// nor stretches it.
void ZadoRegister::RegErrorHandler::startTransaction(zado::IZado*) { mStartMs = Time::mono().ms(); }

int ZadoRegister::RegErrorHandler::handleActionId(zado::IZado*, uint32_t actionId, uint32_t, const std::string&,
                                                  const std::string&, uint32_t retryControl, uint32_t retryCount) {
    if (mOwner->aborted()) return 0;
    if (actionId == kActionClearAuth) return 1;
    if (actionId != kActionRetry) return 0;
    std::shared_ptr<zado::PreregisterResponse> preregister;
    {
        ScopedLock lock(mOwner->mMutex);
        preregister = mOwner->mPreregister;
    }
    if (!preregister) return retryCount < retryControl ? 1 : 0;
    const uint64_t elapsed = (Time::mono() - Time::fromMs(mStartMs)).ms();
    return elapsed <= static_cast<uint64_t>(preregister->getTotalTime()) * 1000 ? 1 : 0;
}

}  // namespace duzuraz::DURAdiroz
