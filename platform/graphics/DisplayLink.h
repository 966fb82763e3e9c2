#pragma once

#include "platform/base/Object.h"

#include <functional>

namespace pf {

// Calls back once a frame, just before the frame is composed, with the frame's time.
class DisplayLink final : public Object {
public:
    using Callback = std::function<void(DisplayLink&)>;

    // Starts running at once; the link is kept alive until invalidated.
    static Ref<DisplayLink> displayLinkWithCallback(Callback callback);

    bool isPaused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }
    // Stops for good and lets go of the callback.
    void invalidate();
    bool isValid() const { return bool(_callback); }
    // The time of the frame being prepared, and of one frame.
    double timestamp() const { return _timestamp; }
    double duration() const { return _duration; }

    // Fires every running link; the output calls it once per frame.
    static void fireAll(double now, double frameDuration);
    static bool anyRunning();

private:
    explicit DisplayLink(Callback callback) : _callback(std::move(callback)) {}
    ~DisplayLink() override = default;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    Callback _callback;
    bool _paused = false;
    double _timestamp = 0;
    double _duration = 1.0 / 60;
};

}  // namespace pf
