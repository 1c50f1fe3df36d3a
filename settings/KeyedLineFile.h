#pragma once
// The suite's settings files: CP932 text, one comma-separated line per
// setting, keyed by the number in its first field. Readers take the lines in
// any order and a missing line keeps its default. A file is read whole,
// changed line by line and written whole (temporary file and rename) under
// its lock. Lines nobody changed go back byte for byte as read, so the lines
// a program does not know, comments, their order and their line ends survive
// a writer that knows only some of the keys; a changed or added line ends
// with CR LF.
//
// "Missing" is only a name that does not exist at all. A name that exists but
// cannot be read (no rights, a FIFO, a dangling link, a folder, an I/O error,
// too large) is never taken for missing and never written over.
#include <functional>
#include <string>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

// Who may write a file: the lock's name ("" for a file of this PC alone), the
// owner written into the lock file (this terminal's number) and whether the
// lock mode asks for the lock at all.
struct SettingsLock {
    UnicodeString name;
    int owner = 0;
    bool needed = false;

    static SettingsLock None() { return {}; }
    // A shared file's lock, taken when the lock mode read at start is above 0.
    static SettingsLock Shared(UnicodeStringView name, int owner, int lockMode)
    {
        return {UnicodeString(name), owner, lockMode > 0};
    }
};

enum class SettingsFileState { Missing, Unreadable, Read };

enum : int {
    kSettingsLockRefused = -1, // the lock was not obtained: nothing was written
    kSettingsFileMissing = -2, // an update that needs the file found none
};

class KeyedLineFile {
public:
    explicit KeyedLineFile(UnicodeStringView systemPath);

    const UnicodeString& Path() const { return m_path; }
    SettingsFileState State() const { return m_state; }
    // The errno of an Unreadable file, else 0.
    int Error() const { return m_error; }

    // Reads the file whole, quietly. Unreadable leaves the content empty.
    SettingsFileState Read();
    // Read, and a missing file created holding `defaults` by exclusive create
    // (a file another PC creates at the same moment is read, not replaced),
    // then read. `created` tells that these defaults were written. Missing:
    // the file could not be created either. Unreadable: the platform's file
    // error has been shown.
    SettingsFileState ReadOrCreate(const std::vector<UnicodeString>& defaults, bool* created = nullptr);
    // The platform's file error (reading) of an Unreadable file.
    void ShowReadError() const;

    // ---- the lines as the readers take them
    int Count() const { return static_cast<int>(m_lines.size()); }
    const UnicodeString& Line(int index) const { return m_lines.at(static_cast<std::size_t>(index)).text; }
    plat::TStringList Lines() const;

    // ---- keyed lines: field 0's leading integer of a line of two fields or more
    bool Has(int key) const;
    // The fields of the key's last line (a later line overrides an earlier
    // one, as the readers take them); empty when the key has no line.
    std::vector<UnicodeString> Fields(int key) const;
    // Field `field` of that line ("" when there is none).
    UnicodeString Field(int key, int field) const;
    // Sets field `field` (1 and on; field 0 is the key) in every line of the
    // key, so no reader sees the old value; each such line is built again from
    // its fields, quoted where the comma-text rule needs it. A key without a
    // line gets one appended, empty fields in between.
    void SetField(int key, int field, UnicodeStringView value);
    // Replaces the key's first line by `line`, or appends it when the key has none.
    void SetLine(int key, UnicodeStringView line);
    // Drops every line of the key.
    void RemoveKey(int key);
    void AddLine(UnicodeStringView line);
    // The whole content, for writers that rebuild a file from a page.
    void Replace(const plat::TStringList& lines);
    void Replace(const std::vector<UnicodeString>& lines);
    // The same, for a writer that rebuilds every line: line i that comes from
    // line from[i] as read (-1 for a new one) and still has its text keeps
    // that line's bytes and line end.
    void Replace(const std::vector<UnicodeString>& lines, const std::vector<int>& from);

    // What a write puts into the file.
    std::string Bytes() const;

    // Writes the content whole under `lock`: 0; kSettingsLockRefused with the
    // file untouched; or the errno of the failure, the old file kept. Never
    // over a file that could not be read: one this object found Unreadable
    // (its errno), or one that cannot be read now (a link left dangling, a
    // FIFO or folder put in its place since).
    int Write(const SettingsLock& lock) const;

    // Reads the file under `lock`, lets `change` edit it and writes it back:
    // for a writer that changes some lines of a shared file, so a change
    // another PC made meanwhile to other lines stays. A missing file starts
    // from `defaults`, or, without them, gives kSettingsFileMissing and is
    // not created. 0; kSettingsLockRefused; kSettingsFileMissing; or an errno:
    // of an unreadable file (its file error shown, `change` not called) or
    // of the failed write.
    static int Update(UnicodeStringView systemPath, const SettingsLock& lock,
                      const std::function<void(KeyedLineFile&)>& change,
                      const std::vector<UnicodeString>* defaults = nullptr);

private:
    struct Entry {
        std::string bytes; // as read, without the line end (unchanged lines only)
        std::string end;   // the line end as read: CR LF, LF, CR, or none at the file's end
        UnicodeString text;
        bool changed = false;
    };
    static Entry NewLine(UnicodeStringView text);
    int WriteHeld() const;
    void Parse(std::string_view bytes);

    UnicodeString m_path;
    SettingsFileState m_state = SettingsFileState::Missing;
    int m_error = 0;
    std::vector<Entry> m_lines;
};

// The bytes of a file holding `lines`, each ended by CR LF.
std::string SettingsFileBytes(const std::vector<UnicodeString>& lines);

// Fields joined by commas, each quoted where the comma-text rule would
// otherwise split it, so the line reads back as the same fields.
UnicodeString JoinKeyedFields(const std::vector<UnicodeString>& fields);

} // namespace sx
