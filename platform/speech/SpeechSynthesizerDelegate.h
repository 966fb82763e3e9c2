#pragma once

#include "platform/base/Error.h"

namespace pf {

class SpeechSynthesizer;

// Told on the speech engine's thread when an utterance has ended: `finished` when it was spoken
// to its end; not finished with no error when it was stopped; not finished with an error when
// the output failed.
class SpeechSynthesizerDelegate {
public:
    virtual void speechSynthesizerDidFinishSpeaking(SpeechSynthesizer& synthesizer, bool finished,
                                                    const Ref<Error>& error) = 0;

protected:
    ~SpeechSynthesizerDelegate() = default;
};

}  // namespace pf
