#pragma once

// The screen reader and its voice.
class GXSaylineReader;
class GXSaylineSpeechManager;
class GXSLSpeechAction;

// The accessibility menu and the captions switch it flips.
class GXAccessibilityManager;
class GXClosedCaptionsInterface;
