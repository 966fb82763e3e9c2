#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

class PFMediaSelectionGroup;
class PFMediaSelectionOption;

// One audio track the player offers for its item, as the track picker lists it: a text to show,
// the locale of the track and whether it is surround sound.
class KRXAudioOption final : public pf::Object {
public:
    // `locale` is a locale identifier ("fr_CA", "en"); none for a track without one.
    KRXAudioOption(std::string displayString, std::optional<std::string> locale, bool surround);
    // The option of an audible rendition, named in the system language unless it has a name.
    explicit KRXAudioOption(pf::Ref<PFMediaSelectionOption> option);

    const std::string& localizedDisplayString() const { return _displayString; }
    // The language part of the locale ("fr" of "fr_CA"); none without a locale.
    std::optional<std::string> languageCodeFromLocale() const;
    // Whether the track carries more channels than stereo.
    bool containsSurroundContent() const { return _surround; }
    // The rendition it plays; null for an option made from a text.
    const pf::Ref<PFMediaSelectionOption>& mediaSelectionOption() const { return _option; }

    // The renditions of an audible group the way the picker offers them: the group's order,
    // surround renditions first when `surround`, video-description renditions first when
    // `videoDescriptions`. A surround or video-description rendition is left out when it was
    // not asked for and its language has a rendition without it.
    static std::vector<pf::Ref<PFMediaSelectionOption>> sortedMediaSelectionOptions(const PFMediaSelectionGroup& group,
                                                                                   bool surround,
                                                                                   bool videoDescriptions);

    // The format sub-types of AC-3 audio, which the output may take undecoded.
    static const std::vector<std::string>& ac3MediaSubTypes();

    // Two options of the same rendition are the same option.
    bool isEqual(const pf::Object& other) const override;
    std::string description() const override { return _displayString; }

private:
    ~KRXAudioOption() override = default;
    std::string _displayString;
    std::optional<std::string> _locale;
    bool _surround;
    pf::Ref<PFMediaSelectionOption> _option;
};
