#pragma once

#include "platform/speech/SpeechAudioSink.h"

namespace pf {

// Takes every sample at once and keeps none.
class NullSpeechSink final : public SpeechAudioSink {
public:
    NullSpeechSink() = default;

private:
    ~NullSpeechSink() override = default;
    bool doBegin(int, Ref<Error>*) override { return true; }
    bool doWrite(const int16_t*, size_t, Ref<Error>*) override { return true; }
    bool doFinish(Ref<Error>*) override { return true; }
    void doCancel() override {}
};

}  // namespace pf
