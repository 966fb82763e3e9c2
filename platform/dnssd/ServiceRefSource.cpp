/*
 * Watches a DNS-SD reference's socket from the current run loop, in the common modes, and
 * processes replies each time it becomes readable. A processing error shuts the source down first
 * and then calls the failure handler.
 */
#include "platform/dnssd/ServiceRefSource.h"

#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"

namespace pf::dnssd {

ServiceRefSource::ServiceRefSource(DNSServiceRef ref, std::function<void(DNSServiceErrorType)> failed)
    : _ref(ref), _failed(std::move(failed)), _loop(RunLoop::current()) {
    Weak<ServiceRefSource> weakThis(this);
    _source = make<FileDescriptorSource>(DNSServiceRefSockFD(ref), [weakThis](int) {
        if (Ref<ServiceRefSource> strong = weakThis.strongRef()) strong->readable();
    });
    _loop->addFileDescriptorSource(_source.get(), kRunLoopCommonModes);
}

ServiceRefSource::~ServiceRefSource() { invalidate(); }

void ServiceRefSource::invalidate() {
    if (_source) {
        // Goes first, so that the loop isn't left watching the descriptor of a deallocated
        // reference.
        _source->invalidate();
        _source = nullptr;
    }
    if (_ref) {
        DNSServiceRef ref = _ref;
        _ref = nullptr;
        DNSServiceRefDeallocate(ref);
    }
}

void ServiceRefSource::readable() {
    if (!_ref) return;
    // A reply or the failure handler may release the last outside reference to this object.
    Ref<ServiceRefSource> protectedThis(this);
    DNSServiceErrorType error = DNSServiceProcessResult(_ref);
    // `_ref` is null here if a reply handler called invalidate(); the owner has then let go, so no
    // error is passed on.
    if (error == kDNSServiceErr_NoError || !_ref) return;
    invalidate();
    if (_failed) _failed(error);
}

}  // namespace pf::dnssd
