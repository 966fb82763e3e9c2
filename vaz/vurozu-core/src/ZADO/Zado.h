#pragma once

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <memory>

namespace duzuraz::zado {

class IZadoHandler;

// One control-protocol transaction object with its own lock and condition. The exchange of
// requests over HTTP joins it with the HTTP client; until then it carries the abort that the
// periodic worker and the library rely on.
class Zado : public IZadoInternal {
public:
    Zado(std::shared_ptr<IZadoHandler> handler, unsigned number);
    ~Zado() override;

    void abortTransaction() override;
    bool isAborted() const override;
    bool waitUntilAborted(DURAdiroz::Time timeout) override;

    // How often the object was told to abort, for the log and for diagnostics.
    int abortCount() const;
    const std::shared_ptr<IZadoHandler>& handler() const { return mHandler; }
    unsigned number() const { return mNumber; }

private:
    std::shared_ptr<IZadoHandler> mHandler;
    unsigned mNumber;
    mutable DURAdiroz::Mutex mMutex;
    DURAdiroz::ConditionVariable mCondition;
    bool mAborted = false;
    int mAbortCount = 0;
};

}  // namespace duzuraz::zado
