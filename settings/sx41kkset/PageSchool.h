#pragma once
// The page "学校設定": the shared school settings (\SHELVXGYO\SXI\school41.txt).
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/SchoolPageStore.h"

namespace vcl {
class TObject;
class TTabSheet;
class TLabel;
class TEdit;
} // namespace vcl
class KksetPageHost;

class TSchoolPage {
public:
    explicit TSchoolPage(KksetPageHost* host);

    void Build(vcl::TTabSheet* sheet);
    void ShowModel();
    void CollectModel();
    int Read();
    int Save();

    void EschoolnumChange(vcl::TObject* sender);
    // Enter moves the focus along the page; on the classes per grade only a
    // value from 1 to 20 lets it go on.
    void EschoolnumKeyPress(vcl::TObject* sender, char16_t& key);
    void EschoolnameKeyPress(vcl::TObject* sender, char16_t& key);
    void EgakunenKeyPress(vcl::TObject* sender, char16_t& key);
    void EkumiKeyPress(vcl::TObject* sender, char16_t& key);
    void LcallSchoolClick(vcl::TObject* sender);

    vcl::TEdit* Eschoolnum = nullptr;
    vcl::TEdit* Eschoolname = nullptr;
    vcl::TEdit* Egakunen = nullptr;
    vcl::TEdit* Ekumi = nullptr;
    vcl::TEdit* Eninzuu = nullptr;
    vcl::TLabel* LcallSchool = nullptr;

    sx::SchoolPage model;

private:
    KksetPageHost* m_host;
};
