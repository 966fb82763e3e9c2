#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoEntity.h"

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::zado {

class PlaybackParameters : public archiving::Entity {
public:
    PlaybackParameters() : Entity("playbackparameters") {}
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;

    bool sendHeartbeats = false;
    uint32_t heartbeatInterval = 0;
};

class CertStatusParams : public archiving::Entity {
public:
    CertStatusParams() : Entity("certstatusparams") {}
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;
    // Under the configuration's lock, so the three change together.
    void install() const;

    bool enforce = false;
    uint32_t permissiveWindow = 0;
    uint32_t vccFlushCache = 0;
};

// What the service imposes on the client with every answer; installed only from answers that
// passed the clock check.
class ZadoParameters : public archiving::Entity {
public:
    ZadoParameters();
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;
    void install() const;

    // The level number of a level name; -1 for a name outside the table (compared exactly).
    static int levelOf(const std::string& name);

    uint32_t retryControl = 10;
    uint32_t minTimeout = 120;
    uint32_t logInterval = 60;
    uint32_t maxLogSize = 8000000;
    std::string logLevel = "error";
    std::string testDriverIpAddress;
    std::shared_ptr<PlaybackParameters> playback;
    std::shared_ptr<CertStatusParams> certStatus;
};

}  // namespace duzuraz::zado
