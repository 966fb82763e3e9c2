#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/controllers/GXTypeaheadTitledItem.h"

#include <optional>
#include <string>

// One entry of the user's favourites list, with the dictionary form the list is stored in.
// Two favourites are equal when their item IDs are.
class KRXFavorite : public pf::Object, public GXTypeaheadTitledItem {
public:
    // The record a stored dictionary names in "fav.class", or null for a missing or unknown name.
    static pf::Ref<KRXFavorite> favoriteFromDictionary(const pf::Value& dictionary);

    KRXFavorite() = default;
    explicit KRXFavorite(const pf::Value& dictionary);

    // Writes every field that is set, base fields first.
    virtual void encodeWithDictionary(pf::Value& dictionary) const;
    pf::Value dictionaryRepresentation() const;
    // The name written as "fav.class".
    virtual std::string className() const { return "KRXFavorite"; }

    const std::string& title() const { return _title; }
    // List screens find a favourite by its title as the user types.
    std::string typeaheadTitle() const override { return _title; }
    void setTitle(std::string title) { _title = std::move(title); }
    // Empty when the record has none (hasItemID() tells the two apart).
    virtual std::string itemID() const { return _itemID.value_or(""); }
    virtual bool hasItemID() const { return _itemID.has_value(); }
    void setItemID(std::optional<std::string> itemID) { _itemID = std::move(itemID); }
    virtual std::optional<pf::Date> dateAdded() const { return _dateAdded; }
    void setDateAdded(std::optional<pf::Date> date) { _dateAdded = date; }

    virtual bool removeUponAcquisition() const { return false; }
    virtual bool isSaved() const;
    virtual void save();
    virtual void remove();

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

protected:
    ~KRXFavorite() override = default;

private:
    std::string _title;
    std::optional<std::string> _itemID;
    std::optional<pf::Date> _dateAdded;
};
