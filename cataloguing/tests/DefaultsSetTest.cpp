#include <gtest/gtest.h>

#include "catalogue/CatalogueFields.h"
#include "cataloguing/DefaultsSet.h"
#include "cataloguing/PickLists.h"
#include "cataloguing/PriceTax.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::cataloguing;

std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

const UnicodeString kSet = u"\\SHELVXGYO\\SXI\\個別館1.csv";

class DefaultsSetTest : public sx::testing::ProgramFixture {
protected:
    void WriteSet(UnicodeStringView text) { ASSERT_EQ(plat::WriteWholeFile(kSet, plat::Utf16ToCp932(text)), 0); }
    std::string SetText() const
    {
        std::string bytes;
        EXPECT_EQ(plat::ReadWholeFile(kSet, bytes), 0);
        return plat::ToUtf8(plat::Cp932ToUtf16(bytes));
    }
    sx::CatalogueFields w;
};

TEST_F(DefaultsSetTest, StoreWritesTheSeventeenLinesAndKeepsOthers)
{
    WriteSet(u"$b,913\r\n$c,1\r\n");
    w.Ekprice = u"900";
    w.Ezprice = u"990";
    w.Ewari = u"10";
    w.Eszei = u"10";
    w.Eukey = u"2024/04/01";
    w.Egenbo = u"G1";
    w.Etuika = u"";
    w.CBwsiki = u"1:切り捨て";
    w.CBzsiki = u"0:切り捨て";
    w.CBmise = u"3:本町書店";
    w.CBhimoku = u"1:図書費";
    w.CBsyubetu = u"1:購入";
    w.CBsiryou = u"0:未設定";
    w.CBtana = u"1:A棚";
    w.CBkyouka = u"0a:図書館・開架";
    w.CBbetu = u"";
    w.CBkinka = u"0:可貸";
    EXPECT_EQ(StoreCollectionDefaults(w), 0);
    EXPECT_EQ(SetText(), "$c,900\r\n$d,990\r\n$w,10\r\n$E,10\r\n$u,2024/04/01\r\n$G,G1\r\n$O,\r\n$X,1:切り捨て\r\n"
                         "$e,0:切り捨て\r\n$M,3:本町書店\r\n$Y,1:図書費\r\n$y,1:購入\r\n$q,0:未設定\r\n$F,1:A棚\r\n"
                         "$Z,0a:図書館・開架\r\n$B,\r\n$o,0:可貸\r\n$b,913\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U8(boxes[0].text), "個別館１ファイルを更新しました。");

    // Recalled into an empty screen, the values come back.
    sx::CatalogueFields recalled;
    bool autoLoad = true;
    EXPECT_EQ(LoadCollectionDefaults(1, recalled, autoLoad), kDefaultsApplied);
    EXPECT_EQ(DefaultSetValues(recalled)[4], u"2024/04/01");
    EXPECT_EQ(U8(recalled.Ebunrui2), "913");
    EXPECT_EQ(U8(recalled.CBmise), "3:本町書店");
}

TEST_F(DefaultsSetTest, FailedStoreIsReportedAndKeepsTheOldFile)
{
    WriteSet(u"$w,5\r\n");
    plat::InjectWriteFault(1);
    EXPECT_NE(StoreCollectionDefaults(w), 0);
    plat::ClearFaults();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U8(boxes[0].text), "設定を更新できませんでした！");
    EXPECT_EQ(SetText(), "$w,5\r\n");
}

TEST_F(DefaultsSetTest, LoadSkipsLinesAndAppliesShopTaxAndPrices)
{
    ASSERT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\MISE.csv",
                                   plat::Utf16ToCp932(u"1,a,0,0,0\r\n2,b,0,0,0\r\n3,本町書店,10,2,1\r\n")),
              0);
    ASSERT_EQ(LoadShopList(w), 0);
    WriteSet(u"$M,1:A B\r\n$G,\r\n$F\r\n#E,8\r\n$M,3:書店名\r\n$u,2024/4/1\r\n$Q,x\r\n");
    w.Eteika = u"1000";
    bool autoLoad = true;
    EXPECT_EQ(LoadCollectionDefaults(1, w, autoLoad), kDefaultsApplied);
    EXPECT_EQ(U8(w.Eszei), "8");
    EXPECT_EQ(U8(w.CBmise), "3:本町書店");
    EXPECT_EQ(U8(w.Ewari), "10");
    EXPECT_EQ(U8(w.CBwsiki), "2:四捨五入");
    EXPECT_EQ(U8(w.Eukey), "2024/4/1");
    EXPECT_EQ(U8(w.Egenbo), "");
    EXPECT_EQ(U8(w.Ekprice), "900");
    EXPECT_EQ(U8(w.Ezprice), "972");
    EXPECT_TRUE(autoLoad);
}

TEST_F(DefaultsSetTest, WithoutTaxLineTheRegisteredRateApplies)
{
    WriteSet(u"$G,7\r\n");
    bool autoLoad = true;
    w.Eszei = u"5";
    EXPECT_EQ(LoadCollectionDefaults(1, w, autoLoad), kDefaultsApplied);
    EXPECT_EQ(U8(w.Eszei), "5"); // none registered
    RegisteredTaxRate() = 10;
    EXPECT_EQ(LoadCollectionDefaults(2, w, autoLoad), kDefaultsApplied);
    EXPECT_EQ(U8(w.Eszei), "10");
}

TEST_F(DefaultsSetTest, DiscountThatIsNoWholeNumberStopsTheLines)
{
    WriteSet(u"$G,1\r\n$w,abc\r\n$u,2024/4/1\r\n");
    bool autoLoad = true;
    EXPECT_EQ(LoadCollectionDefaults(1, w, autoLoad), kDefaultsBadDiscount);
    EXPECT_EQ(U8(w.Egenbo), "1");
    EXPECT_EQ(U8(w.Eukey), "");
    ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(DefaultsSetTest, MissingFileSwitchesTheAutomaticLoadOff)
{
    bool autoLoad = true;
    w.Egenbo = u"keep";
    EXPECT_EQ(LoadCollectionDefaults(1, w, autoLoad), kDefaultsMissing);
    EXPECT_FALSE(autoLoad);
    EXPECT_EQ(CollectionDefaultsList().tag, 0);
    EXPECT_EQ(LoadCollectionDefaults(2, w, autoLoad), kDefaultsApplied); // nothing held: nothing applied
    EXPECT_EQ(U8(w.Egenbo), "keep");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
