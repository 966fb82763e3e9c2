#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {
class Notification;
}

// Loads a list of images into the image cache one after another, skipping those already there.
// The walk and its completion run on the main thread; each request first completes an unfinished
// earlier one.
class KRXRemoteImageCacher final : public pf::Object {
public:
    using Completion = std::function<void(bool allLoaded)>;

    KRXRemoteImageCacher() = default;

    // Main thread.
    void cacheImageURLsCompletionHandler(const std::vector<std::string>& urls, Completion completion);
    // Ends the walk (from any thread); the completion reports what loaded so far.
    void cancel();

private:
    ~KRXRemoteImageCacher() override;

    void _loadNextRequiredURL();
    void _requiredImageLoaded(pf::Notification* notification);
    void _requiredImageLoadFailed(pf::Notification* notification);
    void _resetState();
    bool isRequired(const pf::Notification& notification) const;

    int32_t _requiredURLLoadIndex = 0;
    std::vector<pf::IRef<GXImageProxy>> _requiredURLImageProxies;
    std::vector<std::string> _requiredURLImageIDs;
    std::vector<std::string> _requiredURLs;
    bool _cancelled = false;
    bool _anyImageFailures = false;
    bool _observing = false;
    Completion _completionHandler;
};
