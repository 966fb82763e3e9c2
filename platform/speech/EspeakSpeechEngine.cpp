/*
 * Turns accepted utterances into samples with espeak-ng and passes them to a sink. load gathers
 * the voice names, acceptUtterance picks a voice for an utterance, and render sets voice and
 * parameters, then writes leading silence, speech and trailing silence. During speech espeak-ng
 * calls synthCallback, which finds the current rendering through _rendering. espeak-ng keeps one
 * state for the whole process, so callers share one engine. Stop requests are looked for between
 * blocks, and a stopped result carries no error, which sets it apart from a failure.
 */
#include "platform/speech/EspeakSpeechEngine.h"

#include "platform/base/Strings.h"
#include "platform/services/KRXLog.h"
#include "platform/speech/SpeechAudioSink.h"
#include "platform/speech/SpeechError.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace pf {

namespace {

// espeak-ng hands samples over in blocks of this many milliseconds; a stop is seen between two.
constexpr int kBufferMilliseconds = 100;

// Held while the hook runs, so a hook must not call setSSMLHookForTesting.
std::mutex gHookMutex;
std::function<void(const std::string&)> gSSMLHook;

int scaled(float value, float scale, int lowest, int highest) {
    // NaN and infinity count as 1, the normal setting, since lround has no defined result for
    // them.
    if (!std::isfinite(value)) value = 1.0f;
    long rounded = std::lround(static_cast<double>(value) * scale);
    return static_cast<int>(std::clamp<long>(rounded, lowest, highest));
}

// An empty string is blank too, so a piece that is only a pause counts as having no words.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

// espeak-ng drops a break that no words come before or after, so the pauses at either end of a
// text are written as silence around what it synthesizes.
struct SilenceAround {
    int leadingMilliseconds = 0;
    int trailingMilliseconds = 0;
    std::string markup;  // empty when the text has no words
};

// Each pause follows its piece's text. For ("", 300), ("Hello", 200), ("you", 50), ("", 400) the
// leading silence is 300, the markup holds "Hello", a 200 ms break and "you", and the trailing
// silence is 50 + 400 = 450.
SilenceAround silenceAround(const SpeechText& text) {
    const auto& pieces = text.pieces();
    SilenceAround result;
    size_t first = 0;
    while (first < pieces.size() && isBlank(pieces[first].text)) result.leadingMilliseconds += pieces[first++].pauseMilliseconds;
    // Without words all pauses are in the leading part, and render skips the synthesis.
    if (first == pieces.size()) return result;
    size_t last = pieces.size() - 1;
    while (isBlank(pieces[last].text)) --last;
    std::string commands;
    for (size_t i = first; i <= last; ++i) {
        commands += pieces[i].text;
        if (i < last && pieces[i].pauseMilliseconds)
            commands += "\x1B\\pause=" + std::to_string(pieces[i].pauseMilliseconds) + "\\";
    }
    for (size_t i = last; i < pieces.size(); ++i) result.trailingMilliseconds += pieces[i].pauseMilliseconds;
    result.markup = SpeechText::fromCommandText(commands).markup();
    return result;
}

}  // namespace

// Zero samples for the milliseconds, in the engine's blocks so that a stop is seen between two.
bool EspeakSpeechEngine::writeSilence(int milliseconds, SpeechAudioSink& sink, const Request& request, Ref<Error>* error) {
    // At 22050 samples a second a block is 2205 samples, so 300 ms are 6615 samples in three
    // blocks.
    const size_t block = static_cast<size_t>(_sampleRate) * kBufferMilliseconds / 1000;
    // At least one sample, or a rate below 10 would give empty blocks and left would never shrink.
    std::vector<int16_t> zeros(std::max<size_t>(block, 1), 0);
    size_t left = static_cast<size_t>(_sampleRate) * static_cast<size_t>(milliseconds) / 1000;
    while (left > 0) {
        // False without an error: the caller asks request.stopRequested() to tell a stop from a
        // failed sink.
        if (request.stopRequested()) return false;
        size_t count = std::min(left, zeros.size());
        if (!sink.writeSamples(zeros.data(), count, error)) return false;
        left -= count;
    }
    return true;
}

Ref<EspeakSpeechEngine> EspeakSpeechEngine::sharedInstance() {
    // Lives until exit, with its thread; espeak-ng's state is the process's anyway.
    static EspeakSpeechEngine* instance = [] {
        Ref<EspeakSpeechEngine> engine = make<EspeakSpeechEngine>();
        engine->startThread();
        return engine.leakRef();
    }();
    return Ref<EspeakSpeechEngine>(instance);
}

// A value of 1 gives espeak-ng's defaults in all three: 175, 50 and 100. Rate 0.5 gives 87.5,
// rounded to 88 words a minute; rate 3 gives 525, held to 450.
int EspeakSpeechEngine::wordsPerMinuteForRate(float rate) { return scaled(rate, 175, 80, 450); }
int EspeakSpeechEngine::pitchParameterForPitch(float pitch) { return scaled(pitch, 50, 0, 100); }
int EspeakSpeechEngine::volumeParameterForVolume(float volume) { return scaled(volume, 100, 0, 200); }

void EspeakSpeechEngine::setSSMLHookForTesting(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(gHookMutex);
    gSSMLHook = std::move(hook);
}

bool EspeakSpeechEngine::load() {
    // Without the flag a missing voice folder ends the process.
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBufferMilliseconds, nullptr,
                                 espeakINITIALIZE_DONT_EXIT);
    // espeak_Initialize returns the sample rate, or a negative number on failure.
    if (rate <= 0) return false;
    // espeak-ng finds a voice by its file's name or its own name, case-insensitively.
    for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        if ((*voice)->name) _voiceNames.insert(lowercase((*voice)->name));
        if (const char* identifier = (*voice)->identifier) {
            std::string_view path(identifier);
            size_t slash = path.rfind('/');
            // Identifier "gmw/en-US" gives "en-us": the folder is dropped, and lower case is what
            // acceptUtterance looks up.
            _voiceNames.insert(lowercase(slash == std::string_view::npos ? path : path.substr(slash + 1)));
        }
    }
    if (_voiceNames.empty()) return false;
    _sampleRate = rate;
    return true;
}

bool EspeakSpeechEngine::acceptUtterance(SpeechUtterance& utterance, Ref<Error>* error) {
    if (!utterance.language) {
        // Without a language the voice is taken unchecked; if it can't be loaded, render reports
        // it.
        utterance.voice = "en";
        return true;
    }
    // The code is well-formed (the synthesizer checked it): the whole code, then its language.
    std::string whole = lowercase(*utterance.language);
    std::string language = whole.substr(0, whole.find('-'));
    // "pt-BR" tries "pt-br", then "pt". For a code without a hyphen both candidates are the same,
    // which does no harm.
    for (const std::string& candidate : {whole, language}) {
        if (_voiceNames.count(candidate)) {
            utterance.voice = candidate;
            return true;
        }
    }
    _KRXLog(3, kPFSpeechLog, "No voice for language %@ (error %d)", *utterance.language, int(kPFSpeechErrorLanguage));
    setError(error, speechError(kPFSpeechErrorLanguage, "No voice speaks this language."));
    return false;
}

int EspeakSpeechEngine::synthCallback(short* samples, int count, void* events) {
    // user_data is the last argument given to espeak_Synth, so it is the engine.
    auto* self = static_cast<EspeakSpeechEngine*>(static_cast<espeak_EVENT*>(events)->user_data);
    Rendering* rendering = self->_rendering;
    // Returning 1 tells espeak-ng to end the synthesis, 0 to go on.
    if (!rendering) return 1;
    if (rendering->request->stopRequested()) {
        rendering->stopped = true;
        return 1;
    }
    // espeak-ng also calls with null samples, at the end of the synthesis; there is nothing to
    // write then.
    if (samples && count > 0 && !rendering->sink->writeSamples(samples, static_cast<size_t>(count), &rendering->error)) {
        // A write that fails once a stop is requested counts as the stop, not as an output error.
        if (rendering->request->stopRequested()) rendering->stopped = true;
        else if (!rendering->error) rendering->error = speechError(kPFSpeechErrorOutputFailed, "The audio output failed.");
        return 1;
    }
    return 0;
}

SpeechEngine::Outcome EspeakSpeechEngine::render(const SpeechUtterance& utterance, SpeechAudioSink& sink,
                                                 const Request& request) {
    // Loading a voice reads its files; most utterances keep the voice of the one before.
    if (utterance.voice != _loadedVoice) {
        // Cleared first: after a failed load the next utterance must set its voice again, even if
        // it names the one loaded before.
        _loadedVoice.clear();
        if (espeak_SetVoiceByName(utterance.voice.c_str()) != EE_OK)
            return {false, speechError(kPFSpeechErrorLanguage, "The voice could not be loaded.")};
        _loadedVoice = utterance.voice;
    }
    // espeak-ng keeps parameters between texts, so all three are set each time; the last argument
    // 0 makes them absolute.
    espeak_SetParameter(espeakRATE, wordsPerMinuteForRate(utterance.rate), 0);
    espeak_SetParameter(espeakPITCH, pitchParameterForPitch(utterance.pitch), 0);
    espeak_SetParameter(espeakVOLUME, volumeParameterForVolume(utterance.volume), 0);

    Ref<Error> error;
    if (!sink.beginUtterance(_sampleRate, &error)) {
        if (!error) error = speechError(kPFSpeechErrorOutputFailed, "The audio output failed.");
        return {false, error};
    }
    SilenceAround parts = silenceAround(utterance.text);
    {
        std::lock_guard lock(gHookMutex);
        if (gSSMLHook) gSSMLHook(parts.markup);
    }
    Rendering rendering;
    rendering.sink = &sink;
    rendering.request = &request;
    espeak_ERROR result = EE_OK;
    if (!writeSilence(parts.leadingMilliseconds, sink, request, &rendering.error)) rendering.stopped = request.stopRequested();
    else if (!parts.markup.empty()) {
        // Points at a local of this call. That holds because synthesis is synchronous: the
        // callbacks are over when espeak_Synth returns, and the pointer is cleared right after.
        _rendering = &rendering;
        // Set before each text: a benchmark of espeak-ng itself may have installed its own.
        espeak_SetSynthCallback([](short* samples, int count, espeak_EVENT* events) {
            return EspeakSpeechEngine::synthCallback(samples, count, events);
        });
        result = espeak_Synth(parts.markup.c_str(), parts.markup.size() + 1, 0, POS_CHARACTER, 0,
                              espeakCHARS_UTF8 | espeakSSML, nullptr, this);
        _rendering = nullptr;
    }
    if (!rendering.stopped && !rendering.error && result == EE_OK &&
        !writeSilence(parts.trailingMilliseconds, sink, request, &rendering.error))
        rendering.stopped = request.stopRequested();
    // Tested before errors, since a stop may leave an error behind as well. It also catches a stop
    // that came after the last sample.
    if (rendering.stopped || request.stopRequested()) {
        sink.cancelUtterance();
        return {false, nullptr};
    }
    if (rendering.error || result != EE_OK) {
        sink.cancelUtterance();
        return {false, rendering.error ? rendering.error
                                       : speechError(kPFSpeechErrorOutputFailed, "The engine failed to speak.")};
    }
    if (!sink.finishUtterance(&error)) {
        if (request.stopRequested()) return {false, nullptr};
        if (!error) error = speechError(kPFSpeechErrorOutputFailed, "The audio output failed.");
        return {false, error};
    }
    return {true, nullptr};
}

}  // namespace pf
