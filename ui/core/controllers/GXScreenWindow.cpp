/*
 * Makes windows through one process-wide factory slot and falls back to a window held only in
 * memory when the slot is empty. Changing the factory affects later calls of GXMakeScreenWindow();
 * windows already made stay as they are. The fallback puts its content under a plane control of
 * its own, which also stores the focus setting and background colour.
 */
#include "ui/core/controllers/GXScreenWindow.h"

#include "platform/graphics/PFColor.h"
#include "ui/core/controls/GXControl.h"

namespace {

// Keeps its content on a plane of its own and remembers its settings; shows nothing.
class DetachedWindow final : public pf::Object, public GXScreenWindow {
public:
    DetachedWindow() : _plane(GXControl::control()) {
        _plane->setName("WindowPlane");
        _plane->setAcceptsFocus(true);
    }

    GXControl* content() const override { return _content.get(); }
    void setContent(pf::Ref<GXControl> content) override {
        // Setting the same content again must do nothing; otherwise the control would be taken out
        // and added back, with the move and focus callbacks that brings.
        if (content == _content) return;
        if (_content) _content->removeFromSuperview();
        _content = std::move(content);
        if (_content) _plane->addSubview(_content);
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
    void orderFront() override { _orderedIn = true; }
    void orderOut() override { _orderedIn = false; }
    bool isOrderedIn() const override { return _orderedIn; }

private:
    ~DetachedWindow() override = default;

    pf::Ref<GXControl> _plane;
    pf::Ref<GXControl> _content;
    int32_t _level = 0;
    bool _opaque = false;
    bool _orderedIn = false;
};

// The slot is built on first use, so it is ready even for a call made while other static objects
// are still being initialised.
GXScreenWindowFactory& factorySlot() {
    static GXScreenWindowFactory factory;
    return factory;
}

}  // namespace

pf::IRef<GXScreenWindow> GXMakeScreenWindow() {
    if (const auto& factory = factorySlot()) return factory();
    return pf::IRef<GXScreenWindow>(pf::make<DetachedWindow>());
}

void GXSetScreenWindowFactory(GXScreenWindowFactory factory) {
    factorySlot() = std::move(factory);
}
