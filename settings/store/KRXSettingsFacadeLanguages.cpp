// The facade's subtitle and audio language settings and the per-item selections.
#include "settings/store/KRXSettingsFacade.h"

#include "media/model/GXMediaAsset.h"
#include "platform/base/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/foundation/GXUsageReporter.h"

namespace {

// These two names are also the preference keys in the selection domain, each holding one
// dictionary from asset identifier to entry. Changing one would orphan the selections saved under
// it.
constexpr const char* kSubtitlesType = "Subtitles";
constexpr const char* kAlternateAudioType = "AlternateAudio";
// The limit applies to each type separately, as subtitles and audio are kept in separate
// dictionaries.
constexpr size_t kMaximumSavedSelections = 50;

pf::Ref<KRXPreferences> mainDomain() { return sharedDorvanePreferences(); }
pf::Ref<KRXPreferences> selectionDomain() {
    return KRXPreferences::preferencesForDomain(kKRXAlternateAudioAndSubtitleDomain);
}

bool containsString(const pf::Value& list, const std::string& code) {
    for (size_t i = 0; i < list.count(); ++i)
        if (list[i].isString() && list[i].stringValue() == code) return true;
    return false;
}

// Items without an identifier share no selection: one saved under "" would apply to all of them.
std::optional<std::string> identifierOf(const GXMediaAsset* media) {
    auto identifier = media ? media->assetID() : std::nullopt;
    if (identifier && identifier->empty()) return std::nullopt;
    return identifier;
}

void synchronizeSelections(KRXPreferences& domain) {
    // A failed write is logged and nothing more; callers are not told.
    if (!domain.synchronize()) _KRXLog(3, kKRXSystemLog, "Failed to write %@", domain.domain());
}

}  // namespace

// Without a stored mode the result is 1, which _updateSubtitleSettings maps to the automatic
// caption display.
int64_t KRXSettingsFacade::subtitleRenderMode() { return mainDomain()->integerForKeyDefaultValue("SubtitleRenderMode", 1); }

void KRXSettingsFacade::setSubtitleRenderMode(int64_t mode) {
    // The player re-selects "off" whenever it is told of a change; writing the same mode again
    // would tell it once more on every pass of the loop.
    bool exists = false;
    // The existence flag matters because of the default: with nothing stored the getter already
    // answers 1, and without the flag a first explicit choice of 1 would never be written.
    if (mainDomain()->integerForKeyKeyExists("SubtitleRenderMode", &exists) == mode && exists) return;
    mainDomain()->setIntegerForKey(mode, "SubtitleRenderMode");
    // The mode has to be stored before this call, because the queued update reads it back from the
    // preferences.
    _setSubtitleSettingsNeedUpdate(true);
    postCoalesced(KRXSettingsFacadeSubtitleSettingsChangedNotification);
}

bool KRXSettingsFacade::preferSDHOverRegularSubtitles() { return KRXMediaAccessibility::prefersSDH().value_or(false); }

// The choice lives in the system's media accessibility settings rather than in the preferences
// domain used by the other setters here.
void KRXSettingsFacade::setPreferSDHOverRegularSubtitles(bool prefer) {
    KRXMediaAccessibility::setPrefersSDH(prefer);
    GXUsageReporter::incrementScalarKey(prefer ? "com.zelto.vimmera.audio.cc.on" : "com.zelto.vimmera.audio.cc.off");
    postCoalesced(KRXSettingsFacadeSubtitleSettingsChangedNotification);
}

bool KRXSettingsFacade::preferVideoDescriptions() {
    return KRXMediaAccessibility::prefersVideoDescriptions().value_or(false);
}

void KRXSettingsFacade::setPreferVideoDescriptions(bool prefer) {
    KRXMediaAccessibility::setPrefersVideoDescriptions(prefer);
    postNow(KRXSettingsFacadeVideoDescriptionsChangedNotification);
}

pf::Value KRXSettingsFacade::_availableDefaultAVLanguages() {
    return pf::Value::array({"en", "fr", "de", "ja", "nl", "it", "es", "da", "fi", "nb", "sv", "ko", "zh", "ru", "pl",
                             "pt", "id", "tr", "hu", "el", "ca", "hi", "th", "ms", "cs", "sk", "vi", "ro", "uk", "hr"});
}

// Earlier selections come first, then the built-in codes. Nothing is deduplicated here;
// addToDefaultLanguages avoids repeats by adding only codes found in neither part.
pf::Value KRXSettingsFacade::availableLanguages(const pf::Value& previouslySelected) {
    pf::Value languages = pf::Value::array();
    if (previouslySelected.isArray())
        for (size_t i = 0; i < previouslySelected.count(); ++i) languages.append(previouslySelected[i]);
    pf::Value builtIn = _availableDefaultAVLanguages();
    for (size_t i = 0; i < builtIn.count(); ++i) languages.append(builtIn[i]);
    return languages;
}

pf::Value KRXSettingsFacade::availableDefaultSubtitleLanguages() {
    return availableLanguages(mainDomain()->objectForKey("PreviouslySelectedSubtitles"));
}

pf::Value KRXSettingsFacade::availableDefaultAudioLanguages() {
    return availableLanguages(mainDomain()->objectForKey("PreviouslySelectedAudioLanguageCodes"));
}

// This getter can write: a stored code that is not in the available list is removed from the
// preferences, and the caller gets nothing, as if no default had been set.
std::optional<std::string> KRXSettingsFacade::defaultLanguage(const char* key, const pf::Value& available) {
    auto domain = mainDomain();
    auto code = domain->stringForKey(key);
    if (!code) return std::nullopt;
    if (containsString(available, *code)) return code;
    domain->setObjectForKey(pf::Value(), key);
    return std::nullopt;
}

std::optional<std::string> KRXSettingsFacade::defaultSubtitleLanguage() {
    return defaultLanguage("SubtitleLanguage", availableDefaultSubtitleLanguages());
}

std::optional<std::string> KRXSettingsFacade::defaultAudioLanguage() {
    return defaultLanguage("AudioLanguage", availableDefaultAudioLanguages());
}

// A code outside the built-in list, such as "eo", must also enter the list of earlier selections,
// or the next read through defaultLanguage would erase it. Passing nothing clears the default and
// leaves that list unchanged. Either way the saved subtitle selections of all items are dropped.
void KRXSettingsFacade::setDefaultSubtitleLanguage(const std::optional<std::string>& code) {
    mainDomain()->setObjectForKey(code ? pf::Value(*code) : pf::Value(), "SubtitleLanguage");
    _addToDefaultSubtitleLanguages(code);
    _setSubtitleSettingsNeedUpdate(true);
    _removeSavedPreferredOptionsForType(kSubtitlesType);
    postCoalesced(KRXSettingsFacadeSubtitleSettingsChangedNotification);
}

// Follows the subtitle setter for storage and for dropping saved selections, but schedules no
// caption update and posts no notification.
void KRXSettingsFacade::setDefaultAudioLanguage(const std::optional<std::string>& code) {
    mainDomain()->setObjectForKey(code ? pf::Value(*code) : pf::Value(), "AudioLanguage");
    _addToDefaultAudioLanguages(code);
    _removeSavedPreferredOptionsForType(kAlternateAudioType);
}

void KRXSettingsFacade::addToDefaultLanguages(const std::optional<std::string>& code, const char* listKey,
                                              const pf::Value& available) {
    // The available list already contains the earlier selections, so a code chosen a second time
    // is neither added again nor moved to the front.
    if (!code || containsString(available, *code)) return;
    auto domain = mainDomain();
    pf::Value list = domain->objectForKey(listKey);
    if (!list.isArray()) list = pf::Value::array();
    // New codes go in at the front, so the most recently added one is offered first.
    list.insert(0, pf::Value(*code));
    domain->setObjectForKey(list, listKey);
}

void KRXSettingsFacade::_addToDefaultSubtitleLanguages(const std::optional<std::string>& code) {
    addToDefaultLanguages(code, "PreviouslySelectedSubtitles", availableDefaultSubtitleLanguages());
}

void KRXSettingsFacade::_addToDefaultAudioLanguages(const std::optional<std::string>& code) {
    addToDefaultLanguages(code, "PreviouslySelectedAudioLanguageCodes", availableDefaultAudioLanguages());
}

// Gathers several changes into one update. The first call with true queues a block on the main
// queue, and further calls return early until that block has run. Setting false only resets the
// flag; a block already queued still runs.
void KRXSettingsFacade::_setSubtitleSettingsNeedUpdate(bool needed) {
    if (_subtitleSettingsNeedUpdate == needed) return;
    _subtitleSettingsNeedUpdate = needed;
    if (!needed) return;
    // The weak reference keeps the queued block from prolonging the facade's life; if the facade
    // is gone by then, the update is skipped.
    pf::Weak<KRXSettingsFacade> weak(this);
    pf::DispatchQueue::main()->async([weak] {
        auto facade = weak.strongRef();
        if (!facade) return;
        // Cleared before the update rather than after it, so that a change arriving during the
        // update can queue another pass.
        facade->_subtitleSettingsNeedUpdate = false;
        facade->_updateSubtitleSettings();
    });
}

void KRXSettingsFacade::_updateSubtitleSettings() {
    int64_t mode = subtitleRenderMode();
    // The list is emptied in every mode, so a language from an earlier "always on" setting does
    // not linger after a switch to another mode.
    KRXMediaAccessibility::setPreferredCaptionLanguages(pf::Value::array());
    using Type = KRXMediaAccessibility::CaptionDisplayType;
    // Mode 2 shows captions always and mode 1 automatically; any other value, including an unknown
    // one, falls to forced captions only.
    KRXMediaAccessibility::setCaptionDisplayType(mode == 2 ? Type::AlwaysOn : mode == 1 ? Type::Automatic : Type::ForcedOnly);
    if (mode != 2) return;
    // With mode 2 and a default of "fr", the list becomes just "fr". With no default it stays
    // empty while the display type is still always on.
    if (auto code = defaultSubtitleLanguage()) KRXMediaAccessibility::addSelectedCaptionLanguage(*code);
}

// MARK: Per-item selections

std::optional<pf::Value> KRXSettingsFacade::_avSelectionPlistForMediaForType(const GXMediaAsset* media,
                                                                             const char* type) {
    // The result has three states: no value when nothing usable is saved, a null value when an
    // empty selection was saved, and otherwise the saved property list. Callers must test the
    // optional before looking at the value inside.
    auto assetID = identifierOf(media);
    if (!assetID) return std::nullopt;
    pf::Value entries = selectionDomain()->objectForKey(type);
    if (!entries.isDictionary()) return std::nullopt;
    const pf::Value& entry = entries[*assetID];
    if (!entry.isDictionary() || !entry.containsKey("avfPlist")) return std::nullopt;
    const pf::Value& plist = entry["avfPlist"];
    if (plist.isNull()) return std::nullopt;
    // An empty dictionary is how selectionEntry records that no option was chosen, so it comes
    // back as a null value and stays distinct from having no entry.
    if (plist.isDictionary() && plist.count() == 0) return pf::Value();
    return plist;
}

void KRXSettingsFacade::_saveAVSelectionDictionaryForMediaForType(const std::optional<pf::Value>& dictionary,
                                                                  const GXMediaAsset* media, const char* type) {
    auto assetID = identifierOf(media);
    // Without a dictionary, an identifier or a type, the call does nothing and reports nothing.
    if (!dictionary || !dictionary->isDictionary() || !assetID || !type) return;
    auto domain = selectionDomain();
    pf::Value entries = domain->objectForKey(type);
    if (!entries.isDictionary()) entries = pf::Value::dictionary();
    pf::Value entry = *dictionary;
    // The date is what the eviction below compares, and saving an item again renews it.
    entry.setObjectForKey(pf::Value(pf::Date::now()), "date");
    entry.setObjectForKey(pf::Value(*assetID), "assetID");
    // Keyed by asset identifier, so a new selection for the same item replaces the old one and the
    // count does not grow.
    entries.setObjectForKey(entry, *assetID);
    // One save adds at most one entry, so removing one is enough to hold the limit: the 51st entry
    // pushes the count over, and the oldest goes. The check comes after the insertion so that
    // replacing an entry in a full dictionary evicts nothing.
    if (entries.count() > kMaximumSavedSelections) {
        std::optional<std::string> oldestKey;
        std::optional<pf::Date> oldestDate;
        for (const auto& key : entries.allKeys()) {
            const pf::Value& date = entries[key]["date"];
            // An entry without a date is treated as the oldest: nothing says it is recent.
            pf::Date when = date.isDate() ? date.dateValue() : pf::Date::distantPast();
            // The comparison is strict, so of several entries with the same date the first one in
            // key order of the listing is removed.
            if (!oldestDate || when < *oldestDate) {
                oldestDate = when;
                oldestKey = key;
            }
        }
        if (oldestKey) entries.removeObjectForKey(*oldestKey);
    }
    domain->setObjectForKey(entries, type);
    synchronizeSelections(*domain);
}

// Removes the whole dictionary of the type, and with it the selections of every item, not just the
// current one.
void KRXSettingsFacade::_removeSavedPreferredOptionsForType(const char* type) {
    auto domain = selectionDomain();
    domain->setObjectForKey(pf::Value(), type);
    synchronizeSelections(*domain);
}

namespace {
// Wraps the property list under the key that _avSelectionPlistForMediaForType reads. A missing
// list or one that is not a dictionary becomes an empty dictionary, so it is saved as an explicit
// empty selection instead of being ignored.
pf::Value selectionEntry(const std::optional<pf::Value>& plist) {
    return pf::Value::dictionary({{"avfPlist", plist && plist->isDictionary() ? *plist : pf::Value::dictionary()}});
}
}  // namespace

std::optional<pf::Value> KRXSettingsFacade::avSubtitleSelectionPlistForMedia(const GXMediaAsset* media) {
    return _avSelectionPlistForMediaForType(media, kSubtitlesType);
}

std::optional<pf::Value> KRXSettingsFacade::avAudioSelectionPlistForMedia(const GXMediaAsset* media) {
    return _avSelectionPlistForMediaForType(media, kAlternateAudioType);
}

// Passing no property list still writes an entry; a later read for the same item then returns a
// null value rather than nothing.
void KRXSettingsFacade::saveAVSubtitleSelectionPlistForMedia(const std::optional<pf::Value>& plist,
                                                             const GXMediaAsset* media) {
    _saveAVSelectionDictionaryForMediaForType(selectionEntry(plist), media, kSubtitlesType);
}

// Audio selections take the same path as subtitles but count towards their own limit, so saving
// one never evicts a subtitle selection.
void KRXSettingsFacade::saveAVAudioSelectionPlistForMedia(const std::optional<pf::Value>& plist,
                                                          const GXMediaAsset* media) {
    _saveAVSelectionDictionaryForMediaForType(selectionEntry(plist), media, kAlternateAudioType);
}
