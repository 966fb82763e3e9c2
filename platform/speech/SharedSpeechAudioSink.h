#pragma once

#include "platform/speech/SpeechAudioSink.h"

#include <condition_variable>
#include <mutex>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace pf {

// The box's audio output for speech: each utterance is a small pipeline from an appsrc into the
// media runtime's audio sink. At most about a second of audio waits in the pipeline, so a stop
// drops little and the engine never runs far ahead of what is heard.
class SharedSpeechAudioSink final : public SpeechAudioSink {
public:
    // The one every synthesizer speaks through unless told otherwise.
    static Ref<SharedSpeechAudioSink> sharedInstance();
    // `sinkElement` names a GStreamer sink to use instead of the media runtime's choice.
    explicit SharedSpeechAudioSink(std::string sinkElement = {});

    void interrupt() override;

private:
    ~SharedSpeechAudioSink() override;
    bool doBegin(int sampleRate, Ref<Error>* error) override;
    bool doWrite(const int16_t* samples, size_t count, Ref<Error>* error) override;
    bool doFinish(Ref<Error>* error) override;
    void doCancel() override;
    void tearDown();
    static int busMessage(GstBus* bus, GstMessage* message, void* self);
    static void needData(GstElement* source, unsigned length, void* self);

    const std::string _sinkElement;
    GstElement* _pipeline = nullptr;
    GstElement* _source = nullptr;
    int _rate = 0;
    uint64_t _samplesPushed = 0;

    std::mutex _mutex;
    std::condition_variable _changed;
    bool _interrupted = false;
    bool _ended = false;
    bool _failed = false;
    uint64_t _needDataCount = 0;
};

}  // namespace pf
