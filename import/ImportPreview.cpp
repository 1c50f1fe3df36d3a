/*
 * Reads an import file into records and cells for a preview grid, and works out where the rows to
 * import end. LoadImportFile takes the lines through JoinRecordLines and then each record through
 * RecordCells, which marks the blanks before it splits. The end-row searches read first cells
 * through a callback instead, so they go by what the callback returns and not by the loaded file.
 */
#include "import/ImportPreview.h"

#include "common/LockFiles.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::inport {

UnicodeString MarkBlanks(UnicodeStringView text)
{
    UnicodeString out(text);
    if (out.empty())
        return out;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == u' ')
            out[i] = kBlankMarker;
    }
    return out;
}

std::vector<UnicodeString> JoinRecordLines(const std::vector<UnicodeString>& rawLines)
{
    std::vector<UnicodeString> records;
    UnicodeString pending;
    int markers = 0;
    for (const UnicodeString& raw : rawLines) {
        UnicodeString line = MarkBlanks(raw);
        if (line.find(u"v;") != UnicodeString::npos) {
            ++markers;
            if (!pending.empty())
                records.push_back(std::move(pending));
            pending = std::move(line);
        } else {
            // The marker line itself gets no comma: "v;1", "a" and "b" become the one record
            // "v;1a,b,".
            pending += line;
            pending += u',';
        }
    }
    if (markers == 0)
        return rawLines;
    if (!pending.empty())
        records.push_back(std::move(pending));
    return records;
}

std::vector<UnicodeString> RecordCells(UnicodeStringView record)
{
    // Marking again matters for joined records: a blank that ended a raw line was left alone then
    // and may now stand inside the record.
    return plat::SplitCommaText(MarkBlanks(record));
}

UnicodeString PreviewHeader(int col)
{
    return u"   " + plat::IntToStr(col);
}

int LoadImportFile(UnicodeStringView path, ImportFile& out)
{
    plat::TStringList lines;
    const int err = lines.LoadFromFile(path);
    // Only a name that is not there is no such file; any other failure is told as it is.
    if (err == ENOENT)
        return kNoSuchFile;
    if (err != 0) {
        out.errorCode = err;
        return kUnreadable;
    }
    if (lines.CutAtNul()) {
        out.errorCode = kErrDamagedFile;
        return kDamaged;
    }
    if (lines.Count() == 0)
        return kNoData;
    // Built aside first, so a failed load changes nothing in `out` but its errorCode; the move at
    // the end also clears an old errorCode.
    ImportFile loaded;
    loaded.records = JoinRecordLines(lines.Lines());
    loaded.cells.reserve(loaded.records.size());
    for (const UnicodeString& record : loaded.records)
        loaded.cells.push_back(RecordCells(record));
    out = std::move(loaded);
    return kLoaded;
}

int EndRowFromStart(int start, const FirstCell& firstCell)
{
    // With first cells 1, 2 and 0 in rows 3, 4 and 5, a start of 3 gives 4.
    for (int row = start; row <= kLastShownRow; ++row) {
        if (plat::LeadingInt(firstCell(row)) == 0)
            return row - 1;
    }
    return start;
}

int EndRowForAllData(const FirstCell& firstCell)
{
    // Unlike EndRowFromStart, a first cell of "0" does not end the data here. An empty row 1 gives
    // 0.
    for (int row = 1; row <= kLastShownRow; ++row) {
        if (firstCell(row).empty())
            return row - 1;
    }
    return kLastShownRow;
}

UnicodeString RowLabel(int row)
{
    return plat::IntToStr(row) + u"行";
}

} // namespace sx::inport
