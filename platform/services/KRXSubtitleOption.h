#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

class PFMediaSelectionGroup;
class PFMediaSelectionOption;

// One subtitle choice the player offers for its item, as the track picker lists it: a text to
// show and the locale of the track. Besides the tracks a list may offer two choices of its own,
// off and automatic: one object each for the whole program, so they compare by identity. An off
// choice may carry forced subtitles, which show although subtitles are off; it equals off.
class KRXSubtitleOption final : public pf::Object {
public:
    // `locale` is a locale identifier ("fr_CA", "pt-BR", "en"); none for a track without one.
    KRXSubtitleOption(std::string displayString, std::optional<std::string> locale);
    // The option of a legible rendition, named in the system language unless it has a name.
    explicit KRXSubtitleOption(pf::Ref<PFMediaSelectionOption> option);
    static pf::Ref<KRXSubtitleOption> autoSubtitleOption();
    static pf::Ref<KRXSubtitleOption> offSubtitleOption();
    // Off, with a forced-only rendition showing.
    static pf::Ref<KRXSubtitleOption> offSubtitleOptionWithForcedOption(pf::Ref<PFMediaSelectionOption> forced);

    const std::string& localizedDisplayString() const { return _displayString; }
    // The language part of the locale ("fr" of "fr_CA"); none without a locale.
    std::optional<std::string> languageCodeFromLocale() const { return languageCodeOfLocale(_locale); }
    static std::optional<std::string> languageCodeOfLocale(const std::optional<std::string>& locale);
    // The whole language tag of the track, region and script kept ("pt-BR" of "pt_BR"); none
    // without a locale.
    std::optional<std::string> languageCodeBCP() const;

    // What kind of text the track is: plain subtitles, subtitles for the deaf and hard of
    // hearing, or closed captions carried in the video stream itself. Those often name no
    // language, so a channel that narrows subtitles to its languages can still let them through.
    enum SubtitleType { kSubtitleTypeSubtitles = 0, kSubtitleTypeSDH = 1, kSubtitleTypeClosedCaptions = 2 };
    // Subtitles for the off and automatic choices and for an option made from a text.
    int subtitleType() const;
    // The rendition it shows; null for off, automatic and an option made from a text.
    const pf::Ref<PFMediaSelectionOption>& mediaSelectionOption() const { return _option; }
    bool isOff() const { return _off; }

    // The renditions of a legible group the way the picker offers them: the group's order, with
    // those for the deaf and hard of hearing first when `preferSDH`. Forced-only renditions are
    // not offered: they come with the off choice.
    static std::vector<pf::Ref<PFMediaSelectionOption>> sortedMediaSelectionOptions(const PFMediaSelectionGroup& group,
                                                                                   bool preferSDH);

    bool isEqual(const pf::Object& other) const override;
    std::string description() const override { return _displayString; }

private:
    ~KRXSubtitleOption() override = default;
    std::string _displayString;
    std::optional<std::string> _locale;
    pf::Ref<PFMediaSelectionOption> _option;
    bool _off = false;
};

// The text an option of a rendition shows: the rendition's name, or its language named in the
// system language when it has none but its language code.
std::string KRXMediaSelectionOptionDisplayName(const PFMediaSelectionOption& option);
