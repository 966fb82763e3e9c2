#pragma once

#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"
#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::zado {

class IZadoInternal;
class ZadoResponse;

// The records of what was played; the client only ever writes them, so reading fails.
class WrittenRecord : public archiving::Entity {
public:
    using Entity::Entity;
    bool readValue(archiving::InputArchive&) override { return false; }
};

// A point of the title (seconds) and the service's clock when playback reached it.
class PlaybackPosition : public WrittenRecord {
public:
    PlaybackPosition(const std::string& name, uint32_t position, uint32_t serverTime)
        : WrittenRecord(name), mPosition(position), mServerTime(serverTime) {}
    void setPosition(uint32_t position, uint32_t serverTime) {
        mPosition = position;
        mServerTime = serverTime;
    }
    void writeValue(archiving::OutputArchive& archive) const override;

private:
    uint32_t mPosition;
    uint32_t mServerTime;
};

// Seconds played from one downloadable.
class StreamPlayTime : public WrittenRecord {
public:
    StreamPlayTime() : StreamPlayTime(DownloadableId(), 0) {}
    StreamPlayTime(const DownloadableId& id, uint32_t seconds)
        : WrittenRecord("streamplaytime"), mId(id), mSeconds(seconds) {}
    void writeValue(archiving::OutputArchive& archive) const override;

private:
    DownloadableId mId;
    uint32_t mSeconds;
};

// The seconds watched in all and per stream, each stream's entries in the order they came.
class PlaybackTime : public WrittenRecord {
public:
    explicit PlaybackTime(uint32_t totalSeconds) : WrittenRecord("playbacktime"), mTotal(totalSeconds) {}
    // Stream types are the media control's: 0 audio, 1 video, 2 timed text; others add nothing.
    void addPlayTime(int32_t streamType, const std::string& downloadableId, uint32_t seconds);
    void writeValue(archiving::OutputArchive& archive) const override;
    uint32_t total() const { return mTotal; }

private:
    uint32_t mTotal;
    std::vector<StreamPlayTime> mVideo;
    std::vector<StreamPlayTime> mAudio;
    std::vector<StreamPlayTime> mTimedText;
};

// What a report or a heartbeat says of a playback: the title, where it started, where it stands
// (or stopped), what kind of message it is and the time played.
class PlaybackRecord : public WrittenRecord {
public:
    struct Names {
        const char* record;
        const char* current;
        const char* type;
    };
    PlaybackRecord(const Names& names, uint32_t movieId, uint32_t startPosition, uint32_t startServerTime,
                   uint32_t currentPosition, uint32_t currentServerTime, uint32_t totalSeconds, std::string type);
    void writeValue(archiving::OutputArchive& archive) const override;

    void setType(std::string type) { mType = std::move(type); }
    void setCurrentPosition(uint32_t position, uint32_t serverTime) {
        mCurrentPosition = position;
        mCurrent.setPosition(position, serverTime);
    }
    uint32_t movieId() const { return mMovieId.getValue(); }
    uint32_t currentPosition() const { return mCurrentPosition; }
    const std::shared_ptr<PlaybackTime>& playbackTime() const { return mPlaybackTime; }

private:
    std::string mTypeElement;
    MovieId mMovieId;
    PlaybackPosition mStart;
    PlaybackPosition mCurrent;
    uint32_t mCurrentPosition;
    std::string mType;
    std::shared_ptr<PlaybackTime> mPlaybackTime;
};

// The report proper, which travels sealed inside the body.
class PlaydataGroup : public PlaybackRecord {
public:
    PlaydataGroup(uint32_t movieId, uint32_t startPosition, uint32_t startServerTime, uint32_t stopPosition,
                  uint32_t stopServerTime, uint32_t totalSeconds, int32_t playdataType);
    uint32_t stopPosition() const { return currentPosition(); }
};

// The account's L-ticket in the clear, then the inner record sealed with the request's context
// (nothing after the ticket until the request has made one).
class TicketedBody : public WrittenRecord {
public:
    TicketedBody(const std::string& name, const std::vector<uint8_t>& lTicket, std::shared_ptr<archiving::Entity> inner);
    void writeValue(archiving::OutputArchive& archive) const override;
    void setContext(std::shared_ptr<rodo::RodoContext> context) { mSealed.setContext(std::move(context)); }

private:
    std::shared_ptr<LTicketEntity> mLTicket;
    SealedBody mSealed;
};

class PlaydataBody : public TicketedBody {
public:
    PlaydataBody(const std::vector<uint8_t>& lTicket, uint32_t movieId, uint32_t startPosition,
                 uint32_t startServerTime, uint32_t stopPosition, uint32_t stopServerTime, uint32_t totalSeconds,
                 int32_t playdataType)
        : PlaydataBody(lTicket, std::make_shared<PlaydataGroup>(movieId, startPosition, startServerTime, stopPosition,
                                                                stopServerTime, totalSeconds, playdataType)) {}
    const PlaydataGroup& group() const { return *mGroup; }

private:
    PlaydataBody(const std::vector<uint8_t>& lTicket, std::shared_ptr<PlaydataGroup> group)
        : TicketedBody("playdata", lTicket, group), mGroup(std::move(group)) {}
    std::shared_ptr<PlaydataGroup> mGroup;
};

// One playback's report. It is sealed with the keys of the account it was made under, also when
// another account has become current since.
class PlaydataRequest : public ZadoRequest {
public:
    enum PlaydataType : int32_t { kFinal = 0, kTransition = 1 };

    // An empty account key means the current account.
    PlaydataRequest(std::string accountKey, const std::vector<uint8_t>& lTicket, uint32_t movieId,
                    uint32_t startPosition, uint32_t startServerTime, uint32_t stopPosition, uint32_t stopServerTime,
                    uint32_t totalSeconds, int32_t playdataType);
    ~PlaydataRequest() override;

    void writeValue(archiving::OutputArchive& archive) const override;
    std::shared_ptr<rodo::RodoContext> createRodoContext() override;
    std::string accountKey() const override { return mAccountKey; }

    // Never null; the response's status operations tell the outcome.
    std::shared_ptr<ZadoResponse> execute(IZadoInternal& zado);

    uint32_t movieId() const { return mBody->group().movieId(); }
    uint32_t totalPlayTime() const { return mBody->group().playbackTime()->total(); }
    uint32_t stopPosition() const { return mBody->group().stopPosition(); }
    std::shared_ptr<PlaybackTime> getPlaybackTime() const { return mBody->group().playbackTime(); }

private:
    std::string mAccountKey;
    std::shared_ptr<PlaydataBody> mBody;
};

}  // namespace duzuraz::zado
