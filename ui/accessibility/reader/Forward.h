#pragma once

// The screen reader and its voice.
class GXSaylineReader;
class GXSaylineSpeechManager;
class GXSLSpeechAction;
