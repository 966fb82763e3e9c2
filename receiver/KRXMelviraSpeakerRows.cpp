/*
 * Builds the rows of a speaker menu and wires the selected row's volume slider to media playback.
 * The row builder asks the shared manager for its speakers and turns each into a slider row; the
 * selected one goes through the configure function, which registers its slider with the manager.
 * Dragging that slider later runs a block that looks up the manager and the route controller
 * afresh, so it captures neither.
 */
#include "receiver/KRXMelviraSpeakerRows.h"

#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/media/AudioRouteController.h"
#include "receiver/KRXSliderMenuItemView.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXDecorativeControls.h"

pf::Ref<GXMediatorProvider> KRXMelviraSpeakerRowsProvider(pf::IRef<GXSelectionHandler> handler,
                                                          const std::optional<std::string>& title,
                                                          int64_t* initialSelection, bool disableAlternateRoutes) {
    std::vector<pf::Ref<GXControl>> rows;
    KRXMelviraManagerInterface* manager = KRXMelviraManagerInterface::shared();
    std::vector<pf::Value> speakers = manager ? manager->pickableSpeakers() : std::vector<pf::Value>();
    // Returning before the divider is made keeps a title from standing over an empty list.
    // initialSelection is then left untouched, so the caller must give it a starting value.
    if (speakers.empty()) return GXMediatorProvider::providerWithControlArray({});
    if (title) {
        auto divider = pf::make<GXHorizontalDividerControl>();
        divider->setDrawsLine(false);
        divider->setLabel(*title);
        rows.emplace_back(divider);
    }
    for (const pf::Value& speaker : speakers) {
        auto row = pf::make<KRXSliderMenuItemView>();
        row->setText(manager->speakerNameForInfo(speaker));
        row->setSelectionHandler(handler);
        row->setIdentifier(kKRXMelviraSetSpeakerIdentifier);
        row->setName(speaker[pf::kAudioRouteUIDKey].stringValue());
        if (speaker[pf::kAudioRoutePortHasPasswordKey].boolValue() || speaker[pf::kAudioRouteRequiresPINKey].boolValue())
            row->addAccessoryOfType(kKRXSliderAccessoryLock);
        bool selected = manager->speakerIsSelected(speaker);
        if (selected) {
            KRXMelviraConfigureSelectedSpeakerSliderMenuItem(*row);
            // The row is not in the list yet, so the size is the index it will get: after a
            // divider and one other speaker the size is 2, and the row lands at index 2.
            if (initialSelection) *initialSelection = int64_t(rows.size());
        }
        bool box = manager->speakerIsDefaultRoute(speaker);
        row->addAccessoryOfType(box || speaker[pf::kAudioRouteSupportsVideoKey].boolValue() ? kKRXSliderAccessoryTV
                                                                                            : kKRXSliderAccessorySpeaker);
        if (!selected && !box && disableAlternateRoutes) row->setDimmed(true);
        rows.emplace_back(row);
    }
    return GXMediatorProvider::providerWithControlArray(std::move(rows));
}

void KRXMelviraConfigureSelectedSpeakerSliderMenuItem(KRXSliderMenuItemView& row) {
    row.addAccessoryOfType(kKRXSliderAccessoryCheck);
    KRXMelviraManagerInterface* manager = KRXMelviraManagerInterface::shared();
    if (!manager || !manager->isActivelyUsingAlternateSpeakers() ||
        !KRXSettingsFacade::sharedInstance()->musicVolumeControlEnabled())
        return;
    row.setShowSlider(true);
    manager->setOnScreenVolumeSlider(&row);
    row.setSliderValue(manager->volume());
    row.setSliderValueChangedBlock([](float value) {
        KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
        auto routes = pf::AudioRouteController::sharedInstance();
        float current = routes->volumeForCategory(pf::kAudioCategoryMediaPlayback);
        // The controller takes a change, not a level, so a slider at 0.75 over a volume of 0.5
        // sends +0.25. While muted, a drag changes nothing.
        if ((speakers && speakers->isMuted()) || value == current) return;
        routes->changeVolumeForCategoryBy(pf::kAudioCategoryMediaPlayback, value - current);
    });
}
