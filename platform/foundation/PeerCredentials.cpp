/*
 * Checks who is at the other end of a Unix socket from credentials the Linux kernel supplies,
 * either attached to a message or read from the connection, and builds socket file addresses.
 */
#include "platform/foundation/PeerCredentials.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace pf {

bool messageSenderUid(msghdr& message, uid_t& uid) {
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS &&
            header->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
            // Copied out because the control data need not be aligned for a ucred.
            ucred credentials;
            std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
            uid = credentials.uid;
            return true;
        }
    }
    return false;
}

bool messageComesFromOurUser(msghdr& message) {
    uid_t uid;
    // The order matters: uid is set only when the first call succeeds.
    return messageSenderUid(message, uid) && uid == geteuid();
}

bool peerIsOurUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == geteuid();
}

bool fillUnixAddress(sockaddr_un& address, const std::string& path) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating NUL needs a byte too: with Linux's 108-byte sun_path, 107 characters fit and
    // 108 are refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace pf
