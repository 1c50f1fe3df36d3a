/*
 * Moves the school group's region names between the group's server, the shared folder and the
 * editor's grid. ReadWebEnv fills the WebEnv from which the later calls build their addresses and
 * paths, so it has to run first. Names come in either by the server download or from the group
 * copy, and both blank the grid only once their early checks have passed. On the way out, the grid
 * becomes text lines that are written to a local file for the upload page. Results are return
 * codes; no message is shown here.
 */
#include "settings-programs/sx41kobetuenv/RegionList.h"

#include "common/LockFiles.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Http.h"
#include "platform/StringList.h"
#include "settings/KeyedLineFile.h"
#include "web/WebFetch.h"

namespace sx {
namespace {

// Only ASCII digits pass, and empty text fails, so a heading line or a code in full-width digits
// is not taken for a region.
bool IsDigits(UnicodeStringView text)
{
    if (text.empty())
        return false;
    for (char16_t c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Clears only the first `columns` columns and leaves the rest of each row as it was. A grid of the
// wrong size is replaced whole, which makes the indexing up to row 499 valid.
void BlankRows(MasterCells& cells, std::size_t columns)
{
    if (cells.size() != static_cast<std::size_t>(kMasterRows + 1))
        cells = EmptyMasterCells();
    for (int row = 1; row <= kMasterRows; ++row)
        for (std::size_t col = 0; col < columns; ++col)
            cells[static_cast<std::size_t>(row)][col].clear();
}

std::vector<UnicodeString> TextLines(const std::string& bytes)
{
    plat::TStringList list;
    list.SetText(plat::Cp932ToUtf16(bytes));
    return list.Lines();
}

} // namespace

int ReadWebEnv(WebEnv& env)
{
    env = {};
    KeyedLineFile file(kWebEnvPath);
    if (file.Read() != SettingsFileState::Read)
        return -1;
    for (int i = 0; i < file.Count(); ++i) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(file.Line(i));
        if (fields.size() < 2)
            continue;
        switch (plat::LeadingInt(fields[0])) {
        // A server text containing this marker is stored as empty, which makes Available() false.
        // If a key occurs twice, the later line wins.
        case 3: env.server = fields[1].find(u"共用サーバ") == UnicodeString::npos ? fields[1] : UnicodeString(); break;
        case 4: env.group = fields[1]; break;
        case 6: env.preferWeb = fields[1] == u"1"; break;
        default: break;
        }
    }
    return 0;
}

bool UsableGroupName(UnicodeStringView group)
{
    return IsSafeLockName(group);
}

std::string RegionFileAddress(const WebEnv& env)
{
    // Nothing is put between server and path, so the server setting has to end in a slash.
    return plat::ToUtf8(env.server + u"user/" + web::PercentEncode(env.group) + u"_TIIKI.txt");
}

std::string RegionUploadAddress(const WebEnv& env)
{
    return plat::ToUtf8(env.server + u"upldtiikifile.php?gpname=" + web::PercentEncode(env.group));
}

int DownloadRegionFile(const WebEnv& env, MasterCells& cells, int* topRow)
{
    if (topRow)
        *topRow = 1;
    if (env.group.empty())
        return kRegionNoGroup;
    if (!UsableGroupName(env.group))
        return kRegionBadGroup;
    // The group checks come before this, so a refused group leaves the grid untouched, while a
    // failed request leaves it blank.
    BlankRows(cells, 5);
    plat::HttpOptions options;
    options.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    options.accept = "text/html, */*";
    options.bypassProxy = true;
    options.maxBodyBytes = kRegionFileBound;
    const plat::HttpResult answer = plat::HttpGet(RegionFileAddress(env), options);
    plat::ForceDirectories(u"C:\\SX4WEBTMP");
    // The last fetch's file is replaced whatever came back, so a failed one leaves no stale copy.
    plat::WriteWholeFile(kFetchedRegionPath, answer.Ok() ? answer.body : std::string());
    if (!answer.Ok())
        return kRegionRequestFailed;
    const std::vector<UnicodeString> lines = TextLines(answer.body);
    if (lines.empty())
        return kRegionNoLines;
    for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kMasterRows); ++i) {
        const std::vector<UnicodeString> fields = plat::SplitCommaText(lines[i]);
        if ((fields.size() != 2 && fields.size() != 3) || !IsDigits(fields[0]))
            continue;
        for (std::size_t col = 0; col < fields.size(); ++col)
            cells[i + 1][col] = fields[col];
    }
    if (topRow && lines.size() > 10)
        *topRow = std::min(static_cast<int>(lines.size()), kMasterRows) - 6;
    return 0;
}

UnicodeString GroupRegionCopyPath(const WebEnv& env)
{
    return u"\\SHELVXGYO\\SXI\\" + env.group + u"_TIIKI.txt";
}

int LoadGroupRegionCopy(const WebEnv& env, MasterCells& cells, int& highest)
{
    highest = 0;
    // Checked before the path is built, because the group name becomes part of a file name.
    if (!UsableGroupName(env.group))
        return kRegionBadGroup;
    KeyedLineFile file(GroupRegionCopyPath(env));
    if (file.Read() != SettingsFileState::Read)
        return -1;
    BlankRows(cells, 2);
    int placed = 0;
    for (int i = 0; i < file.Count(); ++i) {
        if (placed >= kMasterRows)
            break;
        const std::vector<UnicodeString> fields = plat::SplitCommaText(file.Line(i));
        if (fields.size() < 2)
            continue;
        const int code = plat::LeadingInt(fields[0]);
        if (code < 1 || code > kMasterRows)
            continue;
        // The code picks the row, not the line's position, so gaps stay blank and a repeated code
        // overwrites the earlier name. Columns 2 to 4 keep their content.
        cells[static_cast<std::size_t>(code)][0] = fields[0];
        cells[static_cast<std::size_t>(code)][1] = fields[1];
        highest = std::max(highest, code);
        ++placed;
    }
    // Codes 1, 2 and 7 put "8" into row 8; a file without usable lines puts "1" into row 1. With
    // 499 taken there is no row left to number.
    if (highest < kMasterRows)
        cells[static_cast<std::size_t>(highest) + 1][0] = plat::IntToStr(highest + 1);
    return 0;
}

std::vector<UnicodeString> BuildRegionUploadText(const MasterCells& cells)
{
    std::vector<UnicodeString> lines;
    for (int row = 1; row <= kMasterRows; ++row) {
        const MasterRow& r = cells[static_cast<std::size_t>(row)];
        // Unlike a save of the region list, this stops at the first gap: with names in rows 1, 2
        // and 7 only the first two are sent. `cells` must have all 500 rows.
        if (r[1].empty())
            break;
        UnicodeString line;
        for (std::size_t col = 0; col < 5 && !r[col].empty(); ++col)
            line += r[col] + u",";
        lines.push_back(line);
    }
    return lines;
}

int WriteRegionUploadFile(const std::vector<UnicodeString>& lines)
{
    plat::ForceDirectories(u"C:\\SX4WEBTMP");
    return plat::WriteWholeFile(kUploadRegionPath, SettingsFileBytes(lines));
}

} // namespace sx
