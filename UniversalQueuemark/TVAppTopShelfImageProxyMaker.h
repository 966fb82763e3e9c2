#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <atomic>

// Makes the image proxy of a top-shelf poster from its filled-in URL. The watch-list library
// stands below the media model, so the program installs the maker that builds the media model's
// URL image proxy (with the shelf's default image); with none installed there is no proxy.
class TVAppTopShelfImageProxyMaker {
public:
    virtual ~TVAppTopShelfImageProxyMaker() = default;
    virtual pf::Ref<pf::Object> imageProxyWithURL(const pf::URL& url) = 0;

    static TVAppTopShelfImageProxyMaker* shared() { return slot().load(); }
    static void setShared(TVAppTopShelfImageProxyMaker* maker) { slot().store(maker); }

private:
    static std::atomic<TVAppTopShelfImageProxyMaker*>& slot() {
        static std::atomic<TVAppTopShelfImageProxyMaker*> maker{nullptr};
        return maker;
    }
};
