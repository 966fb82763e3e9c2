/*
 * Declares the speech layer's types by name, for code that needs only pointers or references.
 */
#pragma once

namespace pf {
class EspeakSpeechEngine;
class FakeSpeechEngine;
class NullSpeechSink;
class SharedSpeechAudioSink;
class SpeechAudioSink;
class SpeechEngine;
class SpeechSynthesizer;
class SpeechSynthesizerDelegate;
class SpeechText;
class WAVSpeechSink;
struct SpeechUtterance;
}  // namespace pf
