#include "app/krxmigration/MigrationIdentity.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace krx {

namespace {

// The box itself: the real users, and a switch of groups and ids so that what the tool writes as
// the target user is owned by that user (and readable by it afterwards).
class BoxIdentity final : public MigrationIdentity {
public:
    uid_t effectiveUserID() override { return geteuid(); }

    bool lookUpUser(const std::string& name, uid_t& uid) override {
        errno = 0;
        passwd* entry = getpwnam(name.c_str());
        if (!entry) {
            if (errno == 0) errno = ENOENT;
            return false;
        }
        uid = entry->pw_uid;
        _targetGroup = entry->pw_gid;
        _targetUser = uid;
        return true;
    }

    bool switchToUser(const std::string& name, uid_t uid) override {
        int count = getgroups(0, nullptr);
        if (count < 0) return false;
        _savedGroups.assign(size_t(count), 0);
        if (getgroups(count, _savedGroups.data()) < 0) return false;
        _savedGroup = getegid();

        int wanted = 64;
        std::vector<gid_t> groups(static_cast<size_t>(wanted));
        while (getgrouplist(name.c_str(), _targetGroup, groups.data(), &wanted) < 0) {
            if (size_t(wanted) <= groups.size()) return errno = EINVAL, false;
            groups.resize(size_t(wanted));
        }
        groups.resize(size_t(wanted));
        if (setgroups(groups.size(), groups.data()) != 0) return false;
        if (setegid(_targetGroup) != 0) {
            int saved = errno;
            restoreGroups();
            return errno = saved, false;
        }
        if (seteuid(uid) != 0) {
            int saved = errno;
            (void)setegid(_savedGroup);  // back to root's group; nothing more can be done if not
            restoreGroups();
            return errno = saved, false;
        }
        return true;
    }

    bool switchBackToRoot() override {
        if (seteuid(0) != 0) return false;
        if (setegid(_savedGroup) != 0) return false;
        return setgroups(_savedGroups.size(), _savedGroups.data()) == 0;
    }

    std::optional<pf::SystemNotifications::Sender> answerSender() override {
        if (!_targetUser) return std::nullopt;
        return pf::SystemNotifications::Sender{*_targetUser, _targetGroup};
    }

private:
    void restoreGroups() { (void)setgroups(_savedGroups.size(), _savedGroups.data()); }

    std::vector<gid_t> _savedGroups;
    gid_t _savedGroup = 0;
    gid_t _targetGroup = 0;
    std::optional<uid_t> _targetUser;
};

// A box root on a development machine: every box user is the developer's own account, so the tool
// counts as root, the target user exists when the root holds its home folder, and a switch only
// changes whose preferences the store reads and writes (which the move does itself).
class BoxRootIdentity final : public MigrationIdentity {
public:
    explicit BoxRootIdentity(std::string root) : _root(std::move(root)) {}

    uid_t effectiveUserID() override { return 0; }

    bool lookUpUser(const std::string& name, uid_t& uid) override {
        struct stat status;
        if (name.empty() || name.find('/') != std::string::npos ||
            stat((_root + "/var/" + name).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            errno = ENOENT;
            return false;
        }
        uid = getuid();
        return true;
    }

    bool switchToUser(const std::string&, uid_t) override { return true; }
    bool switchBackToRoot() override { return true; }

private:
    const std::string _root;
};

}  // namespace

std::unique_ptr<MigrationIdentity> makeIdentityForBoxRoot(const std::string& root) {
    if (root == "/") return std::make_unique<BoxIdentity>();
    return std::make_unique<BoxRootIdentity>(root);
}

}  // namespace krx
