#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <vector>

inline constexpr const char* PFMediaCharacteristicDescribesMusicAndSoundForAccessibility =
    "public.accessibility.describes-music-and-sound";
inline constexpr const char* PFMediaCharacteristicDescribesVideoForAccessibility = "public.accessibility.describes-video";
inline constexpr const char* PFMediaCharacteristicTranscribesSpokenDialogForAccessibility =
    "public.accessibility.transcribes-spoken-dialog";
inline constexpr const char* PFMediaCharacteristicContainsOnlyForcedSubtitles = "public.subtitles.forced-only";
inline constexpr const char* PFMediaCharacteristicIsMainProgramContent = "public.main-program-content";
inline constexpr const char* PFMediaCharacteristicIsAuxiliaryContent = "public.auxiliary-content";
inline constexpr const char* PFMediaCharacteristicEasyToRead = "public.easy-to-read";
// An audio rendition of more than two channels.
inline constexpr const char* PFMediaCharacteristicContainsSurroundSound = "com.zelto.surround-sound";

// One rendition the user may pick: an audio language, a subtitle language, forced or for the
// deaf and hard of hearing. Immutable once the reader that made it has named its rendition.
class PFMediaSelectionOption final : public pf::Object {
public:
    PFMediaSelectionOption(std::string mediaType, std::string extendedLanguageTag, std::string displayName,
                           std::vector<std::string> characteristics, int trackIndex);

    const std::string& mediaType() const { return _mediaType; }
    // "en-US" style; "" when unknown.
    const std::string& extendedLanguageTag() const { return _languageTag; }
    // The locale identifier: the tag with "_" between its parts.
    std::string localeIdentifier() const;
    // The language alone ("en" of "en-US").
    std::string languageCode() const;
    const std::string& displayName() const { return _displayName; }
    const std::vector<std::string>& mediaCharacteristics() const { return _characteristics; }
    bool hasMediaCharacteristic(const std::string& characteristic) const;
    bool isPlayable() const { return true; }
    // Which stream of its kind this option plays, -1 when it is a rendition the stream picks.
    int trackIndex() const { return _trackIndex; }
    // A rendition of a master playlist: its GROUP-ID and its playlist's absolute URL ("" for
    // one carried in the variant's own streams). Set once, by whoever reads the playlist.
    const std::string& renditionGroupID() const { return _groupID; }
    const std::string& renditionURL() const { return _renditionURL; }
    void setRendition(std::string groupID, std::string url) {
        _groupID = std::move(groupID);
        _renditionURL = std::move(url);
    }

    // What names the option across assets of the same media: "mediaType", "languageTag", "name",
    // "characteristics" and "trackIndex". The option is the one a property list describes when
    // the list has its media type and, for a stream of the file, its track index, else when
    // every entry of the list is the option's.
    pf::Value propertyList() const;
    bool isDescribedByPropertyList(const pf::Value& propertyList) const;

    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

private:
    ~PFMediaSelectionOption() override;
    std::string _mediaType;
    std::string _languageTag;
    std::string _displayName;
    std::vector<std::string> _characteristics;
    int _trackIndex;
    std::string _groupID, _renditionURL;
};

// What a player prefers while a group's choice is left to it: languages in order, then, among
// the options of the first language that has any, those with the most of the characteristics.
// Immutable.
class PFMediaSelectionCriteria final : public pf::Object {
public:
    PFMediaSelectionCriteria(std::vector<std::string> preferredLanguages,
                             std::vector<std::string> preferredMediaCharacteristics);
    const std::vector<std::string>& preferredLanguages() const { return _languages; }
    const std::vector<std::string>& preferredMediaCharacteristics() const { return _characteristics; }

    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

private:
    ~PFMediaSelectionCriteria() override;
    std::vector<std::string> _languages;
    std::vector<std::string> _characteristics;
};

// The options of one characteristic (audible or legible), one of which plays at a time.
class PFMediaSelectionGroup final : public pf::Object {
public:
    PFMediaSelectionGroup(std::string characteristic, std::vector<pf::Ref<PFMediaSelectionOption>> options,
                          pf::Ref<PFMediaSelectionOption> defaultOption, bool allowsEmptySelection);

    const std::string& characteristic() const { return _characteristic; }
    const std::vector<pf::Ref<PFMediaSelectionOption>>& options() const { return _options; }
    PFMediaSelectionOption* defaultOption() const { return _defaultOption.get(); }
    bool allowsEmptySelection() const { return _allowsEmptySelection; }
    // The option the criteria choose: the first of the first preferred language (compared
    // canonically, region ignored) among those with the most preferred characteristics; a
    // video-description option only when asked for. Null when no option is in any of the
    // languages.
    pf::Ref<PFMediaSelectionOption> optionMatchingCriteria(const PFMediaSelectionCriteria& criteria) const;

    static std::vector<pf::Ref<PFMediaSelectionOption>> mediaSelectionOptionsFromArrayWithLocale(
        const std::vector<pf::Ref<PFMediaSelectionOption>>& options, const std::string& languageCode);
    static std::vector<pf::Ref<PFMediaSelectionOption>> mediaSelectionOptionsFromArrayWithMediaCharacteristics(
        const std::vector<pf::Ref<PFMediaSelectionOption>>& options, const std::vector<std::string>& characteristics);

private:
    ~PFMediaSelectionGroup() override;
    std::string _characteristic;
    std::vector<pf::Ref<PFMediaSelectionOption>> _options;
    pf::Ref<PFMediaSelectionOption> _defaultOption;
    bool _allowsEmptySelection;
};
