#pragma once

#include <cstddef>
#include <cstdint>

// The media core's classic status word and four-character codes.
using OSStatus = int32_t;
using LMFourCharCode = uint32_t;
using UniChar = uint16_t;

// 'abcd' written as LMFourCC("abcd"): the first character is the most significant byte.
constexpr LMFourCharCode LMFourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Status codes shared by every module of the media core.
inline constexpr OSStatus kLMNoErr = 0;
inline constexpr OSStatus kLMUnimplementedErr = -4;
inline constexpr OSStatus kLMAbortErr = -27;
inline constexpr OSStatus kLMNotOpenErr = -28;
inline constexpr OSStatus kLMIOErr = -36;
inline constexpr OSStatus kLMEOFErr = -39;
inline constexpr OSStatus kLMNotFoundErr = -43;
inline constexpr OSStatus kLMDuplicateErr = -48;
inline constexpr OSStatus kLMParamErr = -50;
inline constexpr OSStatus kLMMemFullErr = -108;
inline constexpr OSStatus kLMNotCoopThreadErr = -618;
inline constexpr OSStatus kLMSemaphoreDisposedErr = -29295;
// The platform's ETIMEDOUT, answered by expired waits.
inline constexpr OSStatus kLMTimedOutErr = 60;

// A length-prefixed string of at most 255 bytes in the system 8-bit encoding.
using PStr255 = uint8_t[256];
// Unit 0 is the length (0 to 255), units 1 to 255 are UTF-16 code units.
using UStr255 = UniChar[256];
// The units of a UStr255 buffer, its length unit included: the capacity its fillers take.
inline constexpr int64_t kUStr255Units = 256;
