// The system player's audio and subtitle options: the lists the pickers show, the choosing
// rules, the channel's subtitle filter, the preferred audio criteria, the output's sound formats
// and AC-3 pass-through.
#include "media/player/HNAVPlayer.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/KRXApplyPreferredAudioSelectionCriteria.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXSubtitleOption.h"
#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <algorithm>

namespace E = HNAVEvent;

namespace {

// A missing item, asset or group all come back as null, so callers test a single pointer before
// they touch a selection.
pf::Ref<PFMediaSelectionGroup> groupOf(PFPlayerItem* item, const char* characteristic) {
    pf::Ref<PFAsset> asset = item ? item->asset() : nullptr;
    return asset ? asset->mediaSelectionGroupForMediaCharacteristic(characteristic) : nullptr;
}

bool ready(const pf::Ref<PFPlayerItem>& item) { return item && item->status() == PFPlayerItemStatusReadyToPlay; }

// Identity comes first, so two nulls are equal and a null never equals an option. The isEqual step
// matters because selectedSubtitleOption and selectedAudioOption build a new wrapper on most
// calls, so pointers alone would seldom match.
bool sameOption(const pf::Ref<pf::Object>& a, const pf::Ref<pf::Object>& b) {
    if (a.get() == b.get()) return true;
    return a && b && a->isEqual(*b);
}

bool contains(const std::vector<pf::Ref<pf::Object>>& list, const pf::Ref<pf::Object>& option) {
    return std::any_of(list.begin(), list.end(), [&](const auto& o) { return sameOption(o, option); });
}

// The same options, order aside.
bool sameSet(const std::vector<pf::Ref<pf::Object>>& a, const std::vector<pf::Ref<pf::Object>>& b) {
    if (a.size() != b.size()) return false;
    // Both directions are needed when a list repeats an entry: [A, A] and [A, B] have the same
    // size and pass the first test, but B is not found in the first list, so the second test
    // fails.
    return std::all_of(a.begin(), a.end(), [&](const auto& o) { return contains(b, o); }) &&
           std::all_of(b.begin(), b.end(), [&](const auto& o) { return contains(a, o); });
}

bool surroundPreferred() {
    // Only the value 1 counts as preferring surround sound, and a missing manager counts as no
    // preference.
    GXAudioDeviceManagerInterface* manager = GXAudioDeviceManagerInterface::shared();
    return manager && manager->preferredAudioFormat() == 1;
}

std::optional<std::string> setLanguage(std::optional<std::string> code) {
    // An empty code becomes no value, so callers can test the optional alone and an empty string
    // never enters a language list or a comparison.
    if (code && code->empty()) return std::nullopt;
    return code;
}

// The criteria a Duzuraz asset gets while the user chose neither a language nor descriptions:
// none while its default rendition is in the system language or no other main-program rendition
// is; else a language no rendition carries, so the default stays.
pf::Ref<PFMediaSelectionCriteria> duzurazCriteria(PFAsset* asset, const std::string& systemLanguage, bool surround) {
    if (!asset) return nullptr;
    pf::Ref<PFMediaSelectionGroup> group = asset->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicAudible);
    PFMediaSelectionOption* defaultOption = group ? group->defaultOption() : nullptr;
    if (!defaultOption || defaultOption->extendedLanguageTag().empty()) return nullptr;
    // The region is dropped on both sides of each comparison, so renditions that differ from the
    // system language only by region count as being in it.
    const std::string system = pf::languageIdentifierWithoutRegion(systemLanguage);
    if (pf::languageIdentifierWithoutRegion(defaultOption->extendedLanguageTag()) == system) return nullptr;
    // The group cannot be null here, since a default option was found in it. The default is
    // excluded both by identity and by isEqual, and a rendition not marked as main program content
    // does not count, even in the system language.
    bool otherInSystemLanguage = std::any_of(group->options().begin(), group->options().end(), [&](const auto& option) {
        return option.get() != defaultOption && !option->isEqual(*defaultOption) &&
               option->hasMediaCharacteristic(PFMediaCharacteristicIsMainProgramContent) &&
               !option->extendedLanguageTag().empty() &&
               pf::languageIdentifierWithoutRegion(option->extendedLanguageTag()) == system;
    });
    // With a French default on an English system, an English main-program rendition leads on to
    // the special criteria below. Without one the result is null, and the caller hands that null
    // to the player.
    if (!otherInSystemLanguage) return nullptr;
    std::vector<std::string> characteristics;
    if (surround) characteristics.push_back(PFMediaCharacteristicContainsSurroundSound);
    return pf::make<PFMediaSelectionCriteria>(std::vector<std::string>{"lab"}, std::move(characteristics));
}

}  // namespace

void KRXApplyPreferredAudioSelectionCriteria(PFQueuePlayer* player, bool isDuzurazAsset, PFAsset* asset) {
    if (!player) return;
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    std::optional<std::string> language = settings ? setLanguage(settings->defaultAudioLanguage()) : std::nullopt;
    const std::string system = pf::systemLanguage();
    const bool descriptions = settings && settings->preferVideoDescriptions();
    const bool surround = surroundPreferred();
    pf::Ref<PFMediaSelectionCriteria> criteria;
    // A chosen language or a wish for descriptions sends even a Duzuraz asset down the general
    // path, so the user's setting wins over keeping the default rendition.
    if (isDuzurazAsset && !descriptions && !language) {
        criteria = duzurazCriteria(asset, system, surround);
    } else {
        std::vector<std::string> languages;
        // Order is priority: the user's language stands before the system's. A French setting on
        // an English system gives French, then English; without a setting the system language
        // stands alone.
        if (language) languages.push_back(*language);
        languages.push_back(system);
        std::vector<std::string> characteristics;
        if (surround) characteristics.push_back(PFMediaCharacteristicContainsSurroundSound);
        if (descriptions) characteristics.push_back(PFMediaCharacteristicDescribesVideoForAccessibility);
        criteria = pf::make<PFMediaSelectionCriteria>(std::move(languages), std::move(characteristics));
    }
    // This runs for null criteria too, so what was set for an earlier asset or setting is replaced
    // and does not carry over.
    player->setMediaSelectionCriteriaForMediaCharacteristic(std::move(criteria), PFMediaCharacteristicAudible);
}

// Subtitles.

void HNAVPlayer::setSubtitleOptionFilter(SubtitleOptionFilter filter) {
    // The filter must be stored before the rebuild, which reads it through
    // _filteredSubtitleOptions when it checks whether the current choice is still allowed.
    _subtitleOptionFilter = std::move(filter);
    _updateSubtitleOptions();
}

void HNAVPlayer::_updateSubtitleOptions() {
    std::vector<pf::Ref<pf::Object>> list;
    // While the item is not ready the list ends up empty, without even Off, and the change is
    // still announced so that pickers drop the old entries.
    if (ready(_currentItemRef)) {
        KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
        std::vector<pf::Ref<PFMediaSelectionOption>> sorted;
        if (pf::Ref<PFMediaSelectionGroup> legible = groupOf(_currentItemRef.get(), PFMediaCharacteristicLegible))
            sorted = KRXSubtitleOption::sortedMediaSelectionOptions(*legible, settings && settings->preferSDHOverRegularSubtitles());
        // The order is fixed: Off, Automatic, then the sorted renditions. Two renditions give four
        // entries; an item with no subtitles gets Off alone, as Automatic would have nothing to
        // pick from.
        list.push_back(KRXSubtitleOption::offSubtitleOption());
        if (!sorted.empty()) {
            list.push_back(KRXSubtitleOption::autoSubtitleOption());
            for (auto& option : sorted) list.push_back(pf::make<KRXSubtitleOption>(std::move(option)));
        }
    }
    // The new list has to be in place before the selection is checked, because the check compares
    // the filtered options with this member.
    _selectableSubtitleOptions = std::move(list);
    _updateSelectedSubtitleOption();
    enqueue(GXMediaPlayerSubtitleOptionsChanged);
}

std::vector<pf::Ref<pf::Object>> HNAVPlayer::_filteredSubtitleOptions() const {
    const std::vector<pf::Ref<pf::Object>>& all = _selectableSubtitleOptions;
    if (!_subtitleOptionFilter) return all;
    std::vector<pf::Ref<pf::Object>> kept;
    for (const auto& option : all)
        if (_subtitleOptionFilter(option)) kept.push_back(option);
    // A filter that rejects nothing leaves Automatic in the list. If it rejects French from Off,
    // Automatic, English and French, then Automatic goes as well and Off and English remain.
    if (sameSet(kept, all)) return kept;
    // Automatic may pick a rendition the filter took away.
    const pf::Ref<pf::Object> automatic(KRXSubtitleOption::autoSubtitleOption());
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const auto& o) { return o.get() == automatic.get(); }),
               kept.end());
    return kept;
}

void HNAVPlayer::_updateSelectedSubtitleOption() {
    if (!ready(_currentItemRef)) return;
    std::vector<pf::Ref<pf::Object>> filtered = _filteredSubtitleOptions();
    // When the filter takes nothing away the current selection is left alone, so the fallback
    // rules below apply only to a list that was really narrowed.
    if (sameSet(filtered, _selectableSubtitleOptions)) return;
    pf::Ref<pf::Object> current = selectedSubtitleOption();
    if (contains(filtered, current)) return;
    const pf::Ref<pf::Object> off(KRXSubtitleOption::offSubtitleOption());
    pf::Ref<pf::Object> choice;
    // Off is the last resort even when the filter rejected it, since some choice has to replace
    // the one no longer allowed.
    if (filtered.empty()) {
        choice = off;
    } else if (KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
               std::optional<std::string> language = settings ? setLanguage(settings->defaultSubtitleLanguage()) : std::nullopt) {
        // The list holds plain objects, so each is cast before its language is read. The codes
        // must match exactly. If none does, the first remaining entry is taken: Off if the filter
        // kept it, otherwise the first rendition in sorted order.
        auto match = std::find_if(filtered.begin(), filtered.end(), [&](const auto& o) {
            auto* subtitle = dynamic_cast<const KRXSubtitleOption*>(o.get());
            return subtitle && subtitle->languageCodeFromLocale() == language;
        });
        choice = match != filtered.end() ? *match : filtered.front();
    } else {
        choice = contains(filtered, off) ? off : filtered.front();
    }
    // Choosing what already plays would only tell the settings again.
    if (sameOption(choice, current)) return;
    setSelectedSubtitleOption(choice);
}

void HNAVPlayer::setSelectedSubtitleOption(const pf::Ref<pf::Object>& option) {
    // Selections made before the item is ready are dropped, not remembered for later.
    if (!ready(_currentItemRef) || !option) return;
    pf::Ref<PFMediaSelectionGroup> legible = groupOf(_currentItemRef.get(), PFMediaCharacteristicLegible);
    auto* subtitle = dynamic_cast<const KRXSubtitleOption*>(option.get());
    if (subtitle && subtitle->isOff()) {
        // The settings announce a change of mode, and the player rebuilds its list on that.
        KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
        if (settings && settings->subtitleRenderMode() != 0) settings->setSubtitleRenderMode(0);
        // Off hands the choice back to the item instead of clearing it. The item may then pick a
        // forced-only rendition, which selectedSubtitleOption still reports as Off.
        if (legible) _currentItemRef->selectMediaOptionAutomaticallyInMediaSelectionGroup(legible.get());
    } else if (option.get() == KRXSubtitleOption::autoSubtitleOption().get()) {
        if (legible) _currentItemRef->selectMediaOptionAutomaticallyInMediaSelectionGroup(legible.get());
    } else if (subtitle && subtitle->mediaSelectionOption() && legible) {
        _currentItemRef->selectMediaOptionInMediaSelectionGroup(subtitle->mediaSelectionOption(), legible.get());
    }
    // The result is read back from the item, because after an automatic selection only the item
    // knows which rendition it took.
    pf::Ref<PFMediaSelectionOption> selected =
        legible ? _currentItemRef->selectedMediaOptionInMediaSelectionGroup(legible.get()) : nullptr;
    // The event follows the rendition, not the picker entry. Going from Automatic to the very
    // rendition it had already picked changes nothing here and announces nothing.
    if (sameOption(selected, _selectedAVSubtitleOption)) return;
    _selectedAVSubtitleOption = selected;
    enqueue(GXMediaPlayerSelectedSubtitleOptionChanged);
}

// The answer is derived from the item's current rendition and is never null. It is also never
// Automatic: a rendition picked automatically is reported as that rendition.
pf::Ref<pf::Object> HNAVPlayer::selectedSubtitleOption() const {
    const pf::Ref<pf::Object> off(KRXSubtitleOption::offSubtitleOption());
    if (!ready(_currentItemRef)) return off;
    pf::Ref<PFMediaSelectionGroup> legible = groupOf(_currentItemRef.get(), PFMediaCharacteristicLegible);
    pf::Ref<PFMediaSelectionOption> selected =
        legible ? _currentItemRef->selectedMediaOptionInMediaSelectionGroup(legible.get()) : nullptr;
    if (!selected) return off;
    // Only a rendition that holds forced subtitles alone and is not auxiliary content is treated
    // as Off. It travels inside the Off option, so the caller can still reach it.
    if (!selected->hasMediaCharacteristic(PFMediaCharacteristicContainsOnlyForcedSubtitles) ||
        selected->hasMediaCharacteristic(PFMediaCharacteristicIsAuxiliaryContent))
        return pf::make<KRXSubtitleOption>(selected);
    return KRXSubtitleOption::offSubtitleOptionWithForcedOption(selected);
}

// Audio.

void HNAVPlayer::_updateAudioOptions() {
    std::vector<pf::Ref<pf::Object>> list;
    // Unlike the subtitle list, this one does not wait for the item to be ready, and no event is
    // sent from here. Without an audible group the list becomes empty.
    if (pf::Ref<PFMediaSelectionGroup> audible = groupOf(_currentItemRef.get(), PFMediaCharacteristicAudible)) {
        KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
        for (auto& option : KRXAudioOption::sortedMediaSelectionOptions(*audible, surroundPreferred(),
                                                                        settings && settings->preferVideoDescriptions()))
            list.push_back(pf::make<KRXAudioOption>(std::move(option)));
    }
    _selectableAudioOptions = std::move(list);
}

pf::Ref<pf::Object> HNAVPlayer::selectedAudioOption() const {
    if (!ready(_currentItemRef)) return nullptr;
    pf::Ref<PFMediaSelectionGroup> audible = groupOf(_currentItemRef.get(), PFMediaCharacteristicAudible);
    pf::Ref<PFMediaSelectionOption> selected =
        audible ? _currentItemRef->selectedMediaOptionInMediaSelectionGroup(audible.get()) : nullptr;
    if (!selected) return nullptr;
    return pf::make<KRXAudioOption>(selected);
}

void HNAVPlayer::setSelectedAudioOption(const pf::Ref<pf::Object>& option) {
    auto* audio = dynamic_cast<const KRXAudioOption*>(option.get());
    // A null or foreign object fails the cast and is ignored. Choosing what already plays stops
    // here too, so the chapters are not rebuilt and no event is sent.
    if (!audio || sameOption(option, selectedAudioOption())) return;
    _selectAVAudioOption(audio->mediaSelectionOption());
}

void HNAVPlayer::_selectAVAudioOption(const pf::Ref<PFMediaSelectionOption>& option) {
    if (!ready(_currentItemRef)) return;
    if (pf::Ref<PFMediaSelectionGroup> audible = groupOf(_currentItemRef.get(), PFMediaCharacteristicAudible)) {
        // A null option means that the item should choose for itself, which is how the route
        // change below gets the new criteria applied.
        if (option) _currentItemRef->selectMediaOptionInMediaSelectionGroup(option, audible.get());
        else _currentItemRef->selectMediaOptionAutomaticallyInMediaSelectionGroup(audible.get());
    }
    // Chapter titles follow the audio language.
    _updateChapters();
    enqueue(GXMediaPlayerSelectedAudioOptionChanged);
}

// The criteria must be set before the automatic selection, or the item would choose by the old
// ones. An audio option the user picked by hand gives way to the automatic choice.
void HNAVPlayer::_updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange() {
    _updateAudioOptions();
    KRXApplyPreferredAudioSelectionCriteria(_playerRef.get(), _currentMediaAssetIsDuzurazAsset(),
                                            _currentItemRef ? _currentItemRef->asset().get() : nullptr);
    _selectAVAudioOption(nullptr);
}

// Sound formats and AC-3.

void HNAVPlayer::_audioFormatsDidChange() {
    pf::Value reported = pf::AudioSession::sharedInstance()->audioFormats();
    // A report that is not an array skips the comparison and the cache, and goes straight to the
    // playback check.
    if (reported.isArray()) {
        // A set ignores order and repeats, so the same formats listed differently do not count as
        // a change.
        std::set<std::string> formats;
        for (size_t i = 0; i < reported.count(); ++i) formats.insert(reported[i].stringValue());
        const std::optional<std::set<std::string>>& cached = _cachedLastAudioFormatsSet();
        if (cached && *cached == formats) return;
        // This has to be worked out before the cache is written, since afterwards a first report
        // would look like a later one. With nothing cached, a report of one format is stored and
        // ends here; a second report that adds another goes on to the playback check. An empty
        // first report goes on as well.
        bool firstReport = !cached && !formats.empty();
        _setCachedLastAudioFormatsSet(std::move(formats));
        // The first report only tells what the output accepts to begin with.
        if (firstReport) return;
    }
    pf::IRef<GXMediaAsset> asset = media();
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    // The cache is already updated by now, so a change that arrives while paused, without video or
    // on alternate speakers is not acted on later. A missing speaker manager counts as no
    // alternate speakers.
    if (playerState() == kGXMediaPlayerStatePlaying && asset && asset->hasVideoContent() &&
        !(speakers && speakers->isActivelyUsingAlternateSpeakers()))
        handleSoundFormatChangeWhilePlayingVideo();
}

void HNAVPlayer::handleSoundFormatChangeWhilePlayingVideo() {
    // The flag marks this pause as caused by a format change.
    // _handleSoundFormatSelectionAfterPause looks for the same key, so both spellings must stay
    // alike.
    _postDelayedEventWithContextUserInfo(E::Pause, pf::Value(), pf::Value::dictionary({{"FormatsChanged", true}}));
}

void HNAVPlayer::_handleSoundFormatSelectionAfterPause(const pf::Value& userInfo) {
    // A pause without the flag, such as one with no user info, posts nothing, so ordinary pauses
    // do not start a route change.
    if (userInfo.isDictionary() && userInfo["FormatsChanged"].boolValue()) _postDelayedEvent(E::ActiveAudioRouteChanged);
}

bool HNAVPlayer::_currentAudioOptionIsAC3() const {
    if (!_currentItemRef) return false;
    const auto& subTypes = KRXAudioOption::ac3MediaSubTypes();
    for (const auto& track : _currentItemRef->tracks()) {
        // Disabled tracks are skipped so that an AC-3 track which is present but not enabled does
        // not count, and tracks without an asset track have no format to check.
        if (!track->isEnabled() || !track->assetTrack()) continue;
        const PFAssetTrack& assetTrack = *track->assetTrack();
        if (!assetTrack.hasMediaCharacteristic(PFMediaCharacteristicAudible)) continue;
        if (std::find(subTypes.begin(), subTypes.end(), assetTrack.formatSubType()) != subTypes.end()) return true;
    }
    return false;
}

void HNAVPlayer::setAC3Enabled(bool enabled) {
    // The request is dropped, not stored, unless a ready item has an enabled AC-3 track, so a
    // caller has to repeat it for a later item.
    if (!ready(_currentItemRef) || !_currentAudioOptionIsAC3()) return;
    pf::AudioSession::sharedInstance()->setAC3Enabled(enabled);
}

void HNAVPlayer::_deactivateAudioSession() {
    pf::Ref<pf::Error> error;
    // A failure is only logged; callers get no result and cannot tell whether the session is still
    // active.
    if (pf::AudioSession::sharedInstance()->setActiveError(false, &error))
        _KRXLog(3, kKRXSystemLog, "AudioSession de-activated successfully.");
    else
        _KRXLog(3, kKRXSystemLog, "AudioSession FAILED to de-activate. Error: %@", error);
}
