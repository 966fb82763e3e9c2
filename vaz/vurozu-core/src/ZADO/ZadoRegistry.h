#pragma once

#include <memory>

namespace duzuraz::zado {

class IAuthorizationManager;
class IPlaydataPersistor;

// Holds the control protocol's process-wide objects; an empty pointer clears a slot. While either
// is set, the device losing its registration clears both.
class ZadoRegistry {
public:
    static void setAuthorizationManager(std::shared_ptr<IAuthorizationManager> manager);
    static std::shared_ptr<IAuthorizationManager> getAuthorizationManager();
    static void setPlaydataPersistor(std::shared_ptr<IPlaydataPersistor> persistor);
    static std::shared_ptr<IPlaydataPersistor> getPlaydataPersistor();
    // Whether the deregistration listener is subscribed.
    static bool isListening();
};

}  // namespace duzuraz::zado
