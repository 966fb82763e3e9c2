#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/Utilities/SocketManager.h"
#include "vaz/vurozu-core/src/Utilities/StringTokenizer.h"

namespace duzuraz::config {

using DURAdiroz::ScopedLock;

std::string trustStoreHash(const std::string& trustStore);

SystemData::SystemData() : mConfiguration(Configuration::getInstance()) {
    mZadoUrl = kDefaultZadoUrl;
    mEncryptionType = FULL_ENCRYPTION;
    reset();
    const std::string stored = appTrustStore();
    ScopedLock configuration(*mConfiguration);
    ScopedLock guard(mCertMutex);
    mTrustStoreHash = stored.empty() ? std::string() : trustStoreHash(stored);
}

SystemData::~SystemData() {
    ScopedLock guard(mListenersMutex);
    const std::set<SystemDataListener*> listeners = mListeners;
    for (SystemDataListener* listener : listeners) listener->mSystemData = nullptr;
    mListeners.clear();
}

void SystemData::reset() {
    ScopedLock guard(mDataMutex);
    mXid = 0;
    mNetType = "unknown";
    mRetryControl = 0;
    mMinTimeout = 20;
    mLogInterval = 60;
    mMaxLogSize = 8000000;
    mLogLevel = 0;
    mServerTimeOffset = 0;
    mSendHeartbeats = false;
    mHeartbeatInterval = 600;
    mTestDriverAddress = 0;
}

void SystemData::addListener(SystemDataListener* listener) {
    PF_CHECK(listener && "listener");
    PF_CHECK(!listener->mSystemData && "!listener->mSystemData");
    ScopedLock guard(mListenersMutex);
    mListeners.insert(listener);
    listener->mSystemData = this;
}

void SystemData::removeListener(SystemDataListener* listener) {
    PF_CHECK(listener && "listener");
    if (listener->mSystemData != this) return;
    ScopedLock guard(mListenersMutex);
    mListeners.erase(listener);
    listener->mSystemData = nullptr;
}

void SystemData::notifyListeners(SystemDataKey::Key key) {
    ScopedLock guard(mListenersMutex);
    for (SystemDataListener* listener : mListeners) listener->datumChanged(key);
}

template <typename T>
void SystemData::setAndAnnounce(T& datum, const T& value, SystemDataKey::Key key) {
    {
        ScopedLock guard(mDataMutex);
        if (datum == value) return;
        datum = value;
    }
    notifyListeners(key);
}

std::string SystemData::zadoUrl() { return readLocked(mZadoUrl); }
void SystemData::setZadoUrl(const std::string& url) { setAndAnnounce(mZadoUrl, url, SystemDataKey::ZadoUrl); }

SystemData::EncryptionType SystemData::encryptionType() { return readLocked(mEncryptionType); }
void SystemData::setEncryptionType(EncryptionType type) {
    setAndAnnounce(mEncryptionType, type, SystemDataKey::EncryptionType);
}

int32_t SystemData::authenticationType() {
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    return control ? static_cast<int32_t>(control->getAuthenticationType()) : 7;
}

std::string SystemData::esn() {
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    return control ? control->getEsn() : std::string();
}

std::string SystemData::softwareVersion() {
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    return control ? control->getSoftwareVersion() : std::string();
}

std::string SystemData::uiVersion() { return mConfiguration->get<std::string>(SystemKeys::UiVersion); }
void SystemData::setUIVersion(const std::string& version) { mConfiguration->set(SystemKeys::UiVersion, version, false); }

uint32_t SystemData::certificationVersion() {
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    return control ? control->getCertificationVersion() : 0;
}

uint32_t SystemData::systemTime() {
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    ScopedLock guard(mDataMutex);
    return control ? static_cast<uint32_t>(control->getDrmTime()) : 0;
}

void SystemData::setServerTime(uint32_t serverTime) {
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    if (!control) return;
    ScopedLock guard(mDataMutex);
    mServerTimeOffset = static_cast<int64_t>(control->getDrmTime()) - static_cast<int64_t>(serverTime);
}

uint32_t SystemData::predictedServerTime() {
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    if (!control) return 0;
    ScopedLock guard(mDataMutex);
    return static_cast<uint32_t>(static_cast<int64_t>(control->getDrmTime()) - mServerTimeOffset);
}

void SystemData::setXid(uint64_t xid) {
    ScopedLock guard(mDataMutex);
    mXid = xid;
}
uint64_t SystemData::xid() { return readLocked(mXid); }

void SystemData::setNetType(const std::string& type) {
    ScopedLock guard(mDataMutex);
    mNetType = type;
}
std::string SystemData::netType() { return readLocked(mNetType); }

void SystemData::setInterfaceMap(const util::NetworkType::InterfaceMap& interfaces) {
    ScopedLock guard(mDataMutex);
    mInterfaceMap = interfaces;
}
util::NetworkType::InterfaceMap SystemData::interfaceMap() { return readLocked(mInterfaceMap); }


std::vector<std::string> SystemData::languagePreferences() {
    std::vector<std::string> languages;
    util::StringTokenizer::tokenize(mConfiguration->get<std::string>(UserKeys::LanguagePreferences), languages, ",");
    return languages;
}

void SystemData::setLanguagePreferences(const std::vector<std::string>& languages) {
    std::string joined;
    for (size_t i = 0; i < languages.size(); ++i) {
        if (i) joined += ',';
        joined += languages[i];
    }
    mConfiguration->set(UserKeys::LanguagePreferences, joined, false);
}

std::vector<std::pair<std::string, std::string>> SystemData::playbackSessionParams() { return readLocked(mPlaybackSessionParams); }
void SystemData::setPlaybackSessionParams(const std::vector<std::pair<std::string, std::string>>& params) {
    ScopedLock guard(mDataMutex);
    mPlaybackSessionParams = params;
}

uint32_t SystemData::retryControl() { return readLocked(mRetryControl); }
void SystemData::setRetryControl(uint32_t value) { setAndAnnounce(mRetryControl, value, SystemDataKey::RetryControl); }

uint32_t SystemData::minTimeout() { return readLocked(mMinTimeout); }
void SystemData::setMinTimeout(uint32_t value) { setAndAnnounce(mMinTimeout, value, SystemDataKey::MinTimeout); }

uint32_t SystemData::logInterval() { return readLocked(mLogInterval); }
void SystemData::setLogInterval(uint32_t value) { setAndAnnounce(mLogInterval, value, SystemDataKey::LogInterval); }

uint32_t SystemData::maxLogSize() { return readLocked(mMaxLogSize); }
void SystemData::setMaxLogSize(uint32_t value) { setAndAnnounce(mMaxLogSize, value, SystemDataKey::MaxLogSize); }

int32_t SystemData::logLevel() { return readLocked(mLogLevel); }
void SystemData::setLogLevel(int32_t value) { setAndAnnounce(mLogLevel, value, SystemDataKey::LogLevel); }

bool SystemData::sendHeartbeats() { return readLocked(mSendHeartbeats); }
void SystemData::setSendHeartbeats(bool value) { setAndAnnounce(mSendHeartbeats, value, SystemDataKey::SendHeartbeats); }

uint32_t SystemData::testDriverAddress() { return readLocked(mTestDriverAddress); }
void SystemData::setTestDriverAddress(uint32_t value) { setAndAnnounce(mTestDriverAddress, value, SystemDataKey::TestDriverAddress); }

uint32_t SystemData::heartbeatInterval() { return readLocked(mHeartbeatInterval); }
void SystemData::setHeartbeatInterval(uint32_t seconds) {
    ScopedLock guard(mDataMutex);
    mHeartbeatInterval = seconds;
}

void SystemData::setTestDriverAddress(const std::string& dotted) {
    setTestDriverAddress(util::SocketManager::stringToIp(dotted));
}

bool SystemData::isTestDriverAddress(uint32_t address) {
    ScopedLock guard(mDataMutex);
    return mTestDriverAddress != 0 && address == mTestDriverAddress;
}

void SystemData::addServiceFile(const std::string& file) {
    ScopedLock guard(mDataMutex);
    mServiceFiles.push_back(file);
}
std::vector<std::string> SystemData::serviceFiles() { return readLocked(mServiceFiles); }

void SystemData::setServiceParameters(const std::string& service, const ParameterMap& parameters) {
    ScopedLock guard(mDataMutex);
    mServiceParameters[service] = parameters;
}
SystemData::ParameterMap SystemData::serviceParameters(const std::string& service) {
    ScopedLock guard(mDataMutex);
    return mServiceParameters[service];
}


std::string SystemData::streamDownloadSpeedRecord() {
    return mConfiguration->get<std::string>(UserKeys::StreamDownloadSpeedRecord);
}
void SystemData::setStreamDownloadSpeedRecord(const std::string& record) {
    if (mConfiguration->get<std::string>(UserKeys::StreamDownloadSpeedRecord) == record) return;
    mConfiguration->set(UserKeys::StreamDownloadSpeedRecord, record, false);
    notifyListeners(SystemDataKey::StreamDownloadSpeedRecord);
}

std::string SystemData::pipelineDetectionResults() {
    return mConfiguration->get<std::string>(UserKeys::PipelineDetectionResults);
}
void SystemData::setPipelineDetectionResults(const std::string& record) {
    if (mConfiguration->get<std::string>(UserKeys::PipelineDetectionResults) == record) return;
    mConfiguration->set(UserKeys::PipelineDetectionResults, record, false);
}

std::string SystemData::playbackFailureRecord() { return mConfiguration->get<std::string>(UserKeys::PlaybackFailureRecord); }
void SystemData::setPlaybackFailureRecord(const std::string& record) {
    if (mConfiguration->get<std::string>(UserKeys::PlaybackFailureRecord) == record) return;
    mConfiguration->set(UserKeys::PlaybackFailureRecord, record, false);
}

std::string SystemData::sessionFeatureRecord() { return mConfiguration->get<std::string>(UserKeys::SessionFeatureRecord); }
void SystemData::setSessionFeatureRecord(const std::string& record) {
    mConfiguration->set(UserKeys::SessionFeatureRecord, record, false);
}


SystemDataRegistry& SystemDataRegistry::instance() {
    static DURAdiroz::Mutex creation;
    static SystemDataRegistry* registry = nullptr;
    ScopedLock guard(creation);
    if (!registry) registry = new SystemDataRegistry;  // lives to the end of the process
    return *registry;
}

std::shared_ptr<SystemData> SystemDataRegistry::get() {
    ScopedLock guard(mMutex);
    return mSystemData;
}

void SystemDataRegistry::reset(std::unique_ptr<SystemData> systemData) {
    std::shared_ptr<SystemData> previous;
    {
        ScopedLock guard(mMutex);
        previous = std::move(mSystemData);
        mSystemData = std::move(systemData);
    }
}

}  // namespace duzuraz::config
