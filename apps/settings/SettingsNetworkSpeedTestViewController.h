#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXSecureResource.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>

class SettingsNetworkSpeedTestView;
namespace pf {
class Error;
class Notification;
class Timer;
}  // namespace pf

// Whether the speed test skips its two questions and its uploading page.
inline constexpr const char* kSettingsShowStreamlinedNetworkTestKey = "ShowStreamlinedNetworkTest";
// Whether the measured rates are shown while the test runs.
inline constexpr const char* kSettingsNetworkTestShowsRateKey = "NSTShouldShowRate";
inline constexpr const char* kSettingsNetworkStatsFeature = "settings.net.stats";

// The line of one measured rate: "Test #n: value unit" with the rate in bits per second scaled
// to bps, kbps or Mbps (framework words).
std::string SettingsNetworkSpeedTestRateLine(int32_t testNumber, double bytesPerSecond);

// The network speed test: asks whether downloads are slow now and what speed the connection
// should have, starts the download test manager's test, shows its progress (and, on internal
// builds, the measured rates) and ends on a results page. Leaving while the test runs cancels
// it; a failure puts an alert in the screen's place. The stack signs the store account in
// before it shows the screen: the results are filed under it. Main thread.
class SettingsNetworkSpeedTestViewController : public GXViewController,
                                                public GXSecureResource,
                                                public GXListViewDataSource,
                                                public GXListViewDelegate {
public:
    enum DialogLevel : int32_t { kSlowDownloadQuestion = 0, kExpectedSpeed = 1, kStarting = 2, kTesting = 3,
                                 kUploading = 4, kResults = 5 };
    // The error codes of the two alerts.
    static constexpr int32_t kStoreConnectionErrorCode = -1;
    static constexpr int32_t kTestInProgressErrorCode = -4;
    // How long the starting page stays before the test is started.
    static constexpr double kStartDelaySeconds = 0.1;

    SettingsNetworkSpeedTestViewController();

    SettingsNetworkSpeedTestView* networkSpeedTestView() const { return _networkSpeedTestView.get(); }
    int32_t speedTestDialogLevel() const { return _speedTestDialogLevel; }
    int32_t currentDownloadTestNumber() const { return _currentDownloadTestNumber; }
    const pf::Value& userInput() const { return _userInput; }
    // The error of the alert that took the screen's place; null before.
    pf::Error* postedError() const { return _postedError.get(); }

    // The expected speed of a row of the second question: 14 down to 10, 0 for the first row
    // (no speed chosen) and any other.
    static int32_t _bandwidthIntValueForRow(int32_t row);

    // GXSecureResource: the store account's authenticator, for the speed test's scope.
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

    void wasPushed() override;
    void wasPopped() override;
    void wasBuried() override;
    void wasExhumed() override;

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // Tests: the screen reader's last announced percentage is one value for the process.
    static void _resetAnnouncedPercentageForTesting();

protected:
    ~SettingsNetworkSpeedTestViewController() override;

private:
    void _updateCurrentScreen();
    void _scheduleStart();
    void _cancelStart();
    void _startDownloads();
    std::string _controlNameForCurrentlyExperiencingSlowDownloadScreenAtRow(int32_t row) const;
    std::string _controlNameForInternetConnectionExpectedSpeedScreenAtRow(int32_t row) const;
    std::string _controlNameForResultsScreenAtRow(int32_t row) const;
    void _postStoreConnectionErrorMessage();
    void _postBandwidthVerificationInProgressErrorMessage();
    void _postError(int32_t code, const char* reasonKey, const char* suggestionKey);
    void _leave();
    bool _isOnTop() const;

    void _networkLogUpdateProgressUpdate(pf::Notification* notification);
    void _downloadsComplete(pf::Notification* notification);
    void _uploadsComplete(pf::Notification* notification);
    void _testCanceled(pf::Notification* notification);
    void _networkLogErrorNotification(pf::Notification* notification);

    pf::Ref<SettingsNetworkSpeedTestView> _networkSpeedTestView;
    int32_t _speedTestDialogLevel = kSlowDownloadQuestion;
    int32_t _currentDownloadTestNumber = 0;
    pf::Value _userInput = pf::Value::dictionary();
    pf::Ref<pf::Timer> _startTimer;
    pf::Ref<pf::Error> _postedError;
    bool _finished = false;
};
