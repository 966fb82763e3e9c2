#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"
#include "platform/foundation/Operation.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class QVMutableURLRequestProperties;
namespace pf {
class HTTPURLResponse;
}

// One request of the watch-list settings routes that the store URL bag names: this class reads
// them ("get-queuemark-settings"); its subclass posts changes. Runs synchronously in main(), signs
// the account in once after a 401 when a sign-in handler is installed, and reports once on a
// global queue unless cancelled.
class QMKSettingsRequestOperation : public pf::Operation {
public:
    using RequestCompletionBlock = std::function<void(QMKSettingsRequestOperation*)>;
    static constexpr double kTimeout = 20;

    QMKSettingsRequestOperation() = default;

    virtual std::string URLBagKey() const { return "get-queuemark-settings"; }
    // None when the bag has no such URL, or names a host the store does not vouch for.
    virtual pf::Ref<QVMutableURLRequestProperties> requestProperties() const;

    pf::Ref<pf::Error> error() const;
    pf::Value response() const;
    void setRequestCompletionBlock(RequestCompletionBlock block);

protected:
    ~QMKSettingsRequestOperation() override;

private:
    struct Reply;
    void main() override;
    Reply _runNetworkOperation() const;

    mutable std::mutex _mutex;
    pf::Ref<pf::Error> _error;
    pf::Value _response;
    RequestCompletionBlock _requestCompletionBlock;
};
