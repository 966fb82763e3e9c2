/*
 * Builds criteria lists in memory, has the request handler turn them into data filters, and
 * compares a compact text form of the result with an expected string. A case runs from a `List`,
 * through `translate`, which opens and closes access to the list around the handler's call, to
 * `render`, which prints the filters. Three outcomes stay distinct: "refused" when no filter array
 * comes back, an empty string when the array has no entries, and the printed filters otherwise.
 * The remaining tests check ID extraction, sort types and property names, and hold the cloud
 * client's reply fields against the media core's property table.
 */
#include "sharing/server/KRXServerDAAPRequestHandler.h"

#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMSharedList.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Property numbers as the criteria carry them. The cases also use 22 for the play count, and 9998
// and 9999 as numbers that have no translation.
constexpr uint32_t kName = 2, kAlbum = 3, kArtist = 4, kItemID = 27, kMediaKind = 60, kAlbumID = 77;

// Widens each char to one UTF-16 unit without decoding, so it suits ASCII text only; a multi-byte
// UTF-8 character would turn into several wrong units.
std::u16string u(const char* text) {
    std::u16string units;
    for (const char* p = text; *p; ++p) units.push_back(char16_t(*p));
    return units;
}

// Owns one criteria list for a case.
class List {
public:
    // EXPECT is used because a fatal ASSERT needs a function returning void and does not compile
    // in a constructor. If the creation fails, the case goes on and reports further failures.
    explicit List(uint32_t flags = 0) { EXPECT_EQ(LMSharedListCreate(flags, &_list), 0); }
    ~List() { SearchCriteriaListRelease(_list); }
    List& text(uint32_t op, uint32_t property, const char* value) {
        mctest::UStr units(u(value));
        EXPECT_EQ(SearchCriteriaListAddStringCriterion(_list, op, property, units), 0);
        return *this;
    }
    List& number(uint32_t op, uint32_t property, int64_t value) {
        EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(_list, op, property, value), 0);
        return *this;
    }
    // Hands over no ownership: the nested List still releases its own list in its destructor. Both
    // are taken by reference, since a copied List would release the same pointer twice.
    List& sub(List& nested) {
        EXPECT_EQ(SearchCriteriaListAddSubList(_list, kSearchOpIs, nested.get()), 0);
        return *this;
    }
    SearchCriteriaList* get() const { return _list; }

private:
    SearchCriteriaList* _list = nullptr;
};

// "property op value" per filter, compounds as any(...) or all(...); "refused" for none.
std::string render(const pf::Ref<KRXDataQueryFilter>& filter) {
    // Operator 0 joins alternatives, any other value is shown as all(...). The recursion keeps the
    // nesting visible, so a list flattened wrongly gives a different string.
    if (auto* compound = dynamic_cast<KRXDataQueryCompoundFilter*>(filter.get())) {
        std::string text = compound->compoundOp() == 0 ? "any(" : "all(";
        for (size_t i = 0; i < compound->dataFilters().size(); ++i)
            text += (i ? ", " : "") + render(compound->dataFilters()[i]);
        return text + ")";
    }
    // Cuts the common prefix by its length alone, so that kKRXDataPropertyName shows as "Name".
    std::string property = filter->property();
    property.erase(0, std::string("kKRXDataProperty").size());
    // The integer is the last resort, after string and object. A media type is held as an object
    // and is shown by its description.
    const pf::Value& value = filter->value();
    std::string shown = value.isString() ? value.stringValue()
                        : value.isObject() ? value.objectValue()->description()
                                           : std::to_string(value.intValue());
    return property + " " + std::to_string(filter->op()) + " " + shown;
}

std::string translate(List& list, int32_t queryType) {
    auto handler = pf::make<KRXServerDAAPRequestHandler>();
    // The translation has to run between begin and end of access. The filters are rendered only
    // after access has ended, so they must stand on their own without the open list.
    EXPECT_EQ(SearchCriteriaListBeginAccess(list.get()), 0);
    auto filters = handler->krxFiltersForCriteriaList(list.get(), queryType);
    EXPECT_EQ(SearchCriteriaListEndAccess(list.get()), 0);
    // No array means that the criteria cannot be expressed. An array with no entries is a valid
    // result that places no restriction, and comes out as "".
    if (!filters) return "refused";
    std::string text;
    for (size_t i = 0; i < filters->size(); ++i) text += (i ? "; " : "") + render((*filters)[i]);
    return text;
}

TEST(KRXServerDAAPQueryTranslation, SingleCriteriaBecomeTheFilterOfTheirQueryType) {
    struct Case {
        const char* name;
        uint32_t op, property;
        const char* text;  // else the number
        int64_t number;
        int32_t queryType;
        std::string expected;
    };
    // Taken from the type object at run time, so the expected text follows whatever description
    // the type gives.
    const std::string song = kKRXDataTypeSong->description();
    // The number in the middle of each expected text is the filter's operator: is gives 0, differs
    // 1, greater 2, less or equal 5, contains 6, starts with 8, ends with 9. The query type
    // decides the property: kArtist becomes "Name" in a query for artists (3) but "ArtistName" in
    // one for items (1). An unusable property or value drops its criterion, while an operator
    // without an equivalent refuses the whole list.
    const std::vector<Case> cases = {
        {"contains on the name", kSearchOpContains, kName, "Blue", 0, 1, "Name 6 Blue"},
        {"artist of an artists query", kSearchOpIs, kArtist, "A", 0, 3, "Name 0 A"},
        {"artist of an items query", kSearchOpIs, kArtist, "A", 0, 1, "ArtistName 0 A"},
        {"album of an albums query", kSearchOpStartsWith, kAlbum, "X", 0, 2, "Name 8 X"},
        {"album of an items query", kSearchOpEndsWith, kAlbum, "X", 0, 1, "CollectionName 9 X"},
        {"negated is differs", kSearchOpIs | kSearchOptNegate, kName, "B", 0, 1, "Name 1 B"},
        {"item id on items", kSearchOpIs, kItemID, nullptr, 5, 1, "ID 0 5"},
        {"item id on playlists is dropped", kSearchOpIs, kItemID, nullptr, 5, 4, ""},
        {"album id 0 is dropped", kSearchOpIs, kAlbumID, nullptr, 0, 1, ""},
        {"album id 7", kSearchOpGreater, kAlbumID, nullptr, 7, 1, "AlbumIDForItem 2 7"},
        {"media kind song", kSearchOpIs, kMediaKind, nullptr, 1, 1, "MediaType 0 " + song},
        {"media kind 1024 is dropped", kSearchOpIs, kMediaKind, nullptr, 1024, 1, ""},
        {"unknown property is dropped", kSearchOpIs, 9999, "x", 0, 1, ""},
        {"less or equal play count", kSearchOpLessOrEqual, 22, nullptr, 3, 1, "UserPlayCount 5 3"},
        {"negated contains is refused", kSearchOpContains | kSearchOptNegate, kName, "B", 0, 1, "refused"},
        {"range is refused", kSearchOpInRange, 22, nullptr, 3, 1, "refused"},
        {"bit test is refused", kSearchOpAnyBit, 22, nullptr, 3, 1, "refused"},
    };
    for (const auto& c : cases) {
        List list;
        // A null text selects the integer criterion, so a case for a string property must give a
        // text.
        if (c.text)
            list.text(c.op, c.property, c.text);
        else
            list.number(c.op, c.property, c.number);
        EXPECT_EQ(translate(list, c.queryType), c.expected) << c.name;
    }
}

TEST(KRXServerDAAPQueryTranslation, ListsCombineWithoutChangingWhatTheyMatch) {
    {
        List list(kSearchCriteriaMatchAny);
        list.text(kSearchOpIs, kArtist, "A").text(kSearchOpIs, kArtist, "B");
        EXPECT_EQ(translate(list, 1), "any(ArtistName 0 A, ArtistName 0 B)");
    }
    {
        // With the unknown property dropped, one alternative is left, and it is returned bare,
        // without an any(...) around it.
        List list(kSearchCriteriaMatchAny);
        list.text(kSearchOpIs, kArtist, "A").text(kSearchOpIs, 9999, "dropped");
        EXPECT_EQ(translate(list, 1), "ArtistName 0 A");
    }
    {
        // Dropping every alternative leaves an empty array, which differs from a refusal.
        List list(kSearchCriteriaMatchAny);
        list.text(kSearchOpIs, 9998, "x").text(kSearchOpIs, 9999, "y");
        EXPECT_EQ(translate(list, 1), "");
    }
    {
        // An all-list among alternatives must stay one alternative.
        List nested;
        nested.text(kSearchOpIs, kArtist, "A").text(kSearchOpIs, kAlbum, "X");
        List list(kSearchCriteriaMatchAny);
        list.sub(nested).text(kSearchOpIs, kName, "N");
        // Flattened to any(A, X, N), the filter would also match an item that merely has album X,
        // whoever its artist is.
        EXPECT_EQ(translate(list, 1), "any(all(ArtistName 0 A, CollectionName 0 X), Name 0 N)");
    }
    {
        List nested(kSearchCriteriaMatchAny);
        nested.text(kSearchOpIs, kArtist, "A").text(kSearchOpIs, kArtist, "B");
        List list;
        list.sub(nested).text(kSearchOpContains, kName, "N");
        // Top-level filters all have to match and are joined by "; " here. The alternatives must
        // stay inside their compound, or an item would need to have both artists at once.
        EXPECT_EQ(translate(list, 1), "any(ArtistName 0 A, ArtistName 0 B); Name 6 N");
    }
    {
        List nested;
        nested.text(kSearchOpIs, kArtist, "A").text(kSearchOpIs, kAlbum, "X");
        List list;
        list.sub(nested).text(kSearchOpIs, kName, "N");
        // An all-list within an all-list means the same when flattened, so three plain filters
        // come out and no compound.
        EXPECT_EQ(translate(list, 1), "ArtistName 0 A; CollectionName 0 X; Name 0 N");
    }
    {
        // The negation sits on the list itself, not on a criterion. A single negated "is" can
        // become "differs", but a negated list is refused even with one criterion in it.
        List negated(kSearchCriteriaNegate);
        negated.text(kSearchOpIs, kArtist, "A");
        EXPECT_EQ(translate(negated, 1), "refused");
        List list;
        list.sub(negated);
        EXPECT_EQ(translate(list, 1), "refused") << "a refusal inside a nested list refuses the whole";
    }
}

TEST(KRXServerDAAPQueryTranslation, IdsSortsAndPropertyNames) {
    EXPECT_EQ(KRXServerDAAPRequestHandler::idFromCriteriaList(nullptr), 0u);
    {
        List list;
        // With two item IDs in the list, the first one wins: 42, not 7.
        list.number(kSearchOpIs, kItemID, 42).number(kSearchOpIs, kItemID, 7);
        EXPECT_EQ(KRXServerDAAPRequestHandler::idFromCriteriaList(list.get()), 42u);
    }
    {
        List list;
        // The text "42" stands under the name property, so its digits must not be taken for an ID.
        list.text(kSearchOpIs, kName, "42");
        EXPECT_EQ(KRXServerDAAPRequestHandler::idFromCriteriaList(list.get()), 0u);
    }
    {
        List empty;
        EXPECT_EQ(KRXServerDAAPRequestHandler::idFromCriteriaList(empty.get()), 0u);
    }
    // Types 1 to 6 have a sort property; 0 and the values tried above the range give null.
    // EXPECT_STREQ accepts null only against null, so an empty string would fail.
    const std::vector<std::pair<int32_t, const char*>> sorts = {
        {1, kKRXDataPropertyArtistName},   {2, kKRXDataPropertyCollectionName}, {3, kKRXDataPropertyName},
        {4, kKRXDataPropertyDateReleased}, {5, kKRXDataPropertyDateAdded},      {6, kKRXDataPropertyDatePlayed},
        {0, nullptr},                      {7, nullptr},                        {8, nullptr}};
    for (auto [type, property] : sorts)
        EXPECT_STREQ(KRXServerDAAPRequestHandler::krxSortStringForDAAPSortType(type), property) << type;

    auto handler = pf::make<KRXServerDAAPRequestHandler>();
    EXPECT_STREQ(handler->_krxPropertyForDAAPProperty("daap.songalbum"), kKRXDataPropertyCollectionName);
    // The lookup is case-sensitive, and a name it does not find gives null.
    EXPECT_EQ(handler->_krxPropertyForDAAPProperty("DAAP.SONGALBUM"), nullptr);
    EXPECT_STREQ(handler->_krxPropertyForDAAPProperty("daap.songcontentdescription"),
                 kKRXDataPropertyMerrowMixArtists);
    EXPECT_STREQ(handler->_krxPropertyForDAAPProperty("dmap.containeritemid"), kKRXDataPropertyPlaylistItemID);
    // The short description travels too, so that another box's video lists show it.
    EXPECT_STREQ(handler->_krxPropertyForDAAPProperty("daap.songdescription"), kKRXDataPropertyDescription);
}

}  // namespace

#include "mediacore/library/LMDAAPPropertyTable.h"
#include "platform/services/KRXCloudDataClient.h"

#include <set>

namespace {

// The cloud library writes its DAAP replies with its own copy of the media core's codes.
TEST(KRXServerDAAPQueryTranslation, TheCloudReplyFieldsAgreeWithTheDAAPPropertyTable) {
    auto handler = pf::make<KRXServerDAAPRequestHandler>();
    std::set<uint32_t> tableCodes;
    // Sub-tables are numbered from 1, so the loop includes the last count. Codes from all of them
    // go into one set, because a code must be unique across the tables.
    for (uint32_t subTable = 1; subTable <= kLMDAAPSubTableCount; ++subTable) {
        uint32_t count = 0;
        const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(subTable, &count);
        for (uint32_t i = 0; i < count; ++i) tableCodes.insert(rows[i].dmapCode);
    }
    // A field found in the table must agree with its row in code and type. A field without a row
    // must have a rental name and a code that the table does not use. Either way the handler must
    // map the name to the property the cloud client uses.
    for (const auto& field : KRXCloudDAAPFields()) {
        const LMDAAPPropertyRow* row = LMDAAPFindPropertyByName(field.daapName);
        if (!row) {
            // A rental's periods have no row of the media core's; their codes must be their own.
            EXPECT_EQ(std::string(field.daapName).rfind("com.zelto.lumora.rental-", 0), 0u) << field.daapName;
            // Packs the four characters with the first in the highest byte, so "minm" becomes
            // 0x6D696E6D. The cast to uint8_t keeps a character above 127 from spreading its sign
            // into the other bytes.
            const uint32_t code = uint32_t(uint8_t(field.code[0])) << 24 | uint32_t(uint8_t(field.code[1])) << 16 |
                                  uint32_t(uint8_t(field.code[2])) << 8 | uint8_t(field.code[3]);
            EXPECT_EQ(tableCodes.count(code), 0u) << field.daapName;
            EXPECT_STREQ(handler->_krxPropertyForDAAPProperty(field.daapName), field.property) << field.daapName;
            continue;
        }
        // The reverse of the packing: each cast to char keeps the low eight bits of the shifted
        // code. Starting from a std::string makes each + append a character instead of adding
        // integers.
        std::string code = std::string(1, char(row->dmapCode >> 24)) + char(row->dmapCode >> 16) +
                           char(row->dmapCode >> 8) + char(row->dmapCode);
        EXPECT_EQ(code, field.code) << field.daapName;
        // A row type of 0 is not compared, so the cloud client's type for such a field goes
        // unchecked.
        if (LMDAAPRowType(*row) != 0) {
            EXPECT_EQ(int(LMDAAPRowType(*row)), field.type) << field.daapName;
        }
        EXPECT_STREQ(handler->_krxPropertyForDAAPProperty(field.daapName), field.property) << field.daapName;
    }
}

}  // namespace
