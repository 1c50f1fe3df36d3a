/*
 * Holds a settings file as a list of lines, each with its decoded text and, while unchanged, its
 * original bytes and line end. Read fills the list, the key methods look up or edit lines by their
 * first field, and Bytes puts the file together again. Write saves under a lock what the object
 * holds, while Update takes the lock before reading and keeps it until the write is done. An
 * Unreadable state blocks both from writing.
 */
#include "settings/KeyedLineFile.h"

#include <algorithm>
#include <cerrno>

#include "common/LockFiles.h"
#include "common/SharedFileLock.h"
#include "common/TerminalSettings.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace sx {
namespace {

// False for a line that SplitKeyedLine does not accept as keyed; callers then pass over it, so
// such lines survive edits by key.
bool KeyOf(const UnicodeString& text, int& key)
{
    std::vector<UnicodeString> fields;
    return SplitKeyedLine(text, key, fields);
}

bool NeedsQuotes(UnicodeStringView field)
{
    // Blanks and control characters count as well as commas and quotes. An empty field needs none.
    return std::any_of(field.begin(), field.end(),
                       [](char16_t c) { return c == u',' || c == u'"' || c <= u' ' || c == 0x7F; });
}

} // namespace

UnicodeString JoinKeyedFields(const std::vector<UnicodeString>& fields)
{
    UnicodeString line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        const UnicodeString& field = fields[i];
        if (!NeedsQuotes(field)) {
            line += field;
            continue;
        }
        line += u'"';
        // A quote inside a quoted field is doubled: the fields 1, A B and C"D become 1,"A
        // B","C""D".
        for (char16_t c : field) {
            if (c == u'"')
                line += u'"';
            line += c;
        }
        line += u'"';
    }
    return line;
}

std::string SettingsFileBytes(const std::vector<UnicodeString>& lines)
{
    std::string bytes;
    for (const UnicodeString& line : lines) {
        bytes += plat::Utf16ToCp932(line);
        bytes += "\r\n";
    }
    return bytes;
}

KeyedLineFile::KeyedLineFile(UnicodeStringView systemPath) : m_path(systemPath) {}

// The bytes and line end stay empty; the changed mark makes Bytes encode the text instead of using
// them.
KeyedLineFile::Entry KeyedLineFile::NewLine(UnicodeStringView text)
{
    Entry entry;
    entry.text = UnicodeString(text);
    entry.changed = true;
    return entry;
}

void KeyedLineFile::Parse(std::string_view bytes)
{
    m_lines.clear();
    std::size_t start = 0;
    // CP932's trail bytes never take the values of CR or LF, so the bytes can
    // be cut into lines before they are decoded.
    while (start < bytes.size()) {
        // Example: "1,A" CR LF CR "2,B" gives three entries: 1,A ended by CR LF, an empty one
        // ended by CR, and 2,B with no end. A line break at the very end of the file adds no empty
        // entry.
        std::size_t stop = bytes.find_first_of("\r\n", start);
        Entry entry;
        if (stop == std::string_view::npos) {
            entry.bytes = std::string(bytes.substr(start));
            start = bytes.size();
        } else {
            entry.bytes = std::string(bytes.substr(start, stop - start));
            // CR LF has to be taken as one end; cut at the CR alone, the LF would make an extra
            // empty line.
            const std::size_t endLength =
                bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n' ? 2 : 1;
            entry.end = std::string(bytes.substr(stop, endLength));
            start = stop + endLength;
        }
        entry.text = plat::Cp932ToUtf16(entry.bytes);
        m_lines.push_back(std::move(entry));
    }
}

SettingsFileState KeyedLineFile::Read()
{
    // Emptied before reading, so a failed read cannot leave the lines of an earlier one behind.
    m_lines.clear();
    m_error = 0;
    std::string bytes;
    const int err = plat::ReadWholeFile(m_path, bytes, plat::kSettingsFileBound);
    if (err == ENOENT) {
        m_state = SettingsFileState::Missing;
    } else if (err != 0) {
        m_state = SettingsFileState::Unreadable;
        m_error = err;
    } else {
        m_state = SettingsFileState::Read;
        Parse(bytes);
    }
    return m_state;
}

SettingsFileState KeyedLineFile::ReadOrCreate(const std::vector<UnicodeString>& defaults, bool* created)
{
    if (created)
        *created = false;
    if (Read() == SettingsFileState::Missing) {
        // Exclusive create fails with EEXIST when the name has come into being since the first
        // read, so the other file is never overwritten.
        const int err = plat::CreateExclusive(m_path, SettingsFileBytes(defaults));
        if (created)
            *created = err == 0;
        // Ours, or the one another PC made at the same moment.
        if (Read() == SettingsFileState::Missing && err == EEXIST) {
            // The name is taken but does not open: a link to nowhere.
            m_state = SettingsFileState::Unreadable;
            m_error = ENOENT;
        }
    }
    if (m_state == SettingsFileState::Unreadable)
        ShowReadError();
    return m_state;
}

void KeyedLineFile::ShowReadError() const
{
    if (m_state == SettingsFileState::Unreadable)
        ShowFileError(m_path, m_error, false);
}

plat::TStringList KeyedLineFile::Lines() const
{
    plat::TStringList lines;
    for (const Entry& entry : m_lines)
        lines.Add(entry.text);
    return lines;
}

bool KeyedLineFile::Has(int key) const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [key](const Entry& entry) {
        int k = 0;
        return KeyOf(entry.text, k) && k == key;
    });
}

std::vector<UnicodeString> KeyedLineFile::Fields(int key) const
{
    // Searched from the end, so with "3,A" and later "3,B" the result comes from "3,B".
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        int k = 0;
        std::vector<UnicodeString> fields;
        if (SplitKeyedLine(it->text, k, fields) && k == key)
            return fields;
    }
    return {};
}

UnicodeString KeyedLineFile::Field(int key, int field) const
{
    const std::vector<UnicodeString> fields = Fields(key);
    // A key without a line has no fields, so it gives an empty string as well.
    return field >= 0 && static_cast<std::size_t>(field) < fields.size() ? fields[field] : UnicodeString();
}

void KeyedLineFile::SetField(int key, int field, UnicodeStringView value)
{
    // Field 0 is the key itself; writing it here would move the line to another key.
    if (field < 1)
        return;
    const std::size_t index = static_cast<std::size_t>(field);
    bool found = false;
    for (Entry& entry : m_lines) {
        int k = 0;
        std::vector<UnicodeString> fields;
        if (!SplitKeyedLine(entry.text, k, fields) || k != key)
            continue;
        found = true;
        // Missing fields in between become empty: setting field 3 of "4,A" to X gives "4,A,,X".
        if (fields.size() <= index)
            fields.resize(index + 1);
        // This also holds for an empty value in a field the line never had: the padded copy is
        // dropped and the line stays short.
        if (fields[index] == value)
            continue; // unchanged: the line keeps its bytes
        fields[index] = UnicodeString(value);
        entry.text = JoinKeyedFields(fields);
        entry.changed = true;
    }
    if (!found) {
        // For key 4 and field 3 the appended line is "4,,,X".
        std::vector<UnicodeString> fields(index + 1);
        fields[0] = plat::IntToStr(key);
        fields[index] = UnicodeString(value);
        m_lines.push_back(NewLine(JoinKeyedFields(fields)));
    }
}

void KeyedLineFile::SetLine(int key, UnicodeStringView line)
{
    for (Entry& entry : m_lines) {
        int k = 0;
        if (KeyOf(entry.text, k) && k == key) {
            // The same text keeps the entry, and with it the original bytes and line end.
            if (entry.text != line)
                entry = NewLine(line);
            return;
        }
    }
    m_lines.push_back(NewLine(line));
}

void KeyedLineFile::RemoveKey(int key)
{
    std::erase_if(m_lines, [key](const Entry& entry) {
        int k = 0;
        return KeyOf(entry.text, k) && k == key;
    });
}

void KeyedLineFile::AddLine(UnicodeStringView line)
{
    m_lines.push_back(NewLine(line));
}

void KeyedLineFile::Replace(const plat::TStringList& lines)
{
    Replace(lines.Lines());
}

void KeyedLineFile::Replace(const std::vector<UnicodeString>& lines)
{
    m_lines.clear();
    for (const UnicodeString& line : lines)
        m_lines.push_back(NewLine(line));
}

void KeyedLineFile::Replace(const std::vector<UnicodeString>& lines, const std::vector<int>& from)
{
    // The old entries are moved aside because the new list is built in m_lines while still copying
    // from them.
    std::vector<Entry> old = std::move(m_lines);
    m_lines.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A `from` shorter than `lines` counts the rest as new lines.
        const int at = i < from.size() ? from[i] : -1;
        if (at >= 0 && static_cast<std::size_t>(at) < old.size() && !old[static_cast<std::size_t>(at)].changed &&
            old[static_cast<std::size_t>(at)].text == lines[i])
            m_lines.push_back(old[static_cast<std::size_t>(at)]);
        else
            m_lines.push_back(NewLine(lines[i]));
    }
}

std::string KeyedLineFile::Bytes() const
{
    std::string bytes;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Entry& entry = m_lines[i];
        if (entry.changed) {
            bytes += plat::Utf16ToCp932(entry.text);
            bytes += "\r\n";
            continue;
        }
        // The stored bytes go out without being encoded again, so anything that decoding and
        // encoding would alter stays as it was.
        bytes += entry.bytes;
        // A last line without an end gets one when lines follow it now.
        bytes += entry.end.empty() && i + 1 < m_lines.size() ? std::string("\r\n") : entry.end;
    }
    return bytes;
}

// The caller must already hold whatever lock the file needs; nothing is locked here.
int KeyedLineFile::WriteHeld() const
{
    if (m_state == SettingsFileState::Unreadable)
        return m_error;
    // What stands at the name now may have changed since it was read.
    std::string now;
    // Only the result matters, the content read is discarded: this finds out whether the name can
    // be read now. ENOENT is accepted because the write may create the file.
    const int probe = plat::ReadWholeFile(m_path, now, plat::kSettingsFileBound);
    if (probe != 0 && probe != ENOENT)
        return probe;
    return plat::WriteWholeFile(m_path, Bytes());
}

int KeyedLineFile::Write(const SettingsLock& lock) const
{
    if (m_state == SettingsFileState::Unreadable)
        return m_error;
    // The guard takes a lock only when one is needed and has a name. It lives until the function
    // returns, so the lock covers the probe and the write.
    const SharedFileLock guard(lock.name, lock.owner, lock.needed && !lock.name.empty());
    if (!guard.Taken())
        return kSettingsLockRefused;
    return WriteHeld();
}

int KeyedLineFile::Update(UnicodeStringView systemPath, const SettingsLock& lock,
                          const std::function<void(KeyedLineFile&)>& change, const std::vector<UnicodeString>* defaults)
{
    // Declared outside the inner block so that its error can still be shown after the guard is
    // gone.
    KeyedLineFile file(systemPath);
    {
        const SharedFileLock guard(lock.name, lock.owner, lock.needed && !lock.name.empty());
        if (!guard.Taken())
            return kSettingsLockRefused;
        // Read only after the lock is taken, so `change` works on the content as the last writer
        // left it.
        switch (file.Read()) {
        case SettingsFileState::Unreadable: break;
        case SettingsFileState::Missing:
            if (!defaults)
                return kSettingsFileMissing;
            // The state stays Missing here, which WriteHeld accepts, so the defaults as edited by
            // `change` become the new file.
            file.Replace(*defaults);
            [[fallthrough]];
        // `change` runs while the lock is held, so other PCs wait for as long as it takes. Only
        // the Unreadable case leaves the switch without returning.
        case SettingsFileState::Read: change(file); return file.WriteHeld();
        }
    }
    // Told once the lock is let go: no other PC waits on it behind the box.
    file.ShowReadError();
    return file.Error();
}

} // namespace sx
