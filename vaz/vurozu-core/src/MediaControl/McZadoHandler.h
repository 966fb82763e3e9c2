#pragma once

#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <memory>
#include <string>

namespace duzuraz::mediacontrol {

// Stands between the control-protocol transactions of one open or play and the caller's handler,
// passing every callback on, and remembers the transaction running meanwhile so that a close can
// abort it from another thread.
class MediaControlInternal::McZadoHandler : public zado::IZadoHandler {
public:
    McZadoHandler(MediaControlInternal* owner, std::shared_ptr<zado::IZadoHandler> handler);

    void startTransaction(zado::IZado* zado) override;
    void stopTransaction(uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                         const std::string& language) override;
    int handleActionId(zado::IZado* zado, uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                       const std::string& language, uint32_t retryControl, uint32_t retryCount) override;
    void reportNetworkingError() override;

    // Aborts the transaction running now, if any; between transactions it does nothing.
    void abort();

    MediaControlInternal* owner() const { return owner_; }

private:
    MediaControlInternal* owner_;
    std::shared_ptr<zado::IZadoHandler> handler_;
    DURAdiroz::Mutex mutex_;
    zado::IZado* transaction_ = nullptr;
};

}  // namespace duzuraz::mediacontrol
