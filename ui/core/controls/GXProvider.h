#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class GXControl;
class GXControlFactory;

// Posted (object: the provider) just before a provider replaces its whole data set, for screens
// that must prepare; the lists and grids do not observe it.
inline constexpr const char* GXProviderDataSetWillChangeNotification = "GXProviderDataSetWillChangeNotification";
// The count or any datum may have changed: consumers reload.
inline constexpr const char* GXProviderDataSetChangedNotification = "GXProviderDataSetChangedNotification";
// The data within the ranges under GXProviderNotificationItemRangesKey changed; the count did not.
inline constexpr const char* GXProviderItemsModifiedNotification = "GXProviderItemsModifiedNotification";
inline constexpr const char* GXProviderNotificationItemRangesKey = "GXProviderNotificationItemRangesKey";
// A title provider's title changed.
inline constexpr const char* GXProviderTitleChangedNotification = "GXProviderTitleChangedNotification";

// The data behind a list, grid or shelf: a count of data, each datum by index, and a string
// that names a datum across reloads. Notices are posted on the default centre with the
// provider's object as their object; consumers observe them per provider.
class GXProvider {
public:
    virtual int32_t dataCount() const = 0;
    virtual pf::Value dataAtIndex(int32_t index) const = 0;
    // None when the datum has no stable identity. Compared by string equality everywhere, so two
    // data of one list that share a hash cannot be told apart.
    virtual std::optional<std::string> hashForDataAtIndex(int32_t index) const = 0;
    // The factory of this provider's controls; may be none.
    virtual pf::IRef<GXControlFactory> controlFactory() const = 0;
    virtual std::optional<std::string> identifier() const { return std::nullopt; }
    // Asks the provider to drop cached state.
    virtual void reset() {}

protected:
    ~GXProvider() = default;
};

// A provider with a title; a new title is announced with GXProviderTitleChangedNotification.
class GXTitleProvider : public GXProvider {
public:
    virtual std::string title() const = 0;

protected:
    ~GXTitleProvider() = default;
};

// A provider that fills a metadata control made by its factory for its asset.
class GXMetadataProvider : public GXProvider {
public:
    virtual void populateMetadataForControl(GXControl* control) = 0;

protected:
    ~GXMetadataProvider() = default;
};
