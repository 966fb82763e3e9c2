#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace pf {

class PreferenceDomain;

// Names for "whoever is running", "every user/host" and "this application".
inline constexpr const char* kPFPreferencesCurrentApplication = "kPFPreferencesCurrentApplication";
inline constexpr const char* kPFPreferencesAnyApplication = "kPFPreferencesAnyApplication";
inline constexpr const char* kPFPreferencesCurrentUser = "kPFPreferencesCurrentUser";
inline constexpr const char* kPFPreferencesAnyUser = "kPFPreferencesAnyUser";
inline constexpr const char* kPFPreferencesCurrentHost = "kPFPreferencesCurrentHost";
inline constexpr const char* kPFPreferencesAnyHost = "kPFPreferencesAnyHost";

// The preferences store: values by (application id, user, host, key), kept as XML property lists
// under the box root. A user's any-host values live in "/var/<user>/Library/Preferences/<id>.plist"
// ("/Library/Preferences" for any user); per-host values in its "ByHost" folder as
// "<id>.<host>.plist". Changes are written by synchronize (a value set by one process is seen by
// another once both have synchronized). Every operation may be called from any thread.
class PreferenceStore final : public Object {
public:
    static Ref<PreferenceStore> sharedInstance();
    PreferenceStore();

    // The current user's values for any host.
    Value copyAppValue(std::string_view key, std::string_view applicationID);
    void setAppValue(std::string_view key, const Value& value, std::string_view applicationID);
    [[nodiscard]] bool appSynchronize(std::string_view applicationID, Ref<Error>* error = nullptr);

    Value copyValue(std::string_view key, std::string_view applicationID, std::string_view user,
                    std::string_view host);
    // A null value removes the key.
    void setValue(std::string_view key, const Value& value, std::string_view applicationID,
                  std::string_view user, std::string_view host);
    // The values of the listed keys (an array of strings), or of every key when `keys` is null;
    // always a dictionary, missing keys left out.
    Value copyMultiple(const Value& keys, std::string_view applicationID, std::string_view user,
                       std::string_view host);
    // Sets the entries of `keysToSet` (a dictionary or null), then removes `keysToRemove` (an
    // array of strings or null).
    void setMultiple(const Value& keysToSet, const Value& keysToRemove,
                     std::string_view applicationID, std::string_view user, std::string_view host);
    // The keys as an array of strings, or null when the domain holds none.
    Value copyKeyList(std::string_view applicationID, std::string_view user, std::string_view host);
    [[nodiscard]] bool synchronize(std::string_view applicationID, std::string_view user,
                                   std::string_view host, Ref<Error>* error = nullptr);
    // Every domain this process has opened; the first failure is reported, the rest still run.
    [[nodiscard]] bool synchronizeAll(Ref<Error>* error = nullptr);

    // The user that kPFPreferencesCurrentUser stands for: "mobile" unless the process says
    // otherwise (a tool running for the administrator sets "root").
    std::string currentUserName() const;
    void setCurrentUserName(std::string user);
    // What kPFPreferencesCurrentApplication stands for (the program's name until set).
    std::string currentApplicationID() const;
    void setCurrentApplicationID(std::string applicationID);

    // The file of a domain, or "" (with an error) when a name cannot be a file name.
    std::string domainPath(std::string_view applicationID, std::string_view user,
                           std::string_view host, Ref<Error>* error = nullptr) const;

private:
    ~PreferenceStore() override;
    Ref<PreferenceDomain> domain(std::string_view applicationID, std::string_view user,
                                 std::string_view host);

    mutable std::mutex _mutex;
    std::string _currentUser = "mobile";
    std::string _currentApplication;
    std::map<std::string, Ref<PreferenceDomain>, std::less<>> _domains;  // by file path
};

}  // namespace pf
