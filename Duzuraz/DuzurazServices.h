#pragma once

#include "Duzuraz/DuzurazFacadeServices.h"

// The facade's services as this folder has them so far: the configuration service's refresh, the
// periodic worker, the cookies (the shared cookie store), the account service's requests, the
// login-required check, the user upgrade and the playback manager are real. Installed by
// DuzurazInstallStartupService().
class DuzurazServices : public DuzurazFacadeServices {
public:
    void loginRequired() override;
    void upgradeCustomerBoundCookiesToDoubleBound() override;
    std::optional<std::string> cookieValue(const std::string& name) override;
    void deleteCookie(const std::string& name) override;
    void deleteAllCookies() override;
    void setActivationTokensFromHttpCookies() override;
    // The account service's answers, with the public request builder.
    std::optional<std::string> fetchUserId() override;
    std::optional<std::vector<std::string>> fetchPreferredLanguages() override;
    void scheduleReconfigure() override;
    // The facade's worker with that tick, enabled and started (a new one after a cancel).
    void startPeriodicWorker(double interval) override;
    // Ends the worker's thread at once and takes its timer off the main loop.
    void cancelPeriodicWorker() override;
    // The playback manager's.
    int playbackState() override;
    void setMediaControl(std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl) override;
    void mediaDidHandleZadoError(const pf::Value& event) override;
    void mediaDidFailOpen(const pf::Value& event) override;
    pf::Value reportableActionId() override;
};
