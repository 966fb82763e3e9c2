#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "media/model/GXMediaType.h"
#include "platform/services/KRXImage.h"
#include "ui/lists/GXMenuItemAccountNaming.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXControl;
class GXMediaAsset;
class GXMediaCollection;
class GXMediaType;
class GXMenuItem;
class KRXImage;

// What a caller of the menu-row factory may tell the populators; every answer is optional
// (nullopt: not answered).
class GXMenuItemLayerPopulatorDelegate {
public:
    virtual std::optional<bool> shouldUseMultilineItems() { return std::nullopt; }
    virtual std::optional<bool> shouldShowNumItemsInsteadOfArtist() { return std::nullopt; }
    virtual std::optional<bool> shouldShowMediaTypeIconInsteadOfDuration() { return std::nullopt; }
    virtual std::optional<std::vector<pf::Ref<GXMediaType>>> mediaTypes() { return std::nullopt; }
    // An extra filter of the assets counted in a collection.
    virtual std::optional<std::function<bool(const GXMediaAsset&)>> filterPredicate() { return std::nullopt; }

protected:
    ~GXMenuItemLayerPopulatorDelegate() = default;
};

// Turns one kind of datum into a menu row. A populator class says with its static
// canHandleObject whether it takes a datum, and stands in the factory with one shared instance
// whose object and delegate are set for the length of one request. kMatchOrder is its parent's
// plus 10: higher orders are asked first, so a specialised populator wins over its parent.
class GXBaseMenuItemLayerPopulator : public pf::Object {
public:
    static constexpr uint32_t kMatchOrder = 10;
    static bool canHandleObject(const pf::Value& object) {
        (void)object;
        return false;
    }

    explicit GXBaseMenuItemLayerPopulator(uint32_t matchOrder = kMatchOrder) : _matchOrder(matchOrder) {}

    uint32_t matchOrder() const { return _matchOrder; }
    pf::Ref<GXMenuItem> menuItemForObjectDelegate(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate);
    virtual float menuItemHeightForObjectDelegate(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate);
    std::optional<std::string> titleForObjectDelegate(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate);

    const pf::Value& object() const { return _object; }
    // The previous datum is let go of when the current event is over, not at once: what a request
    // answered (a title, a row) may still lean on it while the caller finishes the event.
    void setObject(pf::Value object);
    GXMenuItemLayerPopulatorDelegate* delegate() const { return _delegate; }

    // Hooks; none in the base.
    virtual std::optional<std::string> title() { return std::nullopt; }
    virtual std::optional<std::string> rightJustifiedText() { return std::nullopt; }
    virtual std::optional<std::string> subtitle() { return std::nullopt; }
    virtual std::optional<std::string> lowerLeftString() { return std::nullopt; }
    virtual std::optional<std::string> lowerCenteredString() { return std::nullopt; }
    virtual pf::Ref<KRXImage> thumbnailImage() { return nullptr; }
    virtual pf::Ref<KRXImage> upperRightImage() { return nullptr; }
    virtual pf::Ref<KRXImage> lowerRightImage() { return nullptr; }
    // A plain new row in the base.
    virtual pf::Ref<GXMenuItem> menuItem();
    pf::Ref<GXControl> dividerLayer();
    bool shouldUseMultilineItem(GXMenuItemLayerPopulatorDelegate* delegate) const;

protected:
    ~GXBaseMenuItemLayerPopulator() override = default;

private:
    // Sets the object and delegate for one request and clears them after.
    template <typename F>
    auto withRequest(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate, F&& f);

    pf::Value _object;
    GXMenuItemLayerPopulatorDelegate* _delegate = nullptr;  // not kept beyond the request
    uint32_t _matchOrder;
};

// The plain datum of a row: a title, a right text, where the title stands and which accessory
// the row has (1 a menu arrow, 3 and 4 a spinner, 5 a shuffle icon, anything else none).
class GXSimpleMenuItem : public pf::Object {
public:
    GXSimpleMenuItem(std::string title, std::optional<std::string> rightJustifiedText, int32_t titlePosition,
                     int32_t menuItemType)
        : _title(std::move(title)), _rightJustifiedText(std::move(rightJustifiedText)), _titlePosition(titlePosition),
          _menuItemType(menuItemType) {}
    static pf::Ref<GXSimpleMenuItem> simpleMenuItemWithTitleTitlePositionMenuItemType(std::string title,
                                                                                     int32_t titlePosition,
                                                                                     int32_t menuItemType) {
        return pf::make<GXSimpleMenuItem>(std::move(title), std::nullopt, titlePosition, menuItemType);
    }
    static pf::Ref<GXSimpleMenuItem> simpleMenuItemWithTitleRightJustifiedTextTitlePositionMenuItemType(
        std::string title, std::optional<std::string> right, int32_t titlePosition, int32_t menuItemType) {
        return pf::make<GXSimpleMenuItem>(std::move(title), std::move(right), titlePosition, menuItemType);
    }

    const std::string& title() const { return _title; }
    // Subclasses whose right-hand text follows their state answer it themselves.
    virtual std::optional<std::string> rightJustifiedText() const { return _rightJustifiedText; }
    // 1 centred, anything else left-aligned.
    int32_t titlePosition() const { return _titlePosition; }
    int32_t menuItemType() const { return _menuItemType; }

protected:
    ~GXSimpleMenuItem() override = default;

private:
    const std::string _title;
    const std::optional<std::string> _rightJustifiedText;
    const int32_t _titlePosition;
    const int32_t _menuItemType;
};

class GXSimpleMenuItemPopulator : public GXBaseMenuItemLayerPopulator {
public:
    static constexpr uint32_t kMatchOrder = GXBaseMenuItemLayerPopulator::kMatchOrder + 10;
    static bool canHandleObject(const pf::Value& object);
    GXSimpleMenuItemPopulator() : GXBaseMenuItemLayerPopulator(kMatchOrder) {}
    explicit GXSimpleMenuItemPopulator(uint32_t matchOrder) : GXBaseMenuItemLayerPopulator(matchOrder) {}
    pf::Ref<GXMenuItem> menuItem() override;
    std::optional<std::string> title() override;

protected:
    ~GXSimpleMenuItemPopulator() override = default;
};

class GXAccountMenuItemPopulator final : public GXBaseMenuItemLayerPopulator {
public:
    static constexpr uint32_t kMatchOrder = GXBaseMenuItemLayerPopulator::kMatchOrder + 10;
    static bool canHandleObject(const pf::Value& object);
    GXAccountMenuItemPopulator() : GXBaseMenuItemLayerPopulator(kMatchOrder) {}
    pf::Ref<GXMenuItem> menuItem() override;
    std::optional<std::string> title() override;

private:
    ~GXAccountMenuItemPopulator() override = default;
};

// Songs, audiobooks and music videos: the title, the artist on a second line when the caller
// wants two, and the duration, a now-playing mark or the download state at the right.
class GXSongMenuItemPopulator final : public GXBaseMenuItemLayerPopulator {
public:
    static constexpr uint32_t kMatchOrder = GXBaseMenuItemLayerPopulator::kMatchOrder + 10;
    static bool canHandleObject(const pf::Value& object);
    GXSongMenuItemPopulator() : GXBaseMenuItemLayerPopulator(kMatchOrder) {}
    pf::Ref<GXMenuItem> menuItem() override;
    float menuItemHeightForObjectDelegate(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate) override;

private:
    ~GXSongMenuItemPopulator() override = default;
};

// Playlists, folders of artists and genres, albums and the like.
class GXCollectionMenuItemPopulator final : public GXBaseMenuItemLayerPopulator {
public:
    static constexpr uint32_t kMatchOrder = GXBaseMenuItemLayerPopulator::kMatchOrder + 10;
    static bool canHandleObject(const pf::Value& object);
    GXCollectionMenuItemPopulator() : GXBaseMenuItemLayerPopulator(kMatchOrder) {}
    pf::Ref<GXMenuItem> menuItem() override;
    float menuItemHeightForObjectDelegate(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate) override;

    // "MusicSingleItem", or the item count in "MusicNumberOfItemsFormat"; none but for collections.
    std::optional<std::string> numItemsString();
    int32_t numItemsInCollectionHasOnlySongs(const GXMediaCollection& collection, bool* hasOnlySongs);

private:
    ~GXCollectionMenuItemPopulator() override = default;
    std::function<bool(const GXMediaAsset&)> allowedTypesPredicate();
};
