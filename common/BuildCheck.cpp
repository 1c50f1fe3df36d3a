/*
 * Compares the program's own build number with a build list on disk and leads the user to the
 * download page when a newer one is listed. The result is kept in one flag shared by the start-up
 * offer and the help menu's download command, so what the start-up found decides whether the help
 * command asks first. Manuals and version texts are derived from the same program identity. That
 * identity must therefore be set before these functions are called.
 */
#include "common/BuildCheck.h"

#include <algorithm>
#include <cerrno>

#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/MakerSite.h"
#include "common/ProgramStart.h"
#include "common/UiHooks.h"
#include "platform/Process.h"
#include "platform/StringList.h"

namespace sx {
namespace {

// Whether the build list names a newer build of this program, as the start-up read it.
bool& NewerBuild()
{
    // Both statics are set up once, on the first call. Callers get the reference RegisteredGlobal
    // returned, so every read and write of the flag goes through it.
    static bool newer = false;
    static bool& registered = RegisteredGlobal(newer);
    return registered;
}

UnicodeString ExeName(UnicodeStringView programFile)
{
    UnicodeString file(programFile);
    if (!plat::EndsWith(file, u".exe"))
        file += u".exe";
    return file;
}

} // namespace

// Gives no result, so both callers carry on as for an accepted update even when starts are refused
// and no page opens.
void OpenDownloadPage(const UpdateLog& log)
{
    ShowMessage(kCannotUpdateRunning);
    // Noted only when the page is opened (a PC shutting down opens none).
    if (plat::StartsRefused())
        return;
    WriteLogLine(log.level, log.place, log.code, log.message, ProgramExeName());
    plat::OpenUrl(DownloadAddress());
}

bool NewerBuildListed()
{
    return NewerBuild();
}
void ResetNewerBuildFlag()
{
    NewerBuild() = false;
}
void SetNewerBuildFlag(bool newer)
{
    NewerBuild() = newer;
}

int ReadBuildList(const BuildListFormat& format, int menuNumber, int ownBuild, bool& newer)
{
    // Cleared before loading, so a missing or unreadable list leaves no old answer behind.
    newer = false;
    plat::TStringList lines;
    if (const int rc = lines.LoadFromFile(format.path); rc == ENOENT) {
        return -1;
    } else if (rc != 0) {
        ShowFileError(format.path, rc, false);
        return kBuildListUnreadable;
    }
    // Turns the 1-based field into an index; the max keeps a field of 0 from wrapping round to a
    // huge unsigned value.
    const std::size_t buildIndex = static_cast<std::size_t>(std::max(format.buildField, 1) - 1);
    // Raised to cover the build column, so fields[buildIndex] exists on each line that passes.
    // Field 3 gives index 2 and at least 3 fields.
    const std::size_t minFields = std::max<std::size_t>(static_cast<std::size_t>(format.minFields), buildIndex + 1);
    for (const UnicodeString& line : lines.Lines()) {
        const auto fields = plat::SplitCommaText(line);
        if (fields.size() < minFields)
            continue;
        // By number, "043" matches menu 43; by key text the field must be equal character for
        // character, so "43" does not match "043".
        const bool thisProgram =
            format.keyText.empty() ? plat::LeadingInt(fields[0]) == menuNumber : fields[0] == format.keyText;
        // One higher line is enough, and later lines never clear it: with own build 80, lines
        // naming 81 and then 79 still give true.
        if (thisProgram && plat::LeadingInt(fields[buildIndex]) > ownBuild)
            newer = true;
    }
    return 0;
}

int ReadBuildList(int menuNumber, int ownBuild, bool& newer)
{
    return ReadBuildList(BuildListFormat{}, menuNumber, ownBuild, newer);
}

int ReadBuildList()
{
    // The shared flag itself is passed as `newer`, so it is cleared and set in place.
    return ReadBuildList(Identity().menuNumber, Identity().buildNumber, NewerBuild());
}

UnicodeString BuildDate(const MenuIdentity& identity)
{
    const UnicodeString& tag = identity.buildTag;
    const auto separator = tag.find_first_of(u", ");
    // A tag without comma or blank has no date.
    if (separator == UnicodeString::npos)
        return {};
    auto end = tag.find(u'$', separator + 1);
    if (end == UnicodeString::npos)
        end = tag.size();
    // In "BBLD1080,2019/06/27$" the separator is at 8 and the "$" at 19, so 10 characters from 9
    // are taken. Without a "$" the date runs to the end of the tag.
    return tag.substr(separator + 1, end - separator - 1);
}

UnicodeString DownloadAddress()
{
    if (!Identity().downloadAddress.empty())
        return Identity().downloadAddress;
    return MakerDownloadAddress(Identity().programFile);
}

UnicodeString ProgramExeName()
{
    return ExeName(Identity().programFile);
}

bool NewerBuildCheckSkipped(const SystemSettings& settings)
{
    return settings.webCommunicationOff || settings.updateCheckOff;
}

BuildOffer OfferNewerBuildAtStart(const SystemSettings& settings, const UpdateLog& log,
                                  const BuildListFormat& format, OfferRegister reg)
{
    // Cleared before the skip test, so a skipped check also leaves the flag off.
    NewerBuild() = false;
    if (NewerBuildCheckSkipped(settings))
        return BuildOffer::Skipped;
    // Both negative results, missing and unreadable, end here as NoList.
    if (ReadBuildList(format, Identity().menuNumber, Identity().buildNumber, NewerBuild()) < 0)
        return BuildOffer::NoList;
    if (!NewerBuild())
        return BuildOffer::UpToDate;
    // Answering No leaves the flag on, so DownloadNewestBuild later opens the page without asking
    // again.
    if (ShowMessageBox(kNotNewestQuestion, kUpdateCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return BuildOffer::Declined;
    OpenDownloadPage(log);
    if (reg == OfferRegister::Unregister)
        UnregisterMenu();
    return BuildOffer::Accepted;
}

bool DownloadNewestBuild(const UpdateLog& log)
{
    // Asks only while no newer build is known, which includes a skipped check or a missing list.
    if (!NewerBuild() &&
        ShowMessageBox(kNewestQuestion, kUpdateCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return false;
    OpenDownloadPage(log);
    return true;
}

ManualNames ManualNames::Desk()
{
    return {u"sx41counter.pdf", u"ShelvixV41・カウンター（通常・簡単）.pdf"};
}

ManualNames ManualNames::EasySettings()
{
    return {u"sx41kkset.pdf", u"ShelvixV41・簡単環境設定.pdf"};
}

ManualNames ManualNames::UserRegister()
{
    return {u"sx41user.pdf", u"ShelvixV41・利用者管理（通常・簡単）.pdf"};
}

ManualNames ManualNames::Statistics()
{
    return {u"sx41ktoukei.pdf", u"ShelvixV41・貸出統計.pdf"};
}

ManualNames ManualNames::Launcher()
{
    return {u"sx41kantan.pdf", u"ShelvixV41・簡単起動メニュー.pdf"};
}

void OpenManual(const ManualNames& names, const SystemSettings& settings)
{
    if (settings.localManual)
        plat::OpenDocument(UnicodeString(kLocalManualFolder) + names.localFile);
    else
        plat::OpenUrl(MakerManualAddress(names.webName));
}

UnicodeString VersionBoxText(UnicodeStringView buildLine, UnicodeStringView programLine)
{
    return UnicodeString(buildLine) + u"\n" + UnicodeString(programLine) + u"\n" + kMakerNotice;
}

UnicodeString VersionBoxText(const MenuIdentity& identity)
{
    return VersionBoxText(u"Bld." + plat::IntToStrZ(identity.buildNumber, 3) + u" " + BuildDate(identity),
                          UnicodeString(kProductName) + u" " + ExeName(identity.programFile));
}

void ShowVersionBox()
{
    ShowMessageBox(VersionBoxText(Identity()), u"バージョン情報", plat::MB_OK | plat::MB_ICONINFORMATION);
}

void ShowVersionBox(UnicodeStringView buildLine, UnicodeStringView programLine)
{
    ShowMessageBox(VersionBoxText(buildLine, programLine), u"バージョン情報", plat::MB_OK | plat::MB_ICONINFORMATION);
}

UnicodeString SecondBuildTag(const MenuIdentity& identity)
{
    // Keeps the comma and the "$" that BuildDate looks for, so the date can be read back from this
    // tag too.
    return u"BBLD2" + plat::IntToStrZ(identity.buildNumber, 3) + u"," + BuildDate(identity) + u"$";
}

} // namespace sx
