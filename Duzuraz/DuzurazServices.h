#pragma once

#include "Duzuraz/DuzurazFacadeServices.h"

// The facade's services as this folder has them so far: the configuration service's refresh, the
// periodic worker, the cookies (the shared cookie store), the account service's requests, the
// login-required check and the user upgrade are real; the playback manager answers as the facade
// does without one (nothing plays) until its item overrides these calls. Installed by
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
    int playbackState() override { return 0; }
    void setMediaControl(std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl) override;
};
