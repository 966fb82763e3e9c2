#pragma once

#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vaztest {

// The facade of the by-hand tools: one fixed box (its identity, English, software 7.1) that
// trusts the CA the tool names and logs nowhere but to its sinks.
struct ToolHost : duzuraz::DuzurazHost {
    std::string dataDirectory() const override { return "Library/Duzuraz"; }
    std::string esn() const override { return "TIVO6F8-0000000001"; }
    bool vimmera() const override { return true; }
    std::optional<std::string> deviceLanguage() const override { return "en"; }
    std::optional<std::string> softwareVersion() const override { return "7.1"; }
    uint32_t certificationVersion() const override { return 3; }
    std::optional<std::map<std::string, std::vector<int64_t>>> contentProfiles() const override { return std::nullopt; }
    std::string zadoCAFilePath() const override { return caFile; }
    bool isLoggingToConsole() const override { return false; }
    std::string caFile;
};

}  // namespace vaztest
