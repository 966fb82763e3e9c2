/*
 * Wraps the system's socket calls so that failures come back as error numbers, and builds the
 * reading of HTTP requests on top. A ShSocketReader carries the state between calls:
 * ShSocketReadAvailable fills its pending bytes without waiting, ShSocketReadLine fills them
 * waiting if it must, and both the head and the body are taken from their front. ShReadHTTPRequest
 * reads the head line by line, then the body from pending and the rest straight from the socket,
 * so bytes past the request stay for the next one. A caller can use ShSocketReadAvailable and
 * ShSocketHeadArrived first to read a head only once it is there.
 */
#include "mediacore/sharing/ShSocket.h"

#include "mediacore/runtime/LMMemory.h"
#include "mediacore/sharing/ShContentBuffer.h"
#include "mediacore/sharing/ShHTTPResponse.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

OSStatus ShSocketOpen(int* result, bool ipv6) {
    if (!result) return -50;
    *result = -1;
    // Close-on-exec keeps the descriptor from leaking into programs the process starts.
    int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return OSStatus(errno);
    int on = 1;
    // An IPv6 socket limited to IPv6 leaves the same port free for a separate IPv4 socket.
    if (ipv6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on)) != 0) {
        // Saved before the close, which may overwrite errno.
        OSStatus error = errno;
        ::close(fd);
        return error;
    }
    // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        OSStatus error = errno;
        ::close(fd);
        return error;
    }
    *result = fd;
    return 0;
}

OSStatus ShSocketClose(int socket) {
    if (socket < 0) return -50;
    return ::close(socket) == 0 ? 0 : OSStatus(errno);
}

OSStatus ShSocketSetNoDelay(int socket, bool on) {
    int value = on ? 1 : 0;
    return setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) == 0 ? 0 : OSStatus(errno);
}

OSStatus ShSocketBind(int socket, const sockaddr_storage* address) {
    if (socket < 0 || !address) return -50;
    // The storage type is larger than either address, so the length follows the family; anything
    // but AF_INET6 is taken as IPv4.
    socklen_t length = address->ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(address), length) == 0 ? 0 : OSStatus(errno);
}

OSStatus ShSocketListen(int socket, int backlog) {
    return ::listen(socket, backlog) == 0 ? 0 : OSStatus(errno);
}

OSStatus ShSocketAccept(int socket, int* accepted, sockaddr_storage* address, bool ipv6,
                        int (*acceptCall)(int, sockaddr*, socklen_t*)) {
    if (socket < 0 || !accepted || !address) return -50;
    *accepted = -1;
    socklen_t length = sizeof(*address);
    // A given acceptCall replaces accept4 entirely, so close-on-exec is then up to that function.
    int fd = acceptCall ? acceptCall(socket, reinterpret_cast<sockaddr*>(address), &length)
                        : ::accept4(socket, reinterpret_cast<sockaddr*>(address), &length, SOCK_CLOEXEC);
    if (fd < 0) return OSStatus(errno);
    // A client more than one router away cannot keep a conversation up.
    if (!ipv6) {
        // Each router lowers the value by one: 2 leaves the first router as 1 and is dropped at
        // the second.
        int ttl = 2;
        setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof(ttl));
    }
    *accepted = fd;
    return 0;
}

namespace {

// 1 when the socket has something to read, 0 when the deadline passed first, -1 on an error;
// without a deadline it answers 1 at once, and the read that follows waits as long as it must.
int waitReadableUntil(int socket, ShDeadline deadline) {
    if (deadline == ShDeadline()) return 1;
    for (;;) {
        // Rounded up, so 0.4 ms left becomes a 1 ms wait; rounded down it would be 0 and count as
        // passed too early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return 0;
        pollfd entry = {socket, POLLIN, 0};
        // poll takes an int of milliseconds; a longer wait is cut to the largest int and the loop
        // waits again for what remains.
        int result = ::poll(&entry, 1, left.count() > 0x7FFFFFFF ? 0x7FFFFFFF : int(left.count()));
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) return -1;
        // Also reached when poll reports a hang-up or error on the socket; the recv that follows
        // then tells which.
        if (result > 0) return 1;
    }
}

}  // namespace

// The deadline covers the whole length, not each piece, so a peer sending one byte at a time
// cannot extend it. A stream that ends early gives ECONNRESET, even when the peer closed in an
// orderly way.
OSStatus ShSocketReadAll(int socket, void* buffer, size_t length, ShDeadline deadline) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        int ready = waitReadableUntil(socket, deadline);
        if (ready == 0) return ETIMEDOUT;
        if (ready < 0) return OSStatus(errno);
        // With a deadline the recv must not block, or a wake-up with nothing to read would hold it
        // past the deadline; it gets EAGAIN and goes back to the wait. Without one, MSG_WAITALL
        // lets a single call gather as much as it can.
        ssize_t n = ::recv(socket, bytes + done, length - done, deadline == ShDeadline() ? MSG_WAITALL : MSG_DONTWAIT);
        if (n == 0) return ECONNRESET;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return OSStatus(errno);
        }
        done += size_t(n);
    }
    return 0;
}

// The limit is on each wait for room, not on the whole write: with 10 seconds, a slow peer that
// keeps taking bytes may need minutes and still succeed. On failure `written` tells how many bytes
// the system had accepted.
OSStatus ShSocketWriteAll(int socket, const void* bytes, size_t length, size_t* written, double stallSeconds) {
    if (written) *written = 0;
    if (socket < 0 || (!bytes && length > 0)) return -50;
    const auto* data = static_cast<const uint8_t*>(bytes);
    const bool bounded = stallSeconds > 0;
    // Capped at 2e9 because a larger product might not fit an int.
    const int stallMilliseconds = bounded ? int(std::min(stallSeconds * 1000, 2e9)) : -1;
    size_t done = 0;
    while (done < length) {
        if (bounded) {
            pollfd entry = {socket, POLLOUT, 0};
            // At least 1 ms, since a limit such as 0.0004 seconds truncates to 0 and poll would
            // then not wait at all.
            int ready = ::poll(&entry, 1, std::max(stallMilliseconds, 1));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) {
                if (written) *written = done;
                return ready == 0 ? OSStatus(ETIMEDOUT) : OSStatus(errno);
            }
        }
        // A bounded send takes only what fits now; a blocking one could sit on a large buffer
        // without the poll above ever timing it.
        ssize_t n = ::send(socket, data + done, length - done, MSG_NOSIGNAL | (bounded ? MSG_DONTWAIT : 0));
        if (n < 0) {
            if (errno == EINTR || (bounded && (errno == EAGAIN || errno == EWOULDBLOCK))) continue;
            if (written) *written = done;
            return OSStatus(errno);
        }
        done += size_t(n);
    }
    if (written) *written = done;
    return 0;
}

bool ShSocketIsAlive(int socket) {
    if (socket < 0) return false;
    char byte;
    // Peeking leaves the byte in place for the next request's read.
    ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return true;
    if (n == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

void ShSocketReadAvailable(ShSocketReader* reader, size_t limit) {
    // Once an end or error is noted the socket is not read again, so the noted state stays as it
    // was.
    if (!reader || reader->ended || reader->error != 0) return;
    char chunk[16384];
    // The limit is tested before each chunk, so pending can pass it by up to 16383 bytes.
    while (reader->pending.size() < limit) {
        ssize_t n = ::recv(reader->socket, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n > 0) {
            reader->pending.append(chunk, size_t(n));
            continue;
        }
        if (n == 0) reader->ended = true;
        else if (errno == EINTR) continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK) reader->error = OSStatus(errno);
        return;
    }
}

bool ShSocketHeadArrived(ShSocketReader* reader, size_t capacity) {
    if (!reader) return false;
    // Blank lines before a request line are skipped by the reading too; dropping them here keeps
    // a client that sends nothing else from piling them up.
    size_t start = 0;
    while (reader->pending.compare(start, 2, "\r\n") == 0) start += 2;
    reader->pending.erase(0, start);
    // True here does not mean a complete head: the reading that follows will meet the end, the
    // error or the full buffer without waiting.
    if (reader->ended || reader->error != 0 || reader->pending.size() >= capacity) return true;
    // The head ends with an empty line: a "\r\n" right after the "\n" of the line before it.
    return reader->pending.find("\n\r\n") != std::string::npos;
}

// Bytes already pending are served before a noted error or end is reported, so whole lines
// received ahead of a reset still come out.
OSStatus ShSocketReadLine(ShSocketReader* reader, char* buffer, size_t capacity, size_t* length) {
    if (!reader || !buffer || !length) return -50;
    *length = 0;
    for (;;) {
        size_t newline = reader->pending.find('\n');
        if (newline != std::string::npos || reader->pending.size() >= capacity) {
            size_t take = newline != std::string::npos ? newline + 1 : capacity;
            // A line longer than the buffer is handed out in pieces: with capacity 10 and the
            // newline at index 14, the first call gives 10 bytes without a newline and the next
            // call the other 5.
            if (take > capacity) take = capacity;
            std::memcpy(buffer, reader->pending.data(), take);
            reader->pending.erase(0, take);
            *length = take;
            return 0;
        }
        ssize_t n = 0;
        if (reader->error != 0) return reader->error;
        if (!reader->ended) {
            int ready = waitReadableUntil(reader->socket, reader->deadline);
            if (ready == 0) return ETIMEDOUT;
            if (ready < 0) return OSStatus(errno);
            char chunk[4096];
            n = ::recv(reader->socket, chunk, sizeof(chunk), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return OSStatus(errno);
            if (n > 0) {
                reader->pending.append(chunk, size_t(n));
                continue;
            }
        }
        // The end of the stream: whatever came without its line end.
        size_t take = reader->pending.size();
        // Fits the buffer, because pending holding `capacity` bytes or more was handled at the top
        // of the loop.
        std::memcpy(buffer, reader->pending.data(), take);
        reader->pending.clear();
        *length = take;
        return 0;
    }
}

namespace {

bool startsWithName(const char* line, size_t length, const char* name) {
    size_t nameLength = std::strlen(name);
    // The character after the name must be a separator, so "Content-Lengthy: 5" does not match;
    // the length test keeps that character inside the line.
    return length > nameLength && strncasecmp(line, name, nameLength) == 0 &&
           (line[nameLength] == ':' || line[nameLength] == ' ' || line[nameLength] == '\t');
}

// 0 with the value, 1 for a value to ignore, 18006 for a bad one.
OSStatus parseContentLength(const char* line, size_t length, int64_t* value) {
    const char* end = line + length;
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    if (!colon) return 1;
    const char* p = colon + 1;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* digits = p;
    uint64_t number = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        // Tested before multiplying: at the largest value let through, ten times the number plus a
        // digit of 9 still fits 64 bits.
        if (number > (UINT64_MAX - 9) / 10) return kShErrBadContentLength;
        number = number * 10 + uint64_t(*p - '0');
        ++p;
    }
    // No digits at all, as in "Content-Length:" or a lone minus sign, is an error and not zero.
    if (p == digits) return kShErrBadContentLength;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    if (p != end) return kShErrBadContentLength;
    // "-1" is ignored as if the line were absent, while "-5" is an error.
    if (negative) return number == 1 ? 1 : kShErrBadContentLength;
    if (number > uint64_t(INT64_MAX)) return kShErrBadContentLength;
    *value = int64_t(number);
    return 0;
}

}  // namespace

OSStatus ShReadHTTPRequest(ShSocketReader* reader, char* buffer, size_t capacity, ShDynamicBuffer* body,
                           size_t* headerLength, uint64_t maximumBodyLength, double bodySeconds) {
    if (!reader || !buffer || capacity < 2 || !body || !headerLength) return -50;
    *headerLength = 0;
    int64_t contentLength = 0;
    bool transferEncoding = false;
    for (;;) {
        // One byte is held back for the terminating zero, which is written after each line.
        size_t room = capacity - 1 - *headerLength;
        if (room == 0) return kShErrHeaderTooLarge;
        size_t length = 0;
        char* line = buffer + *headerLength;
        OSStatus status = ShSocketReadLine(reader, line, room, &length);
        // A reset (unlike an orderly end, which reads as an empty line) is a failure of the
        // connection, which its session's client hears of.
        if (status == ECONNRESET) return kShErrSocketOrState;
        if (status == ETIMEDOUT) return kShErrRequestTimeout;
        if (status != 0) return kShErrSocketOrState;
        // End of the stream. The length stays 0 if at most blank lines came; a head cut short also
        // returns 0, but with the bytes read so far counted and no body.
        if (length == 0) {
            buffer[*headerLength] = 0;
            return 0;
        }
        *headerLength += length;
        buffer[*headerLength] = 0;
        // Blank lines before a request line are tolerated, as HTTP asks.
        if (length == 2 && line[0] == '\r' && line[1] == '\n' && *headerLength == 2) {
            *headerLength = 0;
            continue;
        }
        if (length == 2 && line[0] == '\r' && line[1] == '\n') break;
        // A piece without its newline was cut by the buffer's end or the stream's end; the next
        // pass finds no room left or reads an empty line, and reports it.
        if (line[length - 1] != '\n') continue;
        if (startsWithName(line, length, "Content-Length")) {
            OSStatus parsed = parseContentLength(line, length, &contentLength);
            if (parsed == kShErrBadContentLength) return parsed;
        } else if (startsWithName(line, length, "Transfer-Encoding")) {
            transferEncoding = true;
        }
    }
    if (transferEncoding) return kShErrTransferEncoding;
    if (contentLength <= 0) return 0;
    // The second limit is there because setBytes takes a 32-bit length.
    if (uint64_t(contentLength) > maximumBodyLength || uint64_t(contentLength) > UINT32_MAX) return kShErrBodyTooLarge;
    void* block = LMMemAlloc(size_t(contentLength));
    if (!block) return -108;
    // Takes no more than the body: with a length of 10 and 25 bytes pending, 15 stay for the next
    // request; with 4 pending, 6 more are read from the socket.
    size_t fromPending = std::min<size_t>(reader->pending.size(), size_t(contentLength));
    std::memcpy(block, reader->pending.data(), fromPending);
    reader->pending.erase(0, fromPending);
    // Left at the epoch, meaning no limit, unless bodySeconds is positive; the time for the body
    // starts now and does not depend on the reader's deadline for the head.
    ShDeadline deadline;
    if (bodySeconds > 0)
        deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<ShDeadline::duration>(
                                                            std::chrono::duration<double>(bodySeconds));
    OSStatus status = 0;
    // A noted end or error matters only if bytes are still missing; a body that had fully arrived
    // is delivered and the reader keeps the state for the next read.
    if (fromPending < size_t(contentLength)) {
        if (reader->error != 0) status = reader->error;
        else if (reader->ended) status = ECONNRESET;
        else status = ShSocketReadAll(reader->socket, static_cast<uint8_t*>(block) + fromPending,
                                      size_t(contentLength) - fromPending, deadline);
    }
    if (status != 0) {
        // The block has not been passed to `body` yet, so it must be freed here.
        LMMemFree(block);
        if (status == ETIMEDOUT) return kShErrRequestTimeout;
        return status == ECONNRESET ? kShErrPeerClosed : kShErrSocketOrState;
    }
    return body->setBytes(block, uint32_t(contentLength));
}
