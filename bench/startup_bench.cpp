// Start-up of the shell headless at 1920 x 1080: from the application object to the first frame
// of the root screen start-up pushes, against pushing that same screen on the framework alone.
// The ratio is what the four phases and the wait prompt add to showing the first screen.

#include "app/vimmera/UIHarness.h"
#include "bench/Compare.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXPreferences.h"
#include "shell/app/GXApplication.h"
#include "shell/app/HNAppDelegate.h"
#include "ui/core/controllers/GXContentController.h"
#include "ui/core/controllers/GXController.h"
#include "ui/core/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The screen start-up makes the root of the stack. The main menu takes its place once the
// menu's factory is wired; until then a screen of one control stands in.
pf::Ref<GXController> makeRootScreen() {
    auto content = pf::make<GXControl>();
    content->setFrame({0, 0, 1920, 1080});
    return GXController::controllerWithContentControl(content);
}

class StartupStage {
public:
    StartupStage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "startup_bench.XXXXXX").string();
        root = mkdtemp(pattern.data());
        setenv("VIMMERA_ROOT", root.c_str(), 1);
        KRXPreferences::preferencesForDomain("com.zelto.dorvane")->setBoolForKey(true, "KRXSetupDone");
        vimmera::UIHarness::Options options;
        options.width = 1920;
        options.height = 1080;
        options.bundlePath = root + "/Vimmera.app";
        ui = std::make_unique<vimmera::UIHarness>(options);
    }
    ~StartupStage() {
        delegate = nullptr;
        application = nullptr;
        ui.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Until the root screen's first frame: the harness draws it as soon as the work that pushed
    // it has run.
    void startShell() {
        application = pf::make<GXApplication>();
        delegate = pf::make<HNAppDelegate>(application.get());
        delegate->setMainMenuFactory([](HNAppDelegate&) { return makeRootScreen(); });
        (void)delegate->applicationDidFinishLaunchingWithOptions(pf::Value::dictionary());
        ui->runUntilIdle();
    }
    void pushRootScreen() {
        ui->stack().pushController(makeRootScreen());
        ui->runUntilIdle();
    }

    std::string root;
    std::unique_ptr<vimmera::UIHarness> ui;
    pf::Ref<GXApplication> application;
    pf::Ref<HNAppDelegate> delegate;
};

void BM_StartUpToTheFirstFrameOfTheRootScreen(benchmark::State& state) {
    std::vector<double> ours, reference;
    for (auto _ : state) {
        {
            StartupStage stage;
            ours.push_back(vbench::secondsOf([&] { stage.startShell(); }));
            if (stage.ui->stack().controllers().empty()) state.SkipWithError("start-up pushed no root screen");
        }
        {
            StartupStage stage;
            reference.push_back(vbench::secondsOf([&] { stage.pushRootScreen(); }));
        }
    }
    double o = vbench::median(ours), r = vbench::median(reference);
    state.counters["ours_ms"] = o * 1e3;
    state.counters["reference_ms"] = r * 1e3;
    state.counters["ratio"] = r > 0 ? o / r : 0;
    // Start-up does a few hundred steps of its own before the frame; the goal is well under a
    // second on the CI machine, whatever the ratio.
    state.counters["target"] = 50;
}
BENCHMARK(BM_StartUpToTheFirstFrameOfTheRootScreen)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
