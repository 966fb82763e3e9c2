#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/HTTPURLResponse.h"

#include <atomic>
#include <functional>

class QVURLRequestProperties;

// One store request answered to a block. Each start sends the request afresh, and its block runs
// exactly once, on a worker thread (never the main thread): with the body and response, or with
// an error.
class QVURLConnectionRequest final : public pf::Object {
public:
    using ResponseBlock =
        std::function<void(pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error)>;

    explicit QVURLConnectionRequest(pf::Ref<QVURLRequestProperties> properties);
    void startWithConnectionResponseBlock(ResponseBlock block);
    // The answer's body as a property list; a body that is none gives JWErrorCodeDataError.
    void startWithPropertyListResponseBlock(std::function<void(pf::Value plist, pf::Ref<pf::Error> error)> block);

    // Whether the caller asked for the request to run inside the shell's own process. Kept for
    // the caller; every request runs the same way here.
    bool runsInProcess() const { return _runsInProcess.load(); }
    void setRunsInProcess(bool inProcess) { _runsInProcess = inProcess; }

private:
    ~QVURLConnectionRequest() override = default;
    const pf::Ref<QVURLRequestProperties> _properties;
    std::atomic<bool> _runsInProcess{true};
};
