/*
 * Declares a form that is at once the window and the host its pages talk to. The pages are members
 * built on a pointer to the form; through the host interface they reach the shared grid, the
 * shared state and the data root, and report edits and hints back. The form in turn calls each
 * page's Build, Read and Save. The public accessors only report what the start and the handlers
 * have stored.
 */
#pragma once
// The easy settings window: seven pages around the settings files, the
// unsaved-changes mark with its save prompts, the menus and the window file.
#include <optional>
#include "PageCounter.h"
#include "PageKensaku.h"
#include "PageKobetu.h"
#include "PageOther.h"
#include "PageSchool.h"
#include "PageSystem.h"
#include "PageZousyo.h"
#include "KksetPageHost.h"
#include "common/WindowPlacement.h"
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "settings/sx41kkset/EnvGrid.h"
#include "vcl/Forms.h"

namespace vcl {
// Only pointers to these are declared here, so forward declarations are enough; the source file
// includes the full controls.
class TLabel;
class TButton;
class TBitBtn;
class TMemo;
class TPageControl;
class TTabSheet;
class TStatusBar;
class TMainMenu;
class TMenuItem;
} // namespace vcl

inline constexpr const char16_t* kKksetCaption = u"ShelvixV4.1　簡単環境設定";
inline constexpr const char16_t* kSavePromptText = u"設定が変更されています。\n変更を保存します、よろしいか？";
inline constexpr const char16_t* kSavePromptCaption = u"保存の確認";
inline constexpr const char16_t* kSavedMessage = u"更新しました。";
// The error number is appended directly, so the text has to end ready for it.
inline constexpr const char16_t* kSaveFailedMessage = u"更新できませんでした！ errno=";
inline constexpr const char16_t* kWriteProtectedMessage =
    u"Shelvixデータドライブが書き込み禁止の為\nこの機能を実行することはできません！";

// The host's destructor is protected, so the form cannot be deleted through a KksetPageHost
// pointer.
class TMainForm : public vcl::TForm, public KksetPageHost {
public:
    // The values 0 to 6 are also the tab positions in PCkkankyou, and WritePage relies on the two
    // agreeing.
    enum PageIndex { PageSystem, PageSchool, PageKobetu, PageZousyo, PageKensaku, PageCounter, PageOther };

    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // The control pointers stay null until the constructor has run BuildMenu and BuildFrame. The
    // form owns the controls and frees them in DestroyComponents.
    vcl::TLabel* Lhead = nullptr;
    vcl::TPageControl* PCkkankyou = nullptr;
    vcl::TTabSheet* TSsystem = nullptr;
    vcl::TTabSheet* TSschool = nullptr;
    vcl::TTabSheet* TSkobetu = nullptr;
    vcl::TTabSheet* TSzousyo = nullptr;
    vcl::TTabSheet* TSkensaku = nullptr;
    vcl::TTabSheet* TScounter = nullptr;
    vcl::TTabSheet* TSother = nullptr;
    vcl::TLabel* Lrelease = nullptr;
    vcl::TLabel* Llelnum = nullptr;
    vcl::TLabel* Lidhttp = nullptr;
    vcl::TButton* BsaveEnv = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TStatusBar* SBhelp = nullptr;
    vcl::TLabel* Lsyspath = nullptr; // hidden: the data root at start
    vcl::TMemo* Mdata = nullptr;     // hidden: what the web test fetched

    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr; // メニュー
    vcl::TMenuItem* N2 = nullptr; // このメニューを終了する
    vcl::TMenuItem* N4 = nullptr; // 登録番号について
    vcl::TMenuItem* N3 = nullptr; // バックアップについて
    vcl::TMenuItem* N5 = nullptr; // ヘルプ
    vcl::TMenuItem* WEB1 = nullptr;
    vcl::TMenuItem* N6 = nullptr;
    vcl::TMenuItem* N7 = nullptr;  // 起動時のウィンドウ表示
    vcl::TMenuItem* N8 = nullptr;  // オリジナルに戻す
    vcl::TMenuItem* N9 = nullptr;  // 終了時の状態を保存
    vcl::TMenuItem* N11 = nullptr; // バージョン情報

    // SGenv: the settings files' lines keyed by row.
    sx::EnvGrid grid;
    // Shared with the pages through State(). Its changedMark is the one unsaved-edits mark for the
    // window, not one for each page.
    sx::EasySettingsState state;

    // The pages are declared after the grid and the state, so they are built later and destroyed
    // earlier than the data they reach through the host. They receive the form while it is still
    // under construction, so a page constructor may keep the pointer but must not use it yet.
    TSystemPage systemPage{this};
    TSchoolPage schoolPage{this};
    TKobetuPage kobetuPage{this};
    TZousyoPage zousyoPage{this};
    TKensakuPage kensakuPage{this};
    TCounterPage counterPage{this};
    TOtherPage otherPage{this};

    // The pages' host.
    void MarkChanged() override;
    void ShowHint(UnicodeStringView controlName) override;
    sx::EnvGrid& Grid() override { return grid; }
    sx::EasySettingsState& State() override { return state; }
    const UnicodeString& DataRoot() const override { return m_dataRoot; }
    void ShowWebMark(UnicodeStringView mark) override;
    void SetManualCaption(UnicodeStringView caption) override;
    void KeepFetchedText(UnicodeStringView text) override;

    int ChangedMark() const { return state.changedMark; }
    int ReadOnlyFlag() const { return m_readOnly; }
    bool UncStart() const { return m_uncStart; }
    int RememberedPage() const { return m_rememberedPage; }
    // False as long as no window placement has been loaded.
    bool ApplyPlacement() const { return m_placement && m_placement->RestoreFlag(); }

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void PCkkankyouChange(vcl::TObject* sender);
    void BsaveEnvClick(vcl::TObject* sender);
    void N2Click(vcl::TObject* sender);
    void N4Click(vcl::TObject* sender);
    void N3Click(vcl::TObject* sender);
    void WEB1Click(vcl::TObject* sender);
    void N6Click(vcl::TObject* sender);
    void N8Click(vcl::TObject* sender);
    void N9Click(vcl::TObject* sender);
    void N11Click(vcl::TObject* sender);

    // The page shown now, or the page the user left at a page change; the
    // result of the page's writer (0 saved).
    int SaveActivePage();
    int SaveLeftPage();

private:
    void BuildFrame();
    void BuildMenu();
    // False tells FormCreate to end the program.
    bool StartUp();
    int WritePage(int index);
    void ReportSave(int result, bool logFailure);
    sx::WindowRect CurrentRect() const;
    void PlaceAt(const sx::WindowRect& rect);
    void ShowPlacementMarks();

    // Index of the page last arrived at. It starts at 0, the first tab, and is moved on only after
    // a page change has dealt with the page left.
    int m_rememberedPage = 0;
    int m_readOnly = 0;
    bool m_uncStart = false;
    // Taken from the current folder in StartUp and empty before that; the counter page's shortcut
    // button tests for the empty case.
    UnicodeString m_dataRoot;
    sx::ScreenLimits m_screen;
    // Empty until the start has succeeded, so each user has to test it first.
    std::optional<sx::WindowPlacement> m_placement;
};
