#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/URLDecode.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXLog.h"

#include <utility>

pf::Value Duzuraz::mediaOpenParameters(const std::optional<std::string>& url, const pf::Value& params) {
    static const std::pair<const char*, const char*> kNames[] = {
        {DuzurazZideMovieId, DuzurazMediaOpenMovieId},
        {DuzurazZideEpisodeId, DuzurazMediaOpenEpisodeId},
        {DuzurazZideTrackerId, DuzurazMediaOpenTrackerId},
        {DuzurazZideBookmarkUrl, DuzurazMediaOpenParamBookmarkUrl},
        {DuzurazZidePlaybackBookmark, DuzurazMediaOpenParamPlaybackBookmark},
        {DuzurazZideWatchedDate, DuzurazMediaOpenParamWatchedDate},
        {DuzurazZidePlayContext, DuzurazMediaOpenParamPlayContext},
    };
    pf::Value merged = params.isDictionary() ? params : pf::Value::dictionary();
    if (url && pf::lowercase(url->substr(0, url->find(':'))) == "zide" && url->find(':') != std::string::npos) {
        const size_t mark = url->find('?');
        std::string query = mark == std::string::npos ? std::string() : url->substr(mark + 1);
        if (const size_t hash = query.find('#'); hash != std::string::npos) query.resize(hash);
        for (const std::string& piece : query.empty() ? std::vector<std::string>() : pf::split(query, "&")) {
            const std::vector<std::string> parts = pf::split(piece, "=");
            if (parts.size() != 2) {
                _KRXLog(2, kKRXSystemLog, "WARNING: %@ not parsable as query item.", piece);
                continue;
            }
            const std::optional<std::string> name = urlDecodeByReplacingPercentEscapesUsingEncoding(parts[0]);
            const std::optional<std::string> value = urlDecodeByReplacingPercentEscapesUsingEncoding(parts[1]);
            if (!name || !value) continue;
            for (const auto& [zide, key] : kNames)
                if (*name == zide) merged.setObjectForKey(*value, key);
        }
    }
    if (supportAssistiveAudio()) merged.setObjectForKey("true", DuzurazMediaOpenParamAssistiveAudioEnabled);
    return merged;
}

void Duzuraz::mediaOpenParams(const std::optional<std::string>& url, const pf::Value& params) {
    DuzurazPlaybackManager::sharedInstance()->open(mediaOpenParameters(url, params));
}

void Duzuraz::mediaClose() { DuzurazPlaybackManager::sharedInstance()->close(); }
void Duzuraz::mediaStop(double seconds) { DuzurazPlaybackManager::sharedInstance()->stop(seconds); }
void Duzuraz::mediaPlay(double seconds) { DuzurazPlaybackManager::sharedInstance()->play(seconds); }
void Duzuraz::mediaPause(double seconds) { DuzurazPlaybackManager::sharedInstance()->pause(seconds); }
void Duzuraz::mediaUnpause(double seconds) { DuzurazPlaybackManager::sharedInstance()->unpause(seconds); }
void Duzuraz::mediaReposition(double seconds) { DuzurazPlaybackManager::sharedInstance()->reposition(seconds); }
void Duzuraz::mediaEndReason(double seconds, const std::optional<std::string>& reason) {
    DuzurazPlaybackManager::sharedInstance()->end(seconds, reason);
}
void Duzuraz::mediaTrickplay(bool on) { DuzurazPlaybackManager::sharedInstance()->setTrickplay(on); }
void Duzuraz::mediaBuffering(double seconds) { DuzurazPlaybackManager::sharedInstance()->buffering(seconds, true); }
void Duzuraz::mediaBufferingComplete(double seconds) {
    DuzurazPlaybackManager::sharedInstance()->bufferingComplete(seconds);
}
void Duzuraz::mediaUpdatePts(double seconds) { DuzurazPlaybackManager::sharedInstance()->updatePts(seconds); }
void Duzuraz::mediaUpdatePtsAccessLogEvents(double seconds, const std::vector<DuzurazMovieAccessLogEvent>& events) {
    DuzurazPlaybackManager::sharedInstance()->updatePtsAccessLogEvents(seconds, events);
}
void Duzuraz::mediaNetworkSelection(const pf::Value& network) {
    DuzurazPlaybackManager::sharedInstance()->networkSelection(network);
}

void Duzuraz::mediaAsyncWithParamsCompletion(const pf::Value& params,
                                             const std::function<void(const pf::Value&, const pf::Value&)>& completion) {
    pf::Value item = params["preCacheItems"];
    if (item.isArray()) item = item.count() ? item[0] : pf::Value();
    auto textOf = [](const pf::Value& value) -> std::optional<std::string> {
        if (value.isString()) return value.stringValue();
        if (value.isNumber()) return pf::toString(value.intValue());
        return std::nullopt;
    };
    if (item.isDictionary()) {
        const std::optional<std::string> movieId = textOf(item[DuzurazMediaPrefetchMovieId]);
        if (movieId) {
            pf::Value args = pf::Value::dictionary({{DuzurazMediaPrefetchMovieId, *movieId}});
            if (std::optional<std::string> duration = textOf(item[DuzurazMediaPrefetchDuration]))
                args.setObjectForKey(*duration, DuzurazMediaPrefetchDuration);
            DuzurazPlaybackManager::sharedInstance()->prefetch(args);
        } else {
            _KRXLog(3, kKRXSystemLog, "Prefetch item without a usable movieid, nothing prefetched");
        }
    }
    if (completion) completion(pf::Value(), pf::Value());
}

void Duzuraz::mediaAudioSelect(const pf::Value& request) { DuzurazPlaybackManager::sharedInstance()->audioSelect(request); }
void Duzuraz::mediaSubtitlesSelect(const pf::Value& request) {
    DuzurazPlaybackManager::sharedInstance()->subtitlesSelect(request);
}
