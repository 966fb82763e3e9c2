#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

// The media core's file layer: a fixed-size reference that names an item by its POSIX path and
// carries its backend's operation table, open files with a table of per-file operations, and
// standard folders. The one backend is POSIX ('POSX'). Every call checks the record it is given
// (-50 for a wrong tag or a missing table) and answers -4 for an operation the backend lacks.

inline constexpr OSStatus kLMBadNameErr = -37;
inline constexpr OSStatus kLMDirNotFoundErr = -120;
inline constexpr OSStatus kLMNotADirectoryErr = -1407;
inline constexpr LMFourCharCode kLMPOSIXBackend = LMFourCC("POSX");
inline constexpr LMFourCharCode kLMDataFork = LMFourCC("data");

inline constexpr uint16_t kLMFileRefKnown = 0x1;
inline constexpr uint16_t kLMFileRefDirectory = 0x2;
inline constexpr uint16_t kLMFileRefVolumeRoot = 0x4;
inline constexpr uint16_t kLMFileRefSymbolicLink = 0x8;

inline constexpr uint16_t kLMFileInvisibleFlag = 0x4000;

struct LMFileRefOps;

struct LMFileRef {
    uint32_t backend;  // 'POSX'; a zeroed reference is invalid
    uint16_t flags;
    const LMFileRefOps* ops;
    char path[1024];  // no trailing '/' except for "/" itself
    uint32_t device;
};

struct LMFileCatalogInfo {
    uint8_t isDirectory;
    uint8_t isVolumeRoot;
    uint8_t isSymbolicLink;
    uint8_t locked;
    uint32_t creationDate;  // seconds since 1904
    uint32_t modificationDate;
    uint64_t dataLength;
    uint64_t resourceLength;  // always 0
    uint16_t finderFlags;  // kLMFileInvisibleFlag
};

struct LMVolumeSpace {
    uint64_t totalBytes;
    uint64_t availableBytes;
    uint32_t blockSize;
    uint64_t totalBlocks;
    uint64_t availableBlocks;
};

struct LMFile;
struct LMFileOps;

// An open file ('fref').
struct LMFile {
    uint32_t tag;
    uint32_t access;  // bits 0 and 1 read and write; 0x30 an exclusive lock
    uint32_t fork;
    void* ioPool;
    LMFileRef ref;
    uint32_t serialNumber;
    const LMFileOps* ops;
    int descriptor;  // -1 while closed
    bool noCache;
};

inline constexpr uint32_t kLMFileAccessRead = 0x1;
inline constexpr uint32_t kLMFileAccessWrite = 0x2;
inline constexpr uint32_t kLMFileAccessExclusive = 0x30;
// Written pages are not kept in the cache (see kLMTransferNoCache).
inline constexpr uint32_t kLMFileAccessNoCache = 0x800;

struct LMDirectoryIterator;

// Setting up and ending the mounted-volume list (registered for clean-up).
OSStatus LMVolumeListInitialize();

OSStatus LMFileRefFromPath(const char* path, LMFileRef* ref);
bool LMFileRefIsValid(const LMFileRef* ref);
OSStatus LMFileRefGetCatalogInfo(const LMFileRef* ref, LMFileCatalogInfo* info, UniChar* name);
OSStatus LMFileRefGetName(const LMFileRef* ref, UniChar* name);
OSStatus LMFileRefGetParent(const LMFileRef* ref, LMFileRef* parent);
bool LMFileRefIsDirectory(LMFileRef* ref);
// A name that is empty, ".", ".." or holds '/' or a NUL is refused with -37 before it is joined
// to the directory's path, so a child never lies outside its directory.
OSStatus LMFileRefMakeChild(const LMFileRef* directory, const UniChar* name, LMFileRef* child,
                            LMFileCatalogInfo* info);
OSStatus LMFileRefMakeChildUnicode(const LMFileRef* directory, const UniChar* units, int64_t count,
                                   LMFileRef* child);
inline constexpr uint32_t kLMLookupFiles = 0x1;
inline constexpr uint32_t kLMLookupDirectories = 0x2;
OSStatus LMFileRefLookupChild(const LMFileRef* directory, const UniChar* name, uint32_t kinds, LMFileRef* child);
// A name the system rejects is made legal and tried again, then made strictly legal.
OSStatus LMFileRefCreateFile(const LMFileRef* directory, const UniChar* name, LMFileRef* file);
OSStatus LMFileRefCreateDirectory(const LMFileRef* directory, const UniChar* name, LMFileRef* created);
OSStatus LMFileRefRename(const LMFileRef* ref, const UniChar* newName, LMFileRef* renamed);
OSStatus LMFileRefDelete(const LMFileRef* ref);
// Seconds since 1904, as the catalog information gives them.
OSStatus LMFileRefSetModificationDate(const LMFileRef* ref, uint32_t modificationDate);
// This host has no hidden file flag of its own, so it is kept in the "user.hidden" extended
// attribute, which the catalog information reads back as kLMFileInvisibleFlag.
OSStatus LMFileRefSetHidden(const LMFileRef* ref, bool hidden);
// The permission bits (07777) of the item.
OSStatus LMFileRefSetPermissions(const LMFileRef* ref, uint16_t mode);
// Sets or clears the item's immutable flag, which the catalog information gives as locked.
OSStatus LMFileRefLock(const LMFileRef* ref);
OSStatus LMFileRefUnlock(const LMFileRef* ref);
// Swaps the contents of two items of one volume in one step; each reference keeps its path.
OSStatus LMFileRefExchangeContents(const LMFileRef* a, const LMFileRef* b);
// 0 when the process may use the item in every way `access` asks (kLMFileAccessRead,
// kLMFileAccessWrite, kLMFileAccessExecute); else the system's refusal as a status.
inline constexpr uint32_t kLMFileAccessExecute = 0x4;
OSStatus LMFileRefCheckAccess(const LMFileRef* ref, uint32_t access);
bool LMFileRefEqual(const LMFileRef* a, const LMFileRef* b);
bool LMFileRefEqualCaseInsensitive(const LMFileRef* a, const LMFileRef* b);
bool LMFileRefIsAncestorOf(const LMFileRef* directory, const LMFileRef* item);
OSStatus LMFileRefGetVolumeRoot(const LMFileRef* ref, LMFileRef* root);
OSStatus LMFileRefGetVolumeSpace(const LMFileRef* ref, LMVolumeSpace* space);

struct LMVolumeInfo {
    LMFileRef root;  // flags: directory and volume root
    uint8_t attributes;  // 0x68 always; 0x04 not local; 0x10 when bit 22 of the mount flags is set
    LMVolumeSpace space;
    uint32_t preferredTransferSize;  // 4096 is given as 1048576
};
// The volume of `ref`: its root, attributes, space and name (its label, else the root's last
// path component).
OSStatus LMFileRefGetVolumeInfo(const LMFileRef* ref, LMVolumeInfo* info, UniChar* name);
// The root of a mounted volume (not the system's own) leaves the mount table; anything else is
// refused with -50, and the system's refusal comes back as a status.
OSStatus LMVolumeUnmount(const LMFileRef* volume);
OSStatus LMVolumeEject(const LMFileRef* volume);
// True when the two items lie on volumes whose roots' paths are equal ignoring case.
bool LMVolumeCompare(const LMFileRef* a, const LMFileRef* b);
// Tests: where volume labels are found (links named after the label, to the device).
void LMSetVolumeLabelFolderForTesting(const char* folder);
// The names from `root` down to `item` joined by ':' (a leading ':' for an item below the root);
// -108 when they do not fit in 255 units.
OSStatus LMFileRefGetHFSPath(const LMFileRef* item, const LMFileRef* root, UniChar* path);
OSStatus LMFileRefGetTypeFromExtension(const LMFileRef* ref, LMFourCharCode* type);

inline constexpr uint32_t kLMTransferWriteIntoExisting = 0x1;
inline constexpr uint32_t kLMTransferOnOwnThread = 0x2;
inline constexpr uint32_t kLMTransferNoCache = 0x4;
// Reads a whole file into a new data value.
OSStatus LMFileRefCopyData(const LMFileRef* ref, pf::Value* data, uint32_t flags);
// Writes `data` as the whole content of the child `name` of `directory`, through a temporary
// file renamed over the old one, so a crash leaves the old content or the new, never a mix.
OSStatus LMFileRefWriteData(const LMFileRef* directory, const UniChar* name, const pf::Value& data, uint32_t flags,
                            LMFileRef* written);

OSStatus LMFileOpen(const LMFileRef* ref, LMFourCharCode fork, uint32_t access, LMFile** file);
OSStatus LMFileClose(LMFile* file);
OSStatus LMFileGetEOF(LMFile* file, int64_t* length);
// Cuts or extends the file to `length`.
OSStatus LMFileSetEOF(LMFile* file, int64_t length);
OSStatus LMFileGetPosition(LMFile* file, int64_t* position);
inline constexpr int kLMFromStart = 0;
inline constexpr int kLMFromCurrent = 1;
inline constexpr int kLMFromEnd = 2;
OSStatus LMFileSetPosition(LMFile* file, int whence, int64_t offset);
OSStatus LMFileAllocate(LMFile* file, int64_t length, int64_t* allocated);
// -39 with the count done when the end of the file comes first.
OSStatus LMFileRead(LMFile* file, void* buffer, int64_t count, int64_t* done);
OSStatus LMFileReadAt(LMFile* file, int64_t offset, void* buffer, int64_t count, int64_t* done);
OSStatus LMFileWrite(LMFile* file, const void* buffer, int64_t count, int64_t* done);
OSStatus LMFileWriteAt(LMFile* file, int64_t offset, const void* buffer, int64_t count, int64_t* done);
OSStatus LMFileFlush(LMFile* file);

// Queued I/O: requests of one file run in order on that file's own worker thread, which then
// calls the callback. A request that cannot be queued is completed at once with the failure.
inline constexpr int kLMFileIORead = 1;
inline constexpr int kLMFileIOWrite = 2;
inline constexpr int kLMFileIOSeek = 3;
struct LMFileIOCompletion {
    OSStatus status;
    void* buffer;
    int64_t requested;
    int64_t done;  // 0 unless the status is 0 or -39
};
using LMFileIOCallback = void (*)(const LMFileIOCompletion* completion, void* refCon);
// Reads and writes happen at `offset` from `whence` when either is non-zero, else at the
// current position.
OSStatus LMFileQueueIO(LMFile* file, int kind, int64_t offset, int whence, void* buffer, int64_t count,
                       LMFileIOCallback callback, void* refCon);

// Standard folders under the box root: selectors -32768 to -32763, folder types such as 'pref'.
inline constexpr int16_t kLMUserDomain = -32767;
OSStatus LMFindFolder(int16_t selector, LMFourCharCode folderType, bool create, LMFileRef* folder);
bool LMFileIsInvisible(const LMFileCatalogInfo* info, const UniChar* name);
OSStatus LMPathAppendComponent(const char* directoryPath, const char* name, LMFileRef* ref);

// Directory walks through the backend's iterator.
OSStatus LMDirectoryIteratorOpen(const LMFileRef* directory, bool recursive, LMDirectoryIterator** iterator);
// -43 at the end.
OSStatus LMDirectoryIteratorNext(LMDirectoryIterator* iterator, LMFileRef* entry, UniChar* name);
OSStatus LMDirectoryIteratorClose(LMDirectoryIterator* iterator);
// Visits the entries of `directory`; a visitor's non-zero answer stops the walk and is returned.
// -120 and -43 from the backend end a walk quietly.
inline constexpr uint32_t kLMWalkIncludeInvisible = 0x1;
inline constexpr uint32_t kLMWalkSkipBundles = 0x2;
using LMFileVisitor = OSStatus (*)(const LMFileRef* entry, const LMFileCatalogInfo* info, const UniChar* name,
                                   int depth, void* context);
OSStatus LMFileRefIterate(const LMFileRef* directory, uint32_t options, int maxDepth, LMFileVisitor visitor,
                          void* context);
// True when the item opens as a bundle (a folder with an Info.plist or PkgInfo in "Contents"
// or at its top); its package type and creator codes, '????' when it names none.
bool LMFileGetBundlePackageInfo(const LMFileRef* ref, LMFourCharCode* type, LMFourCharCode* creator);

// Deletes everything below `directory`, depth first, then the directory unless asked to keep it.
OSStatus LMFileRefDeleteTree(const LMFileRef* directory, bool keepDirectory);
