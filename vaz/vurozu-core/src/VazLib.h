#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz {

class IRegister;

namespace mediacontrol {
class IMediaControl;
}
namespace zado {
class IZadoHandler;
class ZadoLogSink;
}  // namespace zado

// The entry point of the Duzuraz client core. Construction brings the process-wide services up in
// order (device layer, system control, system data, message security, HTTP, authorization);
// start adds the background work (log upload, playdata, the periodic worker with renewal and
// one ping, media control); stop and destruction take it all down again in reverse.
//
// It holds no lock: its owner serialises construction, start, stop and destruction. OpenSSL
// must be set up, and the host installed, before it is constructed.
class VazLib {
public:
    // What the caller of massDeactivationCheck is told of accounts deactivated elsewhere. Its
    // operations come with the control protocol's deactivation check.
    // Told of each device account that the service answers as deactivated.
    class DeactivateListener {
    public:
        virtual ~DeactivateListener() = default;
        virtual void notifyDeactivated(const std::string&) {}
    };

    static constexpr const char* kVersion = "3.1sm";
    // How long stop lets a running periodic transaction finish before aborting it.
    static constexpr int kWorkerShutdownSeconds = 5;

    explicit VazLib(const std::string& caFilePath);
    ~VazLib();
    VazLib(const VazLib&) = delete;
    VazLib& operator=(const VazLib&) = delete;

    // DZErr_BadParameter for an empty handler, DZErr_InvalidStateTransition while started.
    DZErrors start(std::shared_ptr<zado::IZadoHandler> handler);
    DZErrors stop();

    bool isRegistered() const;
    void deactivate();
    void deactivateAll();
    std::shared_ptr<mediacontrol::IMediaControl> getMediaControl();
    std::unique_ptr<IRegister> getRegister();

    // Each runs its requests on a transaction object of its own: DZErr_OK for a successful
    // reply, DZErr_ZADOResponseFailed for anything else, DZErr_BadParameter for no handler.
    DZErrors getDeviceDuzurazID(std::shared_ptr<zado::IZadoHandler> handler);
    DZErrors registerByEmailPassword(const std::string& email, const std::string& password,
                                     std::shared_ptr<zado::IZadoHandler> handler);
    DZErrors registerByDuzurazID(const std::string& duzurazId, const std::string& secureDuzurazId,
                                 std::shared_ptr<zado::IZadoHandler> handler);
    // With `serverTime`, a successful ping also stores the reply's server time (seconds) there.
    DZErrors pingDuzuraz(std::shared_ptr<zado::IZadoHandler> handler, uint32_t* serverTime = nullptr);
    DZErrors massDeactivationCheck(DeactivateListener& listener);

    // The log sink of the upload while started, for diagnostics.
    const zado::ZadoLogSink* zadoLogSink() const;

private:
    class VazLibImpl;
    std::unique_ptr<VazLibImpl> mImpl;
};

}  // namespace duzuraz
