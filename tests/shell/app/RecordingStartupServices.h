/*
 * Puts doubles in place of the services that start-up reaches through shared interfaces and logs
 * their calls into one ordered list. Constructing the object publishes one double for each
 * interface; a double holds a reference back to the object, through which it records calls and
 * looks up answers. A test sets the answers first, runs the start-up code and then reads the list.
 * Some simple questions get a constant answer and leave no entry. The destructor withdraws only
 * the doubles that are still installed, so a service that a test put in later stays.
 */
#pragma once

#include "platform/base/Object.h"
#include "shell/services/GXAccountManagerInterface.h"
#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "ui/core/foundation/GXDownloadManagerInterface.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "settings/GXProfileManagerInterface.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "shell/services/GXIPConfigurationInterface.h"
#include "shell/services/GXMediaPlayerRegistrationInterface.h"
#include "ui/core/accessibility/GXSaylineInterface.h"
#include "shell/services/HNFileSystemUpgradeInterface.h"
#include "shell/services/HNMessagesControllerInterface.h"
#include "shell/services/HNOlventAgentInterface.h"
#include "shell/services/HNPostBootScreensInterface.h"
#include "shell/services/HNTimeKeepingInterface.h"
#include "shell/services/HNTivorelServicesInterface.h"
#include "shell/services/HNUsageReporterMonitorInterface.h"
#include "shell/services/KRXAssetLibraryInterface.h"
#include "settings/setup/KRXBSRManagerInterface.h"
#include "shell/services/KRXBackgroundTasksInterface.h"
#include "shell/services/KRXCloudClientsInterface.h"
#include "shell/services/KRXFavoritesManagerInterface.h"
#include "photos/KRXHalvernDataClientInterface.h"
#include "shell/services/KRXKeyValueStoreUtilitiesInterface.h"
#include "shell/services/KRXMelviraManagerInterface.h"
#include "shell/services/KRXPFUserNotificationCenterInterface.h"
#include "shell/services/KRXPodcastManagerInterface.h"
#include "shell/services/KRXPowerManagementObserverInterface.h"
#include "shell/services/KRXPushNotificationServerInterface.h"
#include "radio/service/KRXRadioMonitorInterface.h"
#include "store/catalog/KRXRedDotCachingTaskInterface.h"
#include "shell/services/KRXRetailDemoModeManagerInterface.h"
#include "shell/services/KRXScreenSaverManagerInterface.h"
#include "shell/services/KRXScreenSaverPhotosInterface.h"
#include "shell/services/KRXServerRequestHandlerInterface.h"
#include "shell/services/KRXSettingsMigratorInterface.h"
#include "shell/services/KRXStoreBumperInterface.h"
#include "shell/services/KRXSyncingKeyValueStoreInterface.h"
#include "shell/services/KRXVideoCacheManagerInterface.h"
#include "shell/services/KRXYDDeviceSetupManagerInterface.h"
#include "shell/services/LMMLDOMInitializerInterface.h"
#include "radio/service/PFDeviceInterface.h"
#include "shell/services/QMDPlaybackManagerInterface.h"
#include "shell/services/TVPeripheralManagerInterface.h"
#include "shell/services/VQLumoraContextInterface.h"
#include "shell/services/VQLumoraStreamingMediaAssetInterface.h"
#include "shell/services/VQLumoraUtilitiesInterface.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "ui/controllers/GXController.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Every service start-up reaches through an interface, installed for the object's lifetime, each
// writing the calls it receives as "Class operation [arguments]" into one list, so that a test
// reads the order of all of them. Answers are NO, "" and no controller unless set below.
class RecordingStartupServices final {
public:
    // The list follows the order in which the doubles are declared at the end of the class, since
    // that is the order of construction whatever is written here. Each double receives `*this`
    // while the object is still being built; that works because it only binds a reference and
    // makes no call through it. A new service has to be added in four places: this list, the
    // setShared() calls, the destructor and the members.
    RecordingStartupServices()
        : _device(*this),
          _remote(*this),
          _hNTivorelServices(*this),
          _tVPeripheralManager(*this),
          _hNTimeKeeping(*this),
          _hNFileSystemUpgrade(*this),
          _kRXTimeZoneUtility(*this),
          _vQLumoraContext(*this),
          _vQLumoraUtilities(*this),
          _vQLumoraStreamingMediaAsset(*this),
          _kRXLNSManager(*this),
          _kRXSettingsMigrator(*this),
          _kRXBSRManager(*this),
          _gXAudioDeviceManager(*this),
          _kRXPushNotificationServer(*this),
          _gXMediaPlayerRegistration(*this),
          _kRXScreenSaverManager(*this),
          _kRXScreenSaverPhotos(*this),
          _gXAccountManager(*this),
          _gXAuthenticationManager(*this),
          _kRXPowerManagementObserver(*this),
          _gXProfileManager(*this),
          _kRXYDDeviceSetupManager(*this),
          _kRXPFUserNotificationCenter(*this),
          _gXIPConfiguration(*this),
          _kRXTapdeckManager(*this),
          _kRXBackgroundTasks(*this),
          _kRXRetailDemoModeManager(*this),
          _gXDownloadManager(*this),
          _hNUsageReporterMonitor(*this),
          _kRXHalvernDataClient(*this),
          _kRXCloudClients(*this),
          _kRXRadioMonitor(*this),
          _kRXServerRequestHandler(*this),
          _gXParentalControlManager(*this),
          _kRXKeyValueStoreUtilities(*this),
          _kRXSyncingKeyValueStore(*this),
          _kRXFavoritesManager(*this),
          _kRXPodcastManager(*this),
          _kRXRedDotCachingTask(*this),
          _qMDPlaybackManager(*this),
          _kRXVideoCacheManager(*this),
          _kRXSWUpdateDirector(*this),
          _gXSayline(*this),
          _hNOlventAgent(*this),
          _kRXMelviraManager(*this),
          _hNMessagesController(*this),
          _kRXAssetLibrary(*this),
          _kRXStoreBumper(*this),
          _lMMLDOMInitializer(*this),
          _hNPostBootScreens(*this) {
        // Publishing starts once all the doubles are built, so none can be reached half made. A
        // service that was installed before is replaced and not remembered: after this object is
        // gone the pointer is null, not the earlier service.
        PFDeviceInterface::setShared(&_device);
        KRXHIDSystemClientInterface::setShared(&_remote);
        HNTivorelServicesInterface::setShared(&_hNTivorelServices);
        TVPeripheralManagerInterface::setShared(&_tVPeripheralManager);
        HNTimeKeepingInterface::setShared(&_hNTimeKeeping);
        HNFileSystemUpgradeInterface::setShared(&_hNFileSystemUpgrade);
        KRXTimeZoneUtilityInterface::setShared(&_kRXTimeZoneUtility);
        VQLumoraContextInterface::setShared(&_vQLumoraContext);
        VQLumoraUtilitiesInterface::setShared(&_vQLumoraUtilities);
        VQLumoraStreamingMediaAssetInterface::setShared(&_vQLumoraStreamingMediaAsset);
        KRXLNSManagerInterface::setShared(&_kRXLNSManager);
        KRXSettingsMigratorInterface::setShared(&_kRXSettingsMigrator);
        KRXBSRManagerInterface::setShared(&_kRXBSRManager);
        GXAudioDeviceManagerInterface::setShared(&_gXAudioDeviceManager);
        KRXPushNotificationServerInterface::setShared(&_kRXPushNotificationServer);
        GXMediaPlayerRegistrationInterface::setShared(&_gXMediaPlayerRegistration);
        KRXScreenSaverManagerInterface::setShared(&_kRXScreenSaverManager);
        KRXScreenSaverPhotosInterface::setShared(&_kRXScreenSaverPhotos);
        GXAccountManagerInterface::setShared(&_gXAccountManager);
        GXAuthenticationManagerInterface::setShared(&_gXAuthenticationManager);
        KRXPowerManagementObserverInterface::setShared(&_kRXPowerManagementObserver);
        GXProfileManagerInterface::setShared(&_gXProfileManager);
        KRXYDDeviceSetupManagerInterface::setShared(&_kRXYDDeviceSetupManager);
        KRXPFUserNotificationCenterInterface::setShared(&_kRXPFUserNotificationCenter);
        GXIPConfigurationInterface::setShared(&_gXIPConfiguration);
        KRXTapdeckManagerInterface::setShared(&_kRXTapdeckManager);
        KRXBackgroundTasksInterface::setShared(&_kRXBackgroundTasks);
        KRXRetailDemoModeManagerInterface::setShared(&_kRXRetailDemoModeManager);
        GXDownloadManagerInterface::setShared(&_gXDownloadManager);
        HNUsageReporterMonitorInterface::setShared(&_hNUsageReporterMonitor);
        KRXHalvernDataClientInterface::setShared(&_kRXHalvernDataClient);
        KRXCloudClientsInterface::setShared(&_kRXCloudClients);
        KRXRadioMonitorInterface::setShared(&_kRXRadioMonitor);
        KRXServerRequestHandlerInterface::setShared(&_kRXServerRequestHandler);
        GXParentalControlManagerInterface::setShared(&_gXParentalControlManager);
        KRXKeyValueStoreUtilitiesInterface::setShared(&_kRXKeyValueStoreUtilities);
        KRXSyncingKeyValueStoreInterface::setShared(&_kRXSyncingKeyValueStore);
        KRXFavoritesManagerInterface::setShared(&_kRXFavoritesManager);
        KRXPodcastManagerInterface::setShared(&_kRXPodcastManager);
        KRXRedDotCachingTaskInterface::setShared(&_kRXRedDotCachingTask);
        QMDPlaybackManagerInterface::setShared(&_qMDPlaybackManager);
        KRXVideoCacheManagerInterface::setShared(&_kRXVideoCacheManager);
        KRXSWUpdateDirectorInterface::setShared(&_kRXSWUpdateDirector);
        GXSaylineInterface::setShared(&_gXSayline);
        HNOlventAgentInterface::setShared(&_hNOlventAgent);
        KRXMelviraManagerInterface::setShared(&_kRXMelviraManager);
        HNMessagesControllerInterface::setShared(&_hNMessagesController);
        KRXAssetLibraryInterface::setShared(&_kRXAssetLibrary);
        KRXStoreBumperInterface::setShared(&_kRXStoreBumper);
        LMMLDOMInitializerInterface::setShared(&_lMMLDOMInitializer);
        HNPostBootScreensInterface::setShared(&_hNPostBootScreens);
    }
    ~RecordingStartupServices() {
        // A pointer is cleared only while it still refers to this object's double. If a test has
        // installed a service of its own in the meantime, the comparison fails and that service
        // stays, where a plain reset would remove it. The doubles are members, so they are
        // destroyed after this body, when the pointers to them are gone.
        if (PFDeviceInterface::shared() == &_device) PFDeviceInterface::setShared(nullptr);
        if (KRXHIDSystemClientInterface::shared() == &_remote) KRXHIDSystemClientInterface::setShared(nullptr);
        if (HNTivorelServicesInterface::shared() == &_hNTivorelServices) HNTivorelServicesInterface::setShared(nullptr);
        if (TVPeripheralManagerInterface::shared() == &_tVPeripheralManager) TVPeripheralManagerInterface::setShared(nullptr);
        if (HNTimeKeepingInterface::shared() == &_hNTimeKeeping) HNTimeKeepingInterface::setShared(nullptr);
        if (HNFileSystemUpgradeInterface::shared() == &_hNFileSystemUpgrade) HNFileSystemUpgradeInterface::setShared(nullptr);
        if (KRXTimeZoneUtilityInterface::shared() == &_kRXTimeZoneUtility) KRXTimeZoneUtilityInterface::setShared(nullptr);
        if (VQLumoraContextInterface::shared() == &_vQLumoraContext) VQLumoraContextInterface::setShared(nullptr);
        if (VQLumoraUtilitiesInterface::shared() == &_vQLumoraUtilities) VQLumoraUtilitiesInterface::setShared(nullptr);
        if (VQLumoraStreamingMediaAssetInterface::shared() == &_vQLumoraStreamingMediaAsset) VQLumoraStreamingMediaAssetInterface::setShared(nullptr);
        if (KRXLNSManagerInterface::shared() == &_kRXLNSManager) KRXLNSManagerInterface::setShared(nullptr);
        if (KRXSettingsMigratorInterface::shared() == &_kRXSettingsMigrator) KRXSettingsMigratorInterface::setShared(nullptr);
        if (KRXBSRManagerInterface::shared() == &_kRXBSRManager) KRXBSRManagerInterface::setShared(nullptr);
        if (GXAudioDeviceManagerInterface::shared() == &_gXAudioDeviceManager) GXAudioDeviceManagerInterface::setShared(nullptr);
        if (KRXPushNotificationServerInterface::shared() == &_kRXPushNotificationServer) KRXPushNotificationServerInterface::setShared(nullptr);
        if (GXMediaPlayerRegistrationInterface::shared() == &_gXMediaPlayerRegistration) GXMediaPlayerRegistrationInterface::setShared(nullptr);
        if (KRXScreenSaverManagerInterface::shared() == &_kRXScreenSaverManager) KRXScreenSaverManagerInterface::setShared(nullptr);
        if (KRXScreenSaverPhotosInterface::shared() == &_kRXScreenSaverPhotos) KRXScreenSaverPhotosInterface::setShared(nullptr);
        if (GXAccountManagerInterface::shared() == &_gXAccountManager) GXAccountManagerInterface::setShared(nullptr);
        if (GXAuthenticationManagerInterface::shared() == &_gXAuthenticationManager) GXAuthenticationManagerInterface::setShared(nullptr);
        if (KRXPowerManagementObserverInterface::shared() == &_kRXPowerManagementObserver) KRXPowerManagementObserverInterface::setShared(nullptr);
        if (GXProfileManagerInterface::shared() == &_gXProfileManager) GXProfileManagerInterface::setShared(nullptr);
        if (KRXYDDeviceSetupManagerInterface::shared() == &_kRXYDDeviceSetupManager) KRXYDDeviceSetupManagerInterface::setShared(nullptr);
        if (KRXPFUserNotificationCenterInterface::shared() == &_kRXPFUserNotificationCenter) KRXPFUserNotificationCenterInterface::setShared(nullptr);
        if (GXIPConfigurationInterface::shared() == &_gXIPConfiguration) GXIPConfigurationInterface::setShared(nullptr);
        if (KRXTapdeckManagerInterface::shared() == &_kRXTapdeckManager) KRXTapdeckManagerInterface::setShared(nullptr);
        if (KRXBackgroundTasksInterface::shared() == &_kRXBackgroundTasks) KRXBackgroundTasksInterface::setShared(nullptr);
        if (KRXRetailDemoModeManagerInterface::shared() == &_kRXRetailDemoModeManager) KRXRetailDemoModeManagerInterface::setShared(nullptr);
        if (GXDownloadManagerInterface::shared() == &_gXDownloadManager) GXDownloadManagerInterface::setShared(nullptr);
        if (HNUsageReporterMonitorInterface::shared() == &_hNUsageReporterMonitor) HNUsageReporterMonitorInterface::setShared(nullptr);
        if (KRXHalvernDataClientInterface::shared() == &_kRXHalvernDataClient) KRXHalvernDataClientInterface::setShared(nullptr);
        if (KRXCloudClientsInterface::shared() == &_kRXCloudClients) KRXCloudClientsInterface::setShared(nullptr);
        if (KRXRadioMonitorInterface::shared() == &_kRXRadioMonitor) KRXRadioMonitorInterface::setShared(nullptr);
        if (KRXServerRequestHandlerInterface::shared() == &_kRXServerRequestHandler) KRXServerRequestHandlerInterface::setShared(nullptr);
        if (GXParentalControlManagerInterface::shared() == &_gXParentalControlManager) GXParentalControlManagerInterface::setShared(nullptr);
        if (KRXKeyValueStoreUtilitiesInterface::shared() == &_kRXKeyValueStoreUtilities) KRXKeyValueStoreUtilitiesInterface::setShared(nullptr);
        if (KRXSyncingKeyValueStoreInterface::shared() == &_kRXSyncingKeyValueStore) KRXSyncingKeyValueStoreInterface::setShared(nullptr);
        if (KRXFavoritesManagerInterface::shared() == &_kRXFavoritesManager) KRXFavoritesManagerInterface::setShared(nullptr);
        if (KRXPodcastManagerInterface::shared() == &_kRXPodcastManager) KRXPodcastManagerInterface::setShared(nullptr);
        if (KRXRedDotCachingTaskInterface::shared() == &_kRXRedDotCachingTask) KRXRedDotCachingTaskInterface::setShared(nullptr);
        if (QMDPlaybackManagerInterface::shared() == &_qMDPlaybackManager) QMDPlaybackManagerInterface::setShared(nullptr);
        if (KRXVideoCacheManagerInterface::shared() == &_kRXVideoCacheManager) KRXVideoCacheManagerInterface::setShared(nullptr);
        if (KRXSWUpdateDirectorInterface::shared() == &_kRXSWUpdateDirector) KRXSWUpdateDirectorInterface::setShared(nullptr);
        if (GXSaylineInterface::shared() == &_gXSayline) GXSaylineInterface::setShared(nullptr);
        if (HNOlventAgentInterface::shared() == &_hNOlventAgent) HNOlventAgentInterface::setShared(nullptr);
        if (KRXMelviraManagerInterface::shared() == &_kRXMelviraManager) KRXMelviraManagerInterface::setShared(nullptr);
        if (HNMessagesControllerInterface::shared() == &_hNMessagesController) HNMessagesControllerInterface::setShared(nullptr);
        if (KRXAssetLibraryInterface::shared() == &_kRXAssetLibrary) KRXAssetLibraryInterface::setShared(nullptr);
        if (KRXStoreBumperInterface::shared() == &_kRXStoreBumper) KRXStoreBumperInterface::setShared(nullptr);
        if (LMMLDOMInitializerInterface::shared() == &_lMMLDOMInitializer) LMMLDOMInitializerInterface::setShared(nullptr);
        if (HNPostBootScreensInterface::shared() == &_hNPostBootScreens) HNPostBootScreensInterface::setShared(nullptr);
    }
    // In a copy the doubles' `_owner` references and the shared pointers would still lead to the
    // first object, so the calls would be missing from the copy's list.
    RecordingStartupServices(const RecordingStartupServices&) = delete;
    RecordingStartupServices& operator=(const RecordingStartupServices&) = delete;

    // The calls, oldest first; what a test adds (a notification, a screen) goes in the same list.
    std::vector<std::string> calls;
    // Takes the text by value and moves it into the list. Nothing is merged: the same call made
    // twice leaves two entries, so repeated calls can be counted.
    void record(std::string call) { calls.push_back(std::move(call)); }
    // The calls that start with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        // The matches keep the order they have in `calls`. The comparison is on text and not on
        // whole words, so "KRXScreenSaver" gathers the entries of both the manager and the photos
        // double, and an empty prefix returns the full list.
        std::vector<std::string> matching;
        // rfind() with position 0 can only match at the very start, so it tests the prefix without
        // searching the rest of the string.
        for (const auto& call : calls)
            if (call.rfind(prefix, 0) == 0) matching.push_back(call);
        return matching;
    }

    // Answers by "Class operation".
    std::set<std::string> yes;
    // A key is the operation without its arguments, spelt exactly as the double passes it, for
    // example "KRXScreenSaverPhotos screenSaverTypeOfStoredCollection".
    std::map<std::string, std::string> strings;
    // Holds functions and not finished controllers: each request runs the function again, so the
    // test decides whether that gives a new controller or the same one.
    std::map<std::string, std::function<pf::Ref<GXController>()>> controllers;
    // Two systems by default, which join() style text shows as "1,2". A test that wants others has
    // to replace them before start-up asks.
    std::vector<int64_t> ratingSystems{1, 2};
    // Keyed by appliance and then category. The parental control double writes and erases here, so
    // a test can set a mode beforehand or read what start-up has stored.
    std::map<std::pair<std::string, std::string>, int> accessModes;

    // Being in the set is the yes. A key that is absent, or spelt differently from the double's
    // text, answers false without any notice.
    bool boolAnswer(const std::string& key) const { return yes.contains(key); }
    // Uses find() because operator[] would insert the missing key and cannot be called in a const
    // method.
    std::string stringAnswer(const std::string& key) const {
        auto it = strings.find(key);
        return it == strings.end() ? std::string() : it->second;
    }
    // Without an entry the answer is null. With one, the function is run on the spot, so the entry
    // has to hold something callable: an empty std::function throws when it is called.
    pf::Ref<GXController> controllerAnswer(const std::string& key) const {
        auto it = controllers.find(key);
        return it == controllers.end() ? nullptr : it->second();
    }
    // Tells "nothing stored" from a stored 0, which the interface's own question cannot do, as it
    // answers 0 for both. It records nothing, so a test can look without adding to the list it is
    // about to compare.
    std::optional<int> storedAccessMode(const std::string& appliance, const std::string& category) const {
        auto it = accessModes.find({appliance, category});
        if (it == accessModes.end()) return std::nullopt;
        return it->second;
    }

private:
    // The comma goes in front of an item once there is text before it, so {"a", "b"} gives "a,b"
    // and an empty list gives an empty string.
    static std::string join(const std::vector<std::string>& items) {
        std::string text;
        for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
        return text;
    }
    // Numbers follow the same rule, {1, 2} giving "1,2". With no blank after the comma the list
    // stays one word in an entry whose parts are set apart by blanks.
    static std::string joinNumbers(const std::vector<int64_t>& items) {
        std::string text;
        for (auto item : items) text += (text.empty() ? "" : ",") + std::to_string(item);
        return text;
    }

    // Entries begin with "PFDevice", without the Interface or Double of the type names; the other
    // doubles drop those endings in the same way.
    class DeviceDouble final : public PFDeviceInterface {
    public:
        explicit DeviceDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // Answered without an entry, so reading the name any number of times does not disturb the
        // order that a test compares.
        std::string hwDeviceName() override { return "Test Box"; }
        void setSILState_On() override { _owner.record("PFDevice setSILState_On"); }
        // Recorded as well as answered, so a test can see at which point among the other calls the
        // configuration was asked for.
        std::string configurationInfo() override {
            _owner.record("PFDevice configurationInfo");
            return "configuration of the test box";
        }

    private:
        // A reference to the one owner, so the entries of all the doubles end in the same list.
        // The owner holds this double by value and therefore outlives it.
        RecordingStartupServices& _owner;
    };
    // Shares the operation name setSILState_On with the device double. The prefix is what tells
    // "PFDevice setSILState_On" from "KRXHIDSystemClient setSILState_On", which matters when a
    // test checks in which order the two were switched.
    class RemoteDouble final : public KRXHIDSystemClientInterface {
    public:
        explicit RemoteDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // A fixed version that leaves no entry, unlike the state changes below.
        std::string mcuVersion() override { return "1.0"; }
        void setSILState_Starting() override { _owner.record("KRXHIDSystemClient setSILState_Starting"); }
        void setSILState_On() override { _owner.record("KRXHIDSystemClient setSILState_On"); }
        void wakeDisplay() override { _owner.record("KRXHIDSystemClient wakeDisplay"); }

    private:
        RecordingStartupServices& _owner;
    };
    // Nothing is reported anywhere; what would be submitted is visible only as an entry in the
    // list.
    class HNTivorelServicesDouble final : public HNTivorelServicesInterface {
    public:
        explicit HNTivorelServicesDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void setup() override {
            _owner.record(std::string("HNTivorelServices setup"));
        }
        void submitAggregateReportingNow() override {
            _owner.record(std::string("HNTivorelServices submitAggregateReportingNow"));
        }
        // The key follows the operation after one blank, so callsStartingWith("HNTivorelServices
        // noteApplianceDidStart") gives the appliances in the order in which they were started.
        void noteApplianceDidStart(const std::string& applianceKey) override {
            _owner.record("HNTivorelServices noteApplianceDidStart " + applianceKey);
        }

    private:
        RecordingStartupServices& _owner;
    };
    // The simplest form of a double: one operation without arguments or answer, whose whole effect
    // is its entry.
    class TVPeripheralManagerDouble final : public TVPeripheralManagerInterface {
    public:
        explicit TVPeripheralManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void startManagement() override {
            _owner.record(std::string("TVPeripheralManager startManagement"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Records only, so the clock and the time zone of the machine that runs the test are left
    // alone.
    class HNTimeKeepingDouble final : public HNTimeKeepingInterface {
    public:
        explicit HNTimeKeepingDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void setTimeFromLastKnownTimestamp() override {
            _owner.record(std::string("HNTimeKeeping setTimeFromLastKnownTimestamp"));
        }
        // std::to_string() writes a double with six decimals: setUpTime(5) is recorded as
        // "HNTimeKeeping setUpTime 5.000000" and has to be compared in that form.
        void setUpTime(double value) override {
            _owner.record(std::string("HNTimeKeeping setUpTime") + " " + std::to_string(value));
        }
        void setUpTimeZone() override {
            _owner.record(std::string("HNTimeKeeping setUpTimeZone"));
        }
        void timeZoneAutoUpdateFailed() override {
            _owner.record(std::string("HNTimeKeeping timeZoneAutoUpdateFailed"));
        }
        void checkNetworkTime() override {
            _owner.record(std::string("HNTimeKeeping checkNetworkTime"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Two of the three operations return a result that start-up may act on. Both record first and
    // then look the answer up under exactly the text they have recorded, so an entry copied from a
    // failed comparison can serve as the key in `yes`.
    class HNFileSystemUpgradeDouble final : public HNFileSystemUpgradeInterface {
    public:
        explicit HNFileSystemUpgradeDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // Answers false until the test adds this text to `yes`, so by default no restore is
        // reported.
        bool performRestoreAfterFileSystemUpgradeIfNeeded() override {
            _owner.record(std::string("HNFileSystemUpgrade performRestoreAfterFileSystemUpgradeIfNeeded"));
            return _owner.boolAnswer("HNFileSystemUpgrade performRestoreAfterFileSystemUpgradeIfNeeded");
        }
        void checkForFileSystemUpgrade() override {
            _owner.record(std::string("HNFileSystemUpgrade checkForFileSystemUpgrade"));
        }
        // Nothing is erased here. To play a box on which it happened, a test adds
        // "HNFileSystemUpgrade performObliterationIfNeeded" to `yes` before start-up runs.
        bool performObliterationIfNeeded() override {
            _owner.record(std::string("HNFileSystemUpgrade performObliterationIfNeeded"));
            return _owner.boolAnswer("HNFileSystemUpgrade performObliterationIfNeeded");
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Mixes both kinds of answer: the user's permission is recorded and can be set by the test,
    // while the questions about the zone itself are fixed and leave no entry.
    class KRXTimeZoneUtilityDouble final : public KRXTimeZoneUtilityInterface {
    public:
        explicit KRXTimeZoneUtilityDouble(RecordingStartupServices& owner) : _owner(owner) {}
        bool userAllowedAutomaticTimeZoneSelection() override {
            _owner.record(std::string("KRXTimeZoneUtility userAllowedAutomaticTimeZoneSelection"));
            return _owner.boolAnswer("KRXTimeZoneUtility userAllowedAutomaticTimeZoneSelection");
        }
        void setAutomaticTimeZoneSelectionEnabled(bool enabled) override {
            // Booleans are written as YES or NO. The brackets around the choice are needed because
            // + binds more tightly than ?:, so without them the joined string would become the
            // condition.
            _owner.record(std::string("KRXTimeZoneUtility setAutomaticTimeZoneSelectionEnabled") + " " + (enabled ? "YES" : "NO"));
        }
        // No zone counts as set, and the name below is empty to match. Neither follows from
        // setAutomaticTimeZoneSelectionEnabled(), which only leaves a record.
        bool isTimeZoneSet() override { return false; }
        std::string timeZone() override { return {}; }

    private:
        RecordingStartupServices& _owner;
    };
    // Keeps the two steps as separate entries, so a test can check their order and that neither
    // was left out.
    class VQLumoraContextDouble final : public VQLumoraContextInterface {
    public:
        explicit VQLumoraContextDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // Returns nothing in this interface, so asking for the context shows only as an entry.
        void lumoraContext() override {
            _owner.record(std::string("VQLumoraContext lumoraContext"));
        }
        void initializeServer() override {
            _owner.record(std::string("VQLumoraContext initializeServer"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Nothing is really installed as a delegate, so the utilities behind this interface are not
    // touched by a test.
    class VQLumoraUtilitiesDouble final : public VQLumoraUtilitiesInterface {
    public:
        explicit VQLumoraUtilitiesDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void installAsLumoraUtilitiesDelegate() override {
            _owner.record(std::string("VQLumoraUtilities installAsLumoraUtilitiesDelegate"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // The call carries no class name, so the entry shows that the installation was asked for and
    // when, but not what was installed.
    class VQLumoraStreamingMediaAssetDouble final : public VQLumoraStreamingMediaAssetInterface {
    public:
        explicit VQLumoraStreamingMediaAssetDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void installAsImplementationClass() override {
            _owner.record(std::string("VQLumoraStreamingMediaAsset installAsImplementationClass"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Only the clean-up call is of interest to start-up order and gets an entry; the two questions
    // below it are answered in silence.
    class KRXLNSManagerDouble final : public KRXLNSManagerInterface {
    public:
        explicit KRXLNSManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void cleanUpOrEnableLanshareState() override {
            _owner.record(std::string("KRXLNSManager cleanUpOrEnableLanshareState"));
        }
        // There is no group, which is told apart from a group with an empty name by the empty
        // optional.
        std::optional<std::string> lnsGroupID() override { return std::nullopt; }
        // Refuses whatever server it is given. The argument is not looked at, so a null pointer is
        // answered in the same way.
        bool connectToServer(KRXDataServer*) override { return false; }

    private:
        RecordingStartupServices& _owner;
    };
    // Each client leaves an entry with its name and migrate() one of its own, so the list shows
    // which clients had been registered by the time the migration was asked for.
    class KRXSettingsMigratorDouble final : public KRXSettingsMigratorInterface {
    public:
        explicit KRXSettingsMigratorDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void registerClient(const std::string& client) override {
            _owner.record(std::string("KRXSettingsMigrator registerClient") + " " + client);
        }
        void migrate() override {
            _owner.record(std::string("KRXSettingsMigrator migrate"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // start() is the operation of many services here, so an entry is meaningful only with its
    // prefix: "KRXBSRManager start".
    class KRXBSRManagerDouble final : public KRXBSRManagerInterface {
    public:
        explicit KRXBSRManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXBSRManager start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Sets up no audio device, so a test can run on a machine that has none.
    class GXAudioDeviceManagerDouble final : public GXAudioDeviceManagerInterface {
    public:
        explicit GXAudioDeviceManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void initializeAudio() override {
            _owner.record(std::string("GXAudioDeviceManager initializeAudio"));
        }
        // Both setters accept a value and drop it without an entry. A test cannot find out from
        // this double whether a format or a quality was chosen.
        void setPreferredAudioFormat(int64_t) override {}
        void setAudioOutputQuality(int64_t) override {}

    private:
        RecordingStartupServices& _owner;
    };
    // Opens no connection. Stopping and starting again reads as start, stop, start in the list,
    // since no entry replaces an earlier one.
    class KRXPushNotificationServerDouble final : public KRXPushNotificationServerInterface {
    public:
        explicit KRXPushNotificationServerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // The flag is part of the entry, so a test tells a start with "YES" from one with "NO" by
        // comparing the full text, or ignores it by using callsStartingWith().
        void startWithQAEnvironment(bool qaEnvironment) override {
            _owner.record(std::string("KRXPushNotificationServer startWithQAEnvironment") + " " + (qaEnvironment ? "YES" : "NO"));
        }
        void stop() override {
            _owner.record(std::string("KRXPushNotificationServer stop"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Classes are registered by name as text, so no player class has to exist in the test program.
    class GXMediaPlayerRegistrationDouble final : public GXMediaPlayerRegistrationInterface {
    public:
        explicit GXMediaPlayerRegistrationDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void registerPlayerClass(const std::string& className) override {
            _owner.record(std::string("GXMediaPlayerRegistration registerPlayerClass") + " " + className);
        }
        // Gives nothing back in spite of its name, so the entry is the only trace that a player
        // was asked for.
        void makeMelviraAudioPlayer() override {
            _owner.record(std::string("GXMediaPlayerRegistration makeMelviraAudioPlayer"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Enabling has no effect beyond the entry, so no timer or screen of a screen saver comes from
    // here.
    class KRXScreenSaverManagerDouble final : public KRXScreenSaverManagerInterface {
    public:
        explicit KRXScreenSaverManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void enable() override {
            _owner.record(std::string("KRXScreenSaverManager enable"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    class KRXScreenSaverPhotosDouble final : public KRXScreenSaverPhotosInterface {
    public:
        explicit KRXScreenSaverPhotosDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // The one answer that is taken from `strings`. It is empty unless the test has stored a
        // type under this same text, and the question is recorded either way.
        std::string screenSaverTypeOfStoredCollection() override {
            _owner.record(std::string("KRXScreenSaverPhotos screenSaverTypeOfStoredCollection"));
            return _owner.stringAnswer("KRXScreenSaverPhotos screenSaverTypeOfStoredCollection");
        }
        // Does not alter the answer above: after this call the stored type is still what the test
        // has put into `strings`.
        void useDefaultPhotosCollection() override {
            _owner.record(std::string("KRXScreenSaverPhotos useDefaultPhotosCollection"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Holds no accounts. What a test can check is which class names were registered, and that this
    // was done before the accounts were set up.
    class GXAccountManagerDouble final : public GXAccountManagerInterface {
    public:
        explicit GXAccountManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // The archived name comes first and its replacement second, the order of the parameters.
        void substituteArchivedClassName(const std::string& archivedName, const std::string& className) override {
            _owner.record(std::string("GXAccountManager substituteArchivedClassName") + " " + archivedName + " " + className);
        }
        // The class comes before the type, so an entry reads from what is registered to what it is
        // registered for.
        void registerClassForType(const std::string& className, const std::string& type) override {
            _owner.record(std::string("GXAccountManager registerClassForType") + " " + className + " " + type);
        }
        void setupAccounts() override {
            _owner.record(std::string("GXAccountManager setupAccounts"));
        }
        // No account store of the platform is opened, so the accounts on the machine that runs the
        // test cannot influence it.
        void openPlatformAccountStore() override {
            _owner.record(std::string("GXAccountManager openPlatformAccountStore"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Managers are named as text and not created, one entry for each registration.
    class GXAuthenticationManagerDouble final : public GXAuthenticationManagerInterface {
    public:
        explicit GXAuthenticationManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void registerManager(const std::string& className) override {
            _owner.record(std::string("GXAuthenticationManager registerManager") + " " + className);
        }
        // No account has an authenticator here: the answer is null whichever account is passed,
        // and the question leaves no entry.
        pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount*) override { return nullptr; }

    private:
        RecordingStartupServices& _owner;
    };
    // Observes nothing after start(), so no sleep or wake event reaches a test through this
    // service.
    class KRXPowerManagementObserverDouble final : public KRXPowerManagementObserverInterface {
    public:
        explicit KRXPowerManagementObserverDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXPowerManagementObserver start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Takes the request to watch but never reports a change, so profiles stay as they are for the
    // whole test.
    class GXProfileManagerDouble final : public GXProfileManagerInterface {
    public:
        explicit GXProfileManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void startWatchingForConfigurationChanges() override {
            _owner.record(std::string("GXProfileManager startWatchingForConfigurationChanges"));
        }
        // No profile is installed, whichever identifier is asked for.
        bool hasProfileWithUUID(const std::string&) override { return false; }

    private:
        RecordingStartupServices& _owner;
    };
    // Takes part in two ways: start() is recorded only, while the welcome controller is an answer
    // that a test can supply.
    class KRXYDDeviceSetupManagerDouble final : public KRXYDDeviceSetupManagerInterface {
    public:
        explicit KRXYDDeviceSetupManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXYDDeviceSetupManager start"));
        }
        // The request is recorded before the answer is looked up, so "asked and got null" can be
        // told from "never asked". Null is the answer until a test puts a function under this text
        // in `controllers`.
        pf::Ref<GXController> makeSetupWelcomeController() override {
            _owner.record(std::string("KRXYDDeviceSetupManager makeSetupWelcomeController"));
            return _owner.controllerAnswer("KRXYDDeviceSetupManager makeSetupWelcomeController");
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Starts no real notification centre; only the moment of the request is kept.
    class KRXPFUserNotificationCenterDouble final : public KRXPFUserNotificationCenterInterface {
    public:
        explicit KRXPFUserNotificationCenterDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void startUserNotificationCenter() override {
            _owner.record(std::string("KRXPFUserNotificationCenter startUserNotificationCenter"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Reports no network changes of its own, so a test that needs one has to post or force it by
    // other means.
    class GXIPConfigurationDouble final : public GXIPConfigurationInterface {
    public:
        explicit GXIPConfigurationDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void startMonitoringNetworkChanges() override {
            _owner.record(std::string("GXIPConfiguration startMonitoringNetworkChanges"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // The manager can be started but has no player to offer.
    class KRXTapdeckManagerDouble final : public KRXTapdeckManagerInterface {
    public:
        explicit KRXTapdeckManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXTapdeckManager start"));
        }
        // Null each time and without an entry, so a caller that wants a player takes its path for
        // having none.
        pf::Ref<GXMediaPlayer> touchablePlayer() override { return nullptr; }

    private:
        RecordingStartupServices& _owner;
    };
    // Enables nothing, so no background work starts beside the test.
    class KRXBackgroundTasksDouble final : public KRXBackgroundTasksInterface {
    public:
        explicit KRXBackgroundTasksDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // The type is written as a decimal number, and each call leaves an entry: enabling types 0
        // and 1 gives two lines that end in "0" and "1".
        void enableBackgroundTasksOfType(int type) override {
            _owner.record(std::string("KRXBackgroundTasks enableBackgroundTasksOfType") + " " + std::to_string(type));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Records the check and makes no decision, so the demo mode never begins through this double.
    class KRXRetailDemoModeManagerDouble final : public KRXRetailDemoModeManagerInterface {
    public:
        explicit KRXRetailDemoModeManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void checkAndStart() override {
            _owner.record(std::string("KRXRetailDemoModeManager checkAndStart"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Only the registration is logged; the state of downloads is a fixed answer.
    class GXDownloadManagerDouble final : public GXDownloadManagerInterface {
    public:
        explicit GXDownloadManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void registerLumoraDownloadTestManager() override {
            _owner.record(std::string("GXDownloadManager registerLumoraDownloadTestManager"));
        }
        // With no downloads in progress, code that waits for them to end is not held back.
        bool downloadsInProgress() override { return false; }

    private:
        RecordingStartupServices& _owner;
    };
    // Collects nothing. A test that expects no usage reporting can check that
    // callsStartingWith("HNUsageReporterMonitor") is empty.
    class HNUsageReporterMonitorDouble final : public HNUsageReporterMonitorInterface {
    public:
        explicit HNUsageReporterMonitorDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("HNUsageReporterMonitor start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Registering and connecting are one operation in this interface and therefore one entry; no
    // server is contacted.
    class KRXHalvernDataClientDouble final : public KRXHalvernDataClientInterface {
    public:
        explicit KRXHalvernDataClientDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void registerWithDefaultServerAndConnect() override {
            _owner.record(std::string("KRXHalvernDataClient registerWithDefaultServerAndConnect"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Three independent operations share a prefix. callsStartingWith("KRXCloudClients") gathers
    // them in call order, while the full text picks out the data client or the radio client.
    class KRXCloudClientsDouble final : public KRXCloudClientsInterface {
    public:
        explicit KRXCloudClientsDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void updateCloudClientPlaybackResolution() override {
            _owner.record(std::string("KRXCloudClients updateCloudClientPlaybackResolution"));
        }
        void connectCloudDataClient() override {
            _owner.record(std::string("KRXCloudClients connectCloudDataClient"));
        }
        void connectRadioDataClient() override {
            _owner.record(std::string("KRXCloudClients connectRadioDataClient"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Watches no station; the entry "KRXRadioMonitor start" is its whole effect.
    class KRXRadioMonitorDouble final : public KRXRadioMonitorInterface {
    public:
        explicit KRXRadioMonitorDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXRadioMonitor start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Listens for no requests, so no port is taken on the machine that runs the test.
    class KRXServerRequestHandlerDouble final : public KRXServerRequestHandlerInterface {
    public:
        explicit KRXServerRequestHandlerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXServerRequestHandler start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // The one double whose calls change later answers: modes for categories go into the owner's
    // `accessModes` and are read back from there. The remaining setters only leave an entry.
    class GXParentalControlManagerDouble final : public GXParentalControlManagerInterface {
    public:
        explicit GXParentalControlManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // Access control is off, so what start-up shows is not restricted.
        bool accessControlEnabled() override { return false; }
        // Answers 0 for any asset and without an entry, whatever has been stored for categories.
        int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
        void installRatingDatabase() override {
            _owner.record(std::string("GXParentalControlManager installRatingDatabase"));
        }
        // Returns a copy of the owner's list, so the caller may change its own without affecting
        // the next answer.
        std::vector<int64_t> ratingSystemIDs() override {
            _owner.record(std::string("GXParentalControlManager ratingSystemIDs"));
            return _owner.ratingSystems;
        }
        void setAccessModeForApplianceCategoryIdentifier(int32_t mode, const std::string& appliance, const std::string& category) override {
            // The mode comes before the names although they are the key: mode 2 for appliance
            // "movies" and category "rent" ends in "2 movies rent".
            _owner.record(std::string("GXParentalControlManager setAccessModeForApplianceCategoryIdentifier") + " " + std::to_string(mode) + " " + appliance + " " + category);
            // Creates the pair on first use and overwrites it later. After modes 1 and 2 for the
            // same pair only 2 is stored, while `calls` still shows both.
            _owner.accessModes[{appliance, category}] = mode;
        }
        // Nothing stored answers 0, as for a category no channel gives a default.
        int32_t accessModeForApplianceCategoryIdentifier(const std::string& appliance, const std::string& category) override {
            _owner.record(std::string("GXParentalControlManager accessModeForApplianceCategoryIdentifier") + " " + appliance + " " + category);
            return _owner.storedAccessMode(appliance, category).value_or(0);
        }
        // Removes the pair, so storedAccessMode() gives no value afterwards, where storing 0 would
        // give 0. Clearing a pair that is not there changes nothing but still leaves an entry.
        void clearAccessModeforApplianceCategoryIdentifier(const std::string& appliance, const std::string& category) override {
            _owner.record(std::string("GXParentalControlManager clearAccessModeforApplianceCategoryIdentifier") + " " + appliance + " " + category);
            _owner.accessModes.erase({appliance, category});
        }
        // Not put into `accessModes`, which holds categories only; the mode for purchases can be
        // read from `calls` alone.
        void setAccessModeForPurchase(int32_t mode) override {
            _owner.record(std::string("GXParentalControlManager setAccessModeForPurchase") + " " + std::to_string(mode));
        }
        // Does not reorder or change the list that ratingSystemIDs() returns; the chosen
        // identifier is kept only as text.
        void setDefaultRatingSystemID(int64_t identifier) override {
            _owner.record(std::string("GXParentalControlManager setDefaultRatingSystemID") + " " + std::to_string(identifier));
        }
        void setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(int32_t mode, const std::string& mediaType, const std::vector<int64_t>& ratingSystemIDs, int thresholdRank) override {
            // Flattens four arguments into one line: mode 1, type "movie", systems {1, 2} and rank
            // 300 end in "1 movie 1,2 300". With an empty list two blanks stand between the type
            // and the rank.
            _owner.record(std::string("GXParentalControlManager setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank") + " " + std::to_string(mode) + " " + mediaType + " " + joinNumbers(ratingSystemIDs) + " " + std::to_string(thresholdRank));
        }
        // Has no rank or systems, so its entry is shorter than the one above; the long operation
        // names keep the two apart.
        void setExplicitAccessModeForMediaType(int32_t mode, const std::string& mediaType) override {
            _owner.record(std::string("GXParentalControlManager setExplicitAccessModeForMediaType") + " " + std::to_string(mode) + " " + mediaType);
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Watches no store, so a change made by a test elsewhere brings no call from here.
    class KRXKeyValueStoreUtilitiesDouble final : public KRXKeyValueStoreUtilitiesInterface {
    public:
        explicit KRXKeyValueStoreUtilitiesDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void startMonitoringDefaultStore() override {
            _owner.record(std::string("KRXKeyValueStoreUtilities startMonitoringDefaultStore"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Makes no store and no bookmark service, and so writes nothing to the cache directory it is
    // given.
    class KRXSyncingKeyValueStoreDouble final : public KRXSyncingKeyValueStoreInterface {
    public:
        explicit KRXSyncingKeyValueStoreDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // The keys are joined in the order given: domain "d", directory "/c" and keys {"a", "b"}
        // end in "d /c a,b". Without keys the entry ends in a blank, which an exact comparison has
        // to include.
        void makeStoreAndSetUpBookmarkService(const std::string& domain, const std::string& cacheDirectory, const std::vector<std::string>& resolvedKeys) override {
            _owner.record(std::string("KRXSyncingKeyValueStore makeStoreAndSetUpBookmarkService") + " " + domain + " " + cacheDirectory + " " + join(resolvedKeys));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Loads no favourites; the entry only marks the place of the service in the start order.
    class KRXFavoritesManagerDouble final : public KRXFavoritesManagerInterface {
    public:
        explicit KRXFavoritesManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXFavoritesManager start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Refreshes no podcasts, so a test needs neither a network nor a library for it.
    class KRXPodcastManagerDouble final : public KRXPodcastManagerInterface {
    public:
        explicit KRXPodcastManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXPodcastManager start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Whether an update is needed is not decided here: each request is recorded, and no periodic
    // task is started.
    class KRXRedDotCachingTaskDouble final : public KRXRedDotCachingTaskInterface {
    public:
        explicit KRXRedDotCachingTaskDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void startPeriodicUpdateTaskIfNeeded() override {
            _owner.record(std::string("KRXRedDotCachingTask startPeriodicUpdateTaskIfNeeded"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // The only double that makes an object by itself instead of asking the test for one.
    class QMDPlaybackManagerDouble final : public QMDPlaybackManagerInterface {
    public:
        explicit QMDPlaybackManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // A bare object and not null, so a caller that keeps the manager or checks for its
        // presence finds one. Each call makes a new one, and it has no playback behaviour.
        pf::Ref<pf::Object> makePlaybackManager() override {
            _owner.record(std::string("QMDPlaybackManager makePlaybackManager"));
            return pf::make<pf::Object>();
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Sets up no repositories, so the test root gets no cache folders from here.
    class KRXVideoCacheManagerDouble final : public KRXVideoCacheManagerInterface {
    public:
        explicit KRXVideoCacheManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void setupCacheRepositories() override {
            _owner.record(std::string("KRXVideoCacheManager setupCacheRepositories"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Looks for no updates; starting it is only recorded.
    class KRXSWUpdateDirectorDouble final : public KRXSWUpdateDirectorInterface {
    public:
        explicit KRXSWUpdateDirectorDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXSWUpdateDirector start"));
        }
        // Fixed at false and without an entry, so update checks are not reported as held back
        // during a test.
        bool areUpdateChecksHeldOff() override { return false; }

    private:
        RecordingStartupServices& _owner;
    };
    // Speaks nothing and keeps no setting; the entry is all that start() does.
    class GXSaylineDouble final : public GXSaylineInterface {
    public:
        explicit GXSaylineDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("GXSayline start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Starts no agent, so no process or connection outlives the test because of it.
    class HNOlventAgentDouble final : public HNOlventAgentInterface {
    public:
        explicit HNOlventAgentDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("HNOlventAgent start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Kept apart from GXMediaPlayerRegistration, which records the request for the audio player:
    // this one shows only when the manager was started.
    class KRXMelviraManagerDouble final : public KRXMelviraManagerInterface {
    public:
        explicit KRXMelviraManagerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("KRXMelviraManager start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Overrides start() alone. A request for the new features controller through this interface is
    // answered by the interface's own version and leaves no entry here.
    class HNMessagesControllerDouble final : public HNMessagesControllerInterface {
    public:
        explicit HNMessagesControllerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void start() override {
            _owner.record(std::string("HNMessagesController start"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Opens no library, so the path it receives need not exist.
    class KRXAssetLibraryDouble final : public KRXAssetLibraryInterface {
    public:
        explicit KRXAssetLibraryDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // The path ends the entry exactly as it was passed. A test that runs under a temporary
        // root has to build the expected text from that root.
        void initializeWithCachePath(const std::string& path) override {
            _owner.record(std::string("KRXAssetLibrary initializeWithCachePath") + " " + path);
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Loads no configuration, so nothing that depends on one is changed by this call.
    class KRXStoreBumperDouble final : public KRXStoreBumperInterface {
    public:
        explicit KRXStoreBumperDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void loadStoreBumperConfiguration() override {
            _owner.record(std::string("KRXStoreBumper loadStoreBumperConfiguration"));
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Touches no document model; the class that would observe it is known here by name only.
    class LMMLDOMInitializerDouble final : public LMMLDOMInitializerInterface {
    public:
        explicit LMMLDOMInitializerDouble(RecordingStartupServices& owner) : _owner(owner) {}
        // One entry for each observer, in the order of adding, so a test can compare the list of
        // names directly.
        void addNodeDeregistrationObserverNamed(const std::string& name) override {
            _owner.record(std::string("LMMLDOMInitializer addNodeDeregistrationObserverNamed") + " " + name);
        }

    private:
        RecordingStartupServices& _owner;
    };
    // Decides through its answers which screens follow the boot. The yes or no comes from `yes`
    // and the screens from `controllers`, so a test normally sets both for a screen that it wants
    // to see.
    class HNPostBootScreensDouble final : public HNPostBootScreensInterface {
    public:
        explicit HNPostBootScreensDouble(RecordingStartupServices& owner) : _owner(owner) {}
        void autoshowConferenceRoomDisplayIfNeeded() override {
            _owner.record(std::string("HNPostBootScreens autoshowConferenceRoomDisplayIfNeeded"));
        }
        // Reads as not needed until the test adds this text to `yes`; the question itself is
        // recorded in both cases.
        bool privacyNoticeNeedsToBeShown() override {
            _owner.record(std::string("HNPostBootScreens privacyNoticeNeedsToBeShown"));
            return _owner.boolAnswer("HNPostBootScreens privacyNoticeNeedsToBeShown");
        }
        // The key here is not the one of the question above. A test that only says yes to that one
        // gets a null controller from this call.
        pf::Ref<GXController> makePrivacyNoticeController() override {
            _owner.record(std::string("HNPostBootScreens makePrivacyNoticeController"));
            return _owner.controllerAnswer("HNPostBootScreens makePrivacyNoticeController");
        }
        // The messages interface has an operation of the same name. The prefix shows that the
        // controller was asked for through the post-boot screens, and a function stored under it
        // serves this path alone.
        pf::Ref<GXController> makeNewFeaturesController() override {
            _owner.record(std::string("HNPostBootScreens makeNewFeaturesController"));
            return _owner.controllerAnswer("HNPostBootScreens makeNewFeaturesController");
        }

    private:
        RecordingStartupServices& _owner;
    };

    // The doubles are held by value and need no clean-up of their own. They are declared after
    // `calls` and the answers, so they are destroyed before the data that their records and
    // lookups go to. The order here has to match the constructor's list, or compilers warn that
    // members are initialised in another order than written.
    DeviceDouble _device;
    RemoteDouble _remote;
    HNTivorelServicesDouble _hNTivorelServices;
    TVPeripheralManagerDouble _tVPeripheralManager;
    HNTimeKeepingDouble _hNTimeKeeping;
    HNFileSystemUpgradeDouble _hNFileSystemUpgrade;
    KRXTimeZoneUtilityDouble _kRXTimeZoneUtility;
    VQLumoraContextDouble _vQLumoraContext;
    VQLumoraUtilitiesDouble _vQLumoraUtilities;
    VQLumoraStreamingMediaAssetDouble _vQLumoraStreamingMediaAsset;
    KRXLNSManagerDouble _kRXLNSManager;
    KRXSettingsMigratorDouble _kRXSettingsMigrator;
    KRXBSRManagerDouble _kRXBSRManager;
    GXAudioDeviceManagerDouble _gXAudioDeviceManager;
    KRXPushNotificationServerDouble _kRXPushNotificationServer;
    GXMediaPlayerRegistrationDouble _gXMediaPlayerRegistration;
    KRXScreenSaverManagerDouble _kRXScreenSaverManager;
    KRXScreenSaverPhotosDouble _kRXScreenSaverPhotos;
    GXAccountManagerDouble _gXAccountManager;
    GXAuthenticationManagerDouble _gXAuthenticationManager;
    KRXPowerManagementObserverDouble _kRXPowerManagementObserver;
    GXProfileManagerDouble _gXProfileManager;
    KRXYDDeviceSetupManagerDouble _kRXYDDeviceSetupManager;
    KRXPFUserNotificationCenterDouble _kRXPFUserNotificationCenter;
    GXIPConfigurationDouble _gXIPConfiguration;
    KRXTapdeckManagerDouble _kRXTapdeckManager;
    KRXBackgroundTasksDouble _kRXBackgroundTasks;
    KRXRetailDemoModeManagerDouble _kRXRetailDemoModeManager;
    GXDownloadManagerDouble _gXDownloadManager;
    HNUsageReporterMonitorDouble _hNUsageReporterMonitor;
    KRXHalvernDataClientDouble _kRXHalvernDataClient;
    KRXCloudClientsDouble _kRXCloudClients;
    KRXRadioMonitorDouble _kRXRadioMonitor;
    KRXServerRequestHandlerDouble _kRXServerRequestHandler;
    GXParentalControlManagerDouble _gXParentalControlManager;
    KRXKeyValueStoreUtilitiesDouble _kRXKeyValueStoreUtilities;
    KRXSyncingKeyValueStoreDouble _kRXSyncingKeyValueStore;
    KRXFavoritesManagerDouble _kRXFavoritesManager;
    KRXPodcastManagerDouble _kRXPodcastManager;
    KRXRedDotCachingTaskDouble _kRXRedDotCachingTask;
    QMDPlaybackManagerDouble _qMDPlaybackManager;
    KRXVideoCacheManagerDouble _kRXVideoCacheManager;
    KRXSWUpdateDirectorDouble _kRXSWUpdateDirector;
    GXSaylineDouble _gXSayline;
    HNOlventAgentDouble _hNOlventAgent;
    KRXMelviraManagerDouble _kRXMelviraManager;
    HNMessagesControllerDouble _hNMessagesController;
    KRXAssetLibraryDouble _kRXAssetLibrary;
    KRXStoreBumperDouble _kRXStoreBumper;
    LMMLDOMInitializerDouble _lMMLDOMInitializer;
    HNPostBootScreensDouble _hNPostBootScreens;
};
