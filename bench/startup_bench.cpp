// Start-up of the shell headless at 1920 x 1080 over the demo channels' bundle: from the
// application object to the first frame of the main menu, against pushing that same menu on the
// framework alone. The ratio is what the four phases and the wait prompt add to showing the menu.

#include "app/vimmera/UIHarness.h"
#include "bench/Compare.h"
#include "shell/app/KRXChannelRuntime.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXPreferences.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/app/GXApplication.h"
#include "shell/app/HNAppDelegate.h"
#include "shell/mainmenu/GXApplianceIconManager.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "tests/support/shell/DemoBundle.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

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
        vtest::layDemoBundle(options.bundlePath, true);
        ui = std::make_unique<vimmera::UIHarness>(options);
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(options.bundlePath);
        GXThemeInfo::sharedTheme()->purgeCache();
        // The feed merchant the demo bags name, as the program installs it before start-up.
        KRXInstallChannelRuntime();
    }
    ~StartupStage() {
        delegate = nullptr;
        application = nullptr;
        // Each stage reads its own root: nothing made over this one outlives it.
        GXApplianceManager::setSingleton(nullptr);
        KRXMerchantCoordinator::setSingleton(nullptr);
        GXApplianceIconManager::setSharedInstanceForTesting(nullptr);
        ui.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Until the menu's first frame: the harness draws it as soon as the work that pushed it has
    // run. The factory is the program's.
    void startShell() {
        application = pf::make<GXApplication>();
        delegate = pf::make<HNAppDelegate>(application.get());
        delegate->setMainMenuFactory([this](HNAppDelegate& shell) -> pf::Ref<GXController> {
            pf::Ref<KRXMainMenuController> menu = KRXMakeMainMenuController(ui->stack());
            menu->setDelegate(&shell);
            return menu;
        });
        (void)delegate->applicationDidFinishLaunchingWithOptions(pf::Value::dictionary());
        ui->runUntilIdle();
    }
    // The settings the application object installs are made before the clock starts.
    void prepareMenu() { KRXSettingsFacade::initializePlatformFacade(); }
    void pushMenu() {
        (void)KRXMakeMainMenuController(ui->stack());
        ui->runUntilIdle();
    }
    bool showsTheMenu() {
        auto controllers = ui->stack().controllers();
        return !controllers.empty() && dynamic_cast<KRXMainMenuController*>(controllers.front().get());
    }

    std::string root;
    std::unique_ptr<vimmera::UIHarness> ui;
    pf::Ref<GXApplication> application;
    pf::Ref<HNAppDelegate> delegate;
};

void BM_StartUpToTheFirstFrameOfTheMainMenu(benchmark::State& state) {
    std::vector<double> ours, reference;
    for (auto _ : state) {
        {
            StartupStage stage;
            ours.push_back(vbench::secondsOf([&] { stage.startShell(); }));
            if (!stage.showsTheMenu()) state.SkipWithError("start-up did not push the main menu");
        }
        {
            StartupStage stage;
            stage.prepareMenu();
            reference.push_back(vbench::secondsOf([&] { stage.pushMenu(); }));
            if (!stage.showsTheMenu()) state.SkipWithError("the main menu was not pushed");
        }
    }
    double o = vbench::median(ours), r = vbench::median(reference);
    state.counters["ours_ms"] = o * 1e3;
    state.counters["reference_ms"] = r * 1e3;
    state.counters["ratio"] = r > 0 ? o / r : 0;
    // Start-up does a few hundred steps of its own before the frame, so the ratio is large by
    // nature; the goal is the absolute time: well under a second on the CI machine.
    state.counters["target_ms"] = 1000;
}
BENCHMARK(BM_StartUpToTheFirstFrameOfTheMainMenu)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
