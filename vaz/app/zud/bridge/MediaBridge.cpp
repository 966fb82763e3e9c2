#include "vaz/app/zud/bridge/MediaBridge.h"

#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUDZadoHandler.h"
#include "vaz/app/zud/bridge/CloseThread.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/UserTransaction.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/VazLib.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include <cstdio>

namespace duzuraz::zud {

using mediacontrol::IMediaControl;
namespace Log = DURAdiroz::Log;

namespace {

const DzObject::PropertyInfo kProperties[] = {
    {"audioTrackList", DzObject::Readable},
    {"currentAudioTrack", DzObject::ReadWrite},
    {"currentSubtitleTrack", DzObject::ReadWrite},
    {"duration", DzObject::Readable},
    {"errorCodes", DzObject::Readable},
    {"overrideNativeSubtitles", DzObject::ReadWrite},
    {"state", DzObject::Readable},
    {"subtitleTrackList", DzObject::Readable},
    {"throttled", DzObject::ReadWrite},
    {"xid", DzObject::Readable},
    {nullptr, 0},
};

const DzObject::Dispatch kMethods[] = {
    {nullptr, "bringToFront", "", nullptr, {}},
    {nullptr, "sendToBack", "", nullptr, {}},
    {nullptr, "open", "", nullptr, {{"movieId", "", true}, {"trackerId", "", true}, {"playbackType", "", false}}},
    {nullptr, "play", "", nullptr, {{"ms", "", false}}},
    {nullptr, "pause", "", nullptr, {}},
    {nullptr, "unpause", "", nullptr, {}},
    {nullptr, "stop", "", nullptr, {}},
    {nullptr, "close", "", nullptr, {}},
    {nullptr, "setVideoWindow", "", nullptr,
     {{"x", "", true}, {"y", "", true}, {"width", "", true}, {"height", "", true}, {"transitionDuration", "", true}}},
    {nullptr, "getCurrentPts", "", nullptr, {}},
    {nullptr, "transitionPlaybackType", "", nullptr, {}},
    {nullptr, nullptr, nullptr, nullptr, {}},
};

std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }
uint64_t currentXid() {
    std::shared_ptr<config::SystemData> data = systemData();
    return data ? data->xid() : 0;
}

void tellPlaybackHost(void (DuzurazPlaybackHost::*call)()) {
    if (std::shared_ptr<DuzurazPlaybackHost> host = DuzurazPlaybackHost::sharedInstance()) ((*host).*call)();
}
void postMediaOpenFailure(DZErrors code) {
    if (std::shared_ptr<DuzurazPlaybackHost> host = DuzurazPlaybackHost::sharedInstance())
        host->postMediaOpenFailure(static_cast<int32_t>(code));
}

// "ms" as a time: valid milliseconds when present, a not-valid time otherwise.
Ticks timeArgument(const Request& request) {
    bool present = false;
    const int ms = request.value<int>("ms", &present, 0);
    return present ? Ticks(true, static_cast<uint64_t>(static_cast<uint32_t>(ms)), Ticks::kUnitMilliseconds) : Ticks();
}

// Whole milliseconds in the 32 bits of an integer Variant, or null for a not-valid time.
Variant milliseconds(const Ticks& ticks) {
    if (!ticks.valid) return Variant();
    return Variant(static_cast<int32_t>(static_cast<uint32_t>(ticks.toMilliseconds())));
}

// Engine values are unsigned; the Variant carries their bits.
Variant bits(uint32_t value) { return Variant(static_cast<int32_t>(value)); }

Variant streamInfoToVariant(const IMediaControl::StreamInfo& info) {
    return Variant(Variant::VariantMap{
        {"streamType", Variant(static_cast<int32_t>(info.streamType))},
        {"bitsPerSecond", bits(info.bitsPerSecond)},
        {"isHighDefinition", Variant(info.isHighDefinition)},
        {"frameWidth", bits(info.frameWidth)},
        {"frameHeight", bits(info.frameHeight)},
        {"displayAspectRatioX", bits(info.displayAspectRatioX)},
        {"displayAspectRatioY", bits(info.displayAspectRatioY)},
    });
}

const char* audioTrackTypeName(int32_t type) {
    switch (type) {
    case IMediaControl::UNKNOWN: return "UNKNOWN";
    case IMediaControl::PRIMARY: return "PRIMARY";
    case IMediaControl::COMMENTARY: return "COMMENTARY";
    case IMediaControl::ASSISTIVE: return "ASSISTIVE";
    default: return "";
    }
}

const char* codecName(int32_t codec) {
    switch (codec) {
    case 0: return "WMA";
    case 1: return "OGG_VORBIS";
    case 2: return "AAC";
    case 3: return "DDPLUS";
    default: return "";
    }
}

std::string indexedUrl(const char* kind, size_t index) {
    char url[64];
    (void)std::snprintf(url, sizeof url, "duzuraz://%s/index=%d", kind, static_cast<int>(index));
    return url;
}

// The name table is fixed, so the map is made once.
const Variant& errorCodes() {
    static const Variant codes = [] {
        Variant::VariantMap map{
            {"DZErr_OK", Variant(static_cast<int32_t>(DZErr_OK))},
            {"DZErr_InvalidStateTransition", Variant(static_cast<int32_t>(DZErr_InvalidStateTransition))},
            {"DZErr_MalformedData", Variant(static_cast<int32_t>(DZErr_MalformedData))},
        };
        for (uint32_t category : {0xF0010000u, 0xF0020000u})
            for (uint32_t number = 1; number <= 0x10000u; ++number) {
                const auto code = static_cast<DZErrors>(static_cast<int32_t>(category + number));
                const char* name = DZErrName::lookup(code);
                if (!name || !*name) break;
                map[name] = Variant(static_cast<int32_t>(code));
            }
        return Variant(map);
    }();
    return codes;
}

}  // namespace

MediaBridge::MediaBridge(DzObject* parent, VazLib* vazLib)
    : MediaBridge(parent, vazLib, vazLib ? vazLib->getMediaControl().get() : nullptr) {
    if (vazLib) mLibraryEngine = vazLib->getMediaControl();
}

MediaBridge::MediaBridge(DzObject* parent, VazLib* vazLib, IMediaControl* engine)
    : DzObject(Media, "media", parent, kProperties, kMethods), mVazLib(vazLib), mMediaControl(engine) {
    mXid = currentXid();
    mZadoHandler = keepHandler("Zado");
    // Engine events may arrive from here on.
    if (mMediaControl) (void)mMediaControl->addListener(*this);
}

MediaBridge::~MediaBridge() {
    {
        // Transactions still running may call their handlers later: from now on they send nothing.
        std::lock_guard guard(mHandlersMutex);
        for (const std::shared_ptr<ZUDZadoHandler>& handler : mHandlers) handler->setTarget(nullptr);
    }
    mMutex.lock();
    while (mCloseThread) (void)mCloseCondition.wait(&mMutex);
    if (mMediaControl) {
        (void)mMediaControl->removeListener(*this);
        (void)mMediaControl->stop(Ticks());
    }
    mMutex.unlock();
}

std::shared_ptr<ZUDZadoHandler> MediaBridge::keepHandler(const char* eventName) {
    auto handler = std::make_shared<ZUDZadoHandler>(this, eventName);
    std::lock_guard guard(mHandlersMutex);
    // Those only this object still holds have no transaction left to report.
    std::erase_if(mHandlers, [&](const std::shared_ptr<ZUDZadoHandler>& kept) {
        return kept.use_count() == 1 && kept != mZadoHandler;
    });
    mHandlers.push_back(handler);
    return handler;
}

std::shared_ptr<DURAdiroz::Log::PlaybackReporter> MediaBridge::createPlaybackReporter(uint32_t movieId,
                                                                                      bool stallNotificationIntrplay) {
    return std::make_shared<DURAdiroz::Log::PlaybackReporter>(movieId, stallNotificationIntrplay);
}

std::shared_ptr<DURAdiroz::Log::PlaybackReporter> MediaBridge::playbackReporter() const {
    std::lock_guard guard(mReporterMutex);
    return mPlaybackReporter;
}

Response MediaBridge::invoke(const Request& request) {
    const std::string method = request.value("method").value<std::string>();
    if (!mMediaControl) return DzObject::invoke(request);
    if (method == "open") return open(request);
    if (method == "play") {
        const Ticks start = timeArgument(request);
        bool present = false;
        const int track = request.value<int>("track", &present, 0);
        if (present && track != mMediaControl->getCurrentAudioTrack())
            (void)mMediaControl->selectAudioTrack(static_cast<uint32_t>(track));
        (void)mMediaControl->play(start, mZadoHandler);
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "pause" || method == "unpause" || method == "stop") {
        const Ticks position = timeArgument(request);
        if (std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter = playbackReporter()) {
            if (method == "pause") reporter->userPause();
            else if (method == "unpause") reporter->userUnpause();
            else reporter->userStop(0);
        }
        if (method == "pause") (void)mMediaControl->pause(position);
        else if (method == "unpause") (void)mMediaControl->unpause(position);
        else (void)mMediaControl->stop(position);
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "close") return close();
    if (method == "setVideoWindow") {
        int values[5] = {};
        const char* const names[5] = {"x", "y", "width", "height", "transitionDuration"};
        for (int i = 0; i < 5; ++i) {
            bool present = false;
            values[i] = request.value<int>(names[i], &present, 0);
            if (!present) return invalidArgumentError("setVideoWindow", names[i]);
        }
        mMediaControl->setVideoWindow(Rect{values[0], values[1], values[2], values[3]},
                                      static_cast<uint32_t>(values[4]));
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "getCurrentPts")
        return Response::createMethodCall(this, method, milliseconds(mMediaControl->getCurrentPts()));
    if (method == "bringToFront" || method == "sendToBack" || method == "transitionPlaybackType") {
        if (method == "bringToFront") (void)mMediaControl->bringVideoToFront();
        else if (method == "sendToBack") (void)mMediaControl->sendVideoToBack();
        else mMediaControl->transitionPlaybackType();
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "reposition") {
        bool present = false;
        const int ms = request.value<int>("ms", &present, 0);
        mMediaControl->repositionReset();
        if (std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter = playbackReporter())
            reporter->playbackReposition(ase::AseTimeStamp(static_cast<uint64_t>(static_cast<uint32_t>(ms)), 1000), true);
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "prefetch") {
        bool present = false;
        const int movieId = request.value<int>("movieid", &present, 0);
        if (present) {
            const int duration = request.value<int>("duration", &present, 0);
            mMediaControl->prefetchMovie(static_cast<uint32_t>(movieId), static_cast<uint32_t>(duration),
                                         keepHandler("cache.zado"));
        }
        return Response::createMethodCall(this, method, Variant());
    }
    return DzObject::invoke(request);
}

Response MediaBridge::open(const Request& request) {
    bool present = false;
    const int movieId = request.value<int>("movieId", &present, 0);
    if (!present) {
        postMediaOpenFailure(DZErr_BadParameter);
        return invalidArgumentError("open", "movieId");
    }
    const int trackerId = request.value<int>("trackerId", &present, 0);
    if (!present) {
        postMediaOpenFailure(DZErr_BadParameter);
        return invalidArgumentError("open", "trackerId");
    }
    DURAdiroz::UserTransaction::Begin();

    // The facade's method table calls it "playbackType"; "originator" wins when both come.
    PlaybackType playbackType = request.value<int>("originator", &present, 1);
    if (!present) playbackType = request.value<int>("playbackType", &present, 1);

    // Each key and value arrives encoded on its own, so a value may hold "&" or "=".
    StringMap pairs;
    (void)pairs.setQuery(request.value<std::string>("params", &present, ""), true);
    std::vector<std::pair<std::string, std::string>> params;
    for (int i = 0; i < pairs.count(); ++i) params.emplace_back(*pairs.key(i), pairs.value(i, "").value_or(""));
    if (std::shared_ptr<config::SystemData> data = systemData()) data->setPlaybackSessionParams(params);

    std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter =
        createPlaybackReporter(static_cast<uint32_t>(movieId), host && host->stallNotificationIntrplay());
    {
        std::lock_guard guard(mReporterMutex);
        mPlaybackReporter = reporter;
    }
    reporter->userPlay(ase::AseTimeStamp());

    const DZErrors result = mMediaControl->open(static_cast<uint32_t>(movieId), static_cast<uint32_t>(trackerId),
                                                playbackType, reporter, keepHandler("Zado"));
    if (result != DZErr_OK) {
        DURAdiroz::UserTransaction::End();
        postMediaOpenFailure(result);
    }
    // Success is announced later, by "opencomplete".
    return Response::createMethodCall(this, "open", Variant());
}

Response MediaBridge::close() {
    mMutex.lock();
    if (mCloseThread) {
        tellPlaybackHost(&DuzurazPlaybackHost::postMediaCloseFailure);
        Log::error(DURAdiroz::TRACE_ZUD, "MediaBridge::invoke(\"close\") called before previous close finished");
        mMutex.unlock();
        return Response();
    }
    mCloseThread = new CloseThread(this, mMediaControl);
    if (mCloseThread->Start(16384) != DZErr_OK) {
        // No thread will clear it: the object stays idle and the facade hears of the failure.
        delete mCloseThread;
        mCloseThread = nullptr;
        mMutex.unlock();
        Log::error(DURAdiroz::TRACE_ZUD, "MediaBridge::invoke(\"close\") could not start its thread");
        tellPlaybackHost(&DuzurazPlaybackHost::postMediaCloseFailure);
        return Response();
    }
    mMutex.unlock();
    return Response::createMethodCall(this, "close", Variant());
}

void MediaBridge::closeFinished() {
    tellPlaybackHost(&DuzurazPlaybackHost::mediaDidClose);
    mMutex.lock();
    mCloseThread = nullptr;
    mCloseCondition.signal();
    mMutex.unlock();
}

// ---- properties

bool MediaBridge::getProperty(int index, Variant* value) const {
    // Without an engine (the library did not start) only what this object keeps can be read.
    if (!mMediaControl && index != ErrorCodes && index != OverrideNativeSubtitles && index != Throttled && index != Xid)
        return false;
    switch (index) {
    case AudioTrackList: {
        Variant::VariantArray list;
        const std::vector<IMediaControl::AudioTrackInfo> tracks = mMediaControl->getAudioTrackList(false);
        for (size_t i = 0; i < tracks.size(); ++i) {
            const IMediaControl::AudioTrackInfo& track = tracks[i];
            list.push_back(Variant(Variant::VariantMap{
                {"language", Variant(track.language)},
                {"languageDescription", Variant(track.languageDescription)},
                {"trackType", Variant(audioTrackTypeName(track.trackType))},
                {"codecName", Variant(codecName(track.codec))},
                {"channels", Variant(track.channels)},
                {"isNative", Variant(track.isNative)},
                {"url", Variant(indexedUrl("audioTrack", i))},
            }));
        }
        *value = Variant(list);
        return true;
    }
    case CurrentAudioTrack: *value = Variant(mMediaControl->getCurrentAudioTrack()); return true;
    case CurrentSubtitleTrack: *value = Variant(mMediaControl->getCurrentSubtitleTrack()); return true;
    case Duration: *value = milliseconds(mMediaControl->getPlayDuration()); return true;
    case ErrorCodes: *value = errorCodes(); return true;
    case OverrideNativeSubtitles: *value = Variant(mOverrideNativeSubtitles.load()); return true;
    case State: *value = Variant(static_cast<int32_t>(mMediaControl->getState())); return true;
    case SubtitleTrackList: {
        Variant::VariantArray list;
        const std::vector<IMediaControl::SubtitleTrackInfo> tracks = mMediaControl->getSubtitleTrackList(false);
        for (size_t i = 0; i < tracks.size(); ++i) {
            const IMediaControl::SubtitleTrackInfo& track = tracks[i];
            list.push_back(Variant(Variant::VariantMap{
                {"language", Variant(track.language)},
                {"languageDescription", Variant(track.languageDescription)},
                {"trackType", Variant(track.trackType == 1 ? "ASSISTIVE" : "PRIMARY")},
                {"canDeviceRender", Variant(track.canDeviceRender)},
                {"url", Variant(indexedUrl("timedText", i))},
            }));
        }
        *value = Variant(list);
        return true;
    }
    case Throttled: *value = Variant(mThrottled.load()); return true;
    case Xid: *value = Variant(std::to_string(currentXid())); return true;
    default: return false;
    }
}

bool MediaBridge::setProperty(int index, const Variant& value) {
    bool ok = false;
    if (!mMediaControl && index != Throttled) return false;
    switch (index) {
    case CurrentAudioTrack: {
        const int track = value.value<int>(&ok, 0);
        // The engine's notice of the change announces it.
        if (ok) (void)mMediaControl->selectAudioTrack(static_cast<uint32_t>(track));
        return ok;
    }
    case CurrentSubtitleTrack: {
        const int track = value.value<int>(&ok, 0);
        if (ok) (void)mMediaControl->selectSubtitleTrack(track, !mOverrideNativeSubtitles, subtitleDownloadableId(track));
        return ok;
    }
    case OverrideNativeSubtitles: {
        mOverrideNativeSubtitles = value.value<bool>(&ok, mOverrideNativeSubtitles.load());
        if (!ok) return false;
        const int32_t track = mMediaControl->getCurrentSubtitleTrack();
        (void)mMediaControl->selectSubtitleTrack(track, !mOverrideNativeSubtitles, subtitleDownloadableId(track));
        propertiesUpdated({OverrideNativeSubtitles});
        return true;
    }
    case Throttled:
        mThrottled = value.value<bool>(&ok, mThrottled.load());
        propertiesUpdated({Throttled});
        return ok;
    default: return false;
    }
}

std::string MediaBridge::subtitleDownloadableId(int32_t trackIndex) const {
    if (trackIndex < 0) return std::string();
    const std::vector<IMediaControl::SubtitleTrackInfo> tracks = mMediaControl->getSubtitleTrackList(false);
    if (static_cast<size_t>(trackIndex) >= tracks.size()) return std::string();
    const std::shared_ptr<mediacontrol::MovieHeaderDownloader> record =
        mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->movieHeaderDownloaderInPlayback();
    if (!record || !record->manifest) return std::string();
    const std::string& trackId = tracks[static_cast<size_t>(trackIndex)].trackId;
    for (const std::shared_ptr<ase::ManifestTrack>& track : record->manifest->getTracks()) {
        if (!track || track->getMediaType() != IMediaControl::TIMED_TEXT || track->getTrackId() != trackId) continue;
        if (track->getStreams().empty() || !track->getStreams().front()) return std::string();
        std::string id;
        ContentProfile profile{};
        if (!util::ManifestUtilities::parseStreamKey(id, profile, track->getStreams().front()->getStreamKey()))
            return std::string();
        return id;
    }
    return std::string();
}

// ---- events

void MediaBridge::sendMediaEvent(Variant::VariantMap value) { (void)DzObject::sendEvent("IMediaControl", Variant(value)); }

void MediaBridge::sendMediaControlEvent(const char* type) {
    sendMediaEvent(Variant::VariantMap{{"type", type ? Variant(type) : Variant()}});
}

void MediaBridge::stateChanged(IMediaControl::State state) {
    propertiesUpdated({State});
    const uint64_t xid = currentXid();
    if (mXid.exchange(xid) != xid) propertiesUpdated({Xid});
    sendMediaEvent({{"type", Variant("statechanged")}, {"state", Variant(static_cast<int32_t>(state))}});
}

void MediaBridge::openComplete(void*) {
    propertiesUpdated({AudioTrackList, CurrentAudioTrack, CurrentSubtitleTrack, Duration, SubtitleTrackList});
    sendMediaControlEvent("opencomplete");
}

void MediaBridge::streamSelected(const IMediaControl::StreamInfo& info, const Ticks& start, uint32_t rebuffer) {
    sendMediaEvent({{"type", Variant("streamselected")},
               {"streamInfo", streamInfoToVariant(info)},
               {"startPts", milliseconds(start)},
               {"rebuffer", bits(rebuffer)}});
}

void MediaBridge::newStream(const IMediaControl::StreamInfo& info, const Ticks& start) {
    sendMediaEvent({{"type", Variant("newstream")}, {"streamInfo", streamInfoToVariant(info)}, {"startPts", milliseconds(start)}});
}

void MediaBridge::endOfStream() { sendMediaControlEvent("endofstream"); }
void MediaBridge::underflow() { sendMediaControlEvent("underflow"); }
void MediaBridge::bufferingComplete() { sendMediaControlEvent("bufferingcomplete"); }

void MediaBridge::buffering(uint32_t percentage) {
    sendMediaEvent({{"type", Variant("buffering")}, {"percentage", bits(percentage)}});
}

void MediaBridge::updatePts(const Ticks& position) {
    // The engine's most frequent notice: dropped before anything is built while throttled.
    if (mThrottled) return;
    sendMediaEvent({{"type", Variant("updatepts")}, {"pts", milliseconds(position)}});
}

void MediaBridge::updateVideoBitrate(uint32_t bitsPerSecond) {
    sendMediaEvent({{"type", Variant("updatevideobitrate")}, {"bitsPerSecond", bits(bitsPerSecond)}});
}

void MediaBridge::audioTrackChanged(uint32_t trackIndex) {
    propertiesUpdated({CurrentAudioTrack});
    sendMediaEvent({{"type", Variant("audiotrackchanged")}, {"trackIndex", bits(trackIndex)}});
}

void MediaBridge::subtitleTrackChanged(int32_t trackIndex) {
    propertiesUpdated({CurrentSubtitleTrack});
    sendMediaEvent({{"type", Variant("subtitletrackchanged")}, {"trackIndex", Variant(trackIndex)}});
}

void MediaBridge::videoWindowChanged(const Rect& window) {
    sendMediaEvent({{"type", Variant("videowindowchanged")},
               {"x", Variant(window.x)},
               {"y", Variant(window.y)},
               {"width", Variant(window.width)},
               {"height", Variant(window.height)}});
}

void MediaBridge::showSubtitle(uint32_t subtitleId, uint32_t reserved, const std::string& text) {
    sendMediaEvent({{"type", Variant("showsubtitle")},
               {"subtitleID", bits(subtitleId)},
               {"reserved", bits(reserved)},
               {"text", Variant(text)}});
}

void MediaBridge::removeSubtitle(uint32_t subtitleId) {
    sendMediaEvent({{"type", Variant("removesubtitle")}, {"subtitleID", bits(subtitleId)}});
}

void MediaBridge::error(DZErrors code) {
    if (currentXid() != 0) DURAdiroz::UserTransaction::End();
    sendMediaEvent({{"type", Variant("error")}, {"error", Variant(static_cast<int32_t>(code))}});
}

void MediaBridge::warning(DZErrors code) {
    sendMediaEvent({{"type", Variant("warning")}, {"error", Variant(static_cast<int32_t>(code))}});
}

void MediaBridge::exception(const std::string& text) {
    if (currentXid() != 0) DURAdiroz::UserTransaction::End();
    sendMediaEvent({{"type", Variant("exception")}, {"exception", Variant(text)}});
}

}  // namespace duzuraz::zud
