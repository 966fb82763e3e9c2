#pragma once

#include <stdexcept>
#include <string>

// A caller error of the watch-list client, raised with a name of its own beside the reason.
class QMKException final : public std::logic_error {
public:
    QMKException(std::string name, const std::string& reason) : std::logic_error(reason), _name(std::move(name)) {}
    const std::string& name() const { return _name; }

private:
    std::string _name;
};
