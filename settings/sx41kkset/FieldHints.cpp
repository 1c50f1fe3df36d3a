/*
 * Looks up explanation texts by control name in two constant tables. One table ties each field to
 * an explanation label and a text; the other lists the labels with their start text and the
 * background panels that empty them. MouseEnterHint searches the fields first and the panels
 * second, and its result names the label to change and the new text. StatusBarHint uses the field
 * table alone and cuts the same text down to its first sentence. Nothing here touches the window:
 * the caller has to put the results on screen.
 */
#include "settings/sx41kkset/FieldHints.h"

namespace sx {

namespace {

// Shared by the four labels that begin with an invitation to point at something; Lexptanmatu
// begins empty instead. Changing this text therefore changes all four pages at once.
constexpr const char16_t* kStartText = u"書誌検索にかかわる説明を表示";

} // namespace

// Returns one row per explanation label. The start text is here for whoever sets up the window,
// since neither lookup in this file reads it: entering a panel gives an empty text, so the
// invitation does not come back once a label has changed. The reference stays valid until the
// program ends, so callers may keep it.
const std::vector<HintLabel>& HintLabels()
{
    // Built on the first call and reused after that. The values go by position: label, start text,
    // panels. The label names have to be spelled exactly as in the field table, because nothing
    // checks that the two agree. A misspelled one would leave the fields of a page writing to one
    // label and its background emptying another.
    static const std::vector<HintLabel> labels{
        {u"LexpSystem", kStartText, {u"Panel1"}},      {u"LexpKobetu", kStartText, {u"Pkobetufile"}},
        {u"Lkensaku_exp", kStartText, {u"Panel8"}},    {u"LexpCounter", kStartText, {u"Panel3"}},
        {u"Lexptanmatu", u"", {u"Pbkset", u"Panel5"}},
    };
    return labels;
}

// Returns the field table that both lookups search from the top. The first row with a matching
// name wins, so a second row for the same control would never be reached. Otherwise the order has
// no effect on the result; the rows are grouped by label, which makes it easy to see what a page
// covers. A new field needs just a row here to get both its explanation and its status bar hint.
const std::vector<FieldHint>& FieldHints()
{
    // The three members are all plain string pointers taken by position, so a row with control and
    // label swapped still compiles and simply never matches. The adjacent literals of a long text
    // are joined by the compiler with nothing between them, even where the break falls inside a
    // word; a comma slipped in between would start a new member. The vector holds pointers to the
    // literals, not copies of the texts. The opening sentence of each text also has to make sense
    // alone, because StatusBarHint shows only that.
    static const std::vector<FieldHint> hints{
        {u"CBmenuninsyou", u"LexpSystem",
         u"Shelvixシステム全体で、メニュー起動時に認証を行うかどうかを設定します。実際の認証は、｛端末設定｝での認証設"
         u"定と｛認証設定｝でのメニュー毎の設定により実行されます。"},
        {u"CBzyuuhuku", u"LexpSystem",
         u"異なる端末で、同じメニューを同時に起動可能にするかどうかを指定します。通常は、「すべて禁止」に設定して下さい"
         u"。（同一端末では、常に重複起動は抑制されます。）"},
        {u"CBhaita", u"LexpSystem",
         u"排他制御を行うかどうかを指定します。排他制御は、「メニューの重複起動を許可」した時、データの競合を防いで、シ"
         u"ステムの安全を図る機能です。排他制御を行うと、データ処理に時間がかかるようになります。"},
        {u"CBmatizikan", u"LexpSystem",
         u"排他制御を行う際、データ書き込みに競合が発生した時、どの程度の待ち時間を置くかを指定します。最適値は、ご使用"
         u"のコンピュータにより異なるので、適正値をさぐる必要があります。"},
        {u"CBzousyobar", u"LexpSystem",
         u"資料の登録番号に使用するバーコードの形式を指定します。新規にShelvixを利用する場合は、「標準１０桁」を指定し"
         u"て下さい。"},
        {u"EtestBKbar", u"LexpSystem",
         u"このテキストボックスで、資料で使用するバーコードをスキャンすると、自動的にバーコードの形式を推定します。（あ"
         u"くまでも推定です。）"},
        {u"EtestIDbar", u"LexpSystem",
         u"このテキストボックスで、資料で使用するバーコードをスキャンすると、自動的にバーコードの形式を推定します。（あ"
         u"くまでも推定です。）"},
        {u"CBuserbar", u"LexpSystem",
         u"利用者のID番号に使用するバーコードの形式を指定します。新規にShelvixを利用する場合は、「標準１０桁」を指定し"
         u"て下さい"},
        {u"CBsyozou", u"LexpSystem",
         u"書誌登録時、NDL（国会図書館）書誌データベースなどから、データを取得する範囲を指定します。より詳細なデータ取"
         u"得を指定するほど、インターネット検索時間が増加します。"},
        {u"CBwebcomm", u"LexpSystem",
         u"Shelvix運用の過程で、Shelvixのサーバーにアクセスして、常に適切な情報を取得するかどうかを指定します。インター"
         u"ネットに接続できない場合やエラーが出る場合は、OFFにして運用して下さい。"},
        {u"CBbar56", u"LexpSystem",
         u"｛カウンター｝メニューで、貸出や返却のために資料バーコードをスキャンした時、バーコード末尾の5･6桁の番号で処"
         u"理を行うかどうかを指定します。資料バーコードが、既定の形式でない場合に指定します。"},
        {u"CBautomenu", u"LexpSystem",
         u"Shelvixの各メニューを起動する時、そのメニューが最新版かどうかを判断し、最新版でない場合は、Shelvixホームペー"
         u"ジから最新版をダウンロードする旨のメッセージを表示します。"},
        {u"Btest", u"LexpSystem",
         u"Shelvixサーバーとの通信が正常に行われるかをテストします。このテストでエラーが生じる場合は、Shelvixサーバーと"
         u"の通信をOFFにして運用して下さい。"},
        {u"CBrefman", u"LexpSystem",
         u"Shelvixの各メニューで、「ヘルプ」から表示するそれぞれのマニュアルファイルを、どこに参照するかを指定します。"
         u"ネットにアクセスができない場合は、ローカルを指定します。"},
        {u"CBmise", u"LexpKobetu", u"資料の購入先書店を登録します。"},
        {u"CBhimoku", u"LexpKobetu", u"資料の購入予算費目を登録します。"},
        {u"CBsyubetu", u"LexpKobetu", u"資料の入手手段を登録します。"},
        {u"CBsiryou", u"LexpKobetu", u"資料の種別を登録します。"},
        {u"CBkyoukaKobetu", u"LexpKobetu", u"貸出などの職員登録や資料の所属先（図書館以外での管理資料）を登録します。"},
        {u"CBtana", u"LexpKobetu",
         u"資料を配架する書棚名を登録します。書棚以外の管理項目として利用することもできます。"},
        {u"CBbetu", u"LexpKobetu", u"別置名を登録します。別置以外の管理項目として利用することもできます。"},
        {u"CBclass", u"LexpKobetu",
         u"貸出などのクラスを組番号以外で指定する場合、クラス名を登録して運用します。クラスを組番号で運用する場合は、ク"
         u"ラス名を登録してはいけません。"},
        {u"Emise", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"Ehimoku", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"Eukeire", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"Esiryou", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"Ekyouka", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"Etana", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"Ebetu", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"Eclass", u"LexpKobetu", u"追加するデータを入力してエンターキーを押して下さい。"},
        {u"BdelCLfile", u"LexpKobetu", u"クラス名ファイルを削除します。ファイルが無い場合でも問題ありません。"},
        {u"CBmaxhitnum", u"Lkensaku_exp", u"検索によりヒットしたデータを最大何件まで表示するかを指定します。"},
        {u"CBittido", u"Lkensaku_exp",
         u"複数の検索キーで複合検索した時、いくつの検索キーと一致したかを考慮してヒットデータを抽出する時の一致率を指定"
         u"します。"},
        {u"CBkidoumode", u"Lkensaku_exp", u"このメニューを起動した直後の「検索モード」を指定します。"},
        {u"LsetInNormal", u"Lkensaku_exp",
         u"インデックス検索「自動区切り検索」では、入力された検索語を、可能な限り「語尾を含む文節」単位のキーワードに分"
         u"割して複合検索します。入力した検索語が正しければ、最も効率の良い検索結果が得られます。"},
        {u"LsetZenNormal", u"Lkensaku_exp",
         u"インデックス検索「自動区切り検索」では、入力された検索語を、可能な限り「語尾を含む文節」単位のキーワードに分"
         u"割して複合検索します。入力した検索語が正しければ、最も効率の良い検索結果が得られます。"},
        {u"LsetInTan", u"Lkensaku_exp",
         u"インデックス検索「単純に検索」では、入力された検索語を、自動的に「語尾を含まない単語」単位のキーワードに分割"
         u"して複合検索します。入力した検索語に間違いがあっても検索可能ですが、ゴミデータが含まれることが多くなります"
         u"。"},
        {u"LsetZenTan", u"Lkensaku_exp",
         u"インデックス検索「単純に検索」では、入力された検索語を、自動的に「語尾を含まない単語」単位のキーワードに分割"
         u"して複合検索します。入力した検索語に間違いがあっても検索可能ですが、ゴミデータが含まれることが多くなります"
         u"。"},
        {u"LsetInMax", u"Lkensaku_exp",
         u"インデックス検索「最大限の検索」では、入力された検索語を、自動的に「語尾を含まない単語」単位のキーワードに分"
         u"割するとともに、１語の検索語や類語辞書を有効にして複合検索します。ヒットするデータは多くなりますが、ゴミデー"
         u"タも増えます。"},
        {u"LsetZenMax", u"Lkensaku_exp",
         u"インデックス検索「最大限の検索」では、入力された検索語を、自動的に「語尾を含まない単語」単位のキーワードに分"
         u"割するとともに、１語の検索語や類語辞書を有効にして複合検索します。ヒットするデータは多くなりますが、ゴミデー"
         u"タも増えます。"},
        {u"LsetInKugiri", u"Lkensaku_exp",
         u"インデックス検索｢区切り記号のみ｣では、区切り記号(SP,/"
         u")のみで分割します。区切り記号が無ければ、そのまま検索します。この設定は、検索語が明確な場合に有効です。ヒッ"
         u"トするデータは減りますが、確実に目的に資料を探すことができます。"},
        {u"LsetZenKugiri", u"Lkensaku_exp",
         u"インデックス検索｢区切り記号のみ｣では、区切り記号(SP,/"
         u")のみで分割します。区切り記号が無ければ、そのまま検索します。この設定は、検索語が明確な場合に有効です。ヒッ"
         u"トするデータは減りますが、確実に目的に資料を探すことができます。"},
        {u"CBruigo", u"Lkensaku_exp",
         u"「類語検索」は、「類語辞書」を使って検索時のキーワードを拡張して検索します。入力した検索語に関連するデータも"
         u"抽出しますが、ゴミデータも増えます。"},
        {u"CBruigo2", u"Lkensaku_exp",
         u"「類語検索」は、「類語辞書」を使って検索時のキーワードを拡張して検索します。入力した検索語に関連するデータも"
         u"抽出しますが、ゴミデータも増えます。"},
        {u"CBkana", u"Lkensaku_exp",
         u"「カナ拡張」は、「ひらがな」と「カタカナ」や、「へ」と「え」、「を」と「お」、「ゑ」「ヱ」「ゐ」などの置き換"
         u"え検索を実行します。特別な場合以外は効果はありません。"},
        {u"CBkana2", u"Lkensaku_exp",
         u"「カナ拡張」は、「ひらがな」と「カタカナ」や、「へ」と「え」、「を」と「お」、「ゑ」「ヱ」「ゐ」などの置き換"
         u"え検索を実行します。特別な場合以外は効果はありません。"},
        {u"CBauto", u"Lkensaku_exp",
         u"「自動区切り」は、入力された検索語を、可能な限り「語尾を含む文節」単位のキーワードに分割して複合検索します。"
         u"入力した検索語が正しければ、最も効率の良い検索結果が得られます。"},
        {u"CBauto2", u"Lkensaku_exp",
         u"「自動区切り」は、入力された検索語を、可能な限り「語尾を含む文節」単位のキーワードに分割して複合検索します。"
         u"入力した検索語が正しければ、最も効率の良い検索結果が得られます。"},
        {u"CBtango", u"Lkensaku_exp",
         u"「単語区切り」は、入力された検索語を、自動的に「語尾を含まない単語」単位のキーワードに分割して複合検索します"
         u"。入力した検索語に間違いがあっても検索可能ですが、ゴミデータが含まれることが多くなります。"},
        {u"CBtango2", u"Lkensaku_exp",
         u"「単語区切り」は、入力された検索語を、自動的に「語尾を含まない単語」単位のキーワードに分割して複合検索します"
         u"。入力した検索語に間違いがあっても検索可能ですが、ゴミデータが含まれることが多くなります。"},
        {u"CBmono", u"Lkensaku_exp",
         u"「１語の検索キー」は、入力された検索語をキーワードに分割する時、「１文字で分割された語」も検索対象として検索"
         u"します。ゴミデータを増やさない為に、通常は「単漢字辞書」を併用して検索します。"},
        {u"CBmono2", u"Lkensaku_exp",
         u"「１語の検索キー」は、入力された検索語をキーワードに分割する時、「１文字で分割された語」も検索対象として検索"
         u"します。ゴミデータを増やさない為に、通常は「単漢字辞書」を併用して検索します。"},
        {u"CBzenKobetu", u"Lkensaku_exp",
         u"全文検索時に、「個別館書誌データ」も検索対象にします。購入書店や費目、原簿番号、受入年月日、追加データなども"
         u"検索対象にすることができます。"},
        {u"CBkanatango_zisyo", u"Lkensaku_exp",
         u"入力した検索語から、キーワードとして必ず抽出する「かなや漢字の単語」をリストした辞書を活用します。「自動区切"
         u"り」や「単語区切り」ではキーワードととして採用されない語（「かな混じり」や「かなのみ」の単語など）でも検索で"
         u"きるようになります。"},
        {u"CBkanatango_zisyo2", u"Lkensaku_exp",
         u"入力した検索語から、キーワードとして必ず抽出する「かなや漢字の単語」をリストした辞書を活用します。「自動区切"
         u"り」や「単語区切り」ではキーワードととして採用されない語（「かな混じり」や「かなのみ」の単語など）でも検索で"
         u"きるようになります。"},
        {u"CBhukugou_zisyo", u"Lkensaku_exp",
         u"入力した検索語から、キーワードとして抽出する「複合語」や「組み合わせ語」をリストした辞書を活用します。この辞"
         u"書を使うことにより、複合語の構成単語でも検索することができます。（学校図書館→学校／図書館　など）"},
        {u"CBhukugou_zisyo2", u"Lkensaku_exp",
         u"入力した検索語から、キーワードとして抽出する「複合語」や「組み合わせ語」をリストした辞書を活用します。この辞"
         u"書を使うことにより、複合語の構成単語でも検索することができます。（学校図書館→学校／図書館　など）"},
        {u"CBtankanji_zisyo", u"Lkensaku_exp",
         u"入力した検索語から、キーワードとして抽出する「単漢字」をリストした辞書を活用します。「１語の検索キー」を有効"
         u"にした時のみ活用されます。"},
        {u"CBtankanji_zisyo2", u"Lkensaku_exp",
         u"入力した検索語から、キーワードとして抽出する「単漢字」をリストした辞書を活用します。「１語の検索キー」を有効"
         u"にした時のみ活用されます。"},
        {u"CBseitokasimax1", u"LexpCounter", u"生徒への平常時の貸出制限数を指定します。"},
        {u"CBseitokasimax2", u"LexpCounter", u"長期休暇中の貸出数を指定します。"},
        {u"CBsyokukasimax", u"LexpCounter", u"職員への貸出制限数を指定します。"},
        {u"CBgaibukasimax", u"LexpCounter", u"一般利用者への貸出制限数を設定します。"},
        {u"CBseitokikan", u"LexpCounter", u"生徒の貸出期限を設定します。1・2週間が一般的です。"},
        {u"CBsyokukikan", u"LexpCounter", u"職員の貸出期限を設定します。生徒と同じ設定が一般的です。"},
        {u"CBgaibukikan", u"LexpCounter", u"一般利用者の貸出期限を設定します。1週間が一般的です。"},
        {u"CByoyakukikan", u"LexpCounter", u"予約引当の有効期間を設定します。通常は、3・4日を設定します。"},
        {u"CBnatu_st", u"LexpCounter", u"夏休みの特別貸出を開始・終了する日付を指定します。"},
        {u"CBnatu_ed", u"LexpCounter", u"夏休みの特別貸出を開始・終了する日付を指定します。"},
        {u"CBhuyu_st", u"LexpCounter", u"冬休みの特別貸出を開始・終了する日付を指定します。"},
        {u"CBhuyu_ed", u"LexpCounter", u"冬休みの特別貸出を開始・終了する日付を指定します。"},
        {u"CBharu_st", u"LexpCounter", u"春休みの特別貸出を開始・終了する日付を指定します。"},
        {u"CBharu_ed", u"LexpCounter", u"春休みの特別貸出を開始・終了する日付を指定します。"},
        {u"CBzassikikan", u"LexpCounter", u"雑誌の貸出期間を設定します。3・4日が一般的です。"},
        {u"RBzassinewOK", u"LexpCounter", u"雑誌の最新号を貸し出すかどうかを指定します。"},
        {u"RBzassinewNO", u"LexpCounter", u"雑誌の最新号を貸し出すかどうかを指定します。"},
        {u"RBmitourokuOK", u"LexpCounter",
         u"未登録の資料を貸し出すかどうかを設定します。Shelvixでは、未登録の資料を、登録しながら貸し出す事が可能です"
         u"。"},
        {u"RBmitourokuNO", u"LexpCounter",
         u"未登録の資料を貸し出すかどうかを設定します。Shelvixでは、未登録の資料を、登録しながら貸し出す事が可能です"
         u"。"},
        {u"CBopacmode", u"LexpCounter",
         u"カウンターメニューで未登録資料をスキャンした時、NDLサーバーから取得する書誌の範囲を指定します。"},
        {u"CBsatday", u"LexpCounter",
         u"日常的に土曜日を開館する場合は、チェックを付けます。この設定値は、「貸出条件の保存」で登録されます。"},
        {u"RBsougoOK", u"LexpCounter",
         u"他館資料をスキャンした時、｛相互貸借｝メニューを自動起動するかどうかを設定します。"},
        {u"RBsougoNO", u"LexpCounter",
         u"他館資料をスキャンした時、｛相互貸借｝メニューを自動起動するかどうかを設定します。"},
        {u"RBizitaiOK", u"LexpCounter",
         u"利用者更新を氏名で実行する場合、氏名に「異字体」が含まれていても更新できるようにします。IDで更新する場合は不"
         u"要です。"},
        {u"RBizitaiNO", u"LexpCounter",
         u"利用者更新を氏名で実行する場合、氏名に「異字体」が含まれていても更新できるようにします。IDで更新する場合は不"
         u"要です。"},
        {u"CBtimer", u"LexpCounter",
         u"カウンター操作中の画面で、一定時間操作を行わない時、自動的に処理を完了するまでの時間を指定します。慣れない内"
         u"はOFFにして下さい。"},
        {u"Panel6", u"LexpCounter",
         u"「印刷」にチェックを付けた時は、プリンターをオンラインにして運用して下さい。（オフラインのままで運用すると、"
         u"プリンタスプールデータが残ります。"},
        {u"CBkozinkasi", u"LexpCounter",
         u"生徒にカウンター業務をさせる場合は、プライバシー保護の観点から、表示しないで運用することを推奨します。"},
        {u"Panel7", u"LexpCounter", u"カウンターでの処理で、スキャンした資料の状態をチェックする事ができます。"},
        {u"BmkSC", u"LexpCounter",
         u"この端末のデスクトップに、｛簡単カウンター｝起動のショートカットアイコンを作成します。"},
        {u"CBtanmatunum", u"Lexptanmatu",
         u"この端末の番号を指定します。メイン端末（最初に起動する端末）は、必ず「端末０」を設定して下さい。"},
        {u"CBstartmenu", u"Lexptanmatu", u"Shelvixを起動した直後に表示するメニューを指定します。"},
        {u"CBcategory", u"Lexptanmatu",
         u"初期メニューを「カテゴリーメニュー」に指定した時、メニューのどのタブページを最初に表示するかを指定します。"},
        {u"CBtoutch", u"Lexptanmatu",
         u"チェックを付けると、各メニュー画面でWindowsタッチ操作を行うパネルを表示します。タッチ（ジェスチャー）が有効"
         u"になるのは、Windowsがタッチに対応していることと、モニターTVがタッチパネルであることです。"},
        {u"CBtanninsyou", u"Lexptanmatu",
         u"チャックを付けると、「認証設定」に従って、メニュー起動時に「ユーザー名」と「パスワード」の入力要求があります"
         u"。"},
        {u"CBtokei", u"Lexptanmatu",
         u"チェックを付けると、Shelvix起動と同時に多機能時計を表示します。多機能時計を利用すると、タイマーやアラーム機"
         u"能などが利用できます。"},
        {u"CBtanbkup", u"Lexptanmatu",
         u"この端末で、Shelvix終了時にバックアップを行うかどうかを指定します。バックアップの実行は、セットで指定した「"
         u"曜日」に指定した「ドライブ」に実行されます。"},
        {u"CBbkset", u"Lexptanmatu",
         u"バックアップのスケジュールを、５つのセットから選択して指定します。Shelvix終了時に、セットで指定した「曜日」"
         u"と「ドライブ」にバックアップを実行します。"},
        {u"CBcalc", u"Lexptanmatu",
         u"Shelvixでの印刷は、Excelのマクロ機能を利用して印刷しますが、「Excel」の代わりに「LibreOffice」を使用する事が"
         u"できます。ただしLibreOfficeを使用する場合は、いくつかの制限事項がありますのでご注意下さい。（LibreOfficeとOp"
         u"enOfficeは、ほとんど同じです。）"},
        {u"CBbkdrive", u"Lexptanmatu",
         u"バックアップを実行するドライブを指定します。バックアップ先は、曜日毎に異なるドライブを指定することができます"
         u"が、バックアップ実行時に、そのドライブが接続されている必要があります。"},
        {u"SGbkSKJL", u"Lexptanmatu",
         u"曜日をクリックすると、選択したドライブ名が表示され、その曜日のバックアップ先ドライブがセットされます。取り消"
         u"す場合は＜リセット＞ボタンをクリックして再度設定して下さい。"},
        {u"BsetSKJL", u"Lexptanmatu", u"指定した内容で、バックアップセットを登録・更新します。"},
        {u"BresetSKJL", u"Lexptanmatu", u"グリッドのバックアップスケジュールを全てリセットします。"},
        {u"CBbksuke", u"Lexptanmatu",
         u"バックアップスケジュールを、標準的なスケジュールのリストから選択して設定できます。プリセットスケジュールを指"
         u"定してから、さらに曜日毎の設定を変更することもできます。"},
        {u"BBchdrv", u"Lexptanmatu",
         u"バックアップを実行するドライブを指定する際、後から接続したドライブが認識されない場合、このボタンをクリックし"
         u"て下さい。接続ドライブを検査して、再表示します。"},
    };
    return hints;
}

// The result has three cases that the caller must keep apart. A field such as "CBsiryou" gives
// LexpKobetu with its text. A background such as "Pkobetufile" gives LexpKobetu with an empty
// text, which means the label is to be cleared. An unknown name gives nullopt, which means that
// whatever the label shows stays there. Treating the last two alike would wipe an explanation
// whenever the mouse crossed a control that has none.
std::optional<HintChange> MouseEnterHint(UnicodeStringView control)
{
    // Fields come before backgrounds, and some panels count as fields: "Panel6" and "Panel7" have
    // rows of their own, so they show a text on LexpCounter, while "Panel3" on the same label is
    // found only in the second search and empties it. If one name stood in both tables, its text
    // would win.
    for (const FieldHint& hint : FieldHints())
        if (control == hint.control)
            return HintChange{hint.label, hint.text};
    // A label may have several backgrounds, so each name in its list is compared. For "Panel5" the
    // four labels before Lexptanmatu do not match, then "Pbkset" fails and "Panel5" fits, which
    // gives Lexptanmatu with an empty text. A new background panel has to be added to the list of
    // its label, or the last explanation stays visible when the mouse moves onto it.
    for (const HintLabel& label : HintLabels())
        for (const char16_t* panel : label.panels)
            if (control == panel)
                return HintChange{label.label, UnicodeString()};
    // An empty control name also ends here, since no row in either table has one.
    return std::nullopt;
}

// Unlike MouseEnterHint this does not look at the background lists, so "Panel1" and an unknown
// name both give an empty hint, while "Panel6" gives the first sentence of its explanation. The
// result is a string of its own, independent of the table.
UnicodeString StatusBarHint(UnicodeStringView control)
{
    for (const FieldHint& hint : FieldHints()) {
        // The whole name has to match, not just its beginning: "CBruigo" and "CBruigo2" are
        // separate rows, and neither finds the other.
        if (control != hint.control)
            continue;
        const UnicodeString text(hint.text);
        // The search is for the full-width Japanese full stop alone; commas, brackets and an ASCII
        // period do not end the hint. The mark is a single UTF-16 unit, so the position found can
        // be used directly as a length in the cut below.
        const auto end = text.find(u'。');
        // The added 1 keeps the full stop itself. For "CBsiryou" the mark is at index 11, so 12
        // units are taken and the whole one-sentence text comes back; for "CBsatday" the cut drops
        // the second sentence, about where the value is saved. A text without the mark is returned
        // whole, which is also why npos has to be tested before 1 is added to it: the sum would
        // wrap round to 0 and give an empty hint.
        return end == UnicodeString::npos ? text : text.substr(0, end + 1);
    }
    return {};
}

} // namespace sx
