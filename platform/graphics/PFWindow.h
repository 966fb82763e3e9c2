#pragma once

#include "platform/base/Object.h"

#include <functional>

namespace pf {
struct KeyEvent;
}

// The program's platform window as the window system sees it: whether it is the key window and
// shown, and the responder its keyboard reaches first. An output with no key handler of its own
// hands the window's keys to that responder. Main thread.
class PFWindow final : public pf::Object {
public:
    using Responder = std::function<void(const pf::KeyEvent&)>;

    PFWindow() = default;
    static pf::Ref<PFWindow> mainWindow();

    void makeKeyAndVisible();
    bool isKeyWindow() const { return _key; }
    bool isHidden() const { return _hidden; }

    void setFirstResponder(Responder responder) { _firstResponder = std::move(responder); }
    bool hasFirstResponder() const { return bool(_firstResponder); }
    // False when no responder takes keys.
    bool sendKeyEvent(const pf::KeyEvent& event);

private:
    ~PFWindow() override = default;

    bool _key = false;
    bool _hidden = true;
    Responder _firstResponder;
};
