#include "platform/foundation/URLTask.h"

#include "platform/foundation/NetworkThread.h"

namespace pf {

namespace {
std::atomic<uint64_t> gNextIdentifier{1};
}

URLTask::URLTask(URLRequest request, std::shared_ptr<URLTaskClient> client)
    : _request(std::move(request)), _client(std::move(client)), _identifier(gNextIdentifier.fetch_add(1)) {
    PF_CHECK(_client);
}

URLTask::~URLTask() = default;

void URLTask::cancel() {
    if (_cancelled.exchange(true)) return;
    NetworkThread::shared().cancelTask(this);
}

}  // namespace pf
