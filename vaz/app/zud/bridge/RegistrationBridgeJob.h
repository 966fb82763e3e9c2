#pragma once

#include "vaz/vurozu-partners/src/Kernel/ThreadPoolJob.h"

namespace duzuraz::DURAdiroz {
class ThreadPool;
}

#include <memory>

namespace duzuraz::zud {

class RegistrationBridge;
class Request;
class StringMap;

// One registration method run on the object's pool, with its own copy of the arguments, which
// is wiped when the job ends (it may hold a password).
class RegistrationBridgeJob final : public DURAdiroz::ThreadPoolJob {
public:
    RegistrationBridgeJob(RegistrationBridge* bridge, std::unique_ptr<StringMap> arguments);
    ~RegistrationBridgeJob() override;

    void execute() override;
    std::string description() override { return std::string(); }

    // Runs the method now; true unless it answered with the error response.
    static bool execute(RegistrationBridge* bridge, const Request& request);
    static void post(RegistrationBridge* bridge, const Request& request, DURAdiroz::ThreadPool& pool);

private:
    RegistrationBridge* mBridge;
    std::unique_ptr<StringMap> mArguments;
};

}  // namespace duzuraz::zud
