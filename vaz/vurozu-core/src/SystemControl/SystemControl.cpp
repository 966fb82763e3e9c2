#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"

#include <mutex>
#include <utility>

namespace duzuraz::systemcontrol {

using DURAdiroz::ScopedLock;

SystemControl::Listener::Listener(SystemControl* control) {
    if (control) control->addListener(this);
}

SystemControl::Listener::~Listener() {
    if (mSystemControl) mSystemControl->removeListener(this);
}

template <typename Call>
void SystemControl::EventDispatcher::dispatch(Call call) {
    ScopedLock guard(mControl->mMutex);
    for (Listener* listener : mControl->mListeners) call(listener);
}

void SystemControl::EventDispatcher::capabilityChanged() {
    dispatch([](Listener* l) { l->capabilityChanged(); });
}
void SystemControl::EventDispatcher::videoOutputResolutionChanged() {
    dispatch([](Listener* l) { l->videoOutputResolutionChanged(); });
}
void SystemControl::EventDispatcher::screensaverStateChanged() {
    dispatch([](Listener* l) { l->screensaverStateChanged(); });
}
void SystemControl::EventDispatcher::languageChanged() {
    dispatch([](Listener* l) { l->languageChanged(); });
}
void SystemControl::EventDispatcher::parentalControlRatingChanged() {
    dispatch([](Listener* l) { l->parentalControlRatingChanged(); });
}
void SystemControl::EventDispatcher::notifyParentalControlAuthResult(bool success) {
    dispatch([success](Listener* l) { l->notifyParentalControlAuthResult(success); });
}
void SystemControl::EventDispatcher::commandReceived(const std::string& command) {
    dispatch([&command](Listener* l) { l->commandReceived(command); });
}

SystemControl::SystemControl()
    : mSystem(device::DeviceLib::getSystem()), mDispatcher(std::make_shared<EventDispatcher>(this)) {
    PF_CHECK(mSystem);
    mSystem->init(mDispatcher);
}

SystemControl::~SystemControl() {
    {
        ScopedLock guard(mMutex);
        for (Listener* listener : mListeners) listener->mSystemControl = nullptr;
        mListeners.clear();
        mSystem->shutdown();
    }
    mDispatcher.reset();
    mSystem.reset();
}

void SystemControl::addListener(Listener* listener) {
    PF_CHECK(listener);
    PF_CHECK(!listener->mSystemControl);
    ScopedLock guard(mMutex);
    listener->mSystemControl = this;
    mListeners.insert(listener);
}

void SystemControl::removeListener(Listener* listener) {
    PF_CHECK(listener);
    if (listener->mSystemControl != this) return;
    ScopedLock guard(mMutex);
    listener->mSystemControl = nullptr;
    mListeners.erase(listener);
}

bool SystemControl::isSubtitleSupported(const std::string& a, const std::string& b, const std::string& c) {
    return mSystem->isSubtitleSupported(a, b, c);
}
bool SystemControl::isScreensaverOn() { return mSystem->isScreensaverOn(); }
void SystemControl::store(const device::ISystem::Map& entries) { mSystem->store(entries); }
void SystemControl::storeEncrypted(const device::ISystem::Map& entries) { mSystem->storeEncrypted(entries); }
device::ISystem::Map SystemControl::load() { return mSystem->load(); }
device::ISystem::Map SystemControl::loadEncrypted() { return mSystem->loadEncrypted(); }
void SystemControl::setRegistered(bool registered) { mSystem->setRegistered(registered); }
std::string SystemControl::getEsn() { return mSystem->getEsn(); }
std::string SystemControl::getEsnPrefix() { return esnPrefixOf(getEsn()); }
bool SystemControl::getDeviceModel(std::string& model) { return mSystem->getDeviceModel(model); }
std::string SystemControl::getLanguage() { return mSystem->getLanguage(); }
device::ISystem::Capability SystemControl::getCapability() { return mSystem->getCapability(); }
uint32_t SystemControl::getCertificationVersion() { return mSystem->getCertificationVersion(); }
std::string SystemControl::getSoftwareVersion() { return mSystem->getSoftwareVersion(); }
time_t SystemControl::getDrmTime() { return mSystem->getDrmTime(); }
uint32_t SystemControl::getAuthenticationType() { return mSystem->getAuthenticationType(); }
int32_t SystemControl::getParentalControlOverrideType() { return mSystem->getParentalControlOverrideType(); }
bool SystemControl::getVideoOutputResolution(uint32_t& width, uint32_t& height) {
    return mSystem->getVideoOutputResolution(width, height);
}
void SystemControl::notifyApplicationState(device::ISystem::ApplicationState state) {
    mSystem->notifyApplicationState(state);
}
DZErrors SystemControl::getParentalControlRating(uint32_t& rating) { return mSystem->getParentalControlRating(rating); }
DZErrors SystemControl::showParentalControlAuthDialog(uint32_t rating) {
    return mSystem->showParentalControlAuthDialog(rating);
}
DZErrors SystemControl::checkParentalControlPIN(const std::string& pin) { return mSystem->checkParentalControlPIN(pin); }

std::string SystemControl::esnPrefixOf(const std::string& esn) {
    struct Prefix { const char* begins; const char* result; };
    static const Prefix kPrefixes[] = {
        {"1", "12-Roku"}, {"2", "12-Roku"}, {"C0", "C0"}, {"D0", "D0"},
        {"LGE-BD30", "LGE-BD30"}, {"LGE-BD36", "LGE-BD36"}, {"LGE-BD37", "LGE-BD37"},
        {"LGE-BD39", "LGE-BD39"}, {"LGE-HB9", "LGE-HB9"}, {"SDK-", "SDK-"},
        {"SEC-BD-P2500", "SEC-BD-P2500"}, {"SLDELK-", "SLDELK"}, {"SLW32-", "SLW32"},
        {"SLW64-", "SLW64"}, {"SSBDAB", "SSBDAB"}, {"SSBDBA", "SSBDBA"}, {"SSBDBB", "SSBDBB"},
        {"SSBDBC", "SSBDBC"}, {"SSBDCA", "SSBDCA"}, {"SSBDCB", "SSBDCB"}, {"SSBDCC", "SSBDCC"},
        {"SSBDCD", "SSBDCD"}, {"SSBDCE", "SSBDCE"}, {"SSBDDA", "SSBDDA"}, {"SSBDEA", "SSBDEA"},
        {"TIVO648", "TIVO648"}, {"TIVO652", "TIVO652"}, {"TIVO658", "TIVO658"},
        {"TIVO6E8", "TIVO6E8"}, {"TIVO6F2", "TIVO6F2"}, {"TIVO6F8", "TIVO6F8"},
        {"TIVO746", "TIVO746"}, {"TIVO748", "TIVO748"}, {"TIVO7F6", "TIVO7F6"},
        {"TIVO7F8", "TIVO7F8"}, {"X509Test-", "X509Test"}, {"XBLIVE-", "XBLIVE"},
    };
    for (const Prefix& prefix : kPrefixes)
        if (esn.rfind(prefix.begins, 0) == 0) return prefix.result;
    return esn.substr(0, 10);
}

namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SystemControl>& registered() {
    static std::shared_ptr<SystemControl> control;
    return control;
}

}  // namespace

void SystemControlRegistry::setSystemControl(std::shared_ptr<SystemControl> control) {
    std::shared_ptr<SystemControl> previous;
    {
        std::lock_guard guard(registryMutex());
        previous = std::exchange(registered(), std::move(control));
    }
    // `previous` goes here, outside the registry lock, in case its teardown reads the registry.
}

std::shared_ptr<SystemControl> SystemControlRegistry::getSystemControl() {
    std::lock_guard guard(registryMutex());
    return registered();
}

}  // namespace duzuraz::systemcontrol
