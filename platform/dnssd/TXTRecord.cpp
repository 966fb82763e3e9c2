/*
 * Builds DNS TXT record data as a run of entries, each a length byte followed by "key" or
 * "key=value". The state lives inside the caller's opaque TXTRecordRef: functions load it into a
 * TXTStorage, change that copy and store it back. A record must go through TXTRecordCreate before
 * the other calls, which trust those bytes.
 */
#include "platform/dnssd/DNSServiceDiscovery.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

struct TXTStorage {
    uint8_t* bytes;
    uint16_t capacity;
    uint16_t length;
    // True when `bytes` is null or came from realloc here; a caller's buffer is neither grown nor
    // freed.
    bool owned;
};
static_assert(sizeof(TXTStorage) <= sizeof(TXTRecordRef::opaque.privateData));

TXTStorage load(const TXTRecordRef* record) {
    TXTStorage s;
    // Copied rather than cast, since the opaque bytes promise neither the type nor the alignment
    // of TXTStorage.
    std::memcpy(&s, record->opaque.privateData, sizeof s);
    return s;
}

void store(TXTRecordRef* record, const TXTStorage& s) { std::memcpy(record->opaque.privateData, &s, sizeof s); }

bool isValidKey(const char* key, size_t* length) {
    size_t n = 0;
    for (; key[n]; ++n) {
        unsigned char c = key[n];
        if (c < 0x20 || c > 0x7e || c == '=') return false;
    }
    *length = n;
    return n > 0;
}

// Keys compare without regard to ASCII case, so "ver" replaces "Ver".
bool entryHasKey(const uint8_t* entry, size_t entryLength, const char* key, size_t keyLength) {
    if (entryLength < keyLength) return false;
    // Key "ver" matches "ver" and "ver=1", but not "version=1".
    if (entryLength > keyLength && entry[keyLength] != '=') return false;
    return strncasecmp(reinterpret_cast<const char*>(entry), key, keyLength) == 0;
}

void removeKey(TXTStorage& s, const char* key, size_t keyLength) {
    size_t at = 0;
    while (at < s.length) {
        size_t entryLength = s.bytes[at];
        if (at + 1 + entryLength > s.length) return;
        if (entryHasKey(s.bytes + at + 1, entryLength, key, keyLength)) {
            size_t end = at + 1 + entryLength;
            // The entries behind the removed one slide down over it; the ranges can overlap, hence
            // memmove.
            std::memmove(s.bytes + at, s.bytes + end, s.length - end);
            s.length = uint16_t(s.length - (end - at));
            return;
        }
        at += 1 + entryLength;
    }
}

}  // namespace

void TXTRecordCreate(TXTRecordRef* txtRecord, uint16_t bufferLen, void* buffer) {
    if (!txtRecord) return;
    // Without a buffer the capacity is 0, so the first value set allocates one.
    TXTStorage s{static_cast<uint8_t*>(buffer), buffer ? bufferLen : uint16_t(0), 0, buffer == nullptr};
    store(txtRecord, s);
}

void TXTRecordDeallocate(TXTRecordRef* txtRecord) {
    if (!txtRecord) return;
    TXTStorage s = load(txtRecord);
    if (s.owned) std::free(s.bytes);
    // Leaves an empty, growable record: deallocating again frees null, and new values can be set.
    store(txtRecord, TXTStorage{nullptr, 0, 0, true});
}

DNSServiceErrorType TXTRecordSetValue(TXTRecordRef* txtRecord, const char* key, uint8_t valueSize, const void* value) {
    if (!txtRecord || !key) return kDNSServiceErr_BadParam;
    size_t keyLength = 0;
    if (!isValidKey(key, &keyLength)) return kDNSServiceErr_Invalid;
    // A null value writes the bare key, while a non-null value of size 0 writes "key=". Key "ver"
    // with the one-byte value "1" makes 3 + 1 + 1 = 5, and 6 bytes with the length byte.
    size_t entryLength = keyLength + (value ? 1 + size_t(valueSize) : 0);
    if (entryLength > 255) return kDNSServiceErr_Invalid;

    TXTStorage s = load(txtRecord);
    // This may already shift bytes in the buffer, so the failure returns below store `s` too;
    // otherwise the saved length would no longer match the contents.
    removeKey(s, key, keyLength);
    size_t needed = size_t(s.length) + 1 + entryLength;
    if (needed > 0xffff) {
        store(txtRecord, s);
        return kDNSServiceErr_NoMemory;
    }
    if (needed > s.capacity) {
        if (!s.owned) {
            store(txtRecord, s);
            return kDNSServiceErr_NoMemory;
        }
        // Doubles to keep repeated growth cheap, within what the 16-bit capacity can hold: 40
        // needed gives 256, 300 gives 600, and 40000 gives 65535.
        size_t capacity = needed < 256 ? 256 : (needed * 2 > 0xffff ? 0xffff : needed * 2);
        auto* grown = static_cast<uint8_t*>(std::realloc(s.bytes, capacity));
        if (!grown) {
            store(txtRecord, s);
            return kDNSServiceErr_NoMemory;
        }
        s.bytes = grown;
        s.capacity = uint16_t(capacity);
    }
    uint8_t* out = s.bytes + s.length;
    *out++ = uint8_t(entryLength);
    std::memcpy(out, key, keyLength);
    out += keyLength;
    if (value) {
        *out++ = '=';
        if (valueSize) std::memcpy(out, value, valueSize);
    }
    s.length = uint16_t(needed);
    store(txtRecord, s);
    return kDNSServiceErr_NoError;
}

uint16_t TXTRecordGetLength(const TXTRecordRef* txtRecord) { return txtRecord ? load(txtRecord).length : 0; }

const void* TXTRecordGetBytesPtr(const TXTRecordRef* txtRecord) { return txtRecord ? load(txtRecord).bytes : nullptr; }
