#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Archiving/xml/SimpleXmlOutputArchive.h"
#include "vaz/vurozu-core/src/ZADO/ZadoEntity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace duzuraz;
using archiving::ArchiveFactory;
using archiving::CollectionEntity;
using archiving::InputArchive;
using archiving::IRecord;
using archiving::OutputArchive;
using archiving::PrimitiveEntity;
using zado::ClientServerTimes;
using zado::DuzurazID;
using zado::LTicketEntity;
using zado::MTicketEntity;

std::string written(const IRecord& record) {
    archiving::xml::SimpleXmlOutputArchive archive("zado");
    archive << record;
    return archive.getXml();
}

bool readInto(const std::string& document, IRecord& record) {
    auto archive = ArchiveFactory::getInputArchive(document);
    return *archive >> record;
}

// An item with one required child, as the lists of the messages hold.
class Cdn : public archiving::Entity {
public:
    Cdn() : Entity("cdn") {}
    explicit Cdn(uint32_t id) : Entity("cdn"), id(id) {}
    bool readValue(InputArchive& archive) override {
        PrimitiveEntity<uint32_t> child("cdnid");
        if (!(archive >> child)) return false;
        id = child.getValue();
        return true;
    }
    void writeValue(OutputArchive& archive) const override { archive << PrimitiveEntity<uint32_t>("cdnid", id); }
    uint32_t id = 0;
};

// An entity holding a shared list and a presence flag, read by the shared list rules.
class Holder : public archiving::Entity {
public:
    Holder() : Entity("holder"), cdns(std::make_shared<std::vector<Cdn>>()) {}
    bool readValue(InputArchive& archive) override {
        flag = archiving::readPresence(archive, "flag");
        return archiving::readList(archive, "cdns", *cdns);
    }
    void writeValue(OutputArchive& archive) const override {
        archiving::writePresence(archive, "flag", flag);
        archiving::writeList(archive, "cdns", *cdns);
    }
    std::shared_ptr<std::vector<Cdn>> cdns;
    bool flag = false;
};

std::vector<uint32_t> idsOf(const std::vector<Cdn>& cdns) {
    std::vector<uint32_t> ids;
    for (const Cdn& cdn : cdns) ids.push_back(cdn.id);
    return ids;
}

TEST(ZadoEntity, PrimitivesWriteTheirValueAsText) {
    EXPECT_EQ(written(PrimitiveEntity<uint8_t>("v", 65)), "<zado:v>65</zado:v>");
    EXPECT_EQ(written(PrimitiveEntity<int32_t>("v", -7)), "<zado:v>-7</zado:v>");
    EXPECT_EQ(written(PrimitiveEntity<uint64_t>("v", 4294967301ull)), "<zado:v>4294967301</zado:v>");
    EXPECT_EQ(written(PrimitiveEntity<bool>("v", true)), "<zado:v>true</zado:v>");
    EXPECT_EQ(written(PrimitiveEntity<std::string>("v", "a<b")), "<zado:v>a&lt;b</zado:v>");
    EXPECT_EQ(written(PrimitiveEntity<std::string>("v")), "<zado:v/>");

    PrimitiveEntity<uint8_t> small("v");
    ASSERT_TRUE(readInto("<zado:v>200</zado:v>", small));
    EXPECT_EQ(small.getValue(), 200);
    PrimitiveEntity<uint32_t> empty("v", 9);
    EXPECT_FALSE(readInto("<zado:v></zado:v>", empty)) << "an empty number does not read";
}

TEST(ZadoEntity, ListsReadInOrderAndStopAtTheFirstBrokenItem) {
    struct Case {
        const char* document;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"<zado:holder><zado:cdns/></zado:holder>", {}},
        {"<zado:holder><zado:cdns><zado:cdn><zado:cdnid>1</zado:cdnid></zado:cdn><zado:cdn/>"
         "<zado:cdn><zado:cdnid>3</zado:cdnid></zado:cdn></zado:cdns></zado:holder>",
         {1}},
        {"<zado:holder><zado:cdns><zado:x/><zado:cdn><zado:cdnid>4</zado:cdnid></zado:cdn><zado:y>1</zado:y>"
         "<zado:cdn><zado:cdnid>5</zado:cdnid></zado:cdn></zado:cdns></zado:holder>",
         {4, 5}},
    };
    for (const Case& c : cases) {
        Holder holder;
        EXPECT_TRUE(readInto(c.document, holder)) << c.document;
        EXPECT_EQ(idsOf(*holder.cdns), c.ids) << c.document;
    }
    Holder missing;
    EXPECT_FALSE(readInto("<zado:holder/>", missing)) << "a required list that is absent";
}

TEST(ZadoEntity, ListsAreSharedByCopiesAndAccumulateOverReads) {
    const std::string document =
        "<zado:holder><zado:flag>false</zado:flag><zado:cdns><zado:cdn><zado:cdnid>7</zado:cdnid></zado:cdn>"
        "</zado:cdns></zado:holder>";
    Holder holder;
    ASSERT_TRUE(readInto(document, holder));
    EXPECT_TRUE(holder.flag) << "presence counts, not content";
    ASSERT_TRUE(readInto(document, holder));
    EXPECT_EQ(idsOf(*holder.cdns), (std::vector<uint32_t>{7, 7}));

    Holder copy = holder;
    copy.cdns->push_back(Cdn(8));
    EXPECT_EQ(idsOf(*holder.cdns), (std::vector<uint32_t>{7, 7, 8}));

    Holder bare;
    ASSERT_TRUE(readInto("<zado:holder><zado:cdns/></zado:holder>", bare));
    EXPECT_FALSE(bare.flag);
    bare.cdns->push_back(Cdn(2));
    EXPECT_EQ(written(bare), "<zado:holder><zado:cdns><zado:cdn><zado:cdnid>2</zado:cdnid></zado:cdn></zado:cdns></zado:holder>");
    bare.flag = true;
    EXPECT_EQ(written(bare).substr(0, 25), "<zado:holder><zado:flag/>");
}

TEST(ZadoEntity, DuzurazIdNeedsBothChildrenInAnyOrder) {
    EXPECT_EQ(written(DuzurazID("id", "")), "<zado:duzurazidpair><zado:duzurazid>id</zado:duzurazid></zado:duzurazidpair>");
    // A failed read keeps what it read before the missing child.
    DuzurazID back("old", "oldsecure");
    EXPECT_FALSE(readInto(written(DuzurazID("id", "")), back));
    EXPECT_EQ(back.getPair(), std::make_pair(std::string("id"), std::string("oldsecure")));

    for (const char* document :
         {"<zado:duzurazidpair><zado:duzurazid>a</zado:duzurazid><zado:secureduzurazid>b</zado:secureduzurazid>"
          "</zado:duzurazidpair>",
          "<zado:duzurazidpair><zado:secureduzurazid>b</zado:secureduzurazid><zado:duzurazid>a</zado:duzurazid>"
          "</zado:duzurazidpair>"}) {
        DuzurazID id;
        ASSERT_TRUE(readInto(document, id)) << document;
        EXPECT_EQ(id.getPair(), std::make_pair(std::string("a"), std::string("b")));
    }
}

TEST(ZadoEntity, TicketsCarryTheirExpirationInAnAttribute) {
    const LTicketEntity ticket("T1", 4294967301ull);
    EXPECT_EQ(written(ticket), "<zado:lticket expiration=\"4294967301\">T1</zado:lticket>");
    LTicketEntity back;
    ASSERT_TRUE(readInto(written(ticket), back));
    EXPECT_EQ(back.getExpiration(), 4294967301ull);
    std::vector<uint8_t> bytes{9, 9, 9, 9, 9};
    back.getTicket(bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'T', '1'}));

    MTicketEntity bare;
    ASSERT_TRUE(readInto("<zado:mticket>M</zado:mticket>", bare));
    EXPECT_EQ(bare.getExpiration(), 0u);
    EXPECT_FALSE(bare.empty());
    MTicketEntity odd;
    ASSERT_TRUE(readInto("<zado:mticket expiration=\" 12x\">M</zado:mticket>", odd));
    EXPECT_EQ(odd.getExpiration(), 12u);
}

TEST(ZadoEntity, ClientServerTimesNeedBothTimes) {
    EXPECT_EQ(written(ClientServerTimes(5, 6)),
              "<zado:clientservertimes><zado:clienttime>5</zado:clienttime><zado:servertime>6</zado:servertime>"
              "</zado:clientservertimes>");
    struct Case {
        const char* document;
        bool reads;
    } cases[] = {
        {"<zado:clientservertimes><zado:servertime>2</zado:servertime><zado:clienttime>1</zado:clienttime>"
         "</zado:clientservertimes>",
         true},
        {"<zado:clientservertimes><zado:clienttime>1</zado:clienttime></zado:clientservertimes>", false},
        {"<zado:clientservertimes><zado:clienttime>1</zado:clienttime><zado:servertime/></zado:clientservertimes>",
         false},
    };
    for (const Case& c : cases) {
        ClientServerTimes times;
        EXPECT_EQ(readInto(c.document, times), c.reads) << c.document;
        if (c.reads) {
            EXPECT_EQ(std::make_pair(times.getClientTime(), times.getServerTime()), std::make_pair(1u, 2u));
        }
    }
}

}  // namespace
