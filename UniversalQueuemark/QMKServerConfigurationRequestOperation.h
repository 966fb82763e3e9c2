#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class QMKServerConfigurationResponse;
class QMKUserEnvironment;
class QVMutableURLRequestProperties;

// Fetches one configuration from the service's configuration endpoint for the user environment
// of the moment it was made. Its completion runs once per run that was not cancelled, on a
// global queue, with `response()` set exactly when the fetch succeeded.
class QMKServerConfigurationRequestOperation final : public pf::Operation {
public:
    using RequestCompletionBlock = std::function<void(QMKServerConfigurationRequestOperation* operation)>;
    static constexpr double kTimeout = 5;

    QMKServerConfigurationRequestOperation();

    static const char* _caller() { return "qmk"; }

    const pf::Ref<QMKUserEnvironment>& userEnvironment() const { return _userEnvironment; }
    std::optional<std::string> UTSK() const;
    void setUTSK(std::optional<std::string> UTSK);
    void setRequestCompletionBlock(RequestCompletionBlock block);
    pf::Ref<QMKServerConfigurationResponse> response() const;
    pf::Ref<pf::Error> error() const;
    // Whether the outcome has been handed to the completion block. An answered request may still
    // be in its queue for a moment; a caller that joins it then would never hear an answer.
    bool hasAnswered() const;

    // Tests: runs on the request's thread after each answer has been handed on, while the
    // request is still in its queue.
    static void setAnsweredHookForTesting(std::function<void()> hook);

    // The base URL of the configuration service: the "APIBaseURL" preference when the store
    // vouches for its host, else the bag's, with the version path added when it has none.
    static pf::URL _defaultBaseURL();
    // The request, or null with the reason in `error` when it cannot be made safely.
    pf::Ref<QVMutableURLRequestProperties> _requestProperties(pf::Ref<pf::Error>* error) const;

private:
    ~QMKServerConfigurationRequestOperation() override;
    void main() override;
    struct Reply;
    Reply _runNetworkOperation() const;
    void _finishWithResponse(pf::Ref<QMKServerConfigurationResponse> response);
    void _failWithError(pf::Ref<pf::Error> error);
    void complete();

    const pf::Ref<QMKUserEnvironment> _userEnvironment;
    mutable std::mutex _mutex;
    std::optional<std::string> _UTSK;
    RequestCompletionBlock _requestCompletionBlock;
    bool _answered = false;
    pf::Ref<QMKServerConfigurationResponse> _response;
    pf::Ref<pf::Error> _error;
};
