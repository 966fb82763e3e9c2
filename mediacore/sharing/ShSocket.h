#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// Socket calls of the sharing server: each answers 0 or the system's error number, -50 for a bad
// argument. Sends never raise SIGPIPE; waits use poll, so any descriptor number works.
OSStatus ShSocketOpen(int* socket, bool ipv6);
OSStatus ShSocketClose(int socket);
OSStatus ShSocketSetNoDelay(int socket, bool on);
OSStatus ShSocketBind(int socket, const sockaddr_storage* address);
OSStatus ShSocketListen(int socket, int backlog);
OSStatus ShSocketAccept(int socket, int* accepted, sockaddr_storage* address, bool ipv6,
                        int (*acceptCall)(int, sockaddr*, socklen_t*));
// A wall-clock bound on a read; the clock's epoch (the default) means none.
using ShDeadline = std::chrono::steady_clock::time_point;
// ETIMEDOUT when the deadline passes first.
OSStatus ShSocketReadAll(int socket, void* buffer, size_t length, ShDeadline deadline = ShDeadline());
// With `stallSeconds` above 0, a peer that takes nothing for that long fails the write (ETIMEDOUT).
OSStatus ShSocketWriteAll(int socket, const void* bytes, size_t length, size_t* written, double stallSeconds = 0);
// A closed or failed peer is dead; one with bytes waiting (a pipelined request) is alive.
bool ShSocketIsAlive(int socket);

// Bytes received past the end of one request, kept for the next one on the same connection.
struct ShSocketReader {
    int socket = -1;
    std::string pending;
    // What a read without waiting found after the pending bytes: the end of the stream, or an
    // error (a reset is reported once by the system, so it is kept here for the reader).
    bool ended = false;
    OSStatus error = 0;
    // Reads that must wait give up with ETIMEDOUT at this time.
    ShDeadline deadline;
};

// Takes what the socket holds now into `pending`, without waiting, up to about `limit` bytes in
// all; an end or an error is noted in the reader.
void ShSocketReadAvailable(ShSocketReader* reader, size_t limit);
// Whether `pending` holds a whole request head (after blank lines, which are dropped), or at least
// `capacity` bytes of one, or the read ended: reading the head then needs no waiting.
bool ShSocketHeadArrived(ShSocketReader* reader, size_t capacity);

// One line up to and including "\n", at most `capacity` bytes; 0 with length 0 at the end of
// the stream.
OSStatus ShSocketReadLine(ShSocketReader* reader, char* buffer, size_t capacity, size_t* length);

inline constexpr OSStatus kShErrBodyTooLarge = 18011;
inline constexpr OSStatus kShErrTransferEncoding = 18012;
inline constexpr OSStatus kShErrHeaderTooLarge = 18013;
inline constexpr OSStatus kShErrRequestTimeout = 18014;

// Reads one request's header into `buffer` (ending with the empty line) and its body into
// `body`. 0 with `headerLength` 0 when the peer closed first; 18010 for a reset, 18000 for other
// receive errors, 18006 for a bad "Content-Length", 18011 when the body is above
// `maximumBodyLength` (it is not read), 18012 for a "Transfer-Encoding", 18013 when the header
// does not fit, 18014 when the reader's deadline passes before the head is in or `bodySeconds`
// (0: no limit) after the head before the body is.
OSStatus ShReadHTTPRequest(ShSocketReader* reader, char* buffer, size_t capacity, ShDynamicBuffer* body,
                           size_t* headerLength, uint64_t maximumBodyLength, double bodySeconds = 0);
