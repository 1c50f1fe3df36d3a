/*
 * Runs a catalogue import row by row and builds the texts that report it. Each row is converted,
 * its bibliographic records are stored and then its holdings record is written; only after that is
 * it counted as imported, the catalogue base raised over its number and its index built. If the
 * holdings record fails, the bibliographic records are put back. The hooks supply cells, options
 * and display, while RunCounts carries the highest registered number from the rows to the base
 * raises.
 */
#include "import/ImportRun.h"

#include <exception>
#include <typeinfo>

#include "catalogue/RecordFiles.h"
#include "common/DailyLog.h"
#include "import/FieldMapping.h"

namespace sx::inport {
namespace {

// typeid on a reference to a polymorphic class gives the type of the object itself, so the log
// names the derived exception. The spelling of the name is implementation-defined.
UnicodeString ErrorClassName(const std::exception& e)
{
    return plat::FromUtf8(typeid(e).name());
}

} // namespace

RowRange RunRange(UnicodeStringView startText, UnicodeStringView endText)
{
    RowRange range{plat::LeadingInt(startText), plat::LeadingInt(endText)};
    // The row loop only counts upward, so "9" and "3" have to become 3 to 9 or no row would run.
    if (range.start > range.end)
        std::swap(range.start, range.end);
    return range;
}

int NumberOffset(bool checked, UnicodeStringView offsetText)
{
    return checked ? plat::LeadingInt(offsetText) : 0;
}

int ImportCatalogueRows(int start, int end, const ConversionOptions& options, const RunHooks& hooks,
                        RunCounts& counts)
{
    WriteLogLine(0, u"003", u"053", u"書誌インポート",
                 u"開始=" + plat::IntToStr(start) + u"，終了=" + plat::IntToStr(end));
    CatalogueBase base;
    ReadImportBase(base);
    bool raiseRefused = false;
    // Right after a row registers, before its slow keyword steps: a run cut
    // anywhere between rows then leaves the base over every registered row.
    const auto coverRegistered = [&] {
        if (raiseRefused || ImportBaseCovers(base, counts.highest))
            return;
        // Only -3 stops further raises during the rows. After any other result the next registered
        // row asks again if the base still does not cover the highest number.
        raiseRefused = RaiseImportBase(counts.highest, base) == -3;
    };

    ConvertedRow row;
    int progress = 0;
    for (int r = start; r <= end; ++r) {
        if (hooks.rowStarted)
            hooks.rowStarted(++progress, r);
        if (hooks.stopRequested && hooks.stopRequested())
            break;
        row.Reset();
        // Written to the log as Epos when the row throws: 0 converting, 1 storing the texts, 2
        // writing the holdings record, 5 undoing after that failed, 3 registering, 6 indexing
        // (indexRow may change it), 8 done.
        int step = 0;
        try {
            ConvertRowToRecord([&](int col) { return hooks.cell(col, r); }, options, row);
            const int n = row.registrationNumber;
            const UnicodeString number = plat::IntToStr(n);
            if (row.titleState == 0) {
                // A hook that is not set counts as a refusal. The refused row gets a result line,
                // but stores nothing and changes no count.
                if (!hooks.storeUntitled || !hooks.storeUntitled()) {
                    hooks.result(number + u":空データ登録中止");
                    continue;
                }
                row.basicText += u",$T1［未入力資料］";
                row.perCollectionText += u",$T［未入力資料］";
                row.titleState = 1;
            }
            step = 1;
            StoreOutcome stored;
            const int result = StoreCatalogueRecord(n, row, hooks.overwrite && hooks.overwrite(), &stored);
            // Called for refused and failed rows too. When the store refuses before it composes
            // the texts, those in `stored` are still empty.
            if (hooks.stored)
                hooks.stored(n, stored);
            // The base is raised only past numbers that end the row registered.
            const auto registered = [&] {
                if (n > counts.highest)
                    counts.highest = n;
                coverRegistered();
            };
            // A failed restore leaves the slots other than before the row: say so.
            const auto restoreFailed = [&](int restore) {
                if (restore == 0)
                    return;
                hooks.result(number + u":" + kRestoreFailedLine + u"(" + plat::IntToStr(restore) + u")");
                WriteLogLine(6, u"004", u"654", kRestoreFailedLine, number + u"/" + plat::IntToStr(restore));
            };
            if (result == -2) {
                // The number was registered before this run, so the base must cover it even though
                // the row itself is neither a success nor an error.
                hooks.result(number + u":上書き中止");
                registered();
                continue;
            }
            if (result == 0 || result == 1) {
                step = 2;
                const int holdings = WriteImportHoldingsRecord(n, row);
                if (holdings != 0) {
                    // Without its holdings record no program finds the book:
                    // the row fails and its records go back to what they were.
                    step = 5;
                    hooks.result(number + u":Reroved記録失敗(" + plat::IntToStr(holdings) + u")");
                    // `failures` is left alone: it counts the rows whose bibliographic records
                    // were not stored. `errors` takes in both kinds and the exceptions.
                    ++counts.holdingsErrors;
                    ++counts.errors;
                    restoreFailed(RestoreCatalogueRecords(n, stored.replaced));
                    continue;
                }
                step = 3;
                hooks.result(number + u":登録成功");
                ++counts.successes;
                ++counts.imported;
                registered();
                if (hooks.buildIndex && hooks.buildIndex() && hooks.indexRow) {
                    step = 6;
                    // If this throws, the row stays registered and counted as imported, and the
                    // catch below adds an error for it as well.
                    hooks.indexRow(n, row, step);
                }
            } else {
                hooks.result(number + u":登録失敗(" + plat::IntToStr(result) + u")");
                ++counts.failures;
                ++counts.errors;
                restoreFailed(stored.restoreResult);
            }
            step = 8;
        } catch (const std::exception& e) {
            // An exception ends its row only, and the loop goes on with the next one. Types not
            // derived from std::exception are not caught here and end the run.
            WriteLogLine(6, u"004", u"652", u"書誌変換失敗",
                         plat::IntToStr(row.registrationNumber) + u"/Epos=" + plat::IntToStr(step) + u"/Err=" +
                             ErrorClassName(e));
            ++counts.errors;
        }
    }

    // raiseRefused is not looked at here, so a raise refused during the rows gets one last try. A
    // highest of 0, with no row registered, counts as covered and raises nothing.
    if (!ImportBaseCovers(base, counts.highest))
        RaiseImportBase(counts.highest, base);
    WriteLogLine(8, u"005", u"309", u"インポート結果",
                 u"成功＝" + plat::IntToStr(counts.successes) + u"／失敗=" + plat::IntToStr(counts.failures) +
                     u"/エラー=" + plat::IntToStr(counts.holdingsErrors));
    if (counts.holdingsErrors > 0)
        WriteLogLine(6, u"006", u"653", u"インポート失敗を記録", plat::IntToStr(counts.holdingsErrors));
    return 0;
}

UnicodeString CompletionDetail(int kind, int imported, int errors)
{
    UnicodeString label;
    switch (kind) {
    case kKindCatalogue: label = u"書誌データインポート,"; break;
    case kKindOrders: label = u"発注データインポート,"; break;
    case kKindUsers: label = u"利用者データインポート,"; break;
    case kKindLending: label = u"貸出データインポート,"; break;
    default: break;
    }
    // An unknown kind leaves the label empty, so 12 and 1 give "12,1", while kKindUsers gives
    // "利用者データインポート,12,1".
    return label + plat::IntToStr(imported) + u"," + plat::IntToStr(errors);
}

UnicodeString ClosingMessage(int imported, int errors)
{
    return plat::IntToStr(imported) + u" 件インポートしました。\n" + plat::IntToStr(errors) +
           u" 件のエラーが発生しました。";
}

} // namespace sx::inport
