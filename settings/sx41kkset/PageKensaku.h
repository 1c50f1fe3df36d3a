/*
 * Declares a page that holds its settings twice, in the controls and in a sx::SearchTerminalPage
 * model, with methods to copy in each direction. A private Column bundles the eight switches that
 * both search kinds share, so one pair of static helpers can show and collect either side. Build
 * assigns the control pointers and must run before anything that touches them.
 */
#pragma once
// The page "書誌検索の端末設定": this PC's search terminal settings
// (C:\SX41LENV\wtanmatu_skensaku.txt), two columns of switches and their presets.
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/DefaultsAndPresets.h"
#include "settings/sx41kkset/TerminalFilesPages.h"

namespace vcl {
class TObject;
class TTabSheet;
class TLabel;
class TCheckBox;
class TComboBox;
class TControl;
class TPanel;
} // namespace vcl
class KksetPageHost;

class TKensakuPage {
public:
    explicit TKensakuPage(KksetPageHost* host);

    void Build(vcl::TTabSheet* sheet);
    void ShowModel();
    void CollectModel();
    int Read();
    int Save();
    void SetStandard();
    // One of the eight preset links.
    void ApplyPreset(sx::SearchColumn column, sx::SearchPreset preset);

    void CBmaxhitnumChange(vcl::TObject* sender);
    void CBruigoClick(vcl::TObject* sender);
    void CBruigo2Click(vcl::TObject* sender);
    void LsetdefalutKensakuClick(vcl::TObject* sender);
    // LsetInNormalClick .. LsetZenKugiriClick: the preset is the link's.
    void LsetPresetClick(vcl::TObject* sender);
    void CBmaxhitnumMouseEnter(vcl::TObject* sender);
    void Panel8MouseEnter(vcl::TObject* sender);

    vcl::TPanel* Panel8 = nullptr;
    vcl::TLabel* Lkensaku_exp = nullptr;
    vcl::TComboBox* CBmaxhitnum = nullptr;
    vcl::TComboBox* CBittido = nullptr;
    vcl::TComboBox* CBkidoumode = nullptr;

    // The index search boxes. The full-text boxes below repeat these names with a 2 added; a
    // switch added to both sides also needs a place in Column, both column builders and both
    // switch helpers.
    vcl::TCheckBox* CBruigo = nullptr;
    vcl::TCheckBox* CBauto = nullptr;
    vcl::TCheckBox* CBtango = nullptr;
    vcl::TCheckBox* CBmono = nullptr;
    vcl::TCheckBox* CBkana = nullptr;
    vcl::TCheckBox* CBkanatango_zisyo = nullptr;
    vcl::TCheckBox* CBhukugou_zisyo = nullptr;
    vcl::TCheckBox* CBtankanji_zisyo = nullptr;

    vcl::TCheckBox* CBruigo2 = nullptr;
    vcl::TCheckBox* CBauto2 = nullptr;
    vcl::TCheckBox* CBtango2 = nullptr;
    vcl::TCheckBox* CBmono2 = nullptr;
    vcl::TCheckBox* CBkana2 = nullptr;
    vcl::TCheckBox* CBkanatango_zisyo2 = nullptr;
    vcl::TCheckBox* CBhukugou_zisyo2 = nullptr;
    vcl::TCheckBox* CBtankanji_zisyo2 = nullptr;
    // Exists for the full-text search only, and so stays outside Column.
    vcl::TCheckBox* CBzenKobetu = nullptr;

    vcl::TLabel* LsetInNormal = nullptr;
    vcl::TLabel* LsetInTan = nullptr;
    vcl::TLabel* LsetInMax = nullptr;
    vcl::TLabel* LsetInKugiri = nullptr;
    vcl::TLabel* LsetZenNormal = nullptr;
    vcl::TLabel* LsetZenTan = nullptr;
    vcl::TLabel* LsetZenMax = nullptr;
    vcl::TLabel* LsetZenKugiri = nullptr;
    vcl::TLabel* LsetdefalutKensaku = nullptr;

    // Edits reach this only through CollectModel, so code that reads it directly may see values
    // older than those on screen.
    sx::SearchTerminalPage model;

private:
    // Filled by brace lists in this exact order, so moving a field means changing IndexColumn and
    // FullTextColumn too. It only borrows the pointers.
    struct Column {
        vcl::TCheckBox* ruigo;
        vcl::TCheckBox* autoSplit;
        vcl::TCheckBox* tango;
        vcl::TCheckBox* mono;
        vcl::TCheckBox* kanaTango;
        vcl::TCheckBox* hukugou;
        vcl::TCheckBox* tankanji;
        vcl::TCheckBox* kana;
    };
    Column IndexColumn() const;
    Column FullTextColumn() const;
    static void ShowSwitches(const Column& column, const sx::SearchSwitches& switches);
    static sx::SearchSwitches CollectSwitches(const Column& column);
    bool Filling() const;
    void Hinted(vcl::TControl* control);

    KksetPageHost* m_host;
    // A plain flag, not a counter: a nested fill would lower it before the outer one had finished.
    bool m_filling = false;
};
