#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pf {

// Where an engine's samples go: 16-bit mono at the engine's rate, one utterance at a time.
// beginUtterance, writeSamples, finishUtterance and cancelUtterance are called on the engine's
// thread; interrupt() may come from any thread and makes a waiting write or finish return.
class SpeechAudioSink : public Object {
public:
    [[nodiscard]] bool beginUtterance(int sampleRate, Ref<Error>* error);
    [[nodiscard]] bool writeSamples(const int16_t* samples, size_t count, Ref<Error>* error);
    // Returns once the sink has taken the last sample written; false when the output failed or
    // the utterance was interrupted meanwhile.
    [[nodiscard]] bool finishUtterance(Ref<Error>* error);
    // Ends the utterance and drops whatever is still queued.
    void cancelUtterance();
    virtual void interrupt() {}

    int sampleRate() const { return _sampleRate.load(); }
    // Samples written in the last (or current) utterance.
    int64_t samplesOfLastUtterance() const { return _samples.load(); }
    double secondsOfLastUtterance() const;

protected:
    SpeechAudioSink() = default;
    ~SpeechAudioSink() override = default;

    [[nodiscard]] virtual bool doBegin(int sampleRate, Ref<Error>* error) = 0;
    [[nodiscard]] virtual bool doWrite(const int16_t* samples, size_t count, Ref<Error>* error) = 0;
    [[nodiscard]] virtual bool doFinish(Ref<Error>* error) = 0;
    virtual void doCancel() = 0;

private:
    std::atomic<int> _sampleRate{0};
    std::atomic<int64_t> _samples{0};
};

}  // namespace pf
