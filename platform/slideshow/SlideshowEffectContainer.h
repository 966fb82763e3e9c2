#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/Image.h"
#include "platform/slideshow/SlideshowTransition.h"

#include <functional>
#include <optional>
#include <string>

namespace pf {

// One photo of the show: its asset key and place in the paths, when it starts, how long it
// plays, the transition into it, and its picture once loaded (none: a black slide). Main thread.
class SlideshowEffectContainer final : public Object {
public:
    SlideshowEffectContainer(std::string path, size_t pathIndex, std::string styleID)
        : _path(std::move(path)), _pathIndex(pathIndex), _styleID(std::move(styleID)),
          _transition(make<SlideshowTransition>()) {}

    const std::string& path() const { return _path; }
    size_t pathIndex() const { return _pathIndex; }
    // Document seconds before the time scale.
    double duration() const { return _duration.value_or(_defaultDuration); }
    // Changes the timeline from this container on (the document's layer is told).
    void setDuration(double seconds);
    double startTime() const { return _start; }
    SlideshowTransition* transition() const { return _transition.get(); }
    const std::string& styleID() const { return _styleID; }

    // The engine's side.
    void setStartTime(double start) { _start = start; }
    void setDefaultDuration(double seconds) { _defaultDuration = seconds; }
    void setStyleID(std::string styleID) { _styleID = std::move(styleID); }
    void setTransition(Ref<SlideshowTransition> transition) { _transition = std::move(transition); }
    Image* image() const { return _image.get(); }
    void setImage(Ref<Image> image, bool opaque = false) {
        _image = std::move(image);
        _opaque = _image && opaque;
    }
    // Known to have no transparent pixel.
    bool imageIsOpaque() const { return _opaque; }
    bool imageRequested() const { return _imageRequested; }
    void setImageRequested() { _imageRequested = true; }
    void setDurationObserver(std::function<void()> observer) { _durationChanged = std::move(observer); }

private:
    std::string _path;
    size_t _pathIndex;
    std::string _styleID;
    std::optional<double> _duration;
    double _defaultDuration = 5;
    double _start = 0;
    Ref<SlideshowTransition> _transition;
    Ref<Image> _image;
    bool _opaque = false;
    bool _imageRequested = false;
    std::function<void()> _durationChanged;
};

inline void SlideshowEffectContainer::setDuration(double seconds) {
    _duration = seconds;
    if (_durationChanged) _durationChanged();
}

}  // namespace pf
