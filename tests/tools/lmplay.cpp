// By hand: what the library makes of a stream location.
//   lmplay URL
// Prints the file type of the URL, the location's kind description and short text, the play
// plug-ins registered (index and name), for a playlist's address its first web entry (or what
// stopped its download), and the status of opening a player for it.

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMKindDescription.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/LMPlayTypes.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/players/LMPlaylistHandler.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "mediacore/runtime/LMString.h"

#include <cstdio>
#include <string>

namespace {

std::string fourCC(LMFourCharCode code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[size_t(i)] = char(code >> (24 - 8 * i));
    return text;
}

std::string utf8(const UStr255& text) { return LMString(text).getUTF8CString(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lmplay URL\n");
        return 2;
    }
    AppContext* context = LMContextAlloc();
    LMDatabase* database = nullptr;
    if (!context || LMDatabaseCreate(context, LMFourCC("lib "), &database) != kLMNoErr) {
        std::fprintf(stderr, "lmplay: no library\n");
        return 1;
    }
    // The library's own play plug-in, as the media core's start registers it.
    (void)LMPluginRegisterBuiltIn(context, LMPlaylistHandlerPluginMain, nullptr, true);  // listed below when it came
    LMTrack* track = LMTrackCreate(database, kLMLocationHTTP, nullptr, nullptr, 0, 0);
    LMTrackLocation* location = track ? track->locations : nullptr;
    if (!location || LMTrackLocationSetLocationString(location, argv[1]) != kLMNoErr ||
        LMTrackLocationPrepare(location, 98) != kLMNoErr) {
        std::fprintf(stderr, "lmplay: the URL makes no location\n");
        return 1;
    }
    LMPlaySpec spec{};
    (void)LMTrackLocationGetPlaySpec(location, &spec);  // an empty play spec has no type
    std::printf("file type\t'%s'\n", fourCC(LMPlaySpecGetFileType(spec.kind, &spec)).c_str());
    UStr255 text{}, shortText{};
    (void)LMTrackLocationGetKindDescription(location, text, shortText);  // always 0
    std::printf("kind\t\"%s\"\nshort kind\t\"%s\"\n", utf8(text).c_str(), utf8(shortText).c_str());
    std::printf("play plug-ins:");
    for (LMPlayPluginRecord* record = LMPlayerPluginGetFirst(); record; record = record->next)
        std::printf(" %d %.*s", record->pluginIndex, int(record->name[0]), reinterpret_cast<const char*>(record->name + 1));
    std::printf("\n");
    if (LMPlaylistHandlerCanHandle(spec.url) == kLMNoErr) {
        LMPlaySpec entry = spec;
        OSStatus resolved = LMPlaylistHandlerResolve(context, &entry);
        if (resolved == kLMNoErr) std::printf("first web entry\t%s\n", entry.url);
        else std::printf("playlist status\t%d\n", int(resolved));
    }
    OSStatus status = 0;
    std::shared_ptr<PlayerHandler> handler = LMTrackLocationOpenPlayerSimple(location, 0, &status);
    std::printf("open status\t%d\n", int(status));
    handler.reset();
    LMPluginsUnload(true);
    while (LMDatabase* first = LMContextGetFirstDatabase(context)) LMDatabaseDispose(first);
    LMContextFree(context);
    return status == kLMNoErr ? 0 : 1;
}
