#include "Duzuraz/DuzurazFacadeHost.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazFacadeAPI.h"

// The library resolves this under the box root itself, so it gets the box path.
std::string DuzurazFacadeHost::dataDirectory() const { return Duzuraz::sharedInstance()->dataDirectory().value_or(""); }

std::string DuzurazFacadeHost::esn() const { return Duzuraz::sharedInstance()->esn().value_or(""); }

bool DuzurazFacadeHost::vimmera() const { return Duzuraz::sharedInstance()->vimmera(); }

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

void DuzurazFacadeHost::objectsync() { DuzurazFacadeAPI::sharedInstance()->objectsync(); }

void DuzurazFacadeHost::writeResponse(std::string json) { DuzurazFacadeAPI::sharedInstance()->writeResponse(json); }

void DuzurazFacadeHost::cleanup() { DuzurazFacadeAPI::sharedInstance()->cleanup(); }
