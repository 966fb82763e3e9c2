#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct msghdr;

namespace pf {

class Error;
class FileDescriptorSource;

// Notifications by name between the programs of the box. Each observing object owns one
// datagram socket in the box's notification folder ("var/run/notify" under the root, mode 0700);
// a posting is sent to every socket there. A datagram is accepted only when the kernel vouches
// that its sender runs as the same user; names are checked before they are delivered. Callbacks
// run on the run loop that was current when the object was made, in the mode given then.
class SystemNotifications final : public Object {
public:
    using Callback = std::function<void(const std::string& name)>;

    // Null (with the reason in `error`) when the folder or the socket cannot be set up.
    // `acceptedSenders` lists the uids whose posts count; empty means this process's own user.
    static Ref<SystemNotifications> create(Ref<Error>* error = nullptr,
                                           const std::string& mode = kRunLoopDefaultMode,
                                           std::vector<uid_t> acceptedSenders = {});

    // Whom a privileged poster may send as, so that observers of that user accept the post.
    struct Sender {
        uid_t uid;
        gid_t gid;
    };

    // Sends `name` to every observer on the box, this process's included, as this process's
    // user unless `sender` names another (which the kernel allows a privileged process only).
    [[nodiscard]] static bool postNotificationName(const std::string& name,
                                                   Ref<Error>* error = nullptr,
                                                   std::optional<Sender> sender = std::nullopt);

    // A token above zero, or 0 when the name is not acceptable. Observing a name again adds
    // another callback.
    int addObserverForName(const std::string& name, Callback callback);
    void removeObserver(int token);
    // False once the box's notification folder is another than the one this object's socket lies
    // in (the root changed): posts made there are not heard here.
    bool listensInCurrentFolder() const;

    // A 64-bit state kept with a name for every process of the box to read, set before the name
    // is posted. Names are checked as for posting; a name never set reads 0.
    [[nodiscard]] static bool setStateForName(const std::string& name, uint64_t state,
                                              Ref<Error>* error = nullptr);
    static uint64_t stateForName(const std::string& name);

    // The longest name, in bytes; names may not hold NUL bytes.
    static constexpr size_t kMaxNameLength = 255;

private:
    SystemNotifications(int fd, std::string path, const std::string& mode,
                        std::vector<uid_t> acceptedSenders);
    bool accepts(msghdr& message) const;
    ~SystemNotifications() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    void receive();

    const int _fd;
    const std::string _path;
    const std::vector<uid_t> _acceptedSenders;
    Ref<FileDescriptorSource> _source;
    Ref<RunLoop> _loop;
    struct Observation {
        std::string name;
        Callback callback;
    };
    std::map<int, Observation> _observations;
    int _nextToken = 1;
};

}  // namespace pf
