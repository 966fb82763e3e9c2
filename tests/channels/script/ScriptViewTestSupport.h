#pragma once

#include "channels/screens/KRXSelectionCoupling.h"
#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXInstallScriptUI.h"
#include "channels/script/KRXJSView.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/channels/script/ScriptTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace vtest {

// A page that focuses its items by id, as a media-browser page does; it records the ids.
class CouplingPage final : public pf::Object, public KRXUpdatable, public KRXSelectionCoupling {
public:
    void updateWithPropertyList(const pf::Value&) override {}
    void updateWithFeedElement(KRXFeedRootElement&) override {}
    void setSelectionForCouplingID(const std::string& identifier) override { focused.push_back(identifier); }
    std::vector<std::string> focused;
};

// Script contexts with the script views, dialogs and device objects installed.
class ScriptViewTest : public ScriptContextTest {
protected:
    ScriptViewTest() { KRXInstallScriptUI(); }

    // The native view of the script expression's value, read inside the context.
    pf::Ref<KRXJSView> nativeView(const pf::Ref<KRXJSContext>& context, const std::string& expression) {
        auto view = std::make_shared<pf::Ref<KRXJSView>>();
        EXPECT_TRUE(context->evaluateSynchronously([view, expression](JSContextRef js) {
            JSValueRef value = KRXJSEvaluateScript(js, expression, "", nullptr);
            *view = KRXJSView::viewFromValueInContextException(value, js, nullptr);
        }));
        return *view;
    }
    // The text of the exception the script raises ("" when it raises none).
    std::string raised(const pf::Ref<KRXJSContext>& context, const std::string& script) {
        return value(context, "(function(){ try { " + script + "; return ''; } catch (e) { return e.message; } })()").stringValue();
    }
};

}  // namespace vtest

#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXJSRatingControl.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXContextMenuControl.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <functional>
#include <thread>

namespace vtest {

// A channel's application context over the headless screens: what its script shows comes up on
// the harness's stack and answers the remote.
class ScriptScreenTest : public UIHarnessTest {
protected:
    void SetUp() override {
        // The channel's page under what the script shows: a stack never gives up its last screen.
        ui().pushController(pf::make<GXViewController>());
        ui().runUntilIdle();
        ui().captureLog({kKRXJSLogComponent});
        // Pages the script loads are checked against the channel schema of the bundle.
        std::error_code error;
        std::filesystem::create_symlink(std::string(VIMMERA_SOURCE_RESOURCES) + "/krx.xsd",
                                        root().path() + "/Applications/Vimmera.app/krx.xsd", error);
        KRXInstallScriptNetworking();
        KRXInstallScriptDOM();
        KRXInstallScriptUI();
        context = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationApplication, merchant);
        ASSERT_TRUE(context);
    }
    void TearDown() override {
        GXDialog::setModalLoopDriver({});
        bool destroyed = false;
        context->destroy([&] { destroyed = true; });
        EXPECT_TRUE(until([&] { return destroyed; }));
        ui().settle();
        // The list of posted dialogs outlives the screens: a script's dialog still up (a failed
        // test's, or one an answer that came after the test's checks brought up) would stand over
        // the next test's screens. It fails the test that left it, and goes.
        for (const char* identifier : {kGXContextMenuControlIdentifier, kKRXJSRatingControlDialogID}) {
            if (!GXDialog::isDialogPostedWithIdentifier(identifier)) continue;
            if (!HasFailure()) ADD_FAILURE() << identifier << " is still up";
            while (GXDialog::isDialogPostedWithIdentifier(identifier)) GXDialog::dismissDialogWithIdentifier(identifier);
        }
        ui().settle();
        UIHarnessTest::TearDown();
    }

    std::string json(const std::string& expression) { return scriptJSON(context, expression); }
    // Evaluates the script and runs the screens until it and its queued changes are done.
    bool run(const std::string& script) {
        bool done = false, succeeded = false;
        context->evaluateScriptSourceURLCompletionQueueCompletionHandler(script, "", pf::DispatchQueue::main(), [&](bool ok) {
            succeeded = ok;
            done = true;
        });
        EXPECT_TRUE(until([&] { return done; }));
        ui().settle();
        return succeeded;
    }
    // The text of the exception the statement raises ("" when it raises none).
    std::string raised(const std::string& statement) {
        std::string text = json("(function(){ try { " + statement + "; return ''; } catch (e) { return e.message; } })()");
        return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
    }
    // The steps, once the next modal dialog's loop runs (the script's dialogs are posted from work
    // the screens run, so the test cannot wait for them itself); the loop then runs the screens'
    // ready work until the dialog has gone. Taken back by the test's end.
    void duringModal(std::function<void()> steps) {
        auto pending = std::make_shared<std::function<void()>>(std::move(steps));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        GXDialog::setModalLoopDriver([this, pending, limit] {
            if (*pending) {
                auto run = std::move(*pending);
                *pending = nullptr;
                ui().settle();
                run();
                return true;
            }
            // A dialog the steps left up fails the test instead of hanging it.
            if (std::chrono::steady_clock::now() >= limit) {
                ADD_FAILURE() << "the dialog is still up";
                return false;
            }
            ui().runUntilIdle();
            std::this_thread::yield();
            return true;
        });
    }
    // Runs the main loop's ready work until the condition holds, while the script's thread works.
    bool until(const std::function<bool()>& condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= limit) return false;
            ui().runUntilIdle();
            std::this_thread::yield();
        }
        return true;
    }
    bool logged(int level, const std::string& text) {
        for (const auto& line : ui().logLines())
            if (line.level == level && line.component == kKRXJSLogComponent && line.message == text) return true;
        return false;
    }
    size_t loggedCount(const std::string& text) {
        size_t count = 0;
        for (const auto& line : ui().logLines())
            if (line.component == kKRXJSLogComponent && line.message == text) ++count;
        return count;
    }

    pf::Ref<ScriptTestMerchant> merchant = makeScriptMerchant("m");
    pf::Ref<KRXJSContext> context;
};

}  // namespace vtest
