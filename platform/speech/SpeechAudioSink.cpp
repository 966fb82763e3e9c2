/*
 * Wraps the concrete sinks' do-methods so that rate and sample count are kept in one place; only
 * samples that doWrite() accepted are counted.
 */
#include "platform/speech/SpeechAudioSink.h"

namespace pf {

bool SpeechAudioSink::beginUtterance(int sampleRate, Ref<Error>* error) {
    _sampleRate = sampleRate;
    _samples = 0;
    return doBegin(sampleRate, error);
}

bool SpeechAudioSink::writeSamples(const int16_t* samples, size_t count, Ref<Error>* error) {
    if (!doWrite(samples, count, error)) return false;
    _samples += static_cast<int64_t>(count);
    return true;
}

bool SpeechAudioSink::finishUtterance(Ref<Error>* error) { return doFinish(error); }

void SpeechAudioSink::cancelUtterance() { doCancel(); }

double SpeechAudioSink::secondsOfLastUtterance() const {
    int rate = _sampleRate.load();
    // Before the first utterance the rate is 0, and so is the answer; 11025 samples at 22050 Hz
    // give 0.5.
    return rate > 0 ? static_cast<double>(_samples.load()) / rate : 0;
}

}  // namespace pf
