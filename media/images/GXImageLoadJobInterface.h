#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

namespace pf {
class URL;
}
class GXImageManager;

// One fetch of one image for a manager: started with runForManager(), it reports once through
// the manager's imageLoadSucceeded() or imageLoadFailed(), unless it is cancelled first.
class GXImageLoadJobInterface {
public:
    virtual ~GXImageLoadJobInterface() = default;

    // The image id the result is announced under.
    virtual const std::string& name() const = 0;
    virtual const pf::URL& url() const = 0;
    // Store the result in the cache.
    virtual bool writeImage() const = 0;
    // What the fetch got: encoded data, or a KRXImage object; null before it ends.
    virtual pf::Value output() const = 0;
    // Only queues work and returns: the manager calls it with its load-job table locked.
    virtual void runForManager(const pf::Ref<GXImageManager>& manager) = 0;
    virtual void cancel() = 0;
};
