#pragma once

#include "ui/controllers/GXViewController.h"

#include <optional>
#include <string>

class KRXFeedMerchant;
namespace pf {
class Timer;
}

// The first screen of a script channel: pushed, it counts the visit and starts the channel's
// application behind a wait prompt, then lets the script load the first page or loads the root
// URL itself; popped, it stops the application.
class KRXFeedRootController : public GXViewController {
public:
    static constexpr double kShortAutoPresentTimeout = 45.0;
    static constexpr double kAutoPresentTimeout = 110.0;

    static pf::Ref<KRXFeedRootController> controllerWithMerchant(const pf::Ref<KRXFeedMerchant>& merchant);
    explicit KRXFeedRootController(pf::Ref<KRXFeedMerchant> merchant);

    // Overrides the merchant info's root URL.
    const std::optional<std::string>& url() const { return _url; }
    void setUrl(std::optional<std::string> url) { _url = std::move(url); }
    const std::optional<std::string>& preflightScript() const { return _preflightScript; }
    void setPreflightScript(std::optional<std::string> script) { _preflightScript = std::move(script); }
    const pf::Ref<KRXFeedMerchant>& merchant() const { return _merchant; }

    bool isNetworkDependent() override { return true; }
    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;
    void wasBuried() override;
    void controlWasDeactivated() override;

    void _showWaitTimer(pf::Timer* timer);
    // (evaluation succeeded, the script loads its own root).
    void _readJavaScriptConfig(std::function<void(bool success, bool loadsRoot)> completion);

protected:
    ~KRXFeedRootController() override;

private:
    void startCompleted(bool success, bool scriptLoaded, bool entryCalled);
    void loadRootURL();
    void reportStartError(const std::string& message);
    void cancelWaitTimer();

    pf::Ref<KRXFeedMerchant> _merchant;
    pf::Ref<pf::Timer> _waitTimer;
    std::optional<std::string> _url;
    std::optional<std::string> _preflightScript;
    std::optional<std::string> _rootURL;
};
