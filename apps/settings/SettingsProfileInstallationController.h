#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "ui/controllers/GXController.h"

#include <optional>
#include <string>

class GXAlertControl;
class GXWaitPromptControl;
class KRXURLDocument;

// Where typed profile addresses are remembered, and the last one typed (shell domain).
inline constexpr const char* kSettingsProfileHistoryClient = "com.zelto.vimmera.profile";
inline constexpr const char* kSettingsProfileHistoryBehavior = "com.zelto.vimmera.profile.url";
inline constexpr const char* kSettingsProfileLastURLKey = "WQUSettingsProfileLastURL";
// The addresses the screen starts from, settings of the shell domain: the folder of profiles on
// the maker's download server, and the pre-release programme's profile. Only https values count.
inline constexpr const char* kSettingsProfileDefaultURLKey = "WQUSettingsProfileDefaultURL";
inline constexpr const char* kSettingsProfileSeedURLKey = "WQUSettingsProfileSeedURL";
// The folder under the box root from which "file://" addresses may be read.
inline constexpr const char* kSettingsProfileImportFolder = "var/db/ConfigurationProfiles/Import";

// One attempt at adding a configuration profile: asks for an address, fetches the profile over
// verified https (or reads it from the import folder), shows what it is and who signed it, and
// installs it only when the user agrees; offers a restart when the profile needs one. Leaves the
// stack by itself unless it has a failure to show. Main thread.
class SettingsProfileInstallationController final : public GXController {
public:
    SettingsProfileInstallationController();

    GXWaitPromptControl* prompt() const { return _prompt.get(); }
    GXAlertControl* error() const { return _error.get(); }

    // The address a typed text stands for: https when it names no scheme. An error
    // (PFURLErrorUnsupportedURL) for any scheme but https and file, PFURLErrorBadURL for a text
    // that is no URL; none for an empty text.
    static std::optional<pf::URL> _URLForText(const std::string& typed, pf::Ref<pf::Error>* error);
    static std::string defaultURL();
    static std::string seedProfileURL();

    void wasPushed() override;
    void wasPopped() override;
    void layoutSubcontrols() override;

protected:
    ~SettingsProfileInstallationController() override;

private:
    std::optional<std::string> _promptForURL();
    void _start();
    void _download(const pf::URL& url);
    void _readImportedFile(const pf::URL& url);
    void _profileLoaded(KRXURLDocument& document);
    void _installProfileData(const pf::Bytes& data);
    void _failWithError(const pf::Ref<pf::Error>& error);
    void _leave();

    pf::Ref<GXWaitPromptControl> _prompt;
    pf::Ref<GXAlertControl> _error;
    pf::Ref<KRXURLDocument> _document;
    bool _popped = false;
};
