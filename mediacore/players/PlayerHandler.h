/*
 * Puts every operation on a location's media behind one virtual interface with a default answer,
 * so a caller can hold a shared PlayerHandler and call anything on it without knowing which kind
 * it has. The base stores what describes the media and the request: kind, play spec, two request
 * values, location reference and range. PlayerPluginHandler adds a plug-in record and two instance
 * words and replaces a large part of the operations. Control runs from PlayerPluginHandlerCreate
 * through bind, which must succeed first, to the overrides and the messages that send passes on.
 * An installed opener can supply another handler ahead of the play requests.
 */
#pragma once

#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <memory>

// These types appear below only behind pointers, so declaring their names is enough; code that
// reads their members has to include the defining headers itself.
struct AppContext;
struct LMDatabase;
struct LMPlayRequest;
struct LMTrackLocation;
struct LMMediaInfoBasic;
struct LMMediaInfoExtended;
struct LMMediaInfoTexts;
struct LMWorkQueue;

// Positive, unlike -50 and -28 below, so a test for a status below zero would take it for success;
// compare with kLMNoErr instead.
inline constexpr OSStatus kLMHandlerBusyErr = 9045;

// Which bytes `digestRange` digests. A start is a time (from the beginning of the media when
// `startFlag` is set, else from `start`) or a byte offset (`startFlag` must be 1); an end is a
// time, a byte offset (`endFlag` 1) or a length after a byte start (`endFlag` equal to
// `startFlag`). A byte end of all ones is the end of the media; the end byte is not digested.
enum class LMRangeForm : uint32_t { time = 0, bytes = 1, length = 2 };
// Each flag has to agree with its form. For example startForm bytes, startFlag 1, start 100 with
// endForm length, endFlag 1, end 50 digests bytes 100 to 149, since the end works out as 150 and
// is itself left out.
struct LMDigestRange {
    uint32_t digestType;  // kLMDigest…
    LMRangeForm startForm;
    uint32_t startFlag;
    uint64_t start;
    LMRangeForm endForm;
    uint32_t endFlag;
    uint64_t end;
};
// The digest buffer has room for 32 bytes, the size of a SHA-256 value; a shorter digest such as a
// 20-byte SHA-1 leaves the tail unused. Read it together with digestLength, and only after looking
// at status.
struct LMDigestRangeResult {
    uint64_t startOffset;
    uint64_t endOffset;
    uint8_t digest[32];
    uint32_t digestLength;
    OSStatus status;
};

// The shared handler through which every operation on a location's media goes: bound to one
// location and one play plug-in. Every operation has an answer here; PlayerPluginHandler sends
// the plug-in's messages in their place.
class PlayerHandler : public std::enable_shared_from_this<PlayerHandler> {
public:
    // Construction alone binds nothing: the pointers start as null and the numbers as zero, so the
    // accessors have nothing useful to report until the handler has been initialized.
    PlayerHandler() = default;
    // A handler stands for one use of the media and is passed around as a shared pointer. A copy
    // of a plug-in handler would repeat its instance words, and two objects would then drive the
    // same plug-in instance.
    PlayerHandler(const PlayerHandler&) = delete;
    PlayerHandler& operator=(const PlayerHandler&) = delete;
    // Virtual because owners hold handlers through the base type; deleting a derived handler
    // through a base pointer needs it.
    virtual ~PlayerHandler() = default;

    // The number in a reserved name is the function's zero-based place among the virtual
    // functions, the destructor not counted: this one is 0, sharedFromThis is 10 and reserved11
    // follows it. Adding, removing or moving a virtual function in between puts the later numbers
    // out of step, as well as the order callers of a compiled class rely on.
    virtual uint32_t reserved0() { return 0; }
    // 'DWNL', 'FILE' and 'MFIL' count as one kind.
    virtual bool matchesKind(LMFourCharCode kind);
    virtual LMFourCharCode kind() { return _kind; }
    virtual uint32_t requestValueA() { return _valueA; }
    virtual uint32_t requestValueB() { return _valueB; }
    // The address of a member, so it is not null, and it stays good only while the handler lives.
    // A caller that needs the spec for longer must copy it.
    virtual const LMPlaySpec* playSpec() { return &_playSpec; }
    virtual AppContext* context() { return _context; }
    // This and pluginIndexAgain read the same field but are separate virtual functions: overriding
    // one leaves the other reporting the stored index.
    virtual uint8_t pluginIndex() { return _pluginIndex; }
    virtual uint8_t pluginIndexAgain() { return _pluginIndex; }
    virtual uint32_t reserved9() { return 0; }
    // Empty while the handler is being destroyed.
    virtual std::shared_ptr<PlayerHandler> sharedFromThis() { return weak_from_this().lock(); }
    virtual uint32_t reserved11() { return 0; }
    virtual uint32_t reserved12() { return 0; }
    virtual uint32_t reserved13() { return 0; }
    virtual uint64_t reserved14() { return 0; }

    // Tags and data of the media.
    virtual OSStatus copyDataReader(uint32_t flags, std::shared_ptr<LMMediaByteReader>* reader);
    virtual OSStatus getArtwork(uint32_t index, uintptr_t* dataWord, uint8_t* format, uint64_t* value);
    virtual OSStatus setArtwork(uintptr_t value, uint8_t* format, uint64_t* answer);
    virtual OSStatus getLyrics(pf::Value* lyrics);
    virtual OSStatus setLyrics(const pf::Value& lyrics);
    // In a parameter, `words[2]` is just a pointer, so the compiler does not check the size. The
    // caller has to provide two elements here, and likewise for the pairs of byteOffsetForTime and
    // segmentQuery.
    virtual OSStatus getComment(const uint8_t* description, uint32_t words[2]);
    virtual OSStatus setComment(uint32_t mode, const uint8_t* description, void* comment, uint32_t value);
    virtual OSStatus removeComment(const uint8_t* description);
    virtual OSStatus getUniqueFileId(const uint8_t* owner, uint32_t* identifier);
    virtual OSStatus setUniqueFileId(uint32_t mode, const uint8_t* owner, void* identifier, uint32_t value);
    virtual OSStatus removeUniqueFileId(const uint8_t* owner);
    // 16 bytes that identify the content.
    virtual OSStatus getContentFingerprint(uint8_t* bytes);
    // A digest of a byte range; the status also goes into the result.
    virtual OSStatus digestRange(LMWorkQueue* queue, const LMDigestRange* range, LMDigestRangeResult* result);
    virtual OSStatus getDetailCount(uint32_t capacity, uint32_t* count, uint32_t value);
    virtual OSStatus byteOffsetsForTimes(uint32_t count, const int64_t* times, void** pointers, uint64_t* offsets);
    virtual OSStatus byteOffsetForTime(int64_t time, void** pointer, uint64_t* offset, uint64_t pair[2]);
    virtual OSStatus getTrackInfo(uint32_t mode, uint32_t flags, LMMediaInfoBasic* info, LMMediaInfoExtended* extended, LMMediaInfoTexts* strings,
                                  uint32_t* capabilities);
    virtual OSStatus setTrackInfo(uint32_t mode, LMMediaInfoBasic* info, LMMediaInfoExtended* extended, uint32_t value);
    virtual OSStatus probe(uint32_t flags, uint32_t* out);
    virtual int32_t reserved34() { return 9002; }
    virtual int32_t reserved35() { return 9002; }
    virtual OSStatus reserved36() { return kLMUnimplementedErr; }
    // Both classes here answer 0. A handler that can be busy has to override this, or callers that
    // ask first will go ahead.
    virtual uint32_t isBusy() { return 0; }
    virtual uint32_t reserved38() { return 2; }
    virtual uint32_t reserved39() { return 0; }
    virtual uint32_t reserved40() { return 2; }
    virtual OSStatus reserved41() { return kLMUnimplementedErr; }
    // No capacity is passed for `out`, so the caller must provide a buffer large enough for the
    // longest text that can come back.
    virtual OSStatus rewriteText(const UniChar* in, UniChar* out);
    virtual OSStatus queryFileType(uint32_t value, uint32_t* first, uint32_t* second);
    virtual void reserved44() {}

    // Playing.
    virtual OSStatus play(LMPlaySettings* settings);
    // The base has nothing to report and returns a value-initialized result, which a caller cannot
    // tell from a real result that happens to hold the same values.
    virtual LMPlayStopResult copyStopResult() { return {}; }
    virtual OSStatus stop();
    virtual OSStatus pause();
    virtual OSStatus resume();
    virtual OSStatus rebuffer(uint32_t value);
    virtual OSStatus requestStop();
    virtual OSStatus getPlaybackInfo(LMMediaInfoBasic* info);
    virtual OSStatus exportSamples(uint32_t mode, uint32_t first, uint32_t second);
    virtual OSStatus setVolume(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    virtual OSStatus setPosition(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t* out, uint64_t* outValue);
    virtual OSStatus getChapterInfo(uint32_t a, uint32_t b);
    virtual OSStatus setChapter(uint32_t a, uint32_t b, uint32_t c, uint64_t value, uint32_t* out, uint64_t* outValue);
    // Six outputs, each optional: word, word, 64-bit value, word, word, word.
    virtual OSStatus getInfo(uint32_t a, uint32_t b, uint32_t c, uint32_t* o1, uint32_t* o2, uint64_t* o3, uint32_t* o4,
                             uint32_t* o5, uint32_t* o6);
    virtual OSStatus getInfoPair(uint32_t* a, uint32_t* b);
    virtual OSStatus getInfoLast(uint32_t* a);
    virtual OSStatus analyze(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    virtual OSStatus getLoadTime(double* time);
    virtual uint32_t reserved63() { return 0; }
    virtual OSStatus getRebufferInfo(uint8_t* out);
    virtual OSStatus extractTrack(const LMFileRef* source, const UniChar* name, uint32_t a, uint32_t b, uint32_t c,
                                  uint32_t d, LMFileRef* out);
    virtual OSStatus decode(uint32_t a, uint32_t b, uint32_t* out, uint64_t* outValue, uint8_t* outByte);
    virtual OSStatus reserved67() { return kLMUnimplementedErr; }
    // Callers hold a cache as a plain 32-bit number, so nothing is released when that number goes
    // out of scope; it has to be given to disposeCache explicitly.
    virtual OSStatus createCache(uint32_t* cache);
    virtual OSStatus disposeCache(uint32_t cache);
    virtual OSStatus segmentQuery(const uint8_t* request, uint32_t* out, uint64_t first[2], uint64_t second[2]);
    virtual uint32_t reserved71() { return 0; }
    // With no return value, an empty body gives the caller no sign that nothing was done; the
    // operations that return a status can say so.
    virtual void reserved72() {}
    virtual void reserved73() {}
    virtual OSStatus reserved74() { return kLMUnimplementedErr; }
    virtual OSStatus reserved75() { return kLMUnimplementedErr; }
    virtual uint32_t reserved76() { return 0; }
    virtual OSStatus reserved77() { return kLMUnimplementedErr; }
    virtual OSStatus reserved78() { return kLMUnimplementedErr; }
    virtual OSStatus reserved79() { return kLMUnimplementedErr; }
    virtual OSStatus reserved80() { return kLMUnimplementedErr; }
    virtual OSStatus reserved81() { return kLMUnimplementedErr; }
    virtual OSStatus reserved82() { return kLMUnimplementedErr; }
    virtual uint32_t reserved83() { return 0; }
    virtual void reserved84() {}
    virtual void reserved85() {}
    virtual void reserved86() {}
    virtual void reserved87() {}
    // Both sizes are passed in and possibly changed in place. Leaving them untouched means "no
    // adjustment", so the caller must fill in both before the call.
    virtual void adjustSize(double* width, double* height) {}
    virtual void presentationSize(double* width, double* height);
    virtual uint32_t reserved90() { return 0; }
    virtual uint32_t reserved91() { return 0; }
    virtual void reserved92() {}
    virtual void reserved93() {}

    // The library location behind the handler.
    virtual uint32_t updateDownloadLocation(LMTrackLocation* location);
    virtual void setRange(uint32_t a, uint32_t b);
    virtual LMDatabase* locationDatabase();
    virtual LMTrackLocation* locationRecord();
    virtual LMTrackLocation* findLocation();
    virtual uint32_t reserved99() { return 1; }
    virtual uint32_t reserved100() { return 0; }

    virtual void initFromRequest(const LMPlayRequest* request);
    // An optional hook: it does nothing in either class here, and a subclass overrides it only if
    // it has to react.
    virtual void requestValuesMissing(const LMPlayRequest*) {}

    // Points at 32 raw bytes inside the handler. No length comes with them and no terminator is
    // promised, so compare or copy exactly 32 bytes, and not after the handler is gone.
    const uint8_t* locationReference() const { return _locationReference; }
    // Not virtual, unlike setRange: a subclass that overrides setRange cannot change how the pair
    // is read back here.
    void range(uint32_t* a, uint32_t* b) const;

    // Used by the old entry's callers: the 568-byte track information block has no message.
    virtual OSStatus readTrackInformation(uint8_t*) { return kLMUnimplementedErr; }

protected:
    // A borrowed pointer: the handler neither keeps the context alive nor frees it, so the context
    // has to outlive the handler's use of it.
    AppContext* _context = nullptr;
    uint8_t _pluginIndex = 0;
    LMFourCharCode _kind = 0;
    LMPlaySpec _playSpec{};
    uint32_t _valueA = 0;
    uint32_t _valueB = 0;
    uint8_t _locationReference[32]{};
    uint32_t _downloadFlag = 0;
    uint32_t _streamFlag = 0;
    uint32_t _range[2]{};
};

// A handler whose operations are the messages of its play plug-in.
class PlayerPluginHandler : public PlayerHandler {
public:
    // Destruction sends the plug-in no message and frees neither the record nor the instances,
    // which are held as a raw pointer and plain integers. Any closing message has to go out before
    // the last shared reference is dropped.
    ~PlayerPluginHandler() override = default;

    // `override` makes the compiler reject a signature that has drifted from the base. Operations
    // not redeclared here, among them digestRange, isBusy and presentationSize, keep the base
    // answer even when a plug-in is bound.
    OSStatus copyDataReader(uint32_t flags, std::shared_ptr<LMMediaByteReader>* reader) override;
    OSStatus getArtwork(uint32_t index, uintptr_t* dataWord, uint8_t* format, uint64_t* value) override;
    OSStatus setArtwork(uintptr_t value, uint8_t* format, uint64_t* answer) override;
    OSStatus getLyrics(pf::Value* lyrics) override;
    OSStatus setLyrics(const pf::Value& lyrics) override;
    OSStatus getComment(const uint8_t* description, uint32_t words[2]) override;
    OSStatus setComment(uint32_t mode, const uint8_t* description, void* comment, uint32_t value) override;
    OSStatus removeComment(const uint8_t* description) override;
    OSStatus getUniqueFileId(const uint8_t* owner, uint32_t* identifier) override;
    OSStatus setUniqueFileId(uint32_t mode, const uint8_t* owner, void* identifier, uint32_t value) override;
    OSStatus removeUniqueFileId(const uint8_t* owner) override;
    OSStatus getContentFingerprint(uint8_t* bytes) override;
    OSStatus getDetailCount(uint32_t capacity, uint32_t* count, uint32_t value) override;
    OSStatus byteOffsetsForTimes(uint32_t count, const int64_t* times, void** pointers, uint64_t* offsets) override;
    OSStatus byteOffsetForTime(int64_t time, void** pointer, uint64_t* offset, uint64_t pair[2]) override;
    OSStatus getTrackInfo(uint32_t mode, uint32_t flags, LMMediaInfoBasic* info, LMMediaInfoExtended* extended, LMMediaInfoTexts* strings,
                          uint32_t* capabilities) override;
    OSStatus setTrackInfo(uint32_t mode, LMMediaInfoBasic* info, LMMediaInfoExtended* extended, uint32_t value) override;
    OSStatus probe(uint32_t flags, uint32_t* out) override;
    // Gives the same answer as the base, so binding a plug-in changes nothing for this operation.
    OSStatus reserved41() override { return kLMUnimplementedErr; }
    OSStatus rewriteText(const UniChar* in, UniChar* out) override;
    OSStatus queryFileType(uint32_t value, uint32_t* first, uint32_t* second) override;

    OSStatus play(LMPlaySettings* settings) override;
    // Answers from the stored result without sending a message, so it also works when the plug-in
    // can no longer be asked.
    LMPlayStopResult copyStopResult() override { return _stopResult; }
    OSStatus stop() override;
    OSStatus pause() override;
    OSStatus resume() override;
    OSStatus rebuffer(uint32_t value) override;
    OSStatus requestStop() override;
    OSStatus getPlaybackInfo(LMMediaInfoBasic* info) override;
    OSStatus exportSamples(uint32_t mode, uint32_t first, uint32_t second) override;
    OSStatus setVolume(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    OSStatus setPosition(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t* out, uint64_t* outValue) override;
    OSStatus getChapterInfo(uint32_t a, uint32_t b) override;
    OSStatus setChapter(uint32_t a, uint32_t b, uint32_t c, uint64_t value, uint32_t* out, uint64_t* outValue) override;
    OSStatus getInfo(uint32_t a, uint32_t b, uint32_t c, uint32_t* o1, uint32_t* o2, uint64_t* o3, uint32_t* o4,
                     uint32_t* o5, uint32_t* o6) override;
    OSStatus getInfoPair(uint32_t* a, uint32_t* b) override;
    OSStatus getInfoLast(uint32_t* a) override;
    OSStatus analyze(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    OSStatus getLoadTime(double* time) override;
    OSStatus getRebufferInfo(uint8_t* out) override;
    OSStatus extractTrack(const LMFileRef* source, const UniChar* name, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                          LMFileRef* out) override;
    OSStatus decode(uint32_t a, uint32_t b, uint32_t* out, uint64_t* outValue, uint8_t* outByte) override;
    OSStatus createCache(uint32_t* cache) override;
    OSStatus disposeCache(uint32_t cache) override;
    OSStatus segmentQuery(const uint8_t* request, uint32_t* out, uint64_t first[2], uint64_t second[2]) override;

    // Looks at the secondary word alone, so it can be true while messages go to the play instance.
    // With a play word of 16 and a secondary word of 32, this is true and messageInstance returns
    // 16.
    virtual bool hasSecondaryInstance() { return _secondaryInstance != 0; }
    // -50 without a record, a location kind or a ready play spec.
    virtual OSStatus bind(const LMPlayRequest* request, LMPlayPluginRecord* record);
    // The play instance comes first and the secondary one stands in when there is none; the result
    // is 0 when neither exists. The flag is ignored here and is there for overrides. Its default
    // comes from the static type of the call, so an override should repeat the same default.
    virtual uintptr_t messageInstance(bool = false) { return _playInstance ? _playInstance : _secondaryInstance; }

    // Null in a handler that was never bound, which is the state in which send answers -28. The
    // record is borrowed, so callers must not free it.
    LMPlayPluginRecord* record() const { return _record; }

private:
    // Sends `code` with the block's instance word set; -28 without a record.
    OSStatus send(LMFourCharCode code, LMPlayPluginParams* params);

    LMPlayPluginRecord* _record = nullptr;
    // Zero means "no instance" in both words, because the tests above rely on it; a plug-in
    // instance whose word is 0 would count as absent.
    uintptr_t _playInstance = 0;
    uintptr_t _secondaryInstance = 0;
    uint32_t _reserved = 0;
    LMPlayStopResult _stopResult;
};

// A new bound handler, empty when binding fails.
std::shared_ptr<PlayerPluginHandler> PlayerPluginHandlerCreate(const LMPlayRequest* request, LMPlayPluginRecord* record);

// Tests put an opener of their own in front of the play requests; null removes it.
using LMPlayerHandlerOpener = std::function<std::shared_ptr<PlayerHandler>(LMTrackLocation*, uint32_t)>;
// Taken by value, so the caller may move its function in and need not keep its own copy.
void LMSetPlayerHandlerOpener(LMPlayerHandlerOpener opener);
// May be empty. Test it before calling, since calling an empty std::function throws
// std::bad_function_call.
const LMPlayerHandlerOpener& LMPlayerHandlerOpenerInstalled();
