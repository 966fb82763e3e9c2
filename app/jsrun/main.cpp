// jsrun [--configuration N] [--merchant ID] SCRIPT-OR-URL: makes a script context of that
// configuration (0 application, the default, to 3 data client) for the merchant (default
// "jsrun", with the saved values of that merchant under the box root), evaluates the script file
// or fetches the http(s) URL under the context's rules, runs the main loop until nothing is left
// to do (at most a minute), and prints every "JavaScript" log line. Exit status 1 when the
// evaluation failed, 2 for a bad command line.

#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallScriptRuntime.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "merchants/KRXVendorBag.h"
#include "platform/base/Error.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreFront.h"
#include "ui/controllers/GXController.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr size_t kMaximumScriptSize = 16 * 1024 * 1024;

int usage() {
    std::cerr << "usage: jsrun [--configuration N] [--merchant ID] SCRIPT-OR-URL\n";
    return 2;
}

// Runs the loop until a pass finds nothing to do, no timer is due within a second and the
// context has nothing queued; a minute at most, for scripts whose intervals never end.
void runUntilIdle(const pf::Ref<KRXJSContext>& context) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int quiet = 0;
    while (quiet < 3 && std::chrono::steady_clock::now() < limit) {
        auto result = pf::RunLoop::main()->runOnce(0.05);
        const double untilTimer = pf::RunLoop::main()->secondsUntilNextTimer(pf::kRunLoopDefaultMode);
        const bool idle = result == pf::RunLoop::RunResult::TimedOut && untilTimer > 1.0;
        // A synchronous no-op drains what timers queued into the context.
        quiet = idle && context->evaluateSynchronously(nullptr) ? quiet + 1 : 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int configuration = KRXJSContext::kKRXJSContextConfigurationApplication;
    std::string merchantIdentifier = "jsrun";
    std::optional<std::string> target;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--configuration" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value.size() != 1 || value[0] < '0' || value[0] > '3') return usage();
            configuration = value[0] - '0';
        } else if (argument == "--merchant" && i + 1 < argc) {
            merchantIdentifier = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && !target) {
            target = argument;
        } else {
            return usage();
        }
    }
    if (!target || merchantIdentifier.empty()) return usage();

    std::mutex printLock;
    KRXLogSetLevel(6);
    KRXLogEnableComponent(kKRXJSLogComponent, [&](const std::string& message) {
        std::lock_guard guard(printLock);
        std::cout << message << "\n" << std::flush;
    });

    // A file is read before anything starts, so a bad one ends the run at once.
    std::string script;
    pf::URL url = pf::URL::URLWithString(*target);
    if (!(url && url.isHTTPFamilyURL())) {
        bool isDirectory = false;
        std::optional<pf::Bytes> bytes;
        if (pf::fileExists(*target, &isDirectory) && !isDirectory) bytes = pf::readFile(*target);
        if (!bytes || bytes->size() > kMaximumScriptSize) {
            std::cerr << "jsrun: cannot read " << *target << "\n";
            return 2;
        }
        script.assign(bytes->begin(), bytes->end());
    }

    // What the channel runtime gives every context: networking, the DOM, the player objects.
    KRXInstallScriptRuntime();
    KRXJSXMLHttpRequestSetStoreHeadersProvider([] { return storeHeadersDictionary(*KRXStoreFront::sharedInstance()); });
    auto bag = pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", merchantIdentifier}}), false);
    auto merchant = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(bag));
    pf::Ref<KRXJSContext> context = KRXJSContext::contextWithConfigurationMerchant(configuration, merchant);
    if (!context) {
        std::cerr << "jsrun: the script engine made no context\n";
        return 1;
    }

    bool done = false;
    bool succeeded = false;
    auto completion = [&](bool success) {
        succeeded = success;
        done = true;
    };
    if (url && url.isHTTPFamilyURL()) {
        context->evaluateScriptAtURLCompletionHandler(url, completion);
    } else {
        context->evaluateScriptSourceURLCompletionQueueCompletionHandler(script, *target, pf::DispatchQueue::main(),
                                                                         completion);
    }
    while (!done) pf::RunLoop::main()->runOnce(0.05);
    runUntilIdle(context);

    bool destroyed = false;
    context->destroy([&] { destroyed = true; });
    while (!destroyed) pf::RunLoop::main()->runOnce(0.05);
    return succeeded ? 0 : 1;
}
