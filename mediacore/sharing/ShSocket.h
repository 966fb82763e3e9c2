#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"

#include <sys/socket.h>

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
OSStatus ShSocketReadAll(int socket, void* buffer, size_t length);
OSStatus ShSocketWriteAll(int socket, const void* bytes, size_t length, size_t* written);
// 1 readable, 0 when the time passed, -1 on an error.
int ShSocketWaitReadable(int socket, uint32_t seconds, uint32_t microseconds);
// A closed or failed peer is dead; one with bytes waiting (a pipelined request) is alive.
bool ShSocketIsAlive(int socket);

// Bytes received past the end of one request, kept for the next one on the same connection.
struct ShSocketReader {
    int socket = -1;
    std::string pending;
};

// One line up to and including "\n", at most `capacity` bytes; 0 with length 0 at the end of
// the stream.
OSStatus ShSocketReadLine(ShSocketReader* reader, char* buffer, size_t capacity, size_t* length);

inline constexpr OSStatus kShErrBodyTooLarge = 18011;
inline constexpr OSStatus kShErrTransferEncoding = 18012;
inline constexpr OSStatus kShErrHeaderTooLarge = 18013;

// Reads one request's header into `buffer` (ending with the empty line) and its body into
// `body`. 0 with `headerLength` 0 when the peer closed first; 18010 for a reset, 18000 for other
// receive errors, 18006 for a bad "Content-Length", 18011 when the body is above
// `maximumBodyLength` (it is not read), 18012 for a "Transfer-Encoding", 18013 when the header
// does not fit.
OSStatus ShReadHTTPRequest(ShSocketReader* reader, char* buffer, size_t capacity, ShDynamicBuffer* body,
                           size_t* headerLength, uint64_t maximumBodyLength);
