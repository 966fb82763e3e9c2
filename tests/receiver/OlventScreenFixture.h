#pragma once

#include "tests/receiver/OlventAgentFixture.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/window/GXWindow.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace olventagenttest {

// The application as the screens see it, keeping the clients that asked for Play/Pause; the
// rest goes to the application that was there.
class PlayPauseClients final : public GXApplicationInterface {
public:
    PlayPauseClients() : _previous(shared()) { setShared(this); }
    ~PlayPauseClients() override { setShared(_previous); }
    PlayPauseClients(const PlayPauseClients&) = delete;
    PlayPauseClients& operator=(const PlayPauseClients&) = delete;

    void postEvent(pf::Ref<GXEvent> event) override {
        if (_previous) _previous->postEvent(std::move(event));
    }
    void adjustToDisplayChange() override {
        if (_previous) _previous->adjustToDisplayChange();
    }
    GXEvent* currentEvent() const override { return _previous ? _previous->currentEvent() : nullptr; }
    void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override {
        if (ignore) ignoring.insert(client);
        else ignoring.erase(client);
    }
    void unregisterIgnorePlayPauseForClient(const std::string& client) override { ignoring.erase(client); }

    std::set<std::string> ignoring;

private:
    GXApplicationInterface* _previous;
};

// The agent and one sender on the headless harness, for what the receiver puts on screen.
class OlventScreenTest : public OlventAgentTestOn<vtest::UIHarnessTest> {
protected:
    void SetUp() override {
        ui();
        OlventAgentTestOn::SetUp();
    }

    // A string table of the harness's bundle.
    void writeStrings(const std::string& table, const std::string& text) {
        const std::string folder = root().path() + "/Applications/Vimmera.app/en.lproj";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + table + ".strings") << text;
    }

    // The first control of class T in the tree under `control`, or null.
    template <typename T> static T* find(GXControl* control) {
        if (!control) return nullptr;
        if (auto* found = dynamic_cast<T*>(control)) return found;
        for (const auto& child : control->subviews())
            if (T* found = find<T>(child.get())) return found;
        return nullptr;
    }
    // The first control of class T in any window on screen, or null.
    template <typename T> static T* findOnScreen(GXWindow** window = nullptr) {
        for (const auto& candidate : GXWindow::windowList())
            if (T* found = find<T>(candidate->content())) {
                if (window) *window = candidate.get();
                return found;
            }
        return nullptr;
    }

    // The events the sender heard since the last call.
    std::vector<std::string> takeEvents() {
        olventtest::runUntil([] { return false; }, 0.05);
        return std::exchange(events, {});
    }
};

}  // namespace olventagenttest
