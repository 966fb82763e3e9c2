#pragma once

#include "channels/screens/KRXImageLoader.h"
#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

class KRXFlickrParserDelegate;
namespace pf {
class OperationQueue;
}

// Fetches the photo-sharing service's replies and images. loadFlickrURL blocks its (worker)
// thread on one REST call; as an image loader it runs at most four loads at once, each asking the
// service for the photo's sizes and then loading the size that fits through the shared URL image
// loader. A photo is named by its photo-info dictionary ("id").
class KRXFlickrAssetLoader : public pf::Object, public KRXImageLoader {
public:
    static constexpr int kMaximumConcurrentLoads = 4;
    static constexpr double kRequestTimeout = 30;

    KRXFlickrAssetLoader();

    // The parsed reply; none on a transport failure, an answer other than 2xx, an empty reply or
    // a document that cannot be read. Never on the main thread.
    static pf::Ref<KRXFlickrParserDelegate> loadFlickrURL(const pf::URL& url);

    std::optional<std::string> imageKeyForObject(const pf::Value& object) override;
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::Value& object, pf::Size size, bool crop,
                                                                    KRXImageLoadCompletion completion) override;
    void cancelLoad(const pf::Ref<pf::Object>& token) override;

    const pf::Ref<pf::OperationQueue>& queue() const { return _queue; }

protected:
    ~KRXFlickrAssetLoader() override;

private:
    pf::Ref<pf::OperationQueue> _queue;
};
