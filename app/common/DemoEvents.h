#pragma once

#include "app/vimmera/UIHarness.h"
#include "platform/base/Strings.h"
#include "ui/core/events/GXEventTypes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The events the developer programs play on the harness: a comma-separated list, or one a line in
// a file of that name. Each program handles its own events first and leaves the common ones
// (wait:SECONDS and the remote's buttons) to playCommonDemoEvent.

// The file's lines that are not blank, trimmed.
inline std::vector<std::string> demoLinesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::string trimmed = pf::trim(line, pf::CharacterSet::Whitespace);
        if (!trimmed.empty()) lines.push_back(trimmed);
    }
    return lines;
}

inline std::vector<std::string> demoEventsOf(const std::string& spec) {
    if (std::filesystem::is_regular_file(spec)) return demoLinesOf(spec);
    std::vector<std::string> events;
    std::stringstream in(spec);
    for (std::string event; std::getline(in, event, ',');)
        if (!event.empty()) events.push_back(event);
    return events;
}

// Plays wait:SECONDS or Up, Down, Left, Right, Select, Menu, PlayPause; false for anything else.
inline bool playCommonDemoEvent(vimmera::UIHarness& harness, const std::string& event) {
    static const std::map<std::string, int32_t> buttons{
        {"Up", kGXRemoteUpButton},       {"Down", kGXRemoteDownButton},    {"Left", kGXRemoteLeftButton},
        {"Right", kGXRemoteRightButton}, {"Select", kGXRemoteSelectButton}, {"Menu", kGXRemoteMenuButton},
        {"PlayPause", kGXRemotePlayPauseButton}};
    if (event.rfind("wait:", 0) == 0) {
        harness.advance(std::atof(event.c_str() + 5));
        return true;
    }
    auto button = buttons.find(event);
    if (button == buttons.end()) return false;
    harness.press(button->second);
    return true;
}
