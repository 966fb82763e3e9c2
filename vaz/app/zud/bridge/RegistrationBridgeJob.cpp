#include "vaz/app/zud/bridge/RegistrationBridgeJob.h"

#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/bridge/RegistrationBridge.h"
#include "vaz/vurozu-partners/src/Kernel/ThreadPool.h"

namespace duzuraz::zud {

RegistrationBridgeJob::RegistrationBridgeJob(RegistrationBridge* bridge, std::unique_ptr<StringMap> arguments)
    : mBridge(bridge), mArguments(std::move(arguments)) {}

RegistrationBridgeJob::~RegistrationBridgeJob() = default;  // the map wipes itself

void RegistrationBridgeJob::execute() {
    (void)execute(mBridge, Request(mArguments.get()));
    mArguments->clear();
}

bool RegistrationBridgeJob::execute(RegistrationBridge* bridge, const Request& request) {
    return !bridge->invoke_internal(request).isError();
}

void RegistrationBridgeJob::post(RegistrationBridge* bridge, const Request& request, DURAdiroz::ThreadPool& pool) {
    std::unique_ptr<StringMap> arguments = request.arguments() ? request.arguments()->copy() : std::make_unique<StringMap>();
    pool.post(std::make_unique<RegistrationBridgeJob>(bridge, std::move(arguments)));
}

}  // namespace duzuraz::zud
