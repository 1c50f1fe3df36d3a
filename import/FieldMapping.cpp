/*
 * Turns the mapping grid's text row into the column numbers an import run works with, and keeps
 * that row in a file. A MappingRow, filled by LoadFieldMapping or elsewhere, goes through
 * PrepareFieldMapping into a FieldMapping, which CheckImportCollectionData reads by field number.
 * The caption tables give those numbers their meaning and are the only data held between calls.
 */
#include "import/FieldMapping.h"

#include "common/DailyLog.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::inport {

const std::vector<UnicodeString>& TargetFieldCaptions(int kind)
{
    // The order is a contract: a caption's position is the field number used elsewhere, for
    // example 32 for 購入書店名 and 37 for 費目名. The tables are static, so the returned reference stays
    // valid after the call.
    static const std::vector<UnicodeString> catalogue{
        u"登録番号", u"タイトル1", u"ﾀｲﾄﾙﾖﾐ1", u"タイトル2", u"ﾀｲﾄﾙﾖﾐ2", u"シリーズ", u"ｼﾘｰｽﾞﾖﾐ", u"原書名",
        u"著者1", u"著者ヨミ1", u"著者2", u"著者ヨミ2", u"著者3", u"著者ヨミ3", u"著者4", u"著者ヨミ4",
        u"巻次", u"件名", u"件名ヨミ", u"出版者", u"出版者ヨミ", u"出版年", u"ぺージ", u"サイズ",
        u"版別", u"ISBN（JAN)", u"全国書誌番号", u"NDL書誌ID", u"分類番号", u"定価", u"購入価格", u"受入価格",
        u"購入書店名", u"割引率", u"割引計算式", u"消費税率", u"税計算式", u"費目名", u"受入年月日", u"受入種別名",
        u"資料種別名", u"書棚名", u"別置名", u"教科名", u"図書記号", u"分類番号（個別館）", u"原簿番号", u"禁帯・可貸",
        u"複本グループ番号", u"複本番号", u"収録作品", u"内容詳細", u"著者詳細", u"一般注記", u"追加データ", u"参考書誌",
        u"関連情報", u"関連情報ヨミ"};
    static const std::vector<UnicodeString> orders{
        u"a：発注番号", u"b：注文書店名", u"c：ISBN", u"d：タイトル", u"e：シリーズ", u"f：著者", u"g：出版者",
        u"h：出版年", u"i：定価", u"j：状態", u"k：受入費目名", u"l：資料種別", u"m：分類番号", u"n：全国書誌番号",
        u"o：発注年月日", u"p：受入年月日", u"q：旧番号", u"", u"", u"", u"", u"", u"", u"", u""};
    static const std::vector<UnicodeString> users{
        u"a：登録状態", u"b：ユーザーID", u"c：旧ユーザーID", u"d：学年(所属)", u"e：組", u"f：組", u"g：席",
        u"h：氏名", u"i：郵便番号", u"j：住所", u"k：電話番号（連絡先）", u"l：貸出累計", u"m：貸出残", u"", u""};
    static const std::vector<UnicodeString> lending{
        u"a：登録番号", u"b：貸出状況", u"c：予約状況", u"d：再貸出状況", u"e：利用者区分", u"f：貸出回数",
        u"g：予約回数", u"h：利用者ID", u"i：貸出日", u"j：返却日（期限）", u"k：最終貸出日", u"", u"", u"", u""};
    static const std::vector<UnicodeString> none;
    switch (kind) {
    case kKindCatalogue: return catalogue;
    case kKindOrders: return orders;
    case kKindUsers: return users;
    case kKindLending: return lending;
    default: return none;
    }
}

UnicodeString DataNumberCaption(int kind)
{
    switch (kind) {
    case kKindCatalogue: return u"蔵書番号";
    case kKindOrders: return u"発注番号";
    case kKindUsers: return u"登録番号";
    case kKindLending: return u"データ番号";
    default: return u"";
    }
}

int NextTargetColumn(int current)
{
    // 49 is the last column SaveFieldMapping keeps, so the walk wraps there: 48 gives 49, 49 gives
    // 0, and a negative column also leads to 0.
    return current >= 49 || current < 0 ? 0 : current + 1;
}

bool PrepareFieldMapping(const MappingRow& row1, FieldMapping& mapping)
{
    // The old mapping is dropped first, so a field with an empty cell ends at -1 even when the
    // struct is reused.
    mapping = FieldMapping();
    bool any = false;
    for (int field = 0; field < kMappedFields; ++field) {
        const UnicodeString& cell = row1[static_cast<std::size_t>(field)];
        if (cell.empty())
            continue;
        mapping.column[static_cast<std::size_t>(field)] = plat::LeadingInt(cell);
        any = true;
    }
    return any;
}

int SaveFieldMapping(UnicodeStringView path, const MappingRow& row1)
{
    plat::TStringList lines;
    // Empty cells are written as empty lines, because only a line's position tells which field it
    // belongs to.
    for (int col = 0; col < kMappingFileLines; ++col)
        lines.Add(row1[static_cast<std::size_t>(col)]);
    const int err = lines.SaveToFile(path);
    if (err == 0 && plat::FileExists(path))
        return 0;
    WriteLogLine(6, u"002", u"651", u"f_SaveTaiou", u"インポート書誌対応保存失敗");
    return -1;
}

int LoadFieldMapping(UnicodeStringView path, MappingRow& row1)
{
    if (!plat::FileExists(path)) {
        WriteLogLine(6, u"001", u"650", u"f_LoadTaiou", u"インポート書誌対応データ不在");
        return -1;
    }
    plat::TStringList lines;
    if (lines.LoadFromFile(path) != 0)
        return -1;
    // A mapping cut short by a NUL would import rows into the wrong fields.
    if (lines.CutAtNul())
        return -2;
    // The row is first touched here, after every failure return. A 50-line file leaves columns 50
    // to 64 as they were, while an empty line clears its column. The bound equals the row's 65
    // cells, so a longer file cannot write past them.
    const int count = std::min(lines.Count(), kMappingReadLines);
    for (int k = 0; k < count; ++k)
        row1[static_cast<std::size_t>(k)] = lines[k];
    return 0;
}

} // namespace sx::inport
