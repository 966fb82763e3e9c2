#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/KeyEvent.h"

#include <functional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pf {

class Compositor;
class Error;

// A window on the desktop showing the composited frame, and the source of keyboard events.
class WindowOutput final : public Object {
public:
    // Null with an error when no display can be opened (no X server or Wayland compositor).
    static Ref<WindowOutput> open(int width, int height, const std::string& title, Ref<Error>* error = nullptr);

    // Shows the compositor's frame, scaled to the window.
    void present(const Compositor& compositor);
    // Delivers pending keyboard events; false once the window has been closed.
    [[nodiscard]] bool pollEvents(const std::function<void(const KeyEvent&)>& handler);
    // Waits up to `seconds` for an event to arrive.
    void waitForEvents(double seconds);
    void setSize(int width, int height);

private:
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    WindowOutput() = default;
    ~WindowOutput() override;

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    int _textureWidth = 0;
    int _textureHeight = 0;
};

}  // namespace pf
