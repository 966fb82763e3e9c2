#pragma once

#include <string>

#include <sys/types.h>

struct msghdr;
struct sockaddr_un;

// Local sockets admit only processes of the box's own user: the kernel's word on the peer is
// what counts, never a name the peer gives itself.
namespace pf {

// Whether the credentials the kernel attached to a received message (SO_PASSCRED) name our
// effective uid. A message without them does not.
bool messageComesFromOurUser(msghdr& message);
// The sender's uid as the kernel attached it; false when the message carries none.
bool messageSenderUid(msghdr& message, uid_t& uid);
// Whether the peer of a connected stream socket ran as our effective uid when it connected.
bool peerIsOurUser(int fd);
// The address of a socket file; false when the path does not fit.
bool fillUnixAddress(sockaddr_un& address, const std::string& path);

}  // namespace pf
