#include "Duzuraz/DuzurazFacadeHost.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazFacadeAPI.h"
#include "Duzuraz/HttpCookieManager.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Thread.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// A check asked off the main thread: answered there, or abandoned (its wait over, or the bridge
// coming down), when the main thread's block does nothing.
struct DuzurazFacadeHost::PendingPINCheck {
    std::mutex lock;
    std::condition_variable answered;
    std::optional<GXPasscodeCheck> check;
    bool abandoned = false;
};

// The library resolves this under the box root itself, so it gets the box path.
std::string DuzurazFacadeHost::dataDirectory() const { return Duzuraz::sharedInstance()->dataDirectory().value_or(""); }

std::string DuzurazFacadeHost::esn() const { return Duzuraz::sharedInstance()->esn().value_or(""); }

bool DuzurazFacadeHost::vimmera() const { return Duzuraz::sharedInstance()->vimmera(); }

void DuzurazFacadeHost::deleteAllCookies() { HttpCookieManager::sharedInstance()->deleteAllCookies(); }

std::optional<std::string> DuzurazFacadeHost::deviceLanguage() const {
    return Duzuraz::sharedInstance()->deviceLanguage();
}

std::optional<std::string> DuzurazFacadeHost::softwareVersion() const {
    return Duzuraz::sharedInstance()->softwareVersion();
}

uint32_t DuzurazFacadeHost::certificationVersion() const { return Duzuraz::sharedInstance()->certificationVersion(); }

std::optional<std::map<std::string, std::vector<int64_t>>> DuzurazFacadeHost::contentProfiles() const {
    const pf::Value profiles = Duzuraz::sharedInstance()->contentProfiles();
    if (profiles.count() == 0) return std::nullopt;
    std::map<std::string, std::vector<int64_t>> out;
    for (const std::string& type : profiles.allKeys())
        for (const pf::Value& number : profiles[type].arrayValue()) out[type].push_back(number.intValue());
    return out;
}

std::string DuzurazFacadeHost::zadoCAFilePath() const { return Duzuraz::sharedInstance()->zadoCAFilePath(); }

bool DuzurazFacadeHost::isLoggingToConsole() const { return Duzuraz::sharedInstance()->isLoggingToConsole(); }

std::string DuzurazFacadeHost::zadoServerUrl() const {
    if (std::optional<std::string> url = Duzuraz::sharedInstance()->zadoServerUrl()) return *url;
    return DuzurazHost::zadoServerUrl();
}

std::optional<std::string> DuzurazFacadeHost::userAgentApplicationVersion() const {
    return Duzuraz::sharedInstance()->userAgentApplicationVersion();
}

void DuzurazFacadeHost::setUserAccountPreferredLanguages(std::vector<std::string> languages) {
    Duzuraz::sharedInstance()->setUserAccountPreferredLanguages(std::move(languages));
}

int DuzurazFacadeHost::runtimeState() const { return Duzuraz::sharedInstance()->runtimeState(); }

bool DuzurazFacadeHost::tryLockPing() { return Duzuraz::sharedInstance()->tryLockPing(); }

void DuzurazFacadeHost::unlockPing() { Duzuraz::sharedInstance()->unlockPing(); }

void DuzurazFacadeHost::objectsync() {
    {
        std::lock_guard guard(mPINChecksLock);
        mBridgeClosing = false;
    }
    DuzurazFacadeAPI::sharedInstance()->objectsync();
}

void DuzurazFacadeHost::writeResponse(std::string json) { DuzurazFacadeAPI::sharedInstance()->writeResponse(json); }

void DuzurazFacadeHost::cleanup() {
    {
        std::lock_guard guard(mPINChecksLock);
        mBridgeClosing = true;
        for (const std::shared_ptr<PendingPINCheck>& pending : mPINChecks) {
            std::lock_guard checkGuard(pending->lock);
            pending->abandoned = true;
            pending->answered.notify_all();
        }
    }
    DuzurazFacadeAPI::sharedInstance()->cleanup();
}

namespace {

// A setting of the applied configuration, the library's own default until there is one.
int applied(std::optional<int64_t> value, int fallback) {
    if (!value) return fallback;
    return static_cast<int>(std::clamp<int64_t>(*value, INT32_MIN, INT32_MAX));
}

bool appliedSwitch(bool (Duzuraz::*value)() const, bool fallback) {
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    return facade->configurationApplied() ? (facade.get()->*value)() : fallback;
}

}  // namespace

bool DuzurazFacadeHost::http500RetriesMethod() const {
    return appliedSwitch(&Duzuraz::http500RetriesMethod, DuzurazHost::http500RetriesMethod());
}

bool DuzurazFacadeHost::contentHeaderCacheEnabled() const {
    return appliedSwitch(&Duzuraz::contentHeaderCacheEnabled, DuzurazHost::contentHeaderCacheEnabled());
}

int DuzurazFacadeHost::manifestExpirationInSeconds() const {
    return applied(Duzuraz::sharedInstance()->manifestExpirationInSeconds(), DuzurazHost::manifestExpirationInSeconds());
}

int DuzurazFacadeHost::headerDownloaderCacheSize() const {
    return applied(Duzuraz::sharedInstance()->headerDownloaderCacheSize(), DuzurazHost::headerDownloaderCacheSize());
}

int DuzurazFacadeHost::prefetchTimeoutInSeconds() const {
    return applied(Duzuraz::sharedInstance()->prefetchTimeoutInSeconds(), DuzurazHost::prefetchTimeoutInSeconds());
}

int DuzurazFacadeHost::connectTimeoutMS() const {
    return applied(Duzuraz::sharedInstance()->connectTimeoutMS(), DuzurazHost::connectTimeoutMS());
}

int DuzurazFacadeHost::connectTimeoutSlowMS() const {
    return applied(Duzuraz::sharedInstance()->connectTimeoutSlowMS(), DuzurazHost::connectTimeoutSlowMS());
}

int DuzurazFacadeHost::connectRetries() const {
    return applied(Duzuraz::sharedInstance()->connectRetries(), DuzurazHost::connectRetries());
}

bool DuzurazFacadeHost::roundForTargetDuration() const {
    return appliedSwitch(&Duzuraz::roundForTargetDuration, DuzurazHost::roundForTargetDuration());
}

bool DuzurazFacadeHost::stallNotificationIntrplay() const {
    return appliedSwitch(&Duzuraz::stallNotificationIntrplay, DuzurazHost::stallNotificationIntrplay());
}

void DuzurazFacadeHost::unsupportedSWVersion(std::optional<std::string> userText) {
    Duzuraz::sharedInstance()->unsupportedSWVersion(userText);
}

void DuzurazFacadeHost::updateStaleCredentials() { (void)Duzuraz::sharedInstance()->updateStaleCredentials(); }

void DuzurazFacadeHost::forceLogoutUser(bool notify) { Duzuraz::sharedInstance()->forceLogoutUser(notify); }

void DuzurazFacadeHost::postLoginFailure() { Duzuraz::sharedInstance()->postLoginFailure(); }

namespace {

GXPasscodeCheck verifyPIN(const std::string& pin) {
    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    return parental ? parental->verifyPasscode(pin) : GXPasscodeCheck{};
}

}  // namespace

// The bridge asks on its own thread; the parental manager keeps its count and lock-out on the
// main thread, where the passcode screens ask it too. The wait is bounded: at the program's end
// the main loop may have stopped, and a check still under way must be answered all the same
// (refused).
duzuraz::DZErrors DuzurazFacadeHost::checkParentalControlPIN(const std::string& pin) {
    std::optional<GXPasscodeCheck> check;
    if (pf::Thread::isMainThread()) {
        check = verifyPIN(pin);
    } else {
        auto pending = std::make_shared<PendingPINCheck>();
        {
            std::lock_guard guard(mPINChecksLock);
            if (mBridgeClosing) return duzuraz::DZErr_Bad;
            mPINChecks.push_back(pending);
        }
        pf::DispatchQueue::main()->async([pending, entry = pin]() mutable {
            {
                std::lock_guard guard(pending->lock);
                if (pending->abandoned) return;
            }
            const GXPasscodeCheck result = verifyPIN(entry);
            std::fill(entry.begin(), entry.end(), '\0');
            std::lock_guard guard(pending->lock);
            pending->check = result;
            pending->answered.notify_all();
        });
        {
            std::unique_lock guard(pending->lock);
            (void)pending->answered.wait_for(guard, mPINCheckWait,
                                             [&] { return pending->check.has_value() || pending->abandoned; });
            if (pending->check) check = pending->check;
            else pending->abandoned = true;
        }
        std::lock_guard guard(mPINChecksLock);
        std::erase(mPINChecks, pending);
    }
    return check && check->result == GXPasscodeCheck::Result::Accepted ? duzuraz::DZErr_OK : duzuraz::DZErr_Bad;
}

size_t DuzurazFacadeHost::pinChecksWaitingForTesting() {
    std::lock_guard guard(mPINChecksLock);
    return mPINChecks.size();
}
