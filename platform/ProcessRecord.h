#pragma once
// A record this process keeps of itself in a folder of this PC's own (drive
// C): one file, opened once and held open under its advisory lock for the
// life of the process, appended to line by line. The kernel lets the lock go
// when the process ends, however it ends, so a record whose lock can be had
// is the record of a process that has ended (an exec of another program ends
// the record too: it is not inherited across exec). No other PC shares the
// folder, and a file's own lock holds on this PC's own disk.
//
// The appends cost one write() each: no open, no sync. A kill loses nothing
// written; a power cut may, and then the record says less than was done.
// Nothing here counts as a write of the fault seams of the file layer: a
// record that cannot be kept is no failure of the work it describes.
#include <functional>
#include <string>
#include <string_view>
#include "platform/UnicodeString.h"

namespace plat {

class ProcessRecord {
public:
    ProcessRecord() = default;
    ~ProcessRecord();
    ProcessRecord(const ProcessRecord&) = delete;
    ProcessRecord& operator=(const ProcessRecord&) = delete;

    // Makes this process's record in `folder` (a system path; made when
    // missing). False when it cannot be made: nothing is then recorded.
    bool Open(UnicodeStringView folder);
    bool IsOpen() const { return m_fd >= 0; }
    // One write of `bytes` at the end; false when it could not be written whole.
    bool Append(std::string_view bytes);
    // The record made to say `bytes` alone, once appends have grown it.
    bool Rewrite(std::string_view bytes);
    // Removes the record (at a normal end with nothing left to say).
    void Remove();
    // Lets go of a record inherited from the process this one was forked
    // from: it stays that process's.
    void Forget();
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// What a look at another record found.
enum class RecordState { Live, Ended };

// Each record of `folder` but `own`: `seen` gets its state and
// its content. For an ended record `seen` runs under its lock, so no other
// process works on it meanwhile, and its answer says what becomes of it:
// the bytes to keep (the record rewritten with them), or nothing (an empty
// string: the record is removed). For a live one the answer is ignored.
// A record that cannot be read is passed over.
void VisitRecords(UnicodeStringView folder,
                  const std::function<std::string(RecordState state, const std::string& content)>& seen,
                  const ProcessRecord* own);

} // namespace plat
