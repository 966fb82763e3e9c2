#include "vaz/vurozu-core/src/ZADO/ZadoParameters.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"

namespace duzuraz::zado {

using archiving::InputArchive;
using archiving::OutputArchive;
using archiving::PrimitiveEntity;

using archiving::readChild;
using archiving::writeChild;

bool PlaybackParameters::readValue(InputArchive& archive) {
    return readChild(archive, "sendheartbeats", sendHeartbeats) &&
           readChild(archive, "heartbeatinterval", heartbeatInterval);
}

void PlaybackParameters::writeValue(OutputArchive& archive) const {
    writeChild(archive, "sendheartbeats", sendHeartbeats);
    writeChild(archive, "heartbeatinterval", heartbeatInterval);
}

bool CertStatusParams::readValue(InputArchive& archive) {
    return readChild(archive, "enforce", enforce) && readChild(archive, "permissivewindow", permissiveWindow) &&
           readChild(archive, "vccflushcache", vccFlushCache);
}

void CertStatusParams::writeValue(OutputArchive& archive) const {
    writeChild(archive, "enforce", enforce);
    writeChild(archive, "permissivewindow", permissiveWindow);
    writeChild(archive, "vccflushcache", vccFlushCache);
}

void CertStatusParams::install() const {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data) return;
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    if (configuration) (void)configuration->lock();
    data->setCertStatusEnable(enforce);
    data->setCertPermissiveWindow(permissiveWindow);
    data->setCertVccFlushCache(vccFlushCache);
    if (configuration) (void)configuration->unlock();
}

ZadoParameters::ZadoParameters()
    : Entity("parameters"), playback(std::make_shared<PlaybackParameters>()),
      certStatus(std::make_shared<CertStatusParams>()) {}

bool ZadoParameters::readValue(InputArchive& archive) {
    if (!readChild(archive, "retrycontrol", retryControl) || !readChild(archive, "mintimeout", minTimeout) ||
        !readChild(archive, "loginterval", logInterval) || !readChild(archive, "maxlogsize", maxLogSize) ||
        !readChild(archive, "loglevel", logLevel) || !(archive >> *playback) || !(archive >> *certStatus))
        return false;
    (void)readChild(archive, "testdriveripaddr", testDriverIpAddress);
    return true;
}

void ZadoParameters::writeValue(OutputArchive& archive) const {
    writeChild(archive, "retrycontrol", retryControl);
    writeChild(archive, "mintimeout", minTimeout);
    writeChild(archive, "lowfrequencypollinterval", 28800u);
    writeChild(archive, "mediumfrequencypollinterval", 60u);
    writeChild(archive, "highfrequencypollinterval", 15u);
    writeChild(archive, "hightomediumpollswitchinterval", 300u);
    writeChild(archive, "mediumtolowpollswitchinterval", 600u);
    writeChild(archive, "loginterval", logInterval);
    writeChild(archive, "maxlogsize", maxLogSize);
    writeChild(archive, "loglevel", logLevel);
    writeChild(archive, "supportphone", std::string("1-866-579-7172"));
    archive << *playback << *certStatus;
    writeChild(archive, "testdriveripaddr", testDriverIpAddress);
}

int ZadoParameters::levelOf(const std::string& name) {
    static const std::pair<const char*, int> levels[] = {{"fatal", 60}, {"error", 50}, {"warn", 40},
                                                         {"info", 30},  {"debug", 20}, {"trace", 10}};
    for (const auto& [level, number] : levels)
        if (name == level) return number;
    return -1;
}

void ZadoParameters::install() const {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data) return;
    data->setRetryControl(retryControl);
    data->setMinTimeout(minTimeout);
    data->setLogInterval(logInterval);
    data->setTestDriverAddress(testDriverIpAddress);
    data->setMaxLogSize(maxLogSize);
    data->setSendHeartbeats(playback->sendHeartbeats);
    data->setHeartbeatInterval(playback->heartbeatInterval);
    certStatus->install();
    if (const int level = levelOf(logLevel); level >= 0) data->setLogLevel(level);
}

}  // namespace duzuraz::zado
