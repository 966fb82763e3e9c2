#pragma once

#include "UniversalQueuemark/QMUMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

class MapEntry;

// Who reports: the store device's user agent, the account, the store front and the
// store cookies of the play-activity URL. Field number 5 is not one of them.
class QMUMessageHeaders final : public QMUMessage {
public:
    enum Field : size_t { kUserAgent, kXDsid, kXZeltoStorefront, kXGuid, kXUseridKeyspace, kXUseridKey, kCookies };

    QMUMessageHeaders() = default;
    std::span<const QMUField> fields() const override;

    const std::optional<std::string>& userAgent() const { return stringAt(kUserAgent); }
    void setUserAgent(std::optional<std::string> value) { setStringAt(kUserAgent, std::move(value)); }
    const std::optional<std::string>& xDsid() const { return stringAt(kXDsid); }
    void setXDsid(std::optional<std::string> value) { setStringAt(kXDsid, std::move(value)); }
    const std::optional<std::string>& xZeltoStorefront() const { return stringAt(kXZeltoStorefront); }
    void setXZeltoStorefront(std::optional<std::string> value) { setStringAt(kXZeltoStorefront, std::move(value)); }
    const std::optional<std::string>& xGuid() const { return stringAt(kXGuid); }
    void setXGuid(std::optional<std::string> value) { setStringAt(kXGuid, std::move(value)); }
    bool hasXGuid() const { return hasAt(kXGuid); }
    const std::optional<std::string>& xUseridKeyspace() const { return stringAt(kXUseridKeyspace); }
    void setXUseridKeyspace(std::optional<std::string> value) { setStringAt(kXUseridKeyspace, std::move(value)); }
    bool hasXUseridKeyspace() const { return hasAt(kXUseridKeyspace); }
    const std::optional<std::string>& xUseridKey() const { return stringAt(kXUseridKey); }
    void setXUseridKey(std::optional<std::string> value) { setStringAt(kXUseridKey, std::move(value)); }
    bool hasXUseridKey() const { return hasAt(kXUseridKey); }
    std::vector<pf::Ref<MapEntry>> cookies() const;
    void setCookies(const std::vector<pf::Ref<MapEntry>>& elements);
    void clearCookies() { clearListAt(kCookies); }
    void addCookies(pf::Ref<MapEntry> element);
    size_t cookiesCount() const { return listCountAt(kCookies); }
    // The index is below the count.
    pf::Ref<MapEntry> cookiesAtIndex(size_t index) const;
    static const std::type_info& cookiesType();

private:
    ~QMUMessageHeaders() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};
