#pragma once

#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"

#include <memory>
#include <string>
#include <vector>

// A screen that writes each lifecycle call it gets into a shared log ("A pushed", "A buried"),
// with the answers the stack asks for set by the test.
class RecordingController : public GXContentController {
public:
    RecordingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : _name(std::move(name)), _log(std::move(log)) {}

    const std::string& name() const { return _name; }
    bool removable = true;
    bool networkDependent = false;
    std::string transition = "fade";

    void wasPushed() override { record("pushed"), GXContentController::wasPushed(); }
    void wasPopped() override { record("popped"), GXContentController::wasPopped(); }
    void wasBuried() override { record("buried"), GXContentController::wasBuried(); }
    void wasExhumed() override { record("exhumed"), GXContentController::wasExhumed(); }
    bool canBeRemovedFromStack() override { return removable; }
    bool isNetworkDependent() override { return networkDependent; }
    std::string transitionType() const override { return transition; }

protected:
    ~RecordingController() override = default;

private:
    void record(const char* what) { _log->push_back(_name + " " + what); }

    std::string _name;
    std::shared_ptr<std::vector<std::string>> _log;
};

// A live stack at the 1280 x 720 size and the log its controllers write.
class StackFixture {
public:
    StackFixture() : log(std::make_shared<std::vector<std::string>>()) {
        stack = pf::make<GXControllerStack>();
        stack->setFrame({0, 0, 1280, 720});
        stack->_setControlFocused(true);
        stack->controlWasActivated();
    }

    pf::Ref<RecordingController> make(const std::string& name) {
        return pf::make<RecordingController>(name, log);
    }

    // The names of the controllers on the stack, bottom first.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& c : stack->controllers())
            result.push_back(static_cast<RecordingController&>(*c).name());
        return result;
    }

    // The controller the stack shows.
    GXControl* shown() const {
        return stack->subviews().empty() ? nullptr : stack->subviews().back().get();
    }

    std::shared_ptr<std::vector<std::string>> log;
    pf::Ref<GXControllerStack> stack;
};
