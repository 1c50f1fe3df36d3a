/*
 * Turns a shortcut description into a desktop entry file and marks it executable. The target is
 * the folder passed in or, failing that, the one found from the user's environment and
 * user-dirs.dirs. Text passes through two layers of escaping, one for the words of the command
 * line and one for each string value, and their order matters.
 */
#include "settings/DesktopShortcut.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/FileIO.h"
#include "platform/Process.h"

namespace fs = std::filesystem;

namespace sx {

namespace {

// An unset variable reads as empty, because a std::string must not be built from a null pointer.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The desktop entry rule for string values: backslash and line breaks escaped.
std::string EscapeValue(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // Only a blank at the very start needs escaping: blanks after the "=" are ignored by
        // readers of the format, so it would be lost.
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

// One Exec word: quoted when it holds a reserved character, with ", `, $ and
// \ escaped inside the quotes; "%" doubled so it is no field code.
std::string ExecWord(std::string_view word)
{
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty word is quoted as well, otherwise it would vanish from the command line.
    const bool quote = word.empty() || word.find_first_of(reserved) != std::string_view::npos;
    std::string out;
    if (quote)
        out += '"';
    for (char c : word) {
        // For example, the word a $b becomes "a \$b", quotes included.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    if (quote)
        out += '"';
    return out;
}

// `$HOME/x` or an absolute path from a user-dirs.dirs value; empty otherwise.
fs::path UserDirValue(std::string value, const std::string& home)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    // $HOME is the one variable expanded. With a home of /home/u, "$HOME/Desk" loses its first
    // five characters and gives /home/u/Desk. A relative path gives an empty result.
    if (value.rfind("$HOME", 0) == 0) {
        if (home.empty())
            return {};
        return fs::path(home + value.substr(5));
    }
    if (!value.empty() && value.front() == '/')
        return fs::path(value);
    return {};
}

} // namespace

fs::path DesktopFolder()
{
    const std::string home = Env("HOME");
    std::string config = Env("XDG_CONFIG_HOME");
    // The default applies only when XDG_CONFIG_HOME is unset or empty, so the file can still be
    // found without a home folder.
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (!config.empty()) {
        std::string bytes;
        if (plat::ReadWholeFile(plat::FromUtf8(config + "/user-dirs.dirs"), bytes) == 0) {
            fs::path found;
            std::size_t start = 0;
            while (start < bytes.size()) {
                std::size_t end = bytes.find('\n', start);
                // A last line without a line break runs to the end of the bytes; start then passes
                // the size and the loop ends.
                if (end == std::string::npos)
                    end = bytes.size();
                std::string line = bytes.substr(start, end - start);
                start = end + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                const std::string key = "XDG_DESKTOP_DIR=";
                // The key must start the line, so lines commented out with "#" do not match. A
                // last value that is refused empties the result again, and $HOME/Desktop is used.
                if (line.rfind(key, 0) == 0)
                    found = UserDirValue(line.substr(key.size()), home); // the last line wins
            }
            if (!found.empty())
                return found;
        }
    }
    if (home.empty())
        return {};
    return fs::path(home) / "Desktop";
}

std::string DesktopFileName(UnicodeStringView name)
{
    UnicodeString safe;
    // A "/" would make the rest of the name a path below the folder: "A/B" becomes "A_B.desktop".
    for (char16_t c : name)
        safe += (c == u'/' || c < 32 || c == 0x7F) ? u'_' : c;
    if (safe.empty() || safe == u"." || safe == u"..")
        safe = u"shortcut";
    return plat::ToUtf8(safe) + ".desktop";
}

std::string DesktopEntryText(const DesktopShortcut& shortcut)
{
    std::string exec = ExecWord(shortcut.program);
    for (const UnicodeString& word : plat::SplitArguments(shortcut.argument))
        exec += " " + ExecWord(plat::ToUtf8(word));

    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + EscapeValue(plat::ToUtf8(shortcut.name)) + "\n";
    if (!shortcut.comment.empty())
        text += "Comment=" + EscapeValue(plat::ToUtf8(shortcut.comment)) + "\n";
    // Escaped a second time on purpose: readers undo the value's escapes first and the quoting
    // after that, so \$ from ExecWord is stored as \\$.
    text += "Exec=" + EscapeValue(exec) + "\n";
    if (!shortcut.workingFolder.empty())
        text += "Path=" + EscapeValue(shortcut.workingFolder) + "\n";
    text += "Terminal=false\n";
    return text;
}

int MakeDesktopShortcut(const DesktopShortcut& shortcut, fs::path* written, const fs::path& folder)
{
    const fs::path target = folder.empty() ? DesktopFolder() : folder;
    // A relative folder is refused too, since it would depend on the current directory.
    if (target.empty() || !target.is_absolute())
        return ENOENT;
    const UnicodeString folderText = plat::FromUtf8(target.string());
    if (int err = plat::ForceDirectories(folderText); err != 0)
        return err;
    const fs::path file = target / DesktopFileName(shortcut.name);
    // Set before the write, so the caller has the path even when writing fails.
    if (written)
        *written = file;
    if (int err = plat::WriteWholeFile(plat::FromUtf8(file.string()), DesktopEntryText(shortcut)); err != 0)
        return err;
    // Desktops start only entries marked executable (trusted) from the desktop folder.
    std::error_code ec;
    // The execute bits are added to the permissions already there. With the error code argument a
    // failure is returned, not thrown, and the written file stays.
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add,
                    ec);
    return ec ? ec.value() : 0;
}

} // namespace sx
