#pragma once

// The screen benchmarks' stage: the harness headless over a temporary box root, which goes with
// the stage.

#include "app/vimmera/UIHarness.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControl.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace vbench {

class HeadlessStage {
public:
    explicit HeadlessStage(const std::string& prefix, int width = 1920, int height = 1080) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
        root = mkdtemp(pattern.data());
        setenv("VIMMERA_ROOT", root.c_str(), 1);
        vimmera::UIHarness::Options options;
        options.width = width;
        options.height = height;
        options.bundlePath = root + "/Vimmera.app";
        ui = std::make_unique<vimmera::UIHarness>(options);
    }
    ~HeadlessStage() {
        ui.reset();
        std::error_code ignored;  // a cache may still be finishing a write
        std::filesystem::remove_all(root, ignored);
    }
    HeadlessStage(const HeadlessStage&) = delete;
    HeadlessStage& operator=(const HeadlessStage&) = delete;

    // Pushes a screen showing `view` and lets it come to rest.
    void show(const pf::Ref<GXControl>& view) {
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui->pushController(screen);
        ui->runUntilIdle();
    }

    std::string root;
    std::unique_ptr<vimmera::UIHarness> ui;
};

}  // namespace vbench
