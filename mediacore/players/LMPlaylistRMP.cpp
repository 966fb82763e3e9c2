/*
 * Feeds a whole RMP document to expat in one call and hands a web playlist entry to the callback
 * at the end of each TRACK whose format mentions mp3. One Parse record, given to expat as user
 * data, holds all state: the start handler extends a path of open elements, the text handler
 * stores into the field that path names, and the end handler delivers the track and shortens the
 * path again. Package and server values last for the whole document, while track values are
 * cleared when a TRACK opens. An address is built at its track's end from what has been read by
 * then.
 */
#include "mediacore/players/LMPlaylistRMP.h"

#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/runtime/LMStrCopy.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Counts bytes, for a field's text and for the finished address alike. deliver() copies the
// address without a check of its own, so address() has to keep to this limit.
constexpr size_t kFieldMax = 255;
constexpr size_t kPathMax = 255;
constexpr uint32_t kAlwaysGiven = 0xC800;  // bit rate, size and duration
constexpr uint32_t kHasName = 0x1, kHasArtist = 0x4, kHasAlbum = 0x8, kHasGenre = 0x10;
constexpr std::string_view kTrackPath = "PACKAGE#TRACKLIST#TRACK#";

enum class Field {
    none, packageID, netName, location, listID, trackID, directory, title, album, artist, genre, fileName, format,
    size, quality, duration
};

struct FieldRow {
    std::string_view suffix;
    Field field;
};
// Rows are compared with the end of the path, so PACKAGE may itself sit inside other elements. The
// closing # of each suffix makes the innermost element's name match up to its last letter.
constexpr FieldRow kFields[] = {
    {"PACKAGE#PACKAGEID#", Field::packageID},
    {"PACKAGE#SERVER#NETNAME#", Field::netName},
    {"PACKAGE#SERVER#LOCATION#", Field::location},
    {"PACKAGE#TRACKLIST#LISTID#", Field::listID},
    {"PACKAGE#TRACKLIST#TRACK#TRACKID#", Field::trackID},
    {"PACKAGE#TRACKLIST#TRACK#DIR#", Field::directory},
    {"PACKAGE#TRACKLIST#TRACK#TITLE#", Field::title},
    {"PACKAGE#TRACKLIST#TRACK#ALBUM#", Field::album},
    {"PACKAGE#TRACKLIST#TRACK#ARTIST#", Field::artist},
    {"PACKAGE#TRACKLIST#TRACK#GENRE#", Field::genre},
    {"PACKAGE#TRACKLIST#TRACK#FILENAME#", Field::fileName},
    {"PACKAGE#TRACKLIST#TRACK#FORMAT#", Field::format},
    {"PACKAGE#TRACKLIST#TRACK#SIZE#", Field::size},
    {"PACKAGE#TRACKLIST#TRACK#QUALITY#", Field::quality},
    {"PACKAGE#TRACKLIST#TRACK#DURATION#", Field::duration},
};

bool sameLetters(char a, char b) {
    // Folds only ASCII letters, 'a' (97) to 'A' (65). Other bytes, those of UTF-8 sequences
    // included, must be equal, and no locale plays a part.
    return (a >= 'a' && a <= 'z' ? char(a - 32) : a) == (b >= 'a' && b <= 'z' ? char(b - 32) : b);
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    // Has to come first: with a shorter text the start position below would lie before its
    // beginning.
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()), sameLetters);
}

bool containsNoCase(std::string_view text, std::string_view key) {
    return std::search(text.begin(), text.end(), key.begin(), key.end(), sameLetters) != text.end();
}

// The leading decimal digits, as the library's 32-bit values hold them.
uint32_t decimal(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Clamping at every digit keeps value * 10 + 9 well within 64 bits however long the text
        // is. "4294967296" gives 4294967295, "12kb" gives 12 and an empty text gives 0.
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), UINT32_MAX);
    }
    return uint32_t(value);
}

struct Parse {
    XML_Parser parser = nullptr;
    LMPlaylistEntryCallback callback = nullptr;
    void* userData = nullptr;
    // Set only by deliver(), when the callback cancels. From then on the handlers store and
    // deliver nothing more.
    OSStatus result = kLMNoErr;
    // Names of the open elements, each followed by #, for example "PACKAGE#TRACKLIST#TRACK#".
    std::string path;
    // What each open element added to the path, so that its end takes exactly that away.
    std::vector<size_t> added;
    // The reader may hand one text over in pieces (at each entity, at line ends): the pieces
    // that follow each other make the text that fills the field.
    std::string text;
    // True while text pieces follow each other with no tag between them; a start or end tag clears
    // it, and the next piece then begins a new text.
    bool continuing = false;
    std::string packageID, netName, location, listID;
    std::string trackID, fileName, format, directory;
    LMMediaInfoBasic info{};

    // Keeps a track that lacks an element from inheriting the value of the track before it.
    void clearTrack() {
        trackID.clear(), fileName.clear(), format.clear(), directory.clear();
        LMMediaInfoInit(&info);
    }
    Field fieldOfPath() const {
        for (const FieldRow& row : kFields)
            if (endsWithNoCase(path, row.suffix)) return row.field;
        return Field::none;
    }
    // Runs again for every piece with the text gathered so far, so each case overwrites its field:
    // a number arriving as "128" and "000" is stored first as 128, then as 128000.
    void store(std::string_view text) {
        text = text.substr(0, kFieldMax);
        auto utf16 = [&](UStr255 target, uint32_t bit) {
            if (LMUTF8ToUStr(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()), target) != kLMNoErr)
                target[0] = 0;
            // Element 0 holds the string's length. An empty or unconvertible text takes the bit
            // away again, so the mask names only strings that have content.
            if (target[0]) info.maskA |= bit;
            else info.maskA &= ~bit;
        };
        switch (fieldOfPath()) {
        case Field::none: break;
        case Field::packageID: packageID = text; break;
        case Field::netName: netName = text; break;
        case Field::location: location = text; break;
        case Field::listID: listID = text; break;
        case Field::trackID: trackID = text; break;
        case Field::directory: directory = text; break;
        case Field::fileName: fileName = text; break;
        case Field::format: format = text; break;
        case Field::title: utf16(info.name, kHasName); break;
        case Field::album: utf16(info.album, kHasAlbum); break;
        case Field::artist: utf16(info.artist, kHasArtist); break;
        case Field::genre: utf16(info.genre, kHasGenre); break;
        case Field::size: info.size64 = decimal(std::string(text)); break;
        // Whole division: 128000 gives 128, and anything below 1000 gives 0.
        case Field::quality: info.bitRate = decimal(std::string(text)) / 1000; break;
        // Multiplied in 64 bits and then clamped: 215 gives 215000, while 5000000 would give
        // 5000000000 and is held at 4294967295.
        case Field::duration: info.duration = uint32_t(std::min<uint64_t>(uint64_t(decimal(std::string(text))) * 1000, UINT32_MAX)); break;
        }
    }
    // The server's address with each placeholder filled in turn; a value that would make the
    // address too long leaves its placeholder out.
    std::string address() const {
        std::string url = ("http://" + netName + location).substr(0, kFieldMax);
        // The order matters: %fid must be filled before %f, which would otherwise match its first
        // two characters and leave "id" behind.
        const std::pair<std::string_view, const std::string*> values[] = {
            {"%lid", &listID}, {"%fid", &trackID}, {"%d", &directory}, {"%f", &fileName}, {"%pid", &packageID}};
        for (const auto& [placeholder, value] : values) {
            // Searching goes on after what was put in, so a value holding its own placeholder ends.
            for (size_t at = url.find(placeholder); at != std::string::npos; at = url.find(placeholder, at)) {
                // Erased before the length test so that its own bytes count as free: in an address
                // of 254 bytes, removing %fid leaves 250 and room for a value of 5.
                url.erase(at, placeholder.size());
                if (url.size() + value->size() <= kFieldMax) {
                    url.insert(at, *value);
                    at += value->size();
                }
            }
        }
        return url;
    }
    void deliver() {
        info.maskA |= kAlwaysGiven;
        const std::string url = address();
        LMPlaylistFileEntry entry{};
        entry.urlLength = uint32_t(url.size());
        std::memcpy(entry.url, url.data(), url.size());
        // Only the cancel code ends the parse; other answers are ignored and the next track
        // follows.
        if (callback(kLMPlaylistEntryWeb, &entry, &info, userData) == kLMCancelledErr) {
            result = kLMCancelledErr;
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL startElement(void* user, const XML_Char* name, const XML_Char**) {
    auto* parse = static_cast<Parse*>(user);
    if (parse->result != kLMNoErr) return;
    const std::string piece = std::string(name) + "#";
    const size_t room = kPathMax - std::min(kPathMax, parse->path.size());
    // Near the limit only part of a name fits: with 250 bytes in the path, "DURATION#" adds 5. The
    // count is pushed even when it is 0, so every end tag finds its own entry.
    const size_t taken = std::min(room, piece.size());
    parse->continuing = false;
    parse->path.append(piece, 0, taken);
    parse->added.push_back(taken);
    if (endsWithNoCase(parse->path, kTrackPath)) parse->clearTrack();
}

void XMLCALL characters(void* user, const XML_Char* text, int length) {
    auto* parse = static_cast<Parse*>(user);
    if (parse->result != kLMNoErr || parse->path.empty() || length <= 0) return;
    if (!parse->continuing) parse->text.clear();
    parse->continuing = true;
    // Appends only up to the field limit; the rest of a longer text is dropped.
    parse->text.append(text, size_t(std::min<size_t>(size_t(length), kFieldMax - std::min(kFieldMax, parse->text.size()))));
    parse->store(parse->text);
}

void XMLCALL endElement(void* user, const XML_Char*) {
    auto* parse = static_cast<Parse*>(user);
    parse->continuing = false;
    // Tested before the path is shortened, while it still names the track and all its children
    // have been stored.
    if (parse->result == kLMNoErr && endsWithNoCase(parse->path, kTrackPath) && containsNoCase(parse->format, "mp3"))
        parse->deliver();
    if (!parse->added.empty()) {
        parse->path.erase(parse->path.size() - parse->added.back());
        parse->added.pop_back();
    }
}

}  // namespace

OSStatus LMPlaylistParseRMP(const char* text, size_t length, LMPlaylistEntryCallback callback, void* userData) {
    if (!text || !callback) return kLMParamErr;
    // expat takes the length as an int.
    if (length > size_t(INT_MAX)) return kLMParamErr;
    auto* parse = new (std::nothrow) Parse();
    if (!parse) return kLMMemFullErr;
    parse->parser = XML_ParserCreate(nullptr);
    if (!parse->parser) {
        delete parse;
        return kLMMemFullErr;
    }
    parse->callback = callback;
    parse->userData = userData;
    LMMediaInfoInit(&parse->info);
    XML_SetUserData(parse->parser, parse);
    XML_SetElementHandler(parse->parser, startElement, endElement);
    XML_SetCharacterDataHandler(parse->parser, characters);
    // XML_TRUE marks this as the last piece, so a document that breaks off is an error. Tracks
    // completed before the error have already gone to the callback.
    const bool wellFormed = XML_Parse(parse->parser, text, int(length), XML_TRUE) == XML_STATUS_OK;
    // The cancel is looked at first because a stopped parser also makes XML_Parse report an error.
    OSStatus status = parse->result != kLMNoErr ? parse->result : wellFormed ? kLMNoErr : kLMParamErr;
    XML_ParserFree(parse->parser);
    delete parse;
    return status;
}
