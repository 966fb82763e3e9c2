#pragma once

#include "vaz/vurozu-core/src/Base/Ticks.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

#include <memory>
#include <string>

namespace duzuraz::zado {

class IZadoHandler;

// Keeps the playback records that wait for upload ("s/PD", "s/PDQ"). Their writing and upload
// come with the control protocol; what stands is their removal when every account goes.
class ZadoPlaydataPersistor {
public:
    explicit ZadoPlaydataPersistor(std::shared_ptr<IZadoHandler> handler) : mHandler(std::move(handler)) {}
    virtual ~ZadoPlaydataPersistor() = default;
    virtual void clear();
    // Adds play time of one stream (its stream or downloadable id) to the next play-data report.
    // The records are written with the play-data upload; until then nothing is kept.
    virtual void update(mediacontrol::IMediaControl::StreamType type, const std::string& id, const Ticks& duration,
                        const Ticks& position) {
        (void)type, (void)id, (void)duration, (void)position;
    }

private:
    std::shared_ptr<IZadoHandler> mHandler;
};

}  // namespace duzuraz::zado
