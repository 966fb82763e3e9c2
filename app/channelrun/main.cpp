// channelrun BAG.plist [--after S] [--screenshot OUT.png] [--dump OUT.txt] [--trust CA.pem]: makes the script
// channel of a vendor bag (a property-list dictionary naming at least "merchant"), pushes its root
// screen on the headless user interface at 1280 x 720, and runs the main loop for S seconds after
// the push (default 5; the loop's own clock, so downloads and scripts really run). It prints the
// "FEED_PARSER" and "JavaScript" log lines as they were written, one a line, then writes the
// screenshot and the screen's dump when asked. --trust names a PEM file trusted beside the
// system's certificates for the channel's script, page, media and archive downloads (a
// developer's own server). Exit status 1 when the channel failed to start, 2
// for a bad command line or an unreadable bag.

#include "app/vimmera/UIHarness.h"
#include "shell/app/KRXChannelRuntime.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/player/HNAVPlayerRegistration.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/store/QVStoreConfiguration.h"
#include "channels/script/KRXJSContext.h"
#include "channels/screens/KRXXMLDocumentKRXAdditions.h"
#include "platform/base/Error.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "ui/controllers/GXController.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

int usage() {
    std::cerr << "usage: channelrun BAG.plist [--after SECONDS] [--screenshot OUT.png] [--dump OUT.txt] [--trust CA.pem]\n";
    return 2;
}

// Seconds from 0 to an hour, as the user wrote them.
std::optional<double> seconds(const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end != '\0' || !(value >= 0 && value <= 3600)) return std::nullopt;
    return value;
}

// The line the root screen writes for every start it could not complete.
constexpr const char* kStartErrorPrefix = "Error starting application.";

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> bagPath, screenshot, dump, trust;
    double after = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--after" && i + 1 < argc) {
            std::optional<double> value = seconds(argv[++i]);
            if (!value) return usage();
            after = *value;
        } else if (argument == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (argument == "--trust" && i + 1 < argc) {
            trust = argv[++i];
        } else if (argument == "--dump" && i + 1 < argc) {
            dump = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && !bagPath) {
            bagPath = argument;
        } else {
            return usage();
        }
    }
    if (!bagPath) return usage();

    pf::Ref<pf::Error> error;
    pf::Value bag = pf::propertyListWithContentsOfFile(*bagPath, &error);
    if (!bag.isDictionary() || !bag["merchant"].isString() || bag["merchant"].stringValue().empty()) {
        std::cerr << "channelrun: " << *bagPath << " is no vendor bag with a \"merchant\"\n";
        return 2;
    }

    vimmera::UIHarness::Options options;
    options.manualClock = false;
    vimmera::UIHarness ui(options);
    ui.captureLog({"FEED_PARSER", kKRXJSLogComponent}, 6);
    KRXInstallChannelRuntime();
    KRXCatalogApplianceController::installStartupService();
    KRXRequiredURLsOfPages::install();
    // A page's videos play through the system player on the playback screen, as in the program.
    HNAVPlayerRegisterWithPlayerManager();
    GXMediaPlayerController::install();
    if (trust) {
        KRXJSContext::setExtraTrustAnchorFile(*trust);
        KRXInstallableResourceManager::setExtraTrustAnchorFile(*trust);
        QVStoreConfiguration::setExtraTrustAnchorFile(*trust);
        pf::MediaLoadContext::setExtraTrustAnchorFile(*trust);
    }

    auto merchant = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(bag, false)));
    ui.pushController(merchant->rootController());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(after);
    while (std::chrono::steady_clock::now() < end) {
        ui.runUntilIdle();
        pf::RunLoop::main()->runOnce(0.02);
    }
    ui.runUntilIdle();

    bool failed = false;
    for (const vimmera::LogLineRecord& line : ui.logLines()) {
        std::cout << line.component << " " << line.level << " " << line.message << "\n";
        if (line.component == "FEED_PARSER" && line.message.rfind(kStartErrorPrefix, 0) == 0) failed = true;
    }
    std::cout << std::flush;
    std::string message;
    if (screenshot && !ui.writeScreenshot(*screenshot, &message)) {
        std::cerr << "channelrun: " << message << "\n";
        return 2;
    }
    if (dump && !ui.writeDump(*dump, &message)) {
        std::cerr << "channelrun: " << message << "\n";
        return 2;
    }
    // The channel's exit callback runs while the loop still turns.
    merchant->stopApplication();
    for (int pass = 0; pass < 20; ++pass) pf::RunLoop::main()->runOnce(0.01);
    return failed ? 1 : 0;
}
