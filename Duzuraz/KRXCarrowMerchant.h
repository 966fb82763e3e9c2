#pragma once

#include "channels/script/KRXFeedMerchant.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXTextEntryHistory;
class QVMutableURLRequestProperties;
namespace pf {
class Notification;
}

// The Duzuraz channel: a script channel whose application waits for the Duzuraz client, started
// once per process at the channel's first opening. Once the client runs, the channel's requests
// to the service carry the client's query; every facade notification reaches the channel's
// script as krx.duzuraz.onSDKNotification(name[, info]); the service's rejection of the stored
// credentials clears the channel's account.
class KRXCarrowMerchant : public KRXFeedMerchant {
public:
    explicit KRXCarrowMerchant(pf::Ref<GXMerchantInfo> info);

    // Makes the coordinator's "KRXCarrowMerchant" row this class, and the account and
    // authentication-manager names the coordinator registers for the channel's sign-in.
    static void registerMerchantClass();
    // Once per process, by the first channel made or the class's registration: the channel's
    // typing histories, its searches (20 kept) and its sign-in names (the history's default).
    static void registerTextEntryHistory(GXTextEntryHistory& history);

    GXAccountType* accountType() const override;
    pf::Ref<GXController> rootController() override;
    // Off-line, or with a clock that was never set, the completion gets (false, false, false) at
    // once. Main thread.
    void startApplicationWithPreflightScriptCompletion(const std::optional<std::string>& preflight,
                                                       StartCompletion completion) override;
    void stopApplication() override;

    void decorateRequestProperties(QVMutableURLRequestProperties& properties) override;
    // Once the client runs, the facade's request for a service URL and the base's for any other;
    // an empty request before.
    using GXMerchant::generateRequestForURLHeadersMethodBodyTimeout;
    pf::URLRequest generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                 const std::optional<std::string>& method,
                                                                 const std::optional<pf::Bytes>& body,
                                                                 double timeout) override;
    // "LumoraMusicStore…" keys are the store's "Carrow…" texts when it has them.
    std::string localizedStringForKey(const std::string& key) override;
    // 400 and 401 of any domain: an account error whose dismissal opens the channel afresh.
    pf::Ref<pf::Error> merchantErrorForError(const pf::Error& error) override;

    bool _ignoreDuzurazAuthNotifications();
    void _vendorInvalidCredentials(pf::Notification* notification);
    void _vendorOutOfDateSoftware(pf::Notification* notification);
    void _libraryStartFinished(pf::Notification* notification);
    void _respondToSDKNotifications(pf::Notification* notification);
    void _appWillExit(pf::Notification* notification);

    // Process-wide start state of the client.
    static bool libraryStarted();
    static bool libraryStartRequested();
    // Tests only: the client counts as never started.
    static void resetLibraryStateForTesting();

protected:
    ~KRXCarrowMerchant() override;

private:
    void _initializeDuzurazLibrary();
    pf::Value startParameters(bool* logging);
    void clearCredentials(const char* message);
    void runPendingStart();
    bool isServiceURL(const pf::URL& url);

    // The application start waiting for the client; main thread.
    std::function<void(bool)> _startApplicationCompletionHandler;
    // The observations of the start's outcome while this merchant's start is under way; under
    // the class lock.
    std::vector<pf::Ref<pf::Object>> _startObservers;
};
