#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/slideshow/SXAssetKeyDelegate.h"
#include "platform/slideshow/SlideshowLayer.h"

#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

// A slideshow: the asset keys in playing order with their properties, the authoring options and
// document attributes, the looping mode, the style and the layers the engine authors. Main
// thread, except that the engine's loader reads the delegate under the document's lock.
class SXDocument final : public pf::Object {
public:
    SXDocument();

    // Once this returns with null (or another delegate), the previous one gets no further call.
    void setAssetKeyDelegate(pf::IWeak<SXAssetKeyDelegate> delegate);
    void setVideoPaths(std::vector<std::string> paths);
    const std::vector<std::string>& videoPaths() const { return _paths; }
    void setMediaProperties(pf::Value properties);
    const pf::Value& mediaProperties() const { return _mediaProperties; }
    void setAuthoringOptionForKey(const pf::Value& value, const std::string& key);
    // The live slide index answers the current slide's place in the paths.
    pf::Value authoringOptionForKey(const std::string& key) const;
    pf::Value documentAttributeForKey(const std::string& key) const;
    void setDocumentAttributeForKey(const pf::Value& value, const std::string& key);
    void setLoopingMode(int mode) { _loopingMode = mode; }
    int loopingMode() const { return _loopingMode; }
    void applyStyle(const std::string& styleID);
    const std::string& styleID() const { return _styleID; }
    const std::string& currentStyle() const { return _styleID; }
    const std::vector<pf::Ref<pf::SlideshowLayer>>& layers() const { return _layers; }

    // The engine's side.
    template <typename Call> auto withDelegate(Call call) {
        std::lock_guard lock(_delegateMutex);
        return call(_delegate.strongRef());
    }
    pf::SlideshowLayer& mainLayer() { return *_layers.front(); }
    void setCurrentSlideIndex(size_t index) { _currentSlideIndex = index; }
    // A slide index the user set since the engine last asked, once.
    std::optional<size_t> takeRequestedSlideIndex();
    std::mt19937& randomSource() { return _random; }
    void setStyleObserver(std::function<void()> observer) { _styleChanged = std::move(observer); }

private:
    std::recursive_mutex _delegateMutex;
    pf::IWeak<SXAssetKeyDelegate> _delegate;
    std::vector<std::string> _paths;
    pf::Value _mediaProperties = pf::Value::dictionary();
    pf::Value _options = pf::Value::dictionary();
    pf::Value _attributes = pf::Value::dictionary();
    int _loopingMode = 0;
    std::string _styleID = "Classic";
    std::vector<pf::Ref<pf::SlideshowLayer>> _layers;
    size_t _currentSlideIndex = 0;
    std::optional<size_t> _requestedSlideIndex;
    std::mt19937 _random;
    std::function<void()> _styleChanged;
};
