#pragma once

#include "platform/base/Object.h"
#include "shell/services/KRXSettingsMigratorInterface.h"

#include <string>
#include <vector>

class KRXSettingsMigration;

namespace vimmera {

// The settings migration at start-up: once per start, when the settings were last migrated by an
// older release ("KRXLastMigratedVersion", else "LastUpdatedFromKRX" of "com.zelto.dorvane"), each
// registered client moves its own settings from that version to the running one, in registration
// order, and the running version is recorded. Clients are named as the application delegate
// registers them; a name whose owner has not landed is logged and left out. Main thread.
class SettingsMigration final : public KRXSettingsMigratorInterface {
public:
    void registerClient(const std::string& client) override;
    // Forgets the clients afterwards: the next start registers them again.
    void migrate() override;

private:
    struct Client {
        std::string name;
        pf::Ref<pf::Object> owned;  // what the migration made for the run
        KRXSettingsMigration* migration;
    };
    std::vector<Client> _clients;
};

}  // namespace vimmera
