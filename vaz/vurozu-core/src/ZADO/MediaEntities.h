#pragma once

#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"
#include "vaz/vurozu-core/src/ZADO/CdnEntity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoEntity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How the service describes a title for playback: tracks, their downloadables with profiles,
// geometry and download URLs, languages, trick-play images, CDNs and the default combinations.
// Lists and languages are shared between copies of a record.

namespace duzuraz::zado {

using archiving::InputArchive;
using archiving::OutputArchive;

template <typename T>
using SharedList = std::shared_ptr<std::vector<T>>;

class VideoProfileEntity : public archiving::PrimitiveEntity<std::string> {
public:
    VideoProfileEntity() : PrimitiveEntity("videoprofile") {}
    explicit VideoProfileEntity(const std::string& name) : PrimitiveEntity("videoprofile", name) {}
    // -1 for a name the profile table does not hold.
    ContentProfile getContentProfile() const { return util::stringToProfile(mValue); }
};

class AudioProfileEntity : public archiving::PrimitiveEntity<std::string> {
public:
    AudioProfileEntity() : PrimitiveEntity("audioprofile") {}
    explicit AudioProfileEntity(const std::string& name) : PrimitiveEntity("audioprofile", name) {}
    ContentProfile getContentProfile() const { return util::stringToProfile(mValue); }
};

class TimedTextProfileEntity : public archiving::PrimitiveEntity<std::string> {
public:
    TimedTextProfileEntity() : PrimitiveEntity("timedtextprofile") {}
    explicit TimedTextProfileEntity(const std::string& name) : PrimitiveEntity("timedtextprofile", name) {}
};

class DownloadableId : public archiving::PrimitiveEntity<std::string> {
public:
    DownloadableId() : PrimitiveEntity("downloadableid") {}
    explicit DownloadableId(const std::string& id) : PrimitiveEntity("downloadableid", id) {}
};

class TimedTextTrackId : public archiving::PrimitiveEntity<std::string> {
public:
    TimedTextTrackId() : PrimitiveEntity("timedtexttrackid") {}
};

// A picture size or a pixel aspect ratio, by the element name it is built with.
class ScreenEntity : public archiving::Entity {
public:
    explicit ScreenEntity(const std::string& name) : Entity(name) {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }

private:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

class UrlEntity : public archiving::Entity {
public:
    UrlEntity() : Entity("downloadurl") {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    // 0 when the service gave none.
    uint32_t getExpiration() const { return mExpiration; }
    uint32_t getCdnId() const { return mCdnId; }
    const std::string& getUrl() const { return mUrl; }

private:
    uint32_t mExpiration = 0;
    uint32_t mCdnId = 0;
    std::string mUrl;
};

// A CDN as the manifest build classifies it; the flags never travel.
class CdnInfo : public CdnEntity {
public:
    CdnInfo() = default;
    explicit CdnInfo(const CdnEntity& cdn) : CdnEntity(cdn) {}
    bool hasVideo = false;
    bool hasAudio = false;
};

// What every downloadable carries; the subclasses name the element and add their own children.
class DownloadableEntity : public archiving::Entity {
public:
    explicit DownloadableEntity(const std::string& name);
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const std::string& getDownloadableId() const { return mDownloadableId.getValue(); }
    uint32_t getSize() const { return mSize; }
    const SharedList<UrlEntity>& getUrls() const { return mUrls; }

private:
    DownloadableId mDownloadableId;
    uint32_t mSize = 0;
    SharedList<UrlEntity> mUrls;
};

class VideoDownloadableEntity : public DownloadableEntity {
public:
    VideoDownloadableEntity() : DownloadableEntity("videodownloadable") {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    uint32_t getBitrate() const { return mBitrate; }
    const VideoProfileEntity& getProfile() const { return mProfile; }
    const ScreenEntity& getResolution() const { return mResolution; }
    const ScreenEntity& getPixelAspect() const { return mPixelAspect; }
    bool isHd() const { return mHd; }

private:
    uint32_t mBitrate = 0;
    VideoProfileEntity mProfile;
    ScreenEntity mResolution{"resolution"};
    ScreenEntity mPixelAspect{"pixelaspect"};
    bool mHd = false;
};

class AudioDownloadableEntity : public DownloadableEntity {
public:
    AudioDownloadableEntity() : DownloadableEntity("audiodownloadable") {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    uint32_t getBitrate() const { return mBitrate; }
    const AudioProfileEntity& getProfile() const { return mProfile; }

private:
    uint32_t mBitrate = 0;
    AudioProfileEntity mProfile;
};

class TimedTextDownloadableEntity : public DownloadableEntity {
public:
    TimedTextDownloadableEntity() : DownloadableEntity("timedtextdownloadable") {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const TimedTextProfileEntity& getProfile() const { return mProfile; }

private:
    TimedTextProfileEntity mProfile;
};

class LanguageEntity : public archiving::Entity {
public:
    LanguageEntity() : Entity("language"), mDisplayName(std::make_shared<UserText>("displayname")) {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const std::string& getBcp47() const { return mBcp47; }
    const std::string& getIso6391() const { return mIso6391; }
    const std::string& getIso6392() const { return mIso6392; }
    const std::shared_ptr<UserText>& getDisplayName() const { return mDisplayName; }

private:
    std::shared_ptr<UserText> mDisplayName;
    std::string mBcp47;
    std::string mIso6391;
    std::string mIso6392;
};

class VideoTrackEntity : public archiving::Entity {
public:
    VideoTrackEntity();
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const SharedList<VideoDownloadableEntity>& getDownloadables() const { return mDownloadables; }
    // The languages of subtitles burnt into the picture.
    const SharedList<LanguageEntity>& getBurnedInSubtitles() const { return mBurnedIn; }

private:
    SharedList<VideoDownloadableEntity> mDownloadables;
    SharedList<LanguageEntity> mBurnedIn;
};

class AudioType : public archiving::Entity {
public:
    AudioType() : Entity("audiotype"), mDisplayName(std::make_shared<UserText>("displayname")) {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const std::string& getAudioTypeId() const { return mAudioTypeId; }
    // 0 primary, 1 directors commentary, 2 assistive, -1 anything else (the comparison is exact).
    int getType() const;

private:
    std::string mAudioTypeId;
    std::shared_ptr<UserText> mDisplayName;
};

class DisallowedTimedTextTracks : public archiving::Entity {
public:
    DisallowedTimedTextTracks() : Entity("disallowedtimedtexttracks"), mIds(std::make_shared<std::vector<TimedTextTrackId>>()) {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const SharedList<TimedTextTrackId>& getIds() const { return mIds; }

private:
    SharedList<TimedTextTrackId> mIds;
};

class AudioTrackEntity : public archiving::Entity {
public:
    AudioTrackEntity();
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const std::shared_ptr<LanguageEntity>& getLanguage() const { return mLanguage; }
    bool isNative() const { return mNative; }
    const std::string& getAudioTrackId() const { return mAudioTrackId; }
    const std::string& getChannels() const { return mChannels; }
    const std::shared_ptr<DisallowedTimedTextTracks>& getDisallowed() const { return mDisallowed; }
    const SharedList<AudioDownloadableEntity>& getDownloadables() const { return mDownloadables; }

private:
    std::shared_ptr<LanguageEntity> mLanguage;
    bool mNative = false;
    std::string mAudioTrackId;
    std::string mChannels;
    std::shared_ptr<DisallowedTimedTextTracks> mDisallowed;
    SharedList<AudioDownloadableEntity> mDownloadables;
};

class AudioGroupEntity : public archiving::Entity {
public:
    AudioGroupEntity();
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const std::shared_ptr<AudioType>& getAudioType() const { return mAudioType; }
    const SharedList<AudioTrackEntity>& getTracks() const { return mTracks; }
    int getType() const { return mAudioType ? mAudioType->getType() : -1; }

private:
    std::shared_ptr<AudioType> mAudioType;
    SharedList<AudioTrackEntity> mTracks;
};

class TimedTextTrackEntity : public archiving::Entity {
public:
    TimedTextTrackEntity();
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const std::string& getTimedTextType() const { return mType; }
    // 0 subtitles, 1 closed captions, -1 anything else (the comparison is exact).
    int getType() const;
    const std::shared_ptr<LanguageEntity>& getLanguage() const { return mLanguage; }
    const std::string& getTimedTextTrackId() const { return mTrackId; }
    const SharedList<TimedTextDownloadableEntity>& getDownloadables() const { return mDownloadables; }

private:
    std::string mType;
    std::shared_ptr<LanguageEntity> mLanguage;
    std::string mTrackId;
    SharedList<TimedTextDownloadableEntity> mDownloadables;
};

class TrickPlayEntity : public archiving::Entity {
public:
    TrickPlayEntity() : Entity("trickplay"), mUrls(std::make_shared<std::vector<UrlEntity>>()) {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    uint32_t getTrickPlayId() const { return mId; }
    uint32_t getSize() const { return mSize; }
    uint32_t getInterval() const { return mInterval; }
    const ScreenEntity& getResolution() const { return mResolution; }
    const ScreenEntity& getPixelAspect() const { return mPixelAspect; }
    const SharedList<UrlEntity>& getUrls() const { return mUrls; }

private:
    uint32_t mId = 0;
    uint32_t mSize = 0;
    uint32_t mInterval = 0;
    ScreenEntity mResolution{"resolution"};
    ScreenEntity mPixelAspect{"pixelaspect"};
    SharedList<UrlEntity> mUrls;
};

class StreamingParamsEntity : public archiving::Entity {
public:
    StreamingParamsEntity() : Entity("streamingparam") {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const std::string& getName() const { return mName; }
    const std::string& getValue() const { return mValue; }

private:
    std::string mName;
    std::string mValue;
};

// A combination names an audio track or, failing that, a muxed track.
class DefaultTrackCombinationEntity : public archiving::Entity {
public:
    DefaultTrackCombinationEntity() : Entity("defaulttrackcombination") {}
    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    const std::string& getAudioTrackId() const { return mAudioTrackId; }
    const std::string& getMuxedTrackId() const { return mMuxedTrackId; }
    const std::string& getTimedTextTrackId() const { return mTimedTextTrackId; }
    uint32_t getPreferenceOrder() const { return mPreferenceOrder; }

private:
    std::string mAudioTrackId;
    std::string mMuxedTrackId;
    std::string mTimedTextTrackId;
    uint32_t mPreferenceOrder = 0;
};

// The title an authorization or a playback report is about.
class MovieId : public archiving::PrimitiveEntity<uint32_t> {
public:
    explicit MovieId(uint32_t id = 0) : PrimitiveEntity("movieid", id) {}
};

}  // namespace duzuraz::zado
