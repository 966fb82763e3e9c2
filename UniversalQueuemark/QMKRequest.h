#pragma once

#include <optional>
#include <string>

class QMKNetworkRequestOperation;

// What a caller of the watch-list client says about itself; handed to each operation it makes.
class QMKRequest {
public:
    const std::optional<std::string>& caller() const { return _caller; }
    void setCaller(std::optional<std::string> caller) { _caller = std::move(caller); }

    // The operation speaks for the caller, when one is named.
    void _configureOperation(QMKNetworkRequestOperation& operation) const;

private:
    std::optional<std::string> _caller;
};
