/*
 * Holds the string keys and number codes that the update functions and their callers must agree
 * on, all as inline constants, so including it in many sources still gives one definition of each.
 */
#pragma once

#include <cstdint>

// Names of the software-update framework: status and option keys, callback answers, errors.

inline constexpr const char* kQXUStatusKeyActionText = "kQXUStatusKeyActionText";
// A double from 0 to 100, not a fraction: 1 file done out of 4 is sent as 25.
inline constexpr const char* kQXUStatusKeyPercentComplete = "kQXUStatusKeyPercentComplete";
inline constexpr const char* kQXUStatusKeyError = "Error";

// An array of absolute paths such as "/a/b"; an entry also covers what lies below it.
inline constexpr const char* kQXUOptionsKeyDoNotPatch = "kQXUOptionsKeyDoNotPatch";
inline constexpr const char* kQXUOptionsKeyPersonalizationServerURL = "kQXUOptionsKeyPersonalizationServerURL";
inline constexpr const char* kQXUOptionsKeyUpdateOSBackgroundImagePath = "kQXUOptionsKeyUpdateOSBackgroundImagePath";
inline constexpr const char* kQXUOptionsKeyUpdateOSDisplayWidth = "kQXUOptionsKeyUpdateOSDisplayWidth";
inline constexpr const char* kQXUOptionsKeyUpdateOSDisplayHeight = "kQXUOptionsKeyUpdateOSDisplayHeight";
inline constexpr const char* kQXUOptionsKeyUpdateOSDisplayRefreshRate = "kQXUOptionsKeyUpdateOSDisplayRefreshRate";
inline constexpr const char* kQXUOptionsKeyCorviskCredentials = "kQXUOptionsKeyCorviskCredentials";
inline constexpr const char* kQXUOptionsKeyCorviskCredentialsSubkeyAccountName = "kQXUOptionsKeyCorviskCredentialsSubkeyAccountName";
inline constexpr const char* kQXUOptionsKeyCorviskCredentialsSubkeyPassword = "kQXUOptionsKeyCorviskCredentialsSubkeyPassword";

// What a progress callback answers.
inline constexpr int kQXUCallbackContinue = 0;
// The only answer that stops a step: the code compares with this value alone, so a 1 counts as
// going on.
inline constexpr int kQXUCallbackCancel = 2;

inline constexpr const char* QXUErrorDomain = "QXUErrorDomain";
inline constexpr int64_t kQXUErrorCancelled = 1;
inline constexpr int64_t kQXUErrorNoPayload = 2;
inline constexpr int64_t kQXUErrorNoInstallationSize = 3;
inline constexpr int64_t kQXUErrorCopyFailed = 4;
inline constexpr int64_t kQXUErrorApplyFailed = 5;
inline constexpr int64_t kQXUErrorInjected = 6;
inline constexpr int64_t kQXUErrorNoBrain = 7;
// Covers a bad HTTP status, an oversized body, a wrong digest and an unusable manifest.
inline constexpr int64_t kQXUErrorBrainRefused = 8;
