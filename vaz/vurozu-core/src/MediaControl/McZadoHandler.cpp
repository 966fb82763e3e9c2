#include "vaz/vurozu-core/src/MediaControl/McZadoHandler.h"

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"

namespace duzuraz::mediacontrol {

MediaControlInternal::McZadoHandler::McZadoHandler(MediaControlInternal* owner,
                                                   std::shared_ptr<zado::IZadoHandler> handler)
    : owner_(owner), handler_(std::move(handler)) {}

void MediaControlInternal::McZadoHandler::startTransaction(zado::IZado* zado) {
    {
        DURAdiroz::ScopedLock guard(mutex_);
        transaction_ = zado;
    }
    if (handler_) handler_->startTransaction(zado);
}

void MediaControlInternal::McZadoHandler::stopTransaction(uint32_t actionId, uint32_t reasonCode,
                                                          const std::string& userText, const std::string& language) {
    if (handler_) handler_->stopTransaction(actionId, reasonCode, userText, language);
    DURAdiroz::ScopedLock guard(mutex_);
    transaction_ = nullptr;
}

int MediaControlInternal::McZadoHandler::handleActionId(zado::IZado* zado, uint32_t actionId, uint32_t reasonCode,
                                                        const std::string& userText, const std::string& language,
                                                        uint32_t retryControl, uint32_t retryCount) {
    // Without a handler of the caller's, no error action is carried out, as for a transaction
    // that has no handler at all.
    if (!handler_) return 0;
    return handler_->handleActionId(zado, actionId, reasonCode, userText, language, retryControl, retryCount);
}

void MediaControlInternal::McZadoHandler::reportNetworkingError() {
    if (handler_) handler_->reportNetworkingError();
}

void MediaControlInternal::McZadoHandler::abort() {
    DURAdiroz::ScopedLock guard(mutex_);
    if (transaction_) transaction_->abortTransaction();
}

}  // namespace duzuraz::mediacontrol
