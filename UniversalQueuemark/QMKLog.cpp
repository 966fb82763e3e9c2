#include "UniversalQueuemark/QMKLog.h"

std::string QMKLoggableURLString(std::string_view text) {
    return std::string(text.substr(0, text.find_first_of("?#")));
}
