#pragma once

#include "platform/speech/SpeechAudioSink.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace pf {

// Writes the utterances one after another into one WAV file (PCM, 16-bit, mono, at the rate of
// the first utterance). The header is brought up to date at the end of each utterance, so the
// file is whole between utterances.
class WAVSpeechSink final : public SpeechAudioSink {
public:
    explicit WAVSpeechSink(std::string path);

    const std::string& path() const { return _path; }
    // Seconds of audio in the file so far.
    double fileSeconds() const;

private:
    ~WAVSpeechSink() override;
    bool doBegin(int sampleRate, Ref<Error>* error) override;
    bool doWrite(const int16_t* samples, size_t count, Ref<Error>* error) override;
    bool doFinish(Ref<Error>* error) override;
    void doCancel() override;
    [[nodiscard]] bool writeHeader(Ref<Error>* error);

    const std::string _path;
    mutable std::mutex _mutex;
    FILE* _file = nullptr;
    int _fileRate = 0;
    uint64_t _dataBytes = 0;
};

}  // namespace pf
