#pragma once

#include "platform/graphics/PFColor.h"
#include "ui/core/controllers/GXScreenWindow.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"

#include <algorithm>
#include <vector>

// Stands in for the window system: a live root view whose children are the planes of the
// ordered-in windows, sorted by level, front-most last; an opaque window hides the planes behind
// it, and the front-most window that takes focus gets it. Installed as the window factory for
// its lifetime.
class FakeWindowServer {
public:
    class Window final : public pf::Object, public GXScreenWindow {
    public:
        explicit Window(FakeWindowServer* server) : _server(server), _plane(GXControl::control()) {
            _plane->setName("WindowPlane");
            _plane->setAcceptsFocus(true);
            _plane->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
        }
        GXControl* plane() const { return _plane.get(); }
        GXControl* content() const override { return _content.get(); }
        void setContent(pf::Ref<GXControl> content) override {
            if (content == _content) return;
            if (_content) _content->removeFromSuperview();
            _content = std::move(content);
            if (_content && _orderedIn) place();
        }
        int32_t level() const override { return _level; }
        void setLevel(int32_t level) override { _level = level; }
        bool isOpaque() const override { return _opaque; }
        void setIsOpaque(bool opaque) override { _opaque = opaque; }
        bool acceptsFocus() const override { return _plane->acceptsFocus(); }
        void setAcceptsFocus(bool accepts) override { _plane->setAcceptsFocus(accepts); }
        void setBackgroundColor(pf::Ref<PFColor> color) override {
            _plane->setBackgroundColor(std::move(color));
        }
        void orderFront() override {
            if (!_server || FakeWindowServer::current() != _server) return;
            _orderedIn = true;
            _server->orderFront(this);
            place();
        }
        void orderOut() override {
            if (!_orderedIn) return;
            _orderedIn = false;
            if (_server && FakeWindowServer::current() == _server) _server->remove(this);
        }
        bool isOrderedIn() const override { return _orderedIn; }

    private:
        ~Window() override = default;
        void place() {
            if (!_content) return;
            _content->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
            _content->setFrame({0, 0, _plane->bounds().size.width, _plane->bounds().size.height});
            _plane->addSubview(_content);
        }

        FakeWindowServer* _server;
        pf::Ref<GXControl> _plane;
        pf::Ref<GXControl> _content;
        int32_t _level = 0;
        bool _opaque = false;
        bool _orderedIn = false;
    };

    FakeWindowServer() : root(GXControl::control()) {
        root->setFrame({0, 0, 1280, 720});
        root->_setControlFocused(true);
        root->setAcceptsFocus(true);
        root->controlWasActivated();
        currentSlot() = this;
        GXSetScreenWindowFactory([this] { return pf::IRef<GXScreenWindow>(pf::make<Window>(this)); });
    }
    ~FakeWindowServer() {
        GXSetScreenWindowFactory(nullptr);
        currentSlot() = nullptr;
    }

    static FakeWindowServer* current() { return currentSlot(); }

    // What the window system would hand the focus chain.
    bool dispatchEvent(GXEvent& event) {
        pf::Ref<GXControl> focused(root->focusedControl());
        return focused && focused->gxEventAction(event);
    }
    // Ordered-in windows, back to front.
    const std::vector<pf::Ref<Window>>& windows() const { return _windows; }

    pf::Ref<GXControl> root;

private:
    static FakeWindowServer*& currentSlot() {
        static FakeWindowServer* server = nullptr;
        return server;
    }
    void orderFront(Window* window) {
        pf::Ref<Window> keep(window);
        _windows.erase(std::remove(_windows.begin(), _windows.end(), keep), _windows.end());
        auto at = std::find_if(_windows.begin(), _windows.end(),
                               [&](const pf::Ref<Window>& w) { return w->level() > window->level(); });
        _windows.insert(at, keep);
        update();
    }
    void remove(Window* window) {
        pf::Ref<Window> keep(window);
        _windows.erase(std::remove(_windows.begin(), _windows.end(), keep), _windows.end());
        window->plane()->removeFromSuperview();
        update();
    }
    void update() {
        std::vector<pf::Ref<GXControl>> planes;
        for (const auto& window : _windows) {
            if (window->isOpaque()) planes.clear();
            window->plane()->setFrame(root->bounds());
            planes.push_back(pf::Ref<GXControl>(window->plane()));
        }
        root->setControls(planes);
        for (auto it = _windows.rbegin(); it != _windows.rend(); ++it) {
            if (!(*it)->acceptsFocus()) continue;
            root->setFocusedControl((*it)->plane());
            break;
        }
    }

    std::vector<pf::Ref<Window>> _windows;
};
