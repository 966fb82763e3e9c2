#include "mediacore/library/LMLibraryFolders.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/runtime/LMFileName.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCopy.h"

#include <string>

namespace {

constexpr int32_t kShortNameLimit = 40;

int32_t nameLimit() {
    static const int32_t limit = LMPrefGetBool("limit-path-length", false) ? kShortNameLimit : 0;
    return limit;
}

bool nonEmpty(const UniChar* ustr) { return ustr && ustr[0] > 0; }

struct Level {
    UStr255 name{};
    void set(const char* text) { (void)LMStrToUStr(text, name); }
    void set(const UniChar* ustr) { LMUStrCopy(ustr, name); }
};

// Makes each named level below the media folder in turn; the deepest is the answer.
OSStatus makeLevels(const LMFileRef* mediaFolder, const Level* levels, int count, LMFileRef* folder) {
    LMFileRef current = *mediaFolder;
    for (int i = 0; i < count; ++i) {
        if (levels[i].name[0] == 0) continue;
        LMFileRef child{};
        if (OSStatus status = LMLibraryMakeSubfolder(&current, levels[i].name, nameLimit(), false, &child))
            return status;
        current = child;
    }
    *folder = current;
    return kLMNoErr;
}

int defaultLevels(uint32_t kind, const UniChar* artist, const UniChar* album, const UniChar* show, bool compilation,
                  Level* levels) {
    int count = 0;
    if ((kind & 0xF00446) || nonEmpty(artist) || compilation) {
        Level& first = levels[count++];
        if (kind & 0x200000) first.set("Lumora U");
        else if (kind & 0x4) first.set("Podcasts");
        else if (kind & 0x2) first.set("Movies");
        else if (kind & 0x400) first.set("Home Videos");
        else if (kind & 0x40) first.set("TV Shows");
        else if (kind & 0x1004000) first.set("Tones");
        else if (kind & 0x100000) first.set("Voice Memos");
        else if (kind & 0xC00000) first.set("Books");
        else if (compilation) first.set("Compilations");
        else if (nonEmpty(artist)) first.set(artist);
        else first.set("Unknown Artist");
    }
    if ((!(kind & 0x1F04446) && !nonEmpty(album)) || (kind & 0x1104000)) return count;
    Level& second = levels[count++];
    if ((kind & 0x402) && !(kind & 0x200004)) {
        --count;
    } else if ((kind & 0x40) && !(kind & 0x200004)) {
        if (nonEmpty(show)) second.set(show);
    } else if (kind & 0x200000) {
        nonEmpty(album) ? second.set(album) : second.set("Unknown Lumora U");
    } else if (kind & 0x4) {
        nonEmpty(album) ? second.set(album) : second.set("Unknown Podcast");
    } else if ((kind & 0xC00000) && nonEmpty(artist)) {
        second.set(artist);
    } else {
        nonEmpty(album) ? second.set(album) : second.set("Unknown Album");
    }
    return count;
}

int alternateLevels(uint32_t kind, const UniChar* title, const UniChar* artist, const UniChar* album,
                    const UniChar* show, uint32_t season, bool compilation, Level* levels) {
    auto setIf = [](Level& level, const UniChar* text) {
        if (nonEmpty(text)) level.set(text);
    };
    if (kind & 0x200000) {
        levels[0].set("Lumora U");
        nonEmpty(album) ? levels[1].set(album) : levels[1].set("Unknown Lumora U");
    } else if (kind & 0x4) {
        levels[0].set("Podcasts");
        nonEmpty(album) ? levels[1].set(album) : levels[1].set("Unknown Podcast");
    } else if (kind & 0x2) {
        levels[0].set("Movies");
        setIf(levels[1], title);
    } else if (kind & 0x400) {
        levels[0].set("Home Videos");
    } else if (kind & 0x40) {
        levels[0].set("TV Shows");
        setIf(levels[1], show);
        if (nonEmpty(show) && season) levels[2].set(("Season " + std::to_string(season)).c_str());
    } else if (kind & 0x8) {
        levels[0].set("Audiobooks");
        setIf(levels[1], artist);
    } else if (kind & 0xC00000) {
        levels[0].set("Books");
        setIf(levels[1], artist);
    } else if (kind & 0x100000) {
        levels[0].set("Voice Memos");
    } else if (kind & 0x1004000) {
        levels[0].set("Tones");
    } else {
        levels[0].set("Music");
        if (compilation) levels[1].set("Compilations");
        else nonEmpty(artist) ? levels[2].set(artist) : levels[2].set("Unknown Artist");
        nonEmpty(album) ? levels[3].set(album) : levels[3].set("Unknown Album");
    }
    return 4;
}

}  // namespace

OSStatus LMLibraryMakeSubfolder(const LMFileRef* parent, const UniChar* name, int32_t limit, bool mustExist,
                                LMFileRef* folder) {
    if (!parent || !name || !folder) return kLMParamErr;
    LMFileNameLegalRequest request{};
    LMUStrCopy(name, request.name);
    request.maxLength = limit;
    if (OSStatus status = LMFileNameMakeLegal(&request)) return status;
    OSStatus status = LMFileRefLookupChild(parent, request.result, kLMLookupDirectories, folder);
    if (status == kLMNoErr || mustExist) return status;
    return LMFileRefCreateDirectory(parent, request.result, folder);
}

OSStatus LMLibraryBuildFolder(AppContext* context, const LMFileRef* mediaFolder, uint32_t mediaKind,
                              const UniChar* title, const UniChar* artist, const UniChar* album, const UniChar* show,
                              uint32_t season, bool compilation, LMFileRef* folder) {
    if (!context || !mediaFolder || !folder) return kLMParamErr;
    LMFileRef media = *mediaFolder;
    if (!LMFileRefIsDirectory(&media)) return kLMDirNotFoundErr;
    Level levels[4];
    const int count = context->alternateFolderLayout == 1
                          ? alternateLevels(mediaKind, title, artist, album, show, season, compilation, levels)
                          : defaultLevels(mediaKind, artist, album, show, compilation, levels);
    return makeLevels(&media, levels, count, folder);
}
