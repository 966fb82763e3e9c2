#pragma once

#include "platform/base/Object.h"
#include "platform/dnssd/DNSServiceDiscovery.h"

#include <functional>

namespace pf {
class FileDescriptorSource;
class RunLoop;
}

namespace pf::dnssd {

// Runs a DNS-SD reference's replies on the run loop of the thread that made it, and owns the
// reference: invalidate() (or the destructor) takes the source off the loop and deallocates it.
class ServiceRefSource final : public Object {
public:
    // `failed` runs on the loop when processing reports an error; the reference is then gone.
    ServiceRefSource(DNSServiceRef ref, std::function<void(DNSServiceErrorType)> failed);

    void invalidate();

private:
    ~ServiceRefSource() override;
    void readable();

    DNSServiceRef _ref;
    std::function<void(DNSServiceErrorType)> _failed;
    Ref<RunLoop> _loop;
    Ref<FileDescriptorSource> _source;
};

}  // namespace pf::dnssd
