#pragma once

#include <functional>

namespace pf {

// Restarts or shuts down the box. The program installs what that means for it (syncing its
// preferences and starting again); tests install a recorder. Without a handler the request is
// only logged: nothing here ever reboots the host. Any thread.
class SystemApplicationService {
public:
    using Handler = std::function<void(bool reboot)>;

    static void setShutDownHandler(Handler handler);
    static void shutDown(bool reboot);
};

}  // namespace pf
