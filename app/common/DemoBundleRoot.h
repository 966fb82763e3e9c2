#pragma once

#include "app/vimmera/UIHarness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// For the developer programs that run screens headless: a temporary box root, removed when done,
// holding the build's resources laid out as the program's bundle (layouts, tables, pictures and
// strings), and the harness options for a screen of 720 or 1080 lines over it.
class DemoBundleRoot {
public:
    DemoBundleRoot(const std::string& program, const std::string& builtResources) {
        std::string pattern = "/tmp/" + program + ".XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror((program + ": temporary root").c_str());
            return;
        }
        _root = pattern;
        setenv("VIMMERA_ROOT", _root.c_str(), 1);
        namespace fs = std::filesystem;
        const auto copying = fs::copy_options::overwrite_existing | fs::copy_options::recursive;
        const fs::path bundle = bundlePath();
        fs::create_directories(bundle);
        for (const auto& entry : fs::directory_iterator(builtResources)) {
            const std::string name = entry.path().filename().string();
            fs::copy(entry.path(), name == "strings" ? bundle : bundle / name, copying);
        }
    }
    ~DemoBundleRoot() {
        std::error_code error;
        if (!_root.empty()) std::filesystem::remove_all(_root, error);
    }
    DemoBundleRoot(const DemoBundleRoot&) = delete;
    DemoBundleRoot& operator=(const DemoBundleRoot&) = delete;

    bool made() const { return !_root.empty(); }
    std::string bundlePath() const { return _root + "/Vimmera.app"; }
    vimmera::UIHarness::Options options(int height) const {
        vimmera::UIHarness::Options options;
        options.height = height == 1080 ? 1080 : 720;
        options.width = height == 1080 ? 1920 : 1280;
        options.bundlePath = bundlePath();
        return options;
    }

private:
    std::string _root;
};
