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
