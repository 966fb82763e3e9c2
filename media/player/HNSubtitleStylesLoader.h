#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>

namespace pf {
class URL;
}

// Fetches the property list of text-style rules that a subtitle-styles URL names. The shell,
// which sits above the media framework, installs a loader that goes through its URL documents;
// until then (and in the media framework's own tests) a plain URL load does it. Main thread.
class HNSubtitleStylesLoader {
public:
    // Runs once, on the main thread, with the property list or with an error; an HTTP failure
    // status and content that is not a property list are errors.
    using Completion = std::function<void(pf::Value propertyList, pf::Ref<pf::Error> error)>;

    virtual ~HNSubtitleStylesLoader();

    virtual void loadStylesAtURLCompletion(const pf::URL& url, Completion completion);

    // The installed loader, or the plain one. Not owned.
    static HNSubtitleStylesLoader* sharedInstance();
    static void setShared(HNSubtitleStylesLoader* loader);

protected:
    // Hands on what a transfer brought: `styles` unless the transfer failed (`error`), the
    // server answered a failure status, or the content was no property list (null `styles`).
    static void answer(const Completion& completion, pf::Ref<pf::Error> error, int32_t statusCode, pf::Value styles);
};
