#pragma once

#include <memory>

namespace duzuraz::zado {

class IZadoHandler;

// Keeps the playback records that wait for upload ("s/PD", "s/PDQ"). Their writing and upload
// come with the control protocol; what stands is their removal when every account goes.
class ZadoPlaydataPersistor {
public:
    explicit ZadoPlaydataPersistor(std::shared_ptr<IZadoHandler> handler) : mHandler(std::move(handler)) {}
    virtual ~ZadoPlaydataPersistor() = default;
    virtual void clear();

private:
    std::shared_ptr<IZadoHandler> mHandler;
};

}  // namespace duzuraz::zado
