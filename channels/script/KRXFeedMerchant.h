#pragma once

#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class GXMediaPlayer;
class KRXJSContext;
namespace pf {
class Notification;
}

// A channel whose application is a script: it starts the application when the channel's root
// screen is pushed, keeps it running behind other screens while the channel's audio plays on, and
// stops it when the user leaves.
class KRXFeedMerchant : public KRXMerchant {
public:
    // The name the channel's bootstrap resource is installed under.
    static constexpr const char* kBootstrapResourceName = "com.zelto.vendor-bootstrap";

    KRXFeedMerchant();
    explicit KRXFeedMerchant(pf::Ref<GXMerchantInfo> info);

    // The type named by the identifier; a new one when no account type has that name.
    GXAccountType* accountType() const override;
    pf::Ref<GXController> rootController() override;
    // A placeholder screen that runs the channel's script for choosing screen-saver photos; the
    // script pushes its own page above it, and an alert stands in when it cannot start.
    pf::Ref<GXController> controllerForScreensaverPhotosSelection() override;

    using StartCompletion = std::function<void(bool success, bool scriptLoaded, bool entryCalled)>;
    // The completion runs once, on the main thread. Main thread.
    virtual void startApplicationWithPreflightScriptCompletion(const std::optional<std::string>& preflight,
                                                               StartCompletion completion);
    virtual void stopApplication();

    pf::Ref<KRXJSContext> javaScriptContext();
    // A new delegate on each call, asking this channel's script.
    pf::IRef<GXPlayerDelegate> playerDelegate() const override;
    bool isApplicationBackgrounded() const { return _applicationBackgrounded; }
    // Whether the application keeps running behind another screen (its audio plays on).
    virtual bool isBackgrounded() const { return isApplicationBackgrounded(); }

    // The store channel's texts first ("LumoraMusicStore…" read as "Feed…"), then the channel's
    // own resources; the text found takes the menu title for its first "%@", as plain text.
    std::string localizedStringForKey(const std::string& key) override;

    // Requests start from the box's neutral headers, wait 60 s unless the caller names its wait,
    // and skip every cache; then the script's "krx.onGenerateRequest" may change them. The
    // synchronous forms wait for the script on request-building threads; on the main thread and
    // the context's own they cannot, and give the request as built.
    void decorateRequestProperties(QVMutableURLRequestProperties& properties) override;
    using GXMerchant::generateRequestForURLHeadersMethodBodyTimeout;
    pf::URLRequest generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                 const std::optional<std::string>& method,
                                                                 const std::optional<pf::Bytes>& body,
                                                                 double timeout) override;
    double requestTimeoutInterval() const override { return 60.0; }
    void generateRequestForURLHeadersMethodBodyCompletion(const std::string& url, const pf::Value& headers,
                                                          const std::optional<std::string>& method,
                                                          const std::optional<pf::Bytes>& body,
                                                          GeneratedRequestCompletion completion) override;
    void decorateRequestPropertiesCompletion(const pf::Ref<QVMutableURLRequestProperties>& properties,
                                             std::function<void()> completion) override;
    // The headers a kind of channel always sends, put on after the script's changes in both
    // forms of decoration, so that neither the script nor a request built without waiting
    // loses them.
    virtual void addChannelHeaders(QVMutableURLRequestProperties& properties) { (void)properties; }

    // Internal steps, each reporting on the main thread.
    void _installBootstrapResources(std::function<void(bool)> completion);
    void _installJavascriptWithConfigurationCompletionHandler(int configuration,
                                                              std::function<void(bool success, bool loaded)> completion);
    void _runJavaScriptPreflightWithCompleletionHandler(const std::optional<std::string>& preflight,
                                                        std::function<void(bool)> completion);
    void _runJavaScriptEntryWithCompletionHandler(std::function<void(bool success, bool called)> completion);
    void _callJSAppDidBecomeActiveWithCompletionHandler(std::function<void(bool success, bool called)> completion);
    void _callJSAppDidEnterBackground();
    void _removeJavaScript();
    void _removePaymentQueue();
    void _tearDownApp();

protected:
    ~KRXFeedMerchant() override;

private:
    void observeAccounts();
    void _accountRemovedNotification(pf::Notification* notification);
    void _playerStateChangedWhileAppIsBackgrounded(pf::Notification* notification);
    void stopObservingAudioPlayer();
    pf::Ref<KRXJSContext> contextCreatingWithConfiguration(int configuration);
    // Calls the function when the script defines it; (YES, NO) when it does not.
    void callPrunedFunction(const pf::Ref<KRXJSContext>& context, const std::string& path,
                            std::function<void(bool success, bool called)> completion);

    pf::URLRequest builtRequest(const std::string& url, const pf::Value& headers, const std::optional<std::string>& method,
                                const std::optional<pf::Bytes>& body, double timeout);
    // Whether a synchronous call may wait for the context here; logs the refusal when not.
    bool maySynchronouslyCall(const pf::Ref<KRXJSContext>& context);

    // Guards the context: made, torn down and read under it.
    mutable std::recursive_mutex _lock;
    pf::Ref<KRXJSContext> _javaScriptContext;
    bool _applicationBackgrounded = false;  // main thread
    pf::Ref<GXMediaPlayer> _observedAudioPlayer;
    mutable pf::Ref<GXAccountType> _accountType;
};
