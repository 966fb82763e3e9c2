#pragma once

#include <memory>

namespace duzuraz::zado {

class ZadoRequest;
class ZadoResponse;

class IZado {
public:
    virtual ~IZado() = default;
    // From any thread: ends the post or wait in progress early.
    virtual void abortTransaction() = 0;
};

// A transaction object as requests and periodic actions use it.
class IZadoInternal : public IZado {
public:
    // Runs one transaction; answers the response's postProcess, 0 when the answer was not taken.
    // A negative delay asks for the random back-off between retries, 0 for none.
    virtual int executeRequest(ZadoRequest& request, ZadoResponse& response, int delay) = 0;
    // True when the seconds ran out, false when an abort woke it.
    virtual bool wait(unsigned seconds) = 0;
};

}  // namespace duzuraz::zado
