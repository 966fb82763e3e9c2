#pragma once

#include "ui/core/controls/GXResponder.h"
#include "ui/lists/GXMediatorProvider.h"

#include <cstdint>
#include <optional>
#include <string>

class KRXSliderMenuItemView;

// The identifier of a speaker row, the action the music context menu dispatches on.
inline constexpr const char* kKRXMelviraSetSpeakerIdentifier = "MelviraSetSpeaker";

// The rows of a speaker menu from the manager's speakers, under a divider with the title when
// there is one; no speakers, no rows. `initialSelection`, when given, receives the row of the
// selected speaker (the divider counts). With `disableAlternateRoutes` only the selected speaker
// and the box's own output can be chosen.
pf::Ref<GXMediatorProvider> KRXMelviraSpeakerRowsProvider(pf::IRef<GXSelectionHandler> handler,
                                                          const std::optional<std::string>& title,
                                                          int64_t* initialSelection, bool disableAlternateRoutes);
// The selected speaker's row: its check mark and, while a speaker plays and the music volume may
// be changed, the volume slider, which moves the volume of media playback.
void KRXMelviraConfigureSelectedSpeakerSliderMenuItem(KRXSliderMenuItemView& row);
