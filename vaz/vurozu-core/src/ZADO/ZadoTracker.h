#pragma once

#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <memory>
#include <vector>

namespace duzuraz::zado {

class IZado;

// The transactions running in the process, so that a change of device account aborts them all.
// A nested run is listed once more for the same object.
class ZadoTracker : public config::SystemDataListener {
public:
    ZadoTracker();
    ~ZadoTracker() override;

    static std::shared_ptr<ZadoTracker> instance();
    // Destroys the process-wide tracker, if there is one; a later instance() makes a new one.
    static void shutdown();
    static bool exists();

    void addZado(IZado* zado);
    // Removes the first entry equal to it.
    void removeZado(IZado* zado);
    void abortAllInstances();
    std::vector<IZado*> transactions() const;

    void datumChanged(config::SystemDataKey::Key key) override;

private:
    mutable DURAdiroz::Mutex mMutex;
    std::vector<IZado*> mTransactions;
};

}  // namespace duzuraz::zado
