// The tz database's zone table from any bytes: reading never crashes, and every city read has a
// two-letter country and a zone name that stays inside the zone folder.
#include "platform/base/Check.h"
#include "platform/services/CityDatabase.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& city : pf::CityDatabase::citiesFromZoneTable(text)) {
        PF_CHECK(city.countryCode.size() == 2);
        PF_CHECK(pf::CityDatabase::isPlainTimeZoneName(city.timeZoneName));
        PF_CHECK(city.timeZoneName.find('.') == std::string::npos && city.timeZoneName.front() != '/');
        PF_CHECK(!city.name.empty());
    }
    return 0;
}
