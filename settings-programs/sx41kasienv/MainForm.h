#pragma once
// The lending-rules editor's window: the lending rules on the left, this
// PC's desk settings in the middle, the return calendar on the right; the
// three change marks with the save button and the close prompt.
#include <memory>
#include <vector>
#include "common/WindowPlacement.h"
#include "settings/LendingRulesPage.h"
#include "settings-programs/sx41kasienv/CalendarEditor.h"
#include "settings-programs/sx41kasienv/KasienvCommon.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"

namespace vcl {
class TLabel;
class TButton;
class TBitBtn;
class TCheckBox;
class TRadioButton;
class TComboBox;
class TPanel;
class TImage;
class TStringGrid;
class TCCalendar;
class TMainMenu;
class TMenuItem;
class TResizeKit;
} // namespace vcl

class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    // ---- the lending rules (◆カウンターの環境設定)
    vcl::TPanel* Pkasienv = nullptr;
    vcl::TComboBox* CBseitokasimax1 = nullptr;
    vcl::TComboBox* CBseitokasimax2 = nullptr;
    vcl::TComboBox* CBsyokukasimax = nullptr;
    vcl::TComboBox* CBgaibukasimax = nullptr;
    vcl::TComboBox* CBseitokikan = nullptr;
    vcl::TComboBox* CBsyokukikan = nullptr;
    vcl::TComboBox* CBgaibukikan = nullptr;
    vcl::TComboBox* CByoyakukikan = nullptr;
    vcl::TComboBox* CBnatu_st = nullptr;
    vcl::TComboBox* CBnatu_ed = nullptr;
    vcl::TComboBox* CBhuyu_st = nullptr;
    vcl::TComboBox* CBhuyu_ed = nullptr;
    vcl::TComboBox* CBharu_st = nullptr;
    vcl::TComboBox* CBharu_ed = nullptr;
    vcl::TComboBox* CBzassikikan = nullptr;
    vcl::TRadioButton* RBzassinewOK = nullptr;
    vcl::TRadioButton* RBzassinewNO = nullptr;
    vcl::TRadioButton* RBmitourokuOK = nullptr;
    vcl::TRadioButton* RBmitourokuNO = nullptr;
    vcl::TComboBox* CBopacmode = nullptr;
    vcl::TCheckBox* CBsatday = nullptr;
    vcl::TButton* BsatHanei = nullptr;
    vcl::TRadioButton* RBsougoOK = nullptr;
    vcl::TRadioButton* RBsougoNO = nullptr;
    vcl::TRadioButton* RBizitaiOK = nullptr;
    vcl::TRadioButton* RBizitaiNO = nullptr;
    vcl::TRadioButton* RBclassnameOK = nullptr;
    vcl::TRadioButton* RBclassnameNO = nullptr;

    // ---- this PC's desk settings (◆この端末の設定)
    vcl::TPanel* Ptanmatu = nullptr;
    vcl::TComboBox* CBtimer = nullptr;
    vcl::TCheckBox* CBbkhyouji = nullptr;
    vcl::TCheckBox* CBbkprint = nullptr;
    vcl::TCheckBox* CBushyouji = nullptr;
    vcl::TCheckBox* CBusprint = nullptr;
    vcl::TCheckBox* CBkasibtn = nullptr;
    vcl::TCheckBox* CBkintai = nullptr;
    vcl::TCheckBox* CBkyouka = nullptr;
    vcl::TCheckBox* CBheika = nullptr;
    vcl::TCheckBox* CBzyoseki = nullptr;
    vcl::TCheckBox* CBkaritouroku = nullptr;
    vcl::TCheckBox* CBmitouroku = nullptr;
    vcl::TButton* Bkasisave = nullptr;
    vcl::TBitBtn* BBclose = nullptr;

    // ---- the return calendar
    vcl::TCCalendar* CALentyou = nullptr; // hidden: the shown year and month
    vcl::TStringGrid* SGentyouCal = nullptr;
    vcl::TLabel* Lcaldate2 = nullptr;
    vcl::TLabel* Lcalyear = nullptr;  // hidden
    vcl::TLabel* Lcalmonth = nullptr; // hidden
    vcl::TButton* Nbeformon = nullptr;
    vcl::TButton* Bnextmon = nullptr;
    vcl::TButton* Bentyousave = nullptr;
    vcl::TComboBox* CBsaisakusei = nullptr;
    vcl::TImage* Image2 = nullptr;  // the swipe strip of a touch terminal
    vcl::TImage* IMGgest = nullptr; // the check gesture's marker

    vcl::TLabel* Lhaitawait = nullptr; // "＊" while a lock is waited for
    vcl::TLabel* Lsyspath = nullptr;   // hidden: the data root at start
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr; // 閉じる
    vcl::TMenuItem* N2 = nullptr; // ヘルプ
    vcl::TMenuItem* N3 = nullptr; // このメニューのマニュアルを参照
    vcl::TMenuItem* N4 = nullptr; // このメニューの最新版をダウンロードする
    vcl::TMenuItem* N5 = nullptr; // バージョン情報
    vcl::TResizeKit* ResizeKit1 = nullptr;

    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    void FormGesture(vcl::TObject* sender, const vcl::TGestureEventInfo& info, bool& handled);
    void CBseitokasimax1Click(vcl::TObject* sender); // every rules box and button
    void RBclassnameOKClick(vcl::TObject* sender);
    void CBtimerClick(vcl::TObject* sender); // every desk setting
    void BkasisaveClick(vcl::TObject* sender);
    void SGentyouCalClick(vcl::TObject* sender);
    void SGentyouCalDrawCell(vcl::TObject* sender, int col, int row, const vcl::TRect& rect,
                             vcl::TGridDrawState state);
    void NbeformonClick(vcl::TObject* sender);
    void BnextmonClick(vcl::TObject* sender);
    void BentyousaveClick(vcl::TObject* sender);
    void CBsaisakuseiClick(vcl::TObject* sender);
    void BsatHaneiClick(vcl::TObject* sender);
    void Image2Gesture(vcl::TObject* sender, const vcl::TGestureEventInfo& info, bool& handled);
    void N1Click(vcl::TObject* sender);
    void N3Click(vcl::TObject* sender);
    void N4Click(vcl::TObject* sender);
    void N5Click(vcl::TObject* sender);

    const sx::KasienvMarks& Marks() const { return m_marks; }
    const sx::EditedCalendar& Calendar() const { return m_calendar; }
    bool SaturdayOpening() const { return m_saturdayOpen; }

private:
    void BuildRules();
    void BuildTerminal();
    void BuildCalendar();
    void BuildMenu();
    void ShowRules(const sx::CounterPage& page);
    void ShowTerminal(const sx::CounterPage& page);
    sx::CounterPage CollectPage() const;
    sx::MonthCells GridCells() const;
    void PutGridCells(const sx::MonthCells& cells);
    // ShowCalendarMonth (a value of 0 or less leaves that part), the year
    // loaded again (`logLoad`: a failure is logged) and MarkClosedDays.
    void ShowMonth(int year, int month, int day, bool logLoad = false);
    void MoveMonth(int step);
    int ShownYear() const;
    int ShownMonth() const;
    sx::WindowRect Rect() const;

    sx::KasienvMarks m_marks;
    sx::CounterPage m_page; // as read at start: its read errors keep a file from being saved
    sx::EditedCalendar m_calendar;
    bool m_saturdayOpen = false;
    bool m_loading = true;       // the start fills the controls: no click is the user's
    bool m_reloadOnActivate = true; // the first activation, and the one after a calendar save
    bool m_closed = false;       // refused at start
    int m_designWidth = 0, m_designHeight = 0;
    std::unique_ptr<sx::WindowPlacement> m_placement;
};

extern TMainForm* MainForm;
