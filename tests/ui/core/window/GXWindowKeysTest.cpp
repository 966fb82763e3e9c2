/*
 * Opens a platform window, hands its key events to the root view and checks which events reach a
 * recording application. Polling the output and turning the run loop alternate until enough events
 * have arrived, the output stops or the time is up. The recorded events are then turned into short
 * texts and compared as one list.
 */
#include "ui/core/window/GXWindow.h"

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/KeyEvent.h"
#include "platform/graphics/WindowOutput.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXKeyCommandControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

// Keys typed into a real window (scripts/check-window-keys types them with xdotool under Xvfb):
// Shift-Tab, Backspace, "a", Return and Right. Skipped unless that script runs it.
TEST(GXWindowKeys, KeysOfARealWindowBecomeEvents) {
    if (!std::getenv("VIMMERA_REAL_WINDOW_KEYS")) GTEST_SKIP() << "run by scripts/check-window-keys";
    vtest::TestRoot root;
    RecordingApplication app;
    GXWindow::adjustToDisplayChange();
    pf::Ref<pf::Error> error;
    auto output = pf::WindowOutput::open(640, 360, "vimmera-keys", &error);
    ASSERT_TRUE(output) << (error ? error->description() : "");
    std::printf("window-ready\n");
    // Output to a pipe is normally buffered, so without the flush whoever waits for this line
    // could miss it until much later.
    std::fflush(stdout);

    // The number of entries in the list compared at the end; reaching it ends the wait early.
    const size_t expected = 8;
    // Bounds the wait, so missing keys end in a failed comparison and not in a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (app.events.size() < expected && std::chrono::steady_clock::now() < deadline) {
        if (!output->pollEvents([](const pf::KeyEvent& e) { GXWindow::rootView()->handleKeyEvent(e); }))
            break;
        pf::RunLoop::main()->runOnce(0.01);
    }
    std::vector<std::string> sent;
    for (auto& e : app.events) {
        // An entry is action/value, followed by the characters if the event has some, as in "49/1
        // a".
        std::string entry = std::to_string(e->remoteAction()) + "/" + std::to_string(e->value());
        std::string chars = e->eventDictionary()[kGXKeyEventCharactersKey].stringValue();
        // The character U+F73E is in the private use area and has no standard glyph, so it is
        // spelled out to keep the lists readable.
        if (!chars.empty()) entry += " " + (chars == "\xEF\x9C\xBE" ? std::string("U+F73E") : chars);
        sent.push_back(entry);
        std::printf("event %s\n", entry.c_str());
    }
    // Five keys give eight events: Shift-Tab, Backspace and Right report both value 1 and value 0,
    // while "a" and Return report value 1 alone.
    EXPECT_EQ(sent, (std::vector<std::string>{"57/1", "57/0", "49/1 U+F73E", "49/0 U+F73E", "49/1 a",
                                              "5/1", "7/1", "7/0"}));
    EXPECT_EQ(app.events[0]->eventDictionary()[kGXHIDKeyModifiersKey].intValue(), 0x20000);
    EXPECT_EQ(app.log[0], "announce 57");
}
