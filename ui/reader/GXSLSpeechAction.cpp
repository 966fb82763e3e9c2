/*
 * Makes speech actions and their descriptive text, in which a missing pitch appears as (null)
 * rather than being read from an empty optional.
 */
#include "ui/reader/GXSLSpeechAction.h"

pf::Ref<GXSLSpeechAction> GXSLSpeechAction::actionWithString(std::string text, bool shouldQueue) {
    return pf::make<GXSLSpeechAction>(std::move(text), shouldQueue);
}

std::string GXSLSpeechAction::description() const {
    return _string + " :Pitch " + (_pitch ? *_pitch : std::string("(null)"));
}
