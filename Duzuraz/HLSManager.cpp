/*
 * Turns a title's manifest and authorization reply into the audio and subtitle choices offered to
 * a player. generateLanguageMetadataForPlayer runs the steps: it sorts the reply's default
 * combinations, picks the default audio from them, builds the audio and subtitle entries, and
 * pairs each audio entry with the subtitles it permits. The steps hand their results on through
 * members, so their order matters. The track lists are derived anew on each call, and a track
 * index in an entry is a position in such a list. Nothing here locks, so generation must finish
 * before other threads read.
 */
#include "Duzuraz/HLSManager.h"

#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"
#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"

#include <algorithm>

namespace duzuraz {

namespace {

using DURAdiroz::Log::error;

// The timed-text id that stands for subtitles off, in a combination and in a disallowed list.
const char kSubtitlesOff[] = "none";

struct ProfileAudio {
    int32_t codec;
    int32_t channels;
};

// An unlisted profile gives codec -1 and 0 channels. A muxed track takes its channel count from
// here, so with such a profile it can't pass the two-channel test for the default audio.
ProfileAudio audioOfProfile(int32_t profile) {
    switch (profile) {
    case 24577:
    case 24578: return {0, 2};
    case 24579:
    case 24583: return {1, 2};
    case 24582:
    case 24585:
    case 24586:
    case 24587:
    case 24589:
    case 14:
    case 15:
    case 16:
    case 17: return {2, 2};
    case 24580:
    case 24581:
    case 24584:
    case 24588:
    case 24590:
    case 24591:
    // Muxed video with Dolby Digital carries Dolby Digital.
    case 18:
    case 19: return {3, 6};
    default: return {-1, 0};
    }
}

// Leaves the key out for an empty text, so that containsKey tells later readers whether a value
// was given.
void setIfNotEmpty(pf::Value& entry, const char* key, const std::string& value) {
    if (!value.empty()) entry.setObjectForKey(value, key);
}

// The audio id wins when both are there. An empty audio id was never stored, so it can't hide the
// muxed one.
std::string combinationAudio(const pf::Value& combination) {
    return combination.containsKey(DuzurazDefaultTrackCombinationAudioTrackId)
               ? combination[DuzurazDefaultTrackCombinationAudioTrackId].stringValue()
               : combination[DuzurazDefaultTrackCombinationMuxedTrackId].stringValue();
}

}  // namespace

// Only stores the inputs; the lists stay null until generateLanguageMetadataForPlayer runs. Either
// pointer may be null: without a manifest generation ends in DZErr_MC_NoAudioMetadata, without a
// reply there are no combinations and no subtitles.
DZErrors HLSManager::construct(std::shared_ptr<const ase::Manifest> manifest,
                               std::shared_ptr<zado::AuthorizationResponse> response, std::shared_ptr<HLSManager>& out) {
    out = std::make_shared<HLSManager>(std::move(manifest), std::move(response));
    return DZErr_OK;
}

DZErrors HLSManager::generateLanguageMetadataForPlayer() {
    // Cleared before any step can fail, so a run that stops early doesn't leave lists from the run
    // before.
    mDefaultTrackCombinations = mSubtitleInformation = mAudioList = mSubtitlesMetadata = pf::Value();
    mAudioMetadata.clear();
    mDefaultAudioTrackId.clear();
    mDefaultAudioTrackIndex = -1;
    // Has to come first, since the search below relies on the combinations being sorted by
    // preference.
    loadDefaultTrackCombinationsMetadata();

    // The default audio is always a stereo track: the first combination that names one decides.
    const std::vector<AudioTrackInfo> audio = getAudioTrackList();
    for (const pf::Value& combination : mDefaultTrackCombinations.arrayValue()) {
        const std::string id = combinationAudio(combination);
        if (id.empty()) continue;
        // Id and channel count must both match. If the first combination names a 6-channel track
        // and the second a 2-channel one, the first finds nothing and the second gives the
        // default.
        auto found = std::find_if(audio.begin(), audio.end(),
                                  [&](const AudioTrackInfo& a) { return a.channels == 2 && a.trackTag == id; });
        if (found == audio.end()) continue;
        mDefaultAudioTrackId = found->trackTag;
        mDefaultAudioTrackIndex = static_cast<int32_t>(found - audio.begin());
        break;
    }
    // Needs the default id chosen above to set each entry's default flag. An error here also keeps
    // the subtitle steps from running.
    if (DZErrors result = loadAudioMetadata(); result != DZErr_OK) return result;
    loadSubtitlesMetadata();
    if (DZErrors result = generateAudioList(); result != DZErr_OK) return result;
    return generateSubtitlesList();
}

// A track that can't be described is logged and skipped, and the others are still offered.
// Positions therefore count the tracks kept: if the second of three is skipped, the third gets
// position 1.
std::vector<HLSManager::AudioTrackInfo> HLSManager::getAudioTrackList() const {
    std::vector<AudioTrackInfo> list;
    if (!mManifest) return list;
    for (const auto& track : mManifest->getTracks()) {
        const int32_t type = track->getMediaType();
        if (type != 0 && type != 3) continue;
        AudioTrackInfo info;
        if (!util::ManifestUtilities::parseLanguage(info.language, info.languageToken2, info.languageToken3,
                                                    info.languageDescription, track->getLanguage())) {
            error(DURAdiroz::TRACE_MEDIACONTROL, "Bad language found in ManifestTrack: %s", track->getLanguage().c_str());
            continue;
        }
        info.trackType = util::ManifestUtilities::convertAudioTrackType(track->getKind());
        if (track->getStreams().empty()) {
            error(DURAdiroz::TRACE_MEDIACONTROL, "ManifestTrack contains no streams");
            continue;
        }
        info.isNative = track->isNative();
        // The first stream speaks for the whole track: its key gives the profile, and for an audio
        // track its first channel count is the one used.
        const auto& stream = track->getStreams().front();
        std::string downloadable;
        ContentProfile profile{};
        if (!util::ManifestUtilities::parseStreamKey(downloadable, profile, stream->getStreamKey())) {
            error(DURAdiroz::TRACE_MEDIACONTROL, "Bad StreamKey in Manifest: %s", stream->getStreamKey().c_str());
            continue;
        }
        info.trackTag = track->getTrackId();
        const ProfileAudio sound = audioOfProfile(profile);
        // A muxed track's count comes from the profile table, 6 for profile 18 and 2 for profile
        // 14. An audio track must state its own count or is dropped.
        if (type == 3) {
            info.channels = sound.channels;
        } else if (stream->getChannelCounts().empty()) {
            error(DURAdiroz::TRACE_MEDIACONTROL, "ManifestStream has no channel info");
            continue;
        } else {
            info.channels = stream->getChannelCounts().front();
        }
        info.codec = sound.codec;
        info.trackTags = track->getDisallowedTimedTextTrackIds();
        list.push_back(std::move(info));
    }
    return list;
}

std::vector<HLSManager::SubtitleTrackInfo> HLSManager::getSubtitleTrackList() const {
    std::vector<SubtitleTrackInfo> list;
    if (!mAuthorizationResponse) return list;
    auto tracks = mAuthorizationResponse->getTimedTextTracks();
    if (!tracks) return list;
    auto system = systemcontrol::SystemControlRegistry::getSystemControl();
    for (const zado::TimedTextTrackEntity& track : *tracks) {
        SubtitleTrackInfo info;
        // A track without a language is still listed, with its language texts empty.
        if (const auto& language = track.getLanguage()) {
            info.language = language->getBcp47();
            info.languageToken2 = language->getIso6391();
            info.languageToken3 = language->getIso6392();
            info.languageDescription =
                language->getDisplayName() ? language->getDisplayName()->text() : std::string();
        }
        info.trackType = track.getType();
        // Without a system control each track counts as renderable. A track the device can't
        // render stays in the list with the flag false.
        info.canDeviceRender =
            !system || system->isSubtitleSupported(info.languageToken2, info.languageToken3, info.language);
        info.trackId = track.getTimedTextTrackId();
        list.push_back(std::move(info));
    }
    return list;
}

DZErrors HLSManager::loadDefaultTrackCombinationsMetadata() {
    // With no reply, or none given in it, the result is an empty array rather than null.
    pf::Value::Array combinations;
    if (mAuthorizationResponse)
        if (auto given = mAuthorizationResponse->getDefaultTrackCombinations())
            for (const zado::DefaultTrackCombinationEntity& combination : *given) {
                pf::Value entry = pf::Value::dictionary();
                setIfNotEmpty(entry, DuzurazDefaultTrackCombinationAudioTrackId, combination.getAudioTrackId());
                setIfNotEmpty(entry, DuzurazDefaultTrackCombinationMuxedTrackId, combination.getMuxedTrackId());
                setIfNotEmpty(entry, DuzurazDefaultTrackCombinationTimedTextTrackId, combination.getTimedTextTrackId());
                entry.setObjectForKey(static_cast<int64_t>(combination.getPreferenceOrder()),
                                      DuzurazDefaultTrackCombinationPreferenceOrder);
                combinations.push_back(std::move(entry));
            }
    // Equal preferences keep the reply's order.
    std::stable_sort(combinations.begin(), combinations.end(), [](const pf::Value& a, const pf::Value& b) {
        // The lowest number comes first: orders 2, 0, 1 become 0, 1, 2. Searches that stop at the
        // first match depend on this.
        return static_cast<int32_t>(a[DuzurazDefaultTrackCombinationPreferenceOrder].intValue()) <
               static_cast<int32_t>(b[DuzurazDefaultTrackCombinationPreferenceOrder].intValue());
    });
    mDefaultTrackCombinations = pf::Value(std::move(combinations));
    return DZErr_OK;
}

DZErrors HLSManager::loadAudioMetadata() {
    const std::vector<AudioTrackInfo> audio = getAudioTrackList();
    mAudioMetadata.clear();
    for (size_t i = 0; i < audio.size(); ++i) {
        const AudioTrackInfo& info = audio[i];
        pf::Value entry = pf::Value::dictionary();
        entry.setObjectForKey(info.language, DuzurazAudioEntryAudioBcp47);
        setIfNotEmpty(entry, DuzurazAudioEntryAudioDescription, info.languageDescription);
        // Taken before the language check below, so a dropped entry leaves a gap instead of
        // renumbering the rest: of three tracks with the middle one dropped, the entries hold 0
        // and 2. It is not a position in mAudioList.
        entry.setObjectForKey(static_cast<int64_t>(i), DuzurazAudioEntryAudioTrackIndex);
        setIfNotEmpty(entry, DuzurazAudioEntryAudioTrackId, info.trackTag);
        pf::Value disallowed = pf::Value::array();
        for (const auto& id : info.trackTags)
            if (!id.empty()) disallowed.append(id);
        if (!info.trackTags.empty())
            entry.setObjectForKey(disallowed, DuzurazAudioEntryAudioDisallowedTimedTextTracks);
        // Two empty ids would compare equal, so the default id is first checked for being set.
        entry.setObjectForKey(!mDefaultAudioTrackId.empty() && info.trackTag == mDefaultAudioTrackId,
                              DuzurazAudioEntryAudioIsDefault);
        entry.setObjectForKey(static_cast<int64_t>(info.channels), DuzurazAudioEntryAudioNumChannels);
        entry.setObjectForKey(info.isNative, DuzurazAudioEntryAudioIsNative);
        if (info.language.empty()) {
            error(DURAdiroz::TRACE_ZADO, "%s (line %d): no defined BCP-47", "duzuraz::DZErr duzuraz::HLSManager::loadAudioMetadata()",
                  393);
            continue;
        }
        // Keyed by track and layout, so a second track of one language and layout (a commentary)
        // stays beside the first, and a track's stereo beside its 5.1.
        std::string key = info.trackTag.empty() ? info.language : info.trackTag;
        // Track "A" with 2 channels keeps the key "A", with 6 it becomes "A-dd". As the comparison
        // is unsigned, a negative count would get the suffix too.
        if (static_cast<uint32_t>(info.channels) >= 3) key += "-dd";
        // A plain search in a vector keeps the order of first appearance. A repeated key replaces
        // the entry in place: keys A, B, A leave A with the third track's data, then B.
        auto same = std::find_if(mAudioMetadata.begin(), mAudioMetadata.end(), [&](const auto& e) { return e.first == key; });
        if (same != mAudioMetadata.end())
            same->second = entry;
        else
            mAudioMetadata.emplace_back(key, entry);
    }
    if (mAudioMetadata.empty()) {
        error(DURAdiroz::TRACE_ZADO, "%s (line %d): No audio metadata (audio track count=%lu)",
              "duzuraz::DZErr duzuraz::HLSManager::loadAudioMetadata()", 398, static_cast<unsigned long>(audio.size()));
        return DZErr_MC_NoAudioMetadata;
    }
    return DZErr_OK;
}

DZErrors HLSManager::loadSubtitlesMetadata() {
    pf::Value list = pf::Value::array();
    const std::vector<SubtitleTrackInfo> subtitles = getSubtitleTrackList();
    for (size_t i = 0; i < subtitles.size(); ++i) {
        pf::Value entry = pf::Value::dictionary();
        entry.setObjectForKey(subtitles[i].trackType == 1, DuzurazSubtitleEntrySubtitlesClosedCaption);
        setIfNotEmpty(entry, DuzurazSubtitleEntrySubtitlesBcp47, subtitles[i].language);
        setIfNotEmpty(entry, DuzurazSubtitleEntrySubtitlesDescription, subtitles[i].languageDescription);
        // No track is skipped in this loop, so the index is also the entry's position in
        // mSubtitlesMetadata.
        entry.setObjectForKey(static_cast<int64_t>(i), DuzurazSubtitleEntrySubtitlesTrackIndex);
        setIfNotEmpty(entry, DuzurazSubtitleEntrySubtitlesTrackId, subtitles[i].trackId);
        list.append(std::move(entry));
    }
    mSubtitlesMetadata = list;
    return DZErr_OK;
}

DZErrors HLSManager::generateAudioList() {
    pf::Value list = pf::Value::array();
    for (const auto& [key, entry] : mAudioMetadata) list.append(entry);
    mAudioList = list;
    // In the usual sequence loadAudioMetadata has already stopped on an empty result; this check
    // counts only if the step is run by itself.
    if (mAudioList.count() == 0) {
        error(DURAdiroz::TRACE_ZADO, "%s (line %d): mAudioList is 0", "duzuraz::DZErr duzuraz::HLSManager::generateAudioList()",
              749);
        return DZErr_MC_NoAudioMetadata;
    }
    return DZErr_OK;
}

DZErrors HLSManager::generateSubtitlesList() {
    mSubtitleInformation = pf::Value::array();
    if (mAudioMetadata.empty()) {
        error(DURAdiroz::TRACE_ZADO, "%s (line %d): mAudioMetadata is 0",
              "duzuraz::DZErr duzuraz::HLSManager::generateSubtitlesList()", 721);
        return DZErr_MC_NoAudioMetadata;
    }
    // Without subtitle tracks the information stays an empty array, so no audio entry gets even an
    // Off choice.
    if (mSubtitlesMetadata.count() == 0) return DZErr_OK;
    for (const auto& [key, audio] : mAudioMetadata) {
        std::string defaultId;
        if (audio.containsKey(DuzurazSubtitleEntryAudioTrackId))
            for (const pf::Value& combination : mDefaultTrackCombinations.arrayValue())
                if (combinationAudio(combination) == audio[DuzurazSubtitleEntryAudioTrackId].stringValue()) {
                    defaultId = combination[DuzurazDefaultTrackCombinationTimedTextTrackId].stringValue();
                    // Cleared, "none" marks no track as default. If Off turns out to be
                    // disallowed, the empty id lets the first track with an id take its place.
                    if (defaultId == kSubtitlesOff) defaultId.clear();
                    // The first combination for this audio settles the matter, even when it says
                    // "none" or names no subtitles; less preferred ones are not consulted.
                    break;
                }

        // Each audio entry trims its own copy, so what one disallows is still there for the next.
        pf::Value::Array list = mSubtitlesMetadata.arrayValue();
        bool offAllowed = true;
        std::vector<size_t> removed;
        for (const pf::Value& disallowed : audio[DuzurazSubtitleEntryAudioDisallowedTimedTextTracks].arrayValue()) {
            // Here "none" names no track to remove but withdraws the Off choice.
            if (disallowed.stringValue() == kSubtitlesOff) {
                offAllowed = false;
                continue;
            }
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i][DuzurazSubtitleEntrySubtitlesTrackId].stringValue() == disallowed.stringValue() &&
                    list[i].containsKey(DuzurazSubtitleEntrySubtitlesTrackId)) {
                    // Positions are collected and erased later, because erasing now would shift
                    // those still to be found. An id disallowed twice must be noted once, or the
                    // second erase would take out a different track.
                    if (std::find(removed.begin(), removed.end(), i) == removed.end()) removed.push_back(i);
                    break;
                }
        }
        // Sorting through reverse iterators gives descending order. With 1 and 3 to remove, 3 goes
        // first; erasing 1 first would move the other to position 2.
        std::sort(removed.rbegin(), removed.rend());
        for (size_t i : removed) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));

        if (offAllowed) {
            // The index -1 can't clash with a real position, and having no track id keeps this
            // entry out of the default search below.
            list.push_back(pf::Value::dictionary(
                {{DuzurazSubtitleEntrySubtitlesTrackIndex, int64_t{-1}}, {DuzurazSubtitleEntrySubtitlesIsOff, true}}));
        } else if (defaultId.empty()) {
            // With neither Off nor a named default, the first remaining track that has an id
            // becomes the default.
            for (const pf::Value& entry : list)
                if (entry.containsKey(DuzurazSubtitleEntrySubtitlesTrackId)) {
                    defaultId = entry[DuzurazSubtitleEntrySubtitlesTrackId].stringValue();
                    break;
                }
        }
        if (!defaultId.empty())
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].containsKey(DuzurazSubtitleEntrySubtitlesTrackId) &&
                    list[i][DuzurazSubtitleEntrySubtitlesTrackId].stringValue() == defaultId) {
                    // The flag goes on a value built from the entry's dictionary, as the entry
                    // itself came from the list used for all audio tracks.
                    pf::Value marked(list[i].dictionaryValue());
                    marked.setObjectForKey(true, DuzurazSubtitleEntrySubtitlesIsDefault);
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    // Moving the default to the end changes the order: S1, S2, Off with default S1
                    // becomes S2, Off, S1. Readers must go by the track index in the entry, not by
                    // its position.
                    list.push_back(std::move(marked));
                    break;
                }
        mSubtitleInformation.append(pf::Value::dictionary(
            {{DuzurazSubtitleEntryAudio, audio}, {DuzurazSubtitleEntrySubtitles, pf::Value(std::move(list))}}));
    }
    return DZErr_OK;
}

// False for all tracks until generateLanguageMetadataForPlayer has found a default.
bool HLSManager::isDefaultAudioTrack(const ase::ManifestTrack& track) const {
    // Without a default no track is one, not even a track without an id.
    return !mDefaultAudioTrackId.empty() && track.getTrackId() == mDefaultAudioTrackId;
}

// If the first combination names no subtitles the answer is false, even when a later one does.
bool HLSManager::isDefaultWebVTTTrack(const ase::ManifestTrack& track) const {
    if (mDefaultTrackCombinations.count() == 0) return false;
    // The index is typed because a bare 0 could also convert to a null pointer and so fit a lookup
    // by text key.
    const pf::Value& first = mDefaultTrackCombinations[size_t{0}];
    return first.containsKey(DuzurazDefaultTrackCombinationTimedTextTrackId) &&
           first[DuzurazDefaultTrackCombinationTimedTextTrackId].stringValue() == track.getTrackId();
}

}  // namespace duzuraz
