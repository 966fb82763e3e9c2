#pragma once

#include "vaz/vurozu-core/src/ZADO/PlaydataMessages.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace duzuraz::zado {

// Where the running playback stands, sealed inside the heartbeat.
class HeartbeatData : public PlaybackRecord {
public:
    HeartbeatData(uint32_t movieId, uint32_t startPosition, uint32_t startServerTime, uint32_t currentPosition,
                  uint32_t currentServerTime, uint32_t totalSeconds);
};

class HeartbeatBody : public TicketedBody {
public:
    HeartbeatBody(const std::vector<uint8_t>& lTicket, std::shared_ptr<HeartbeatData> data)
        : TicketedBody("heartbeat", lTicket, data), mData(std::move(data)) {}
    HeartbeatData& data() const { return *mData; }

private:
    std::shared_ptr<HeartbeatData> mData;
};

// Sent at an interval while a title plays, and at once when playback is suspended or resumed.
class HeartbeatRequest : public ZadoRequest {
public:
    enum HeartbeatType : int32_t { kInterval = 0, kSuspend = 1, kResume = 2 };

    HeartbeatRequest(const std::vector<uint8_t>& lTicket, uint32_t movieId, uint32_t startPosition,
                     uint32_t startServerTime, uint32_t currentPosition, uint32_t currentServerTime,
                     uint32_t totalSeconds);
    ~HeartbeatRequest() override;

    void writeValue(archiving::OutputArchive& archive) const override;
    std::shared_ptr<rodo::RodoContext> createRodoContext() override;

    void setHeartbeatType(int32_t type);
    void setCurrentPosition(uint32_t position, uint32_t serverTime);
    std::shared_ptr<PlaybackTime> getPlaybackTime() const { return mBody->data().playbackTime(); }

    // Never null; nobody reads more of it than whether it parsed.
    std::shared_ptr<ZadoResponse> execute(IZadoInternal& zado);

private:
    std::shared_ptr<HeartbeatBody> mBody;
};

}  // namespace duzuraz::zado
