#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz {

// A registration by code running in the background, as the bridge holds it. Destroying it
// cancels the registration.
class IRegister {
public:
    // The outcome, told on the registration's own thread: after setRegCode exactly one of
    // success, failure and networkError, or nothing after an abort.
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void setRegCode(const std::string& code) = 0;
        virtual void success() = 0;
        // The service's action id, its user text and that text's language tag.
        virtual void failure(uint32_t actionId, const std::string& message, const std::string& language) = 0;
        virtual void networkError() = 0;
    };

    virtual ~IRegister() = default;
    virtual void reg(std::shared_ptr<Handler> handler) = 0;
    virtual void abort() = 0;
};

}  // namespace duzuraz
