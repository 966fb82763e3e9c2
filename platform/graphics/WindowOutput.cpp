/*
 * Shows composited frames in an SDL window and turns SDL's keyboard and text events into
 * KeyEvents. open() starts the video subsystem and creates the window and renderer, which the
 * destructor releases. present() copies each frame into a texture that it keeps between calls,
 * while pollEvents() empties SDL's queue and waitForEvents() lets a caller sleep until there is
 * something in it.
 */
#include "platform/graphics/WindowOutput.h"

#include "platform/base/Error.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/GraphicsClock.h"

#include <SDL.h>
#include <algorithm>
#include <cairo.h>

namespace pf {

// SDL's masks for shift, control, alt and GUI cover the left and right keys, so either side sets
// the flag.
static uint32_t modifierFlags(uint16_t sdl) {
    uint32_t flags = 0;
    if (sdl & KMOD_CAPS) flags |= kKeyModifierCapsLock;
    if (sdl & KMOD_SHIFT) flags |= kKeyModifierShift;
    if (sdl & KMOD_CTRL) flags |= kKeyModifierControl;
    if (sdl & KMOD_ALT) flags |= kKeyModifierOption;
    if (sdl & KMOD_GUI) flags |= kKeyModifierCommand;
    return flags;
}

Ref<WindowOutput> WindowOutput::open(int width, int height, const std::string& title, Ref<Error>* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        setError(error, Error::withDescription("PFGraphicsErrorDomain", 1, std::string("No display: ") + SDL_GetError()));
        return nullptr;
    }
    // A frame larger than the desktop gets a window that fits, scaled down with its aspect kept.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0 &&
        (width > desktop.w || height > desktop.h)) {
        // The tighter side sets the scale, and 0.9 leaves a margin: 3840 x 2160 on a 1920 x 1080
        // desktop gives k = 0.45 and a window of 1728 x 972.
        double k = std::min(double(desktop.w) / width, double(desktop.h) / height) * 0.9;
        width = std::max(1, int(width * k));
        height = std::max(1, int(height * k));
    }
    // From here the object owns the started subsystem, so the failure return below also cleans up
    // whatever was created.
    auto output = make<WindowOutput>();
    output->_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (output->_window)
        output->_renderer = SDL_CreateRenderer(output->_window, -1, 0);
    if (!output->_window || !output->_renderer) {
        setError(error, Error::withDescription("PFGraphicsErrorDomain", 2, std::string("No window: ") + SDL_GetError()));
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so it must be set before the first present().
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StartTextInput();
    return output;
}

// The texture goes before the renderer, because destroying a renderer frees its textures too.
// Quitting the subsystem balances the start in open().
WindowOutput::~WindowOutput() {
    if (_texture) SDL_DestroyTexture(_texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowOutput::present(const Compositor& compositor) {
    cairo_surface_t* frame = compositor.frameSurface();
    int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    // The texture is rebuilt only when the frame's size changes, or when there is none because an
    // earlier creation failed.
    if (!_texture || w != _textureWidth || h != _textureHeight) {
        if (_texture) SDL_DestroyTexture(_texture);
        // Cairo's ARGB32 is SDL's ARGB8888: one native-endian word per pixel.
        _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        _textureWidth = w, _textureHeight = h;
    }
    if (!_texture) return;
    // Cairo must finish pending drawing before its pixels are read directly.
    cairo_surface_flush(frame);
    // The stride is passed because Cairo may pad rows beyond four bytes per pixel.
    SDL_UpdateTexture(_texture, nullptr, cairo_image_surface_get_data(frame), cairo_image_surface_get_stride(frame));
    SDL_RenderClear(_renderer);
    // Null rectangles stretch the whole frame over the whole window.
    SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
    SDL_RenderPresent(_renderer);
}

bool WindowOutput::pollEvents(const std::function<void(const KeyEvent&)>& handler) {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                // The loop goes on, so events queued behind the quit still reach the handler.
                open = false;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyEvent key;
                key.type = event.type == SDL_KEYDOWN ? KeyEvent::Type::KeyDown : KeyEvent::Type::KeyUp;
                // SDL's scancodes are the USB HID keyboard usages.
                key.usage = uint16_t(event.key.keysym.scancode);
                key.modifierFlags = modifierFlags(event.key.keysym.mod);
                key.isRepeat = event.key.repeat != 0;
                key.timestamp = graphicsNow();
                if (handler) handler(key);
                break;
            }
            // Typed text comes apart from the key events, since one character may take several
            // keys or an input method.
            case SDL_TEXTINPUT: {
                KeyEvent text;
                text.type = KeyEvent::Type::Text;
                text.text = event.text.text;
                text.timestamp = graphicsNow();
                if (handler) handler(text);
                break;
            }
            default:
                break;
        }
    }
    return open;
}

void WindowOutput::setSize(int width, int height) { SDL_SetWindowSize(_window, width, height); }

// With no event to fill in, SDL leaves the arrived event queued for pollEvents(). Fractions of a
// millisecond are cut, so 0.0005 does not wait.
void WindowOutput::waitForEvents(double seconds) { SDL_WaitEventTimeout(nullptr, int(seconds * 1000)); }

}  // namespace pf
