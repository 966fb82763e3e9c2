#pragma once

#include "vaz/vurozu-device/velorn/ISystem.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <memory>
#include <set>
#include <string>

namespace duzuraz::systemcontrol {

// The one door to the device system: its facts and storage, and its change events passed on to
// the registered listeners.
class SystemControl {
public:
    class Listener {
    public:
        explicit Listener(SystemControl* control = nullptr);
        virtual ~Listener();
        virtual void capabilityChanged() = 0;
        virtual void videoOutputResolutionChanged() = 0;
        virtual void screensaverStateChanged() = 0;
        virtual void languageChanged() = 0;
        virtual void parentalControlRatingChanged() = 0;
        virtual void notifyParentalControlAuthResult(bool success) = 0;
        virtual void commandReceived(const std::string& command) = 0;

        SystemControl* systemControl() const { return mSystemControl; }

    private:
        friend class SystemControl;
        SystemControl* mSystemControl = nullptr;
    };

    class EventDispatcher : public device::ISystem::EventDispatcher {
    public:
        explicit EventDispatcher(SystemControl* control) : mControl(control) {}
        void capabilityChanged() override;
        void videoOutputResolutionChanged() override;
        void screensaverStateChanged() override;
        void languageChanged() override;
        void parentalControlRatingChanged() override;
        void notifyParentalControlAuthResult(bool success) override;
        void commandReceived(const std::string& command) override;

    private:
        template <typename Call>
        void dispatch(Call call);
        SystemControl* mControl;
    };

    SystemControl();
    virtual ~SystemControl();
    SystemControl(const SystemControl&) = delete;
    SystemControl& operator=(const SystemControl&) = delete;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    virtual bool isSubtitleSupported(const std::string& a, const std::string& b, const std::string& c);
    virtual bool isScreensaverOn();
    virtual void store(const device::ISystem::Map& entries);
    virtual void storeEncrypted(const device::ISystem::Map& entries);
    virtual device::ISystem::Map load();
    virtual device::ISystem::Map loadEncrypted();
    virtual void setRegistered(bool registered);
    virtual std::string getEsn();
    // The device family part of the ESN.
    virtual std::string getEsnPrefix();
    virtual bool getDeviceModel(std::string& model);
    virtual std::string getLanguage();
    virtual device::ISystem::Capability getCapability();
    virtual uint32_t getCertificationVersion();
    virtual std::string getSoftwareVersion();
    virtual time_t getDrmTime();
    virtual uint32_t getAuthenticationType();
    virtual int32_t getParentalControlOverrideType();
    virtual bool getVideoOutputResolution(uint32_t& width, uint32_t& height);
    virtual void notifyApplicationState(device::ISystem::ApplicationState state);
    virtual DZErrors getParentalControlRating(uint32_t& rating);
    virtual DZErrors showParentalControlAuthDialog(uint32_t rating);
    virtual DZErrors checkParentalControlPIN(const std::string& pin);

    static std::string esnPrefixOf(const std::string& esn);

private:
    std::shared_ptr<device::ISystem> mSystem;
    std::shared_ptr<EventDispatcher> mDispatcher;
    DURAdiroz::Mutex mMutex;
    std::set<Listener*> mListeners;
};

class SystemControlRegistry {
public:
    static void setSystemControl(std::shared_ptr<SystemControl> control);
    static std::shared_ptr<SystemControl> getSystemControl();
};

}  // namespace duzuraz::systemcontrol
