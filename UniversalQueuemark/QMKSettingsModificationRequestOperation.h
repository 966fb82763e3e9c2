/*
 * Turns the base class's read into a post by replacing its bag key and request properties;
 * sending, the repeat after a 401 and the completion stay with the base.
 */
#pragma once

#include "UniversalQueuemark/QMKSettingsRequestOperation.h"

// Posts changed settings as JSON to "update-queuemark-settings".
class QMKSettingsModificationRequestOperation final : public QMKSettingsRequestOperation {
public:
    explicit QMKSettingsModificationRequestOperation(pf::Value modifications) : _modifications(std::move(modifications)) {}

    std::string URLBagKey() const override { return "update-queuemark-settings"; }
    pf::Ref<QVMutableURLRequestProperties> requestProperties() const override;
    const pf::Value& modifications() const { return _modifications; }
    std::optional<std::string> _postBody() const;

private:
    ~QMKSettingsModificationRequestOperation() override;
    // Const, so a repeated request carries the same changes.
    const pf::Value _modifications;
};
