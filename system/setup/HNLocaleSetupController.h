#pragma once

#include "platform/base/Object.h"

#include <string>

class GXTextWithSpinnerController;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

inline constexpr const char* kHNLocaleHasBeenSetKey = "LocaleHasBeenSet";

// Sets the box's country from the store front during first-run set-up, once the network is up.
// It offers a wait screen for the driver to push while the store front has not answered yet; the
// screen takes itself away when the country is known or after 10 s. Main thread.
class HNLocaleSetupController final : public pf::Object {
public:
    static constexpr double kStoreFrontTimeout = 10.0;

    HNLocaleSetupController();

    // Only the first call does anything.
    void autosetLocale();
    // The wait screen; none once nothing is left to wait for.
    GXTextWithSpinnerController* autoPoppingSpinner() const { return _spinner.get(); }

private:
    ~HNLocaleSetupController() override;
    void _setCountry(const std::string& countryCode);
    void _removeSpinner();
    void _checkStoreFrontAndRemoveSpinner();
    void _storeLocationChanged(pf::Notification* notification);
    void _storeChangedTimeout(pf::Timer* timer);
    void _stopWaiting();

    pf::Ref<GXTextWithSpinnerController> _spinner;
    bool _tryingToAutoset = false;
    pf::Ref<pf::Object> _storeFrontObserver;
    pf::Ref<pf::Timer> _timeout;
};
