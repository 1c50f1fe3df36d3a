/*
 * Tests the system page: its lists and edits, the barcode formats picked by a typed scan, saving
 * under locks, the link to the standard values and the web test. SetUp supplies only the school
 * file; a test writes its system lines, then starts the form, acts on the controls and compares
 * message boxes, the changed mark and the file. The web tests also point the fetched address at a
 * local one-shot server through an environment variable, which has to be in place before the test
 * button is clicked.
 */
#include "KksetFormFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "common/testing/ProgramFixture.h"
#include "settings/sx41kkset/BarcodeFormat.h"
#include "settings/sx41kkset/SettingsHandOver.h"

using namespace kkset_form_test;

namespace {

const std::vector<UnicodeString> kSaved{u"更新しました。"};

class PageSystemTest : public KksetFormTest {
protected:
    void SetUp() override
    {
        KksetFormTest::SetUp();
        // School number 9 is the number that scanned codes such as 0009123456 must carry to be
        // recognised.
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,9\r\n2,北小学校\r\n3,6\r\n4,3\r\n5,35\r\n");
    }
    // The hidden layout fields as they stand (book 2..9 or user 2..17).
    template <std::size_t N>
    static std::vector<UnicodeString> Layout(const std::array<vcl::TLabel*, N>& labels)
    {
        std::vector<UnicodeString> values;
        for (const vcl::TLabel* label : labels)
            values.push_back(label->Caption());
        return values;
    }
};

TEST_F(PageSystemTest, ItemsFourAndFiveAreNumberedInFullWidth)
{
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    // FindComponent goes by name, and the cast gives null if the component is missing or no label,
    // so the assertion has to come before the captions are used.
    auto* book = dynamic_cast<vcl::TLabel*>(form.systemPage.Panel1->FindComponent(u"Lsys4"));
    auto* user = dynamic_cast<vcl::TLabel*>(form.systemPage.Panel1->FindComponent(u"Lsys5"));
    ASSERT_TRUE(book && user);
    EXPECT_EQ(book->Caption(), u"４．蔵書登録番号の設定");
    EXPECT_EQ(user->Caption(), u"５．利用者登録番号の設定");
    // The captions end before the lists beside them begin.
    EXPECT_LE(book->Left() + book->Width(), form.systemPage.CBzousyobar->Left());
    EXPECT_LE(user->Left() + user->Width(), form.systemPage.CBuserbar->Left());
}

TEST_F(PageSystemTest, RoundTripWritesOnlyARealChange)
{
    std::vector<UnicodeString> lines = DefaultSystemLines();
    // Key 15 is one the page does not know. It survives the first click, which writes nothing, and
    // disappears with the first real save because the file is then written anew from the known
    // keys.
    lines.push_back(u"15,9,");
    WriteSystem(lines);
    TMainForm& form = StartQuietly();

    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(System(), Bytes(lines)) << "no change, nothing written";

    // This entry has index 1, so key 2 goes from 0 to 1 and the other known keys keep their
    // values.
    ASSERT_TRUE(vt::Choose(*form.systemPage.CBzyuuhuku, u"すべて禁止"));
    EXPECT_EQ(form.ChangedMark(), 1);
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), kSaved);
    EXPECT_EQ(System(), Bytes({u"1,1,", u"2,1,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,0,0,0,0,",
                               u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,", u"6,3,", u"7,1,", u"8,6,", u"9,1,", u"10,0,"}))
        << "the unknown key 15 is dropped";
    EXPECT_EQ(form.ChangedMark(), 0);

    script.ClearMessages();
    // A second save without a new change must stay silent, which shows that saving resets the
    // state the first click relied on.
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_TRUE(Texts().empty()) << "saved: the mark is clear";
}

TEST_F(PageSystemTest, EveryListChangeIsWritten)
{
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    TSystemPage& p = form.systemPage;
    ASSERT_TRUE(vt::Click(*p.CBmenuninsyou));
    ASSERT_TRUE(vt::Choose(*p.CBhaita, 3));
    p.CBmatizikan->SetText(u"");
    ASSERT_TRUE(vt::Type(*p.CBmatizikan, u"12"));
    ASSERT_TRUE(vt::Choose(*p.CBwebcomm, 0));
    // The saved value is not the list index here: index 1 is written as 5 in key 8, and the
    // standard index 2 goes with 6.
    ASSERT_TRUE(vt::Choose(*p.CBbar56, 1));
    ASSERT_TRUE(vt::Choose(*p.CBrefman, 1));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), kSaved);
    EXPECT_EQ(System(), Bytes({u"1,0,", u"2,0,", u"3,3,12,", u"4,0,10,1,1,2,3,5,6,0,0,0,0,0,",
                               u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,", u"6,3,", u"7,0,", u"8,5,", u"9,1,", u"10,1,"}));
    // The new mode 3 goes to the file only. The running program keeps the mode it started with, so
    // the locking rules do not change under an open window.
    EXPECT_EQ(form.State().lockMode, 0) << "the lock mode read at start stays in force";
}

TEST_F(PageSystemTest, ForeignLockRefusesTheSave)
{
    std::vector<UnicodeString> lines = DefaultSystemLines();
    // Mode 1 switches locking on and the last value limits the wait to 1, so the refusal comes
    // quickly.
    lines[2] = u"3,1,1,";
    WriteSystem(lines);
    tree.WriteCp932(sx::LockFilePath(sx::kSystemEnvLockName), u"3\r\n");
    TMainForm& form = StartQuietly();
    ASSERT_TRUE(vt::Choose(*form.systemPage.CBzyuuhuku, 1));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    // The order matters: the lock message is shown while saving, the failed result after it. The
    // system file reports -1 for a foreign lock where the school file reports -3.
    EXPECT_EQ(Texts(), (std::vector<UnicodeString>{sx::kForeignLockMessage, u"更新できませんでした！ errno=-1"}));
    EXPECT_EQ(System(), Bytes(lines));
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(sx::kSystemEnvLockName)), u"3\r\n") << "the other PC's lock stays";
    EXPECT_TRUE(Logged(u",53,107,639,設定ファイル保存エラー,-1"));
    // The refused choice stays on the screen, so the user can save again without choosing anew.
    EXPECT_EQ(form.systemPage.CBzyuuhuku->ItemIndex(), 1);
}

// A lock a killed program of this PC left is freed by the program's start at
// once, so the save does not wait for it.
TEST_F(PageSystemTest, ALockAKilledProgramOfThisPcLeftIsFreedAtTheStart)
{
    std::vector<UnicodeString> lines = DefaultSystemLines();
    lines[2] = u"3,1,1,";
    WriteSystem(lines);
    ASSERT_TRUE(sx::testing::LeaveLockOfKilledProcess(sx::kSystemEnvLockName, 0)); // this PC is terminal 0
    TMainForm& form = StartQuietly();
    // Counted after the start, so that pauses made while starting are not blamed on the save.
    const int pausesBefore = tree.pauses;
    ASSERT_TRUE(vt::Choose(*form.systemPage.CBzyuuhuku, 1));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), kSaved);
    EXPECT_EQ(tree.pauses, pausesBefore) << "no wait for an own lock";
    EXPECT_NE(System().find("2,1,\r\n"), std::string::npos);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(sx::kSystemEnvLockName))) << "released after the save";
}

// One row of the scan table: the side it is typed on, the code, and the list index and total
// expected afterwards. The school number comes last with a default, so a row names it only when it
// needs one other than 9.
struct Scan {
    bool book;
    const char16_t* code;
    int mode;              // -1: not recognised
    const char16_t* total; // the total shown afterwards
    const char16_t* school = u"9";
};

class BarcodeScanTest : public PageSystemTest, public ::testing::WithParamInterface<Scan> {};

TEST_P(BarcodeScanTest, TypedScanPicksTheFormat)
{
    const Scan scan = GetParam();
    // Replaces the file from SetUp, leaving only key 1, because the number in a long code is
    // compared with the school's own. It must be written before the start, when the form reads it.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1," + UnicodeString(scan.school) + u"\r\n");
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    TSystemPage& p = form.systemPage;
    // The flag picks the edit, the list and later the total of the same side, so one test body
    // serves book codes and user codes.
    vcl::TEdit& field = scan.book ? *p.EtestBKbar : *p.EtestIDbar;
    vcl::TComboBox& list = scan.book ? *p.CBzousyobar : *p.CBuserbar;

    // The carriage return stands for Enter and starts the recognition; the characters before it
    // are plain input.
    ASSERT_TRUE(vt::Type(field, UnicodeString(scan.code) + u"\r"));
    EXPECT_EQ(field.Text(), scan.code) << "the scan stays in the field";
    if (scan.mode < 0) {
        EXPECT_EQ(Texts(), std::vector<UnicodeString>{sx::kUnrecognisedCodeMessage});
        // The default system lines select index 0, so 0 here means that an unknown code left the
        // list alone.
        EXPECT_EQ(list.ItemIndex(), 0);
        EXPECT_EQ(form.ChangedMark(), 0);
    } else {
        EXPECT_TRUE(Texts().empty());
        EXPECT_EQ(list.ItemIndex(), scan.mode);
        // A recognised scan counts as a change even when it picks the format already selected, as
        // the rows with mode 0 show.
        EXPECT_EQ(form.ChangedMark(), 1);
    }
    EXPECT_EQ((scan.book ? p.Lbktotal : p.Lustotal)->Caption(), scan.total);
}

// 0009123456 starts with school number 9 padded to four digits and gives format 0; 0008123456
// fails only because it carries 8. With school 45 the same format accepts 0045012345. Seven and
// six digits starting with 0 give formats 1 and 3, but 1123456 is refused for its first digit. For
// users, 4009001234 and 811123 differ from accepted codes only in the first digit. Refused rows
// expect the total 10 of the default format.
INSTANTIATE_TEST_SUITE_P(Scans, BarcodeScanTest,
                         ::testing::Values(Scan{true, u"0009123456", 0, u"10"}, Scan{true, u"0123456", 1, u"7"},
                                           Scan{true, u"1045012345", 2, u"10", u"1045"}, Scan{true, u"012345", 3, u"6"},
                                           Scan{true, u"0008123456", -1, u"10"}, Scan{true, u"1123456", -1, u"10"},
                                           Scan{true, u"12345", -1, u"10"}, Scan{true, u"0045012345", 0, u"10", u"45"},
                                           Scan{false, u"1009001234", 0, u"10"}, Scan{false, u"3001234", 1, u"7"},
                                           Scan{false, u"911123", 2, u"6"}, Scan{false, u"4009001234", -1, u"10"},
                                           Scan{false, u"811123", -1, u"10"}));

TEST_F(PageSystemTest, ScannedFormatIsSavedWithItsLayout)
{
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    TSystemPage& p = form.systemPage;
    ASSERT_TRUE(vt::Type(*p.EtestBKbar, u"0123456\r"));
    EXPECT_EQ(Layout(p.bookLayoutLabels), (std::vector<UnicodeString>{u"7", u"1", u"1", u"0", u"0", u"2", u"6", u"0"}));
    ASSERT_TRUE(vt::Type(*p.EtestIDbar, u"911123\r"));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), kSaved);
    const std::string file = System();
    // The line breaks on both sides of the text pin the whole line, so a longer or shifted one
    // would not match.
    EXPECT_NE(file.find("\r\n4,1,7,1,1,0,0,2,6,0,0,0,0,0,\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\r\n5,2,6,1,1,2,2,0,0,2,2,4,3,0,\r\n"), std::string::npos) << file;
}

TEST_F(PageSystemTest, CustomEntryIsRefusedAndTheListGoesBack)
{
    WriteSystem(DefaultSystemLines());
    TMainForm& form = StartQuietly();
    TSystemPage& p = form.systemPage;
    // Format 1 is applied first because going back to it can be told apart from a plain reset to
    // index 0.
    ASSERT_TRUE(vt::Choose(*p.CBzousyobar, 1));
    EXPECT_EQ(p.Lbktotal->Caption(), u"7");
    ASSERT_TRUE(vt::Choose(*p.CBzousyobar, sx::kBookCustomMode));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{sx::kCustomFormatMessage});
    EXPECT_EQ(p.CBzousyobar->ItemIndex(), 1) << "back to the format last applied";
    EXPECT_EQ(p.Lbktotal->Caption(), u"7");

    script.ClearMessages();
    // Nothing was chosen in the user list before, so the format to go back to is the one loaded at
    // the start, index 0.
    ASSERT_TRUE(vt::Choose(*p.CBuserbar, sx::kUserCustomMode));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{sx::kCustomFormatMessage});
    EXPECT_EQ(p.CBuserbar->ItemIndex(), 0);
}

TEST_F(PageSystemTest, StandardLinkResetsTheScreenOnly)
{
    // The values checked after the reset start out different from the standard ones, for instance
    // a wait of 9 against 5 and a total of 8 against 10. Key 4 holds the custom format, which a
    // file may carry although choosing it in the list is refused.
    WriteSystem({u"1,0,", u"2,2,", u"3,0,9,", u"4,4,8,1,1,0,0,2,7,5,ZZ", u"5,1,7,1,1,1,1,0,0,2,2,4,4,0,", u"6,3,",
                 u"7,0,", u"8,0,", u"9,0,", u"10,1,"});
    const std::string before = System();
    TMainForm& form = StartQuietly();
    TSystemPage& p = form.systemPage;
    EXPECT_EQ(p.CBzousyobar->ItemIndex(), sx::kBookCustomMode);
    EXPECT_EQ(form.Lidhttp->Caption(), u"◆");
    // With 0 in key 7 the test button can be used; WebTest sets the same value for its tests.
    EXPECT_TRUE(p.Btest->Enabled());
    EXPECT_EQ(form.WEB1->Caption(), u"*このメニューのマニュアルを参照");

    ASSERT_TRUE(vt::Click(*p.LsetdefaultSystem));
    EXPECT_TRUE(Texts().empty()) << "no custom-format check";
    EXPECT_EQ(System(), before) << "nothing written yet";
    // The link leaves the change mark set, so the standard values reach the file only through a
    // later save.
    EXPECT_EQ(form.ChangedMark(), 1);
    EXPECT_TRUE(p.CBmenuninsyou->Checked());
    EXPECT_EQ(p.CBzyuuhuku->ItemIndex(), 0);
    EXPECT_EQ(p.CBmatizikan->Text(), u"5");
    EXPECT_EQ(p.CBzousyobar->ItemIndex(), 0);
    EXPECT_EQ(p.Lbktotal->Caption(), u"10");
    EXPECT_EQ(p.CBuserbar->ItemIndex(), 0);
    EXPECT_EQ(p.CBwebcomm->ItemIndex(), 1);
    EXPECT_EQ(p.CBbar56->ItemIndex(), 2);
    EXPECT_EQ(p.CBautomenu->ItemIndex(), 1);
    EXPECT_EQ(p.CBrefman->ItemIndex(), 1) << "the manual source stays";
}

// Answers one GET with `body` on a local port.
class OneShotServer {
public:
    // The socket is listening before the thread starts and before the constructor returns, so
    // Port() can be used at once and a client that connects early waits in the queue.
    explicit OneShotServer(std::string body) : m_body(std::move(body))
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 from the zeroed structure, which lets the system pick a free one;
        // getsockname then tells which.
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_socket, 1);
        // The thread works on this object's members, so the object has to stay in place until the
        // destructor has joined it.
        m_thread = std::thread([this] {
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            char request[2048];
            // One read is enough here: the request is not examined and the same reply goes out
            // whatever was asked.
            [[maybe_unused]] const ssize_t got = read(client, request, sizeof request);
            const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + m_body;
            [[maybe_unused]] const ssize_t sent = write(client, reply.data(), reply.size());
            close(client);
        });
    }
    ~OneShotServer()
    {
        // On Linux the shutdown wakes a thread still blocked in accept, which then gets a negative
        // descriptor and returns. Without it the join would wait forever when no client ever came.
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    std::string m_body;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

class WebTest : public PageSystemTest {
protected:
    void SetUp() override
    {
        PageSystemTest::SetUp();
        std::vector<UnicodeString> lines = DefaultSystemLines();
        // Index 6 holds key 7; 0 is the value with which the test button is enabled. The file is
        // complete before any test starts the form.
        lines[6] = u"7,0,";
        WriteSystem(lines);
    }
    void TearDown() override
    {
        // The variable belongs to the process, so a redirect left behind would reach the tests
        // that run later.
        unsetenv("SHELVIX_HTTP_HOSTS");
        PageSystemTest::TearDown();
    }
    // The maker's host answered from `target`.
    static void Redirect(const std::string& target)
    {
        const std::string address = plat::ToUtf8(sx::WebTestAddress());
        const std::size_t hostEnd = address.find('/', address.find("//") + 2);
        // The value has the form origin=target, and the final 1 replaces a redirect that is
        // already set.
        setenv("SHELVIX_HTTP_HOSTS", (address.substr(0, hostEnd) + "=" + target).c_str(), 1);
    }
};

TEST_F(WebTest, AnsweredTestShowsOk)
{
    OneShotServer server("TEST OK");
    Redirect("http://127.0.0.1:" + std::to_string(server.Port()));
    TMainForm& form = StartQuietly();
    TSystemPage& p = form.systemPage;
    // The caption before the test, so that the later one is known to come from the click.
    EXPECT_EQ(p.Lwebtest->Caption(), u"テスト結果");
    ASSERT_TRUE(vt::Click(*p.Btest));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(p.Lwebtest->Caption(), u"通信OK");
    // The body that was received is also put in this control, not only judged.
    EXPECT_EQ(form.Mdata->Text(), u"TEST OK");
}

TEST_F(WebTest, NoAnswerShowsFailure)
{
    int port = 0;
    {
        // An empty body is fine because nobody connects; the object only serves to obtain a port
        // number. Leaving the block ends its thread and closes the socket, so the later connection
        // finds no listener.
        OneShotServer closed(""); // its port is free again once it is gone
        port = closed.Port();
    }
    Redirect("http://127.0.0.1:" + std::to_string(port));
    TMainForm& form = StartQuietly();
    ASSERT_TRUE(vt::Click(*form.systemPage.Btest));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"受信できませんでした!"});
    EXPECT_EQ(form.systemPage.Lwebtest->Caption(), u"通信失敗");
}

} // namespace
