#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"

namespace duzuraz::zado {

void ZadoPlaydataPersistor::clear() {
    using config::SystemKeys;
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    DURAdiroz::ScopedLock hold(*configuration);
    for (SystemKeys::Key key : {SystemKeys::Playdata, SystemKeys::PlaydataQueue})
        configuration->unsetByAccount(config::Configuration::kSystemAccount, SystemKeys::toString(key));
}

}  // namespace duzuraz::zado
