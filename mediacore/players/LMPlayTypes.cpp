/*
 * Finds which play plug-in declares the type of a play spec. The spec gives a type from its file
 * or URL extension and, for file kinds, a codec; the plug-ins with indexes 1 to 18 are then asked
 * in order for their type tables, and the first match wins. The entries returned are pointers into
 * the tables the plug-ins hand out, not copies.
 */
#include "mediacore/players/LMPlayTypes.h"

#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/net/LMURLParse.h"
#include "mediacore/players/LMPlayPluginMessages.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMStrUtilities.h"

#include <algorithm>
#include <cstring>

namespace {
bool isFileKind(LMFourCharCode kind) {
    return kind == kLMLocationFILE || kind == kLMLocationMFIL || kind == kLMLocationDWNL;
}
// Call only after isFileKind: any kind other than 'DWNL' is read from the file record.
const LMFileRef* fileOf(LMFourCharCode kind, const LMPlaySpec* spec) {
    return kind == kLMLocationDWNL ? &spec->download.file : &spec->file.file;
}
uint32_t codecOf(LMFourCharCode kind, const LMPlaySpec* spec) {
    return kind == kLMLocationDWNL ? spec->download.codec : spec->file.codec;
}
constexpr LMFourCharCode kBlanks = LMFourCC("    ");
}  // namespace

LMFourCharCode LMPlaySpecGetFileType(LMFourCharCode kind, const LMPlaySpec* spec) {
    if (!spec) return 0;
    if (isFileKind(kind)) {
        LMFourCharCode type = 0;
        (void)LMFileRefGetTypeFromExtension(fileOf(kind, spec), &type);  // stays 0 for an unknown one
        return type;
    }
    if (kind != kLMLocationHTTP && kind != kLMLocationSHRD) return 0;
    // The zeroed last byte is left out of the copy, so the parser gets a terminated string even
    // when the URL fills the buffer.
    char url[kLMLocationURLMax] = {};
    std::memcpy(url, spec->url, sizeof url - 1);  // at most 511 bytes
    LMURLComponents parts;
    LMURLParse(url, &parts);
    if (!parts.extension.text || parts.extension.length == 0) return kBlanks;
    // Only the first four characters count: an extension aiffc is read as aiff.
    return LMFourCharCodeFromStr(parts.extension.text, std::min<int64_t>(parts.extension.length, 4));
}

const LMPlayTypeInfo* LMPlayPluginGetTypeInfo(int32_t index, uint32_t option) {
    // The generic indexes have no type information to give, so the searches below pass over 4 and
    // 18.
    if (index == 4 || index == 18 || index == 201) return nullptr;
    LMPlayPluginRecord* record = LMPlayerPluginFindByIndex(index, nullptr);
    if (!record) return nullptr;
    void* info = nullptr;
    if (LMPlayPluginGetExtraInfo(record, option, &info) != kLMNoErr) return nullptr;
    return static_cast<const LMPlayTypeInfo*>(info);
}

// With entries (A, 1) and (A, 2), codec 2 gives the second, while codec 0 and an undeclared codec
// 7 both give the first.
const LMPlayTypeEntry* LMFindTypeEntry(const LMPlayTypeEntry* table, LMFourCharCode fileType, uint32_t codec) {
    if (!table || !fileType) return nullptr;
    const LMPlayTypeEntry* firstOfType = nullptr;
    // Only an entry with both fields 0 ends the table; one with type 0 and a codec is stepped
    // over.
    for (const LMPlayTypeEntry* entry = table; entry->fileType || entry->codec; ++entry) {
        if (entry->fileType != fileType) continue;
        if (!codec || entry->codec == codec) return entry;
        if (!firstOfType) firstOfType = entry;
    }
    return firstOfType;
}

const LMPlayTypeEntry* LMPlayPluginFindTypeEntry(LMFourCharCode fileType, uint32_t codec, int32_t* pluginIndex) {
    if (pluginIndex) *pluginIndex = 0;
    if (!fileType && !codec) {
        // Only loads the plug-ins' type information.
        for (int32_t index = kLMPlayTypePluginFirst; index <= kLMPlayTypePluginLast; ++index)
            (void)LMPlayPluginGetTypeInfo(index, 0);
        return nullptr;
    }
    for (int32_t index = kLMPlayTypePluginFirst; index <= kLMPlayTypePluginLast; ++index) {
        const LMPlayTypeInfo* info = LMPlayPluginGetTypeInfo(index, 0);
        if (!info || info->entryCount == 0) continue;
        for (const LMPlayTypeEntry* table : info->tables) {
            // A match on the type alone is enough here, so a lower-indexed plug-in without the
            // codec wins over a higher one that has both. A null table finds nothing.
            if (const LMPlayTypeEntry* entry = LMFindTypeEntry(table, fileType, codec)) {
                if (pluginIndex) *pluginIndex = index;
                return entry;
            }
        }
    }
    return nullptr;
}

LMFourCharCode LMTrackLocationGetPlayType(LMFourCharCode kind, const LMPlaySpec* spec, uint32_t* typeClass,
                                          int32_t* pluginIndex) {
    if (pluginIndex) *pluginIndex = 0;
    const uint32_t codec = spec && isFileKind(kind) ? codecOf(kind, spec) : 0;
    // Set before the search, so the codec remains as the answer when no entry matches.
    if (typeClass) *typeClass = codec;
    // A null spec, or a kind without a type, arrives here as type 0 and codec 0, which makes every
    // plug-in load its information and finds nothing.
    const LMPlayTypeEntry* entry = LMPlayPluginFindTypeEntry(LMPlaySpecGetFileType(kind, spec), codec, pluginIndex);
    if (!entry) return 0;
    if (typeClass) *typeClass = entry->typeClass;
    return entry->fileType;
}
