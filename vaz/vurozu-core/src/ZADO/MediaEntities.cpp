#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"

namespace duzuraz::zado {

using archiving::readChild;
using archiving::readList;
using archiving::readPresence;
using archiving::writeChild;
using archiving::writeList;
using archiving::writePresence;

bool CdnEntity::readValue(InputArchive& archive) {
    return readChild(archive, "cdnid", mCdnId) && readChild(archive, "name", mName) &&
           readChild(archive, "rank", mRank) && readChild(archive, "weight", mWeight);
}

void CdnEntity::writeValue(OutputArchive& archive) const {
    writeChild(archive, "cdnid", mCdnId);
    writeChild(archive, "name", mName);
    writeChild(archive, "rank", mRank);
    writeChild(archive, "weight", mWeight);
}

bool ScreenEntity::readValue(InputArchive& archive) {
    return readChild(archive, "width", mWidth) && readChild(archive, "height", mHeight);
}

void ScreenEntity::writeValue(OutputArchive& archive) const {
    writeChild(archive, "width", mWidth);
    writeChild(archive, "height", mHeight);
}

bool UrlEntity::readValue(InputArchive& archive) {
    (void)readChild(archive, "expiration", mExpiration);
    return readChild(archive, "cdnid", mCdnId) && readChild(archive, "url", mUrl);
}

void UrlEntity::writeValue(OutputArchive& archive) const {
    writeChild(archive, "expiration", mExpiration);
    writeChild(archive, "cdnid", mCdnId);
    writeChild(archive, "url", mUrl);
}

DownloadableEntity::DownloadableEntity(const std::string& name)
    : Entity(name), mUrls(std::make_shared<std::vector<UrlEntity>>()) {}

bool DownloadableEntity::readValue(InputArchive& archive) {
    return (archive >> mDownloadableId) && readChild(archive, "size", mSize) &&
           readList(archive, "downloadurls", *mUrls);
}

void DownloadableEntity::writeValue(OutputArchive& archive) const {
    archive << mDownloadableId;
    writeChild(archive, "size", mSize);
    if (mUrls) writeList(archive, "downloadurls", *mUrls);
}

bool VideoDownloadableEntity::readValue(InputArchive& archive) {
    if (!DownloadableEntity::readValue(archive) || !readChild(archive, "bitrate", mBitrate) ||
        !(archive >> mProfile) || !(archive >> mResolution) || !(archive >> mPixelAspect))
        return false;
    // The flag is the element's presence; what it holds ("false" included) does not count.
    mHd = readPresence(archive, "hd");
    return true;
}

void VideoDownloadableEntity::writeValue(OutputArchive& archive) const {
    DownloadableEntity::writeValue(archive);
    writeChild(archive, "bitrate", mBitrate);
    archive << mProfile << mResolution << mPixelAspect;
    writePresence(archive, "hd", mHd);
}

bool AudioDownloadableEntity::readValue(InputArchive& archive) {
    return DownloadableEntity::readValue(archive) && readChild(archive, "bitrate", mBitrate) && (archive >> mProfile);
}

void AudioDownloadableEntity::writeValue(OutputArchive& archive) const {
    DownloadableEntity::writeValue(archive);
    writeChild(archive, "bitrate", mBitrate);
    archive << mProfile;
}

bool TimedTextDownloadableEntity::readValue(InputArchive& archive) {
    return DownloadableEntity::readValue(archive) && (archive >> mProfile);
}

void TimedTextDownloadableEntity::writeValue(OutputArchive& archive) const {
    DownloadableEntity::writeValue(archive);
    archive << mProfile;
}

bool LanguageEntity::readValue(InputArchive& archive) {
    if (!readChild(archive, "bcp47", mBcp47) || !readChild(archive, "iso639-1", mIso6391)) return false;
    (void)readChild(archive, "iso639-2", mIso6392);
    return archive >> *mDisplayName;
}

void LanguageEntity::writeValue(OutputArchive& archive) const {
    archive << *mDisplayName;
    writeChild(archive, "bcp47", mBcp47);
    writeChild(archive, "iso639-1", mIso6391);
    writeChild(archive, "iso639-2", mIso6392);
}

VideoTrackEntity::VideoTrackEntity()
    : Entity("videotrack"), mDownloadables(std::make_shared<std::vector<VideoDownloadableEntity>>()),
      mBurnedIn(std::make_shared<std::vector<LanguageEntity>>()) {}

bool VideoTrackEntity::readValue(InputArchive& archive) {
    if (!readList(archive, "videodownloadables", *mDownloadables)) return false;
    (void)readList(archive, "burnedinsubtitles", *mBurnedIn);
    return true;
}

void VideoTrackEntity::writeValue(OutputArchive& archive) const {
    writeList(archive, "videodownloadables", *mDownloadables);
    writeList(archive, "burnedinsubtitles", *mBurnedIn);
}

bool AudioType::readValue(InputArchive& archive) {
    return readChild(archive, "audiotypeid", mAudioTypeId) && (archive >> *mDisplayName);
}

void AudioType::writeValue(OutputArchive& archive) const {
    writeChild(archive, "audiotypeid", mAudioTypeId);
    archive << *mDisplayName;
}

int AudioType::getType() const {
    if (mAudioTypeId == "primary") return 0;
    if (mAudioTypeId == "directorscommentary") return 1;
    if (mAudioTypeId == "assistive") return 2;
    return -1;
}

bool DisallowedTimedTextTracks::readValue(InputArchive& archive) {
    for (;;) {
        TimedTextTrackId id;
        if (!(archive >> id)) return true;
        mIds->push_back(id);
    }
}

void DisallowedTimedTextTracks::writeValue(OutputArchive& archive) const {
    for (const TimedTextTrackId& id : *mIds) archive << id;
}

AudioTrackEntity::AudioTrackEntity()
    : Entity("audiotrack"), mLanguage(std::make_shared<LanguageEntity>()),
      mDisallowed(std::make_shared<DisallowedTimedTextTracks>()),
      mDownloadables(std::make_shared<std::vector<AudioDownloadableEntity>>()) {}

bool AudioTrackEntity::readValue(InputArchive& archive) {
    if (!(archive >> *mLanguage) || !readChild(archive, "audiotrackid", mAudioTrackId) ||
        !readChild(archive, "channels", mChannels))
        return false;
    (void)(archive >> *mDisallowed);
    mNative = readPresence(archive, "isnative");
    return readList(archive, "audiodownloadables", *mDownloadables);
}

void AudioTrackEntity::writeValue(OutputArchive& archive) const {
    if (mLanguage) archive << *mLanguage;
    writePresence(archive, "isnative", mNative);
    writeChild(archive, "audiotrackid", mAudioTrackId);
    writeChild(archive, "channels", mChannels);
    if (mDisallowed) archive << *mDisallowed;
    if (mDownloadables) writeList(archive, "audiodownloadables", *mDownloadables);
}

AudioGroupEntity::AudioGroupEntity()
    : Entity("audiogroup"), mAudioType(std::make_shared<AudioType>()),
      mTracks(std::make_shared<std::vector<AudioTrackEntity>>()) {}

bool AudioGroupEntity::readValue(InputArchive& archive) {
    if (!(archive >> *mAudioType)) return false;
    (void)readList(archive, "audiotracks", *mTracks);
    return true;
}

void AudioGroupEntity::writeValue(OutputArchive& archive) const {
    if (mAudioType) archive << *mAudioType;
    if (mTracks) writeList(archive, "audiotracks", *mTracks);
}

TimedTextTrackEntity::TimedTextTrackEntity()
    : Entity("timedtexttrack"), mLanguage(std::make_shared<LanguageEntity>()),
      mDownloadables(std::make_shared<std::vector<TimedTextDownloadableEntity>>()) {}

bool TimedTextTrackEntity::readValue(InputArchive& archive) {
    return readChild(archive, "timedtexttype", mType) && (archive >> *mLanguage) &&
           readChild(archive, "timedtexttrackid", mTrackId) &&
           readList(archive, "timedtextdownloadables", *mDownloadables);
}

void TimedTextTrackEntity::writeValue(OutputArchive& archive) const {
    writeChild(archive, "timedtexttype", mType);
    if (mLanguage) archive << *mLanguage;
    writeChild(archive, "timedtexttrackid", mTrackId);
    if (mDownloadables) writeList(archive, "timedtextdownloadables", *mDownloadables);
}

int TimedTextTrackEntity::getType() const {
    if (mType == "subtitles") return 0;
    if (mType == "closedcaptions") return 1;
    return -1;
}

bool TrickPlayEntity::readValue(InputArchive& archive) {
    return readChild(archive, "trickplayid", mId) && readChild(archive, "size", mSize) &&
           readChild(archive, "trickplayinterval", mInterval) && (archive >> mResolution) &&
           (archive >> mPixelAspect) && readList(archive, "downloadurls", *mUrls);
}

void TrickPlayEntity::writeValue(OutputArchive& archive) const {
    writeChild(archive, "trickplayid", mId);
    writeChild(archive, "size", mSize);
    writeChild(archive, "trickplayinterval", mInterval);
    archive << mResolution << mPixelAspect;
    writeList(archive, "downloadurls", *mUrls);
}

bool StreamingParamsEntity::readValue(InputArchive& archive) {
    return readChild(archive, "name", mName) && readChild(archive, "value", mValue);
}

void StreamingParamsEntity::writeValue(OutputArchive& archive) const {
    writeChild(archive, "name", mName);
    writeChild(archive, "value", mValue);
}

bool DefaultTrackCombinationEntity::readValue(InputArchive& archive) {
    if (!readChild(archive, "audiotrackid", mAudioTrackId) && !readChild(archive, "muxedtrackid", mMuxedTrackId))
        return false;
    return readChild(archive, "timedtexttrackid", mTimedTextTrackId) &&
           readChild(archive, "preferenceorder", mPreferenceOrder);
}

void DefaultTrackCombinationEntity::writeValue(OutputArchive& archive) const {
    if (!mAudioTrackId.empty()) writeChild(archive, "audiotrackid", mAudioTrackId);
    if (!mMuxedTrackId.empty()) writeChild(archive, "muxedtrackid", mMuxedTrackId);
    if (!mTimedTextTrackId.empty()) writeChild(archive, "timedtexttrackid", mTimedTextTrackId);
    writeChild(archive, "preferenceorder", mPreferenceOrder);
}

}  // namespace duzuraz::zado
