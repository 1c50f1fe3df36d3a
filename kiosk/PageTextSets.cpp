/*
 * Supplies two views of the kiosk screens' controls: a fixed set of texts, and a list that ties
 * the text keys of a screen's page-text file to the controls they label. The keys are not written
 * out but counted from 11 in list order, so that order is part of the file format. The names of
 * the edit fields are derived from the same keys. The tables are handed out by reference, and a
 * screen number out of range gets an empty one.
 */
#include "kiosk/PageTextSets.h"

#include <array>

namespace sx::kiosk {
namespace {

const std::vector<ControlText> kStandardSearch{
    {u"Lken01", u"本をさがします。マウスをつかって「カナ」をえらび、ことばを入れてください。"},
    {u"Lken02", u"キーワード:"},
    {u"Lken03", u"べつのｷｰﾜｰﾄﾞ 1:"},
    {u"Lken04", u"べつのｷｰﾜｰﾄﾞ 2:"},
    {u"BBitiran2", u"さがした本のまとめ"},
    {u"BBnew", u"あたらしい本"},
    {u"BBkasi", u"かしだし"},
    {u"BBitiran", u"本のまとめ"},
    {u"BBmypage", u"マイページ"},
    {u"Bdelall", u"えらびなおし"},
    {u"Bdelback", u"１もじけす"},
};

// Gives 29 entries: 14 captions, then the same counter word for fifteen labels. BBav and those
// labels have no key in EditedControls, so the page-text file does not reach them.
std::vector<ControlText> StandardNewBooks()
{
    std::vector<ControlText> set{
        {u"BB00", u"じてんなど"},      {u"BB01", u"しゅうきょう"},     {u"BB02", u"れきし"},
        {u"BB03", u"しゃかい"},        {u"BB04", u"かがく"},           {u"BB05", u"ぎじゅつ"},
        {u"BB06", u"さんぎょう"},      {u"BB07", u"げいじゅつ"},       {u"BB08", u"がいこくご"},
        {u"BB09", u"ぶんがく"},        {u"BBkensaku1", u"本をさがす"}, {u"BBkasi1", u"かしだし"},
        {u"BBmypage1", u"マイページ"}, {u"BBav", u"ビデオなど"},
    };
    static const char16_t* const units[] = {u"Lsatu0",  u"Lsatu1",  u"Lsatu2",  u"Lsatu3",  u"Lsatu4",
                                            u"Lsatu5",  u"Lsatu6",  u"Lsatu7",  u"Lsatu8",  u"Lsatu9",
                                            u"Lsatu10", u"Lsatu11", u"Lsatu12", u"Lsatu13", u"Lsatu14"};
    for (const char16_t* unit : units)
        set.push_back({unit, u"さつ"});
    return set;
}

const std::vector<ControlText> kStandardLending{
    {u"Lkasi01", u"きょうは"},
    {u"Lkasi02", u"です。"},
    {u"Lkasi03", u"まで、かりることができます。"},
    {u"Lkasi04", u"いま の貸出数:"},
    {u"Lkasi05", u"きょう の貸出数:"},
    {u"Lkasi07", u"本をかりるとき → あなたの カード の バーコード"},
    {u"Lkasi08", u"本をかえすとき → 本の バーコード"},
    {u"Lkasi09", u"バーコードを よみこんで ください。"},
    {u"Lkasi10", u"までに、かえしてね！"},
    {u"Lkasi11", u"この本は、もとの本だなに"},
    {u"Lkasi12", u"もどして おいてね！"},
    {u"Lkasi13", u"このひょうじ（表示）が出たら、"},
    {u"Lkasi14", u"せんせいを よ（呼）んでね！"},
    {u"BBkensaku2", u"本をさがす"},
    {u"BBnew2", u"あたらしい本"},
    {u"BBmypage2", u"マイページ"},
};

const std::vector<ControlText> kStandardList{
    {u"", u"インフォメーション　見つかった本のまとめ"},
    {u"Ltitle", u"本のまとめ"},
    {u"Lkey", u"さがすことば"},
    {u"Lsatu", u"さつ"},
    {u"Lmitukari", u"みつかりました"},
    {u"Lban", u"ばん:"},
    {u"Ls1", u"ばんごう:"},
    {u"Ls2", u"本のなまえ:"},
    {u"Ls3", u"シリーズ:"},
    {u"Ls4", u"さくしゃ:"},
    {u"Ls5", u"ぶんるい:"},
    {u"Ls6", u"しゅっぱん:"},
    {u"Ls7", u"こうにゅう:"},
    {u"BBclose", u"もどる"},
};

const std::vector<ControlText> kStandardDetail{
    {u"", u"インフォメーション　見つかった本のないよう"},
    {u"Ltitle", u"本のないよう"},
    {u"Lkey", u"さがすことば:"},
    {u"Ltbangou", u"本のばんごう:"},
    {u"TSkihon", u"本のないよう"},
    {u"TSsyousai", u"本のくわしいないよう"},
    {u"TSweb", u"ほかの学校の本"},
    {u"Lbn1", u"本のなまえ:"},
    {u"Lby1", u"本のなまえ･よみ:"},
    {u"Lsr", u"シリーズ:"},
    {u"Lsy", u"シリーズ･よみ:"},
    {u"Lwn1", u"書いた人:"},
    {u"Lwy1", u"書いた人･よみ:"},
    {u"Lpubn", u"はつばい:"},
    {u"Lpuby", u"はつばい年:"},
    {u"Lbun", u"ぶんるい:"},
    {u"Ltpr", u"ねだん:"},
    {u"Lhan", u"本のかたち:"},
    {u"Lbetu", u"本のばしょ:"},
    {u"Ltana", u"本だな:"},
    {u"Lkinka", u"かしだし:"},
    {u"Lbn2", u"本のなまえ:"},
    {u"Lby2", u"本のなまえ･よみ:"},
    {u"Lwn2", u"この本を書いた人:"},
    {u"Lwy2", u"この本を書いた人・よみ:"},
    {u"Lgentyo", u"この本を書いた人･原作:"},
    {u"Lken", u"この本のテーマ:"},
    {u"Lkenyomi", u"この本のテーマ･よみ:"},
    {u"Lnaiyou", u"この本のないよう:"},
    {u"Lsyuuroku", u"さくひんのまとめ:"},
    {u"Ltyosya", u"本を書いた人のしょうかい:"},
    {u"BBclose", u"もどる"},
};

// The first control gets key 11 and each later one the next number. A nullptr uses up its number
// too: on the lending screen it takes 16, so that Lkasi07 keeps 17. A control put in the middle
// would shift the keys after it, and texts already saved would land on the wrong controls.
std::vector<KeyedControl> Keyed(std::initializer_list<const char16_t*> controls)
{
    std::vector<KeyedControl> keyed;
    int key = 11;
    for (const char16_t* c : controls)
        keyed.push_back({key++, c});
    return keyed;
}

// Indexed by Screen, so the order must follow that enum.
const char16_t* const kFieldPrefixes[kScreens] = {u"Eken", u"Esin", u"Ekasi", u"Eiti", u"Esyou"};

} // namespace

const std::vector<ControlText>& StandardTexts(int screen)
{
    static const std::vector<ControlText> newBooks = StandardNewBooks();
    static const std::vector<ControlText> none;
    switch (screen) {
    case kSearchScreen: return kStandardSearch;
    case kNewBooksScreen: return newBooks;
    case kLendingScreen: return kStandardLending;
    case kListScreen: return kStandardList;
    case kDetailScreen: return kStandardDetail;
    default: return none;
    }
}

const std::vector<KeyedControl>& EditedControls(int screen)
{
    // One list per screen, in the order of Screen. The last keys are 19, 23, 27, 23 and 41,
    // matching the text lines in DefaultPageLines, so a change here needs one there.
    static const std::array<std::vector<KeyedControl>, kScreens> sets{
        Keyed(
            {u"Lken01", u"Lken02", u"Lken03", u"Lken04", u"BBitiran2", u"BBnew", u"BBkasi", u"BBitiran", u"BBmypage"}),
        Keyed({u"BB00", u"BB01", u"BB02", u"BB03", u"BB04", u"BB05", u"BB06", u"BB07", u"BB08", u"BB09", u"BBkensaku1",
               u"BBkasi1", u"BBmypage1"}),
        Keyed({u"Lkasi01", u"Lkasi02", u"Lkasi03", u"Lkasi04", u"Lkasi05", nullptr, u"Lkasi07", u"Lkasi08", u"Lkasi09",
               u"Lkasi10", u"Lkasi11", u"Lkasi12", u"Lkasi13", u"Lkasi14", u"BBkensaku2", u"BBnew2", u"BBmypage2"}),
        Keyed({u"Ltitle", u"Lkey", u"Lsatu", u"Lmitukari", u"Lban", u"Ls1", u"Ls2", u"Ls3", u"Ls4", u"Ls5", u"Ls6",
               u"Ls7", u"BBclose"}),
        Keyed({u"Ltitle",  u"Lkey",  u"Ltbangou", u"TSkihon", u"TSsyousai", u"TSweb",   u"Lbn1",   u"Lby1",
               u"Lsr",     u"Lsy",   u"Lwn1",     u"Lwy1",    u"Lpubn",     u"Lpuby",   u"Lbun",   u"Ltpr",
               u"Lhan",    u"Lbetu", u"Ltana",    u"Lkinka",  u"Lbn2",      u"Lby2",    u"Lwn2",   u"Lwy2",
               u"Lgentyo", u"Lken",  u"Lkenyomi", u"Lnaiyou", u"Lsyuuroku", u"Ltyosya", u"BBclose"}),
    };
    static const std::vector<KeyedControl> none;
    return screen >= 0 && screen < kScreens ? sets[static_cast<std::size_t>(screen)] : none;
}

// Both texts repeat the first entries of kStandardList and kStandardDetail, so a change of wording
// has to be made in both places.
const char16_t* EditedCaption(int screen)
{
    if (screen == kListScreen)
        return u"インフォメーション　見つかった本のまとめ";
    if (screen == kDetailScreen)
        return u"インフォメーション　見つかった本のないよう";
    return nullptr;
}

int PageKindOfScreen(int screen)
{
    // Kind 0 is the kiosk as a whole, so the screens start one later: kDetailScreen, 4, has kind
    // 5. The screen number is not checked.
    return screen + 1;
}

UnicodeString EditFieldName(int screen, int key)
{
    if (screen < 0 || screen >= kScreens)
        return {};
    // Key 41 of the detail screen gives Esyou31. The key is not compared with EditedControls, so
    // the caller must pass one that the screen has.
    return kFieldPrefixes[screen] + plat::IntToStrZ(key - 10, 2);
}

// A key without a control counts too: the lending screen has 17 fields, not 16.
int EditFieldCount(int screen)
{
    return static_cast<int>(EditedControls(screen).size());
}

} // namespace sx::kiosk
