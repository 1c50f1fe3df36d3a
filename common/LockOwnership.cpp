#include "common/LockOwnership.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "common/GlobalState.h"
#include "platform/Encoding.h"
#include "platform/ProcessRecord.h"
#include "platform/UnicodeString.h"

namespace sx {
namespace {

constexpr UnicodeStringView kRecordFolder = kLockRecordFolder;
// A record is rewritten to what it says now once its lines have grown past this.
constexpr std::size_t kRewriteAfter = 64 * 1024;

// Bumped in a forked child: what the parent took and recorded stays the parent's.
std::atomic<unsigned> g_forks{0};

struct OwnTakes {
    std::set<std::pair<UnicodeString, int>> locks; // name and owner number
    std::set<UnicodeString> names;                 // the names the record says are held
    std::set<int> menus;
    std::set<UnicodeString> mends; // locks whose guarded work is to be mended
    std::map<UnicodeString, TakeProof> proofs; // of the names held
    // A take under way of a name held already: the proof it held before.
    std::map<UnicodeString, std::optional<TakeProof>> proofsBefore;
    // Names of takes forgotten as no longer told this process's: their lines stay.
    std::set<UnicodeString> forgotten;
    std::shared_ptr<plat::ProcessRecord> record;
    bool recordTried = false;
    std::size_t recordBytes = 0;
    // A write of the record failed where no place could take it: the record
    // says less than this process holds until a rewrite gets through.
    bool recordShort = false;
    int folderError = 0;
    int fallbackError = 0;
    unsigned forks = 0;
};

// The record of this process, whichever state a test put back: the one
// open file is closed only by its last holder.
plat::ProcessRecord* g_openRecord = nullptr;

void ForgetInChild()
{
    g_forks.fetch_add(1, std::memory_order_relaxed);
    // The parent's record stays locked by the parent alone.
    if (g_openRecord)
        g_openRecord->Forget();
}

OwnTakes& Takes()
{
    static OwnTakes takes;
    static OwnTakes& registered = RegisteredGlobal(takes);
    static std::once_flag atFork;
    std::call_once(atFork, [] { ::pthread_atfork(nullptr, nullptr, ForgetInChild); });
    if (takes.forks != g_forks.load(std::memory_order_relaxed)) {
        takes = OwnTakes{};
        takes.forks = g_forks.load(std::memory_order_relaxed);
    }
    return registered;
}

// A normal end that holds nothing leaves no record; one that still holds
// locks leaves it for the next start to free them.
void RemoveRecordIfEmpty()
{
    OwnTakes& takes = Takes();
    if (!g_openRecord || !takes.names.empty() || !takes.menus.empty() || !takes.mends.empty())
        return;
    g_openRecord->Remove();
    // A note after the end opens a record anew rather than write into a removed one.
    takes.record.reset();
    takes.recordTried = false;
}

std::string Line(char kind, UnicodeStringView text)
{
    std::string line(1, kind);
    line += plat::ToUtf8(text);
    line += '\n';
    return line;
}

std::string ProofLine(UnicodeStringView name, const TakeProof& proof)
{
    std::string line = "=" + plat::ToUtf8(name);
    if (!proof.line.empty())
        return line + " #" + proof.line + "\n";
    for (const plat::FileIdentity& f : proof.files)
        line += " " + std::to_string(f.device) + " " + std::to_string(f.inode) + " " + std::to_string(f.modifiedNs) +
                " " + std::to_string(f.size) + " " + (f.inodePerName ? "0" : "1");
    return line + "\n";
}

// A proof line's text after its name; nothing when it says nothing this build reads.
std::optional<TakeProof> ParseProof(std::string_view text)
{
    TakeProof proof;
    if (!text.empty() && text[0] == '#') {
        proof.line = std::string(text.substr(1));
        if (proof.line.empty() || proof.line.find(' ') != std::string::npos)
            return std::nullopt;
        return proof;
    }
    const std::string copy(text);
    const char* at = copy.c_str();
    while (*at) {
        unsigned long long device = 0, inode = 0;
        long long ns = 0, size = -1;
        int inodeTells = -1;
        int used = 0;
        if (std::sscanf(at, "%llu %llu %lld %lld %d%n", &device, &inode, &ns, &size, &inodeTells, &used) != 5 ||
            size < 0 || (inodeTells != 0 && inodeTells != 1) || (at[used] != '\0' && at[used] != ' '))
            return std::nullopt;
        plat::FileIdentity f;
        f.device = device;
        f.inode = inode;
        f.modifiedNs = ns;
        f.size = size;
        f.inodePerName = inodeTells == 0;
        proof.files.push_back(f);
        at += used;
        while (*at == ' ')
            ++at;
    }
    if (proof.files.empty())
        return std::nullopt;
    return proof;
}

std::string Says(const std::set<UnicodeString>& locks, const std::set<int>& menus, const std::set<UnicodeString>& mends,
                 const std::map<UnicodeString, TakeProof>& proofs = {})
{
    std::string bytes;
    for (const UnicodeString& lock : locks) {
        bytes += Line('+', lock);
        if (const auto proof = proofs.find(lock); proof != proofs.end())
            bytes += ProofLine(lock, proof->second);
    }
    for (int menu : menus)
        bytes += "m+" + std::to_string(menu) + "\n";
    for (const UnicodeString& lock : mends)
        bytes += Line('!', lock);
    return bytes;
}

bool OpenRecord(OwnTakes& takes)
{
    if (takes.record || takes.recordTried)
        return takes.record != nullptr;
    takes.recordTried = true;
    auto* record = new plat::ProcessRecord;
    const bool opened = record->Open(kRecordFolder);
    takes.folderError = record->FolderError();
    takes.fallbackError = record->FallbackError();
    if (!opened) {
        delete record;
        return false;
    }
    g_openRecord = record;
    takes.record = std::shared_ptr<plat::ProcessRecord>(record, [](plat::ProcessRecord* r) {
        if (g_openRecord == r)
            g_openRecord = nullptr;
        delete r;
    });
    takes.recordBytes = 0;
    return true;
}

void Record(OwnTakes& takes, const std::string& line)
{
    if (!OpenRecord(takes))
        return;
    // Grown long, or short of a line a failed write lost: said anew whole.
    const bool whole = takes.recordShort || takes.recordBytes + line.size() > kRewriteAfter;
    const std::string now = whole ? Says(takes.names, takes.menus, takes.mends, takes.proofs) : std::string();
    if (whole ? takes.record->Rewrite(now) : takes.record->Append(line)) {
        takes.recordBytes = whole ? now.size() : takes.recordBytes + line.size();
        takes.recordShort = false;
        return;
    }
    // Drive C takes no more (a full disk): the record goes on in its
    // fallback place, saying all it must.
    const std::string all = Says(takes.names, takes.menus, takes.mends, takes.proofs);
    takes.recordShort = !takes.record->MoveToFallback(all);
    takes.folderError = takes.record->FolderError();
    takes.fallbackError = takes.record->FallbackError();
    if (!takes.recordShort)
        takes.recordBytes = all.size();
}

// What a record's lines say now.
void Parse(const std::string& content, std::set<UnicodeString>& locks, std::set<int>& menus,
           std::set<UnicodeString>* mends = nullptr, std::map<UnicodeString, TakeProof>* proofs = nullptr)
{
    std::size_t at = 0;
    while (at < content.size()) {
        std::size_t end = content.find('\n', at);
        if (end == std::string::npos)
            break; // a line cut short by a crash says nothing
        const std::string_view line(content.data() + at, end - at);
        at = end + 1;
        if (line.size() > 2 && line[0] == 'm' && (line[1] == '+' || line[1] == '-')) {
            const int menu = std::atoi(std::string(line.substr(2)).c_str());
            if (line[1] == '+')
                menus.insert(menu);
            else
                menus.erase(menu);
        } else if (line.size() > 1 && (line[0] == '!' || line[0] == '~')) {
            if (mends && line[0] == '!')
                mends->insert(plat::FromUtf8(line.substr(1)));
            else if (mends)
                mends->erase(plat::FromUtf8(line.substr(1)));
        } else if (line.size() > 1 && line[0] == '=') {
            const std::size_t blank = line.find(' ');
            if (!proofs || blank == std::string_view::npos || blank < 2)
                continue;
            const UnicodeString name = plat::FromUtf8(line.substr(1, blank - 1));
            // A line this build cannot read leaves the name without a proof.
            if (const std::optional<TakeProof> proof = ParseProof(line.substr(blank + 1)))
                (*proofs)[name] = *proof;
            else
                proofs->erase(name);
        } else if (line.size() > 1 && (line[0] == '+' || line[0] == '-')) {
            const UnicodeString name = plat::FromUtf8(line.substr(1));
            if (line[0] == '+') {
                locks.insert(name);
            } else {
                locks.erase(name);
                if (proofs)
                    proofs->erase(name);
            }
        }
    }
    // A proof says something only of a name held.
    if (proofs)
        for (auto it = proofs->begin(); it != proofs->end();)
            it = locks.count(it->first) ? std::next(it) : proofs->erase(it);
}

} // namespace

namespace {

// The record's line of a name goes when no take of it under any number is
// left, unless a take of it was forgotten as one that cannot be told.
void ForgetName(OwnTakes& takes, const UnicodeString& name)
{
    const auto next = takes.locks.lower_bound({name, INT_MIN});
    if ((next == takes.locks.end() || next->first != name) && !takes.forgotten.count(name) &&
        takes.names.erase(name) > 0) {
        takes.proofs.erase(name);
        Record(takes, Line('-', name));
    }
}

} // namespace

namespace {

// The name's proof becomes `proof` (nothing when not known): the line that
// says so, empty when the record says so already.
std::string SetProof(OwnTakes& takes, const UnicodeString& name, const TakeProof& proof)
{
    const auto now = takes.proofs.find(name);
    if (!proof.Known()) {
        if (now == takes.proofs.end())
            return {};
        takes.proofs.erase(now);
        return "=" + plat::ToUtf8(name) + " -\n";
    }
    const std::string line = ProofLine(name, proof);
    if (now != takes.proofs.end() && ProofLine(name, now->second) == line)
        return {};
    takes.proofs[name] = proof;
    return line;
}

} // namespace

TakeProof JoinProofs(TakeProof proof, const TakeProof& more)
{
    if (!proof.line.empty() || !more.line.empty() || !proof.Known())
        return proof.Known() ? proof : more;
    constexpr std::size_t kMostFiles = 8;
    for (const plat::FileIdentity& file : more.files)
        if (std::none_of(proof.files.begin(), proof.files.end(), [&](const plat::FileIdentity& seen) {
                return plat::CompareFiles(seen, file) == plat::SameFile::Yes;
            }))
            proof.files.push_back(file);
    if (proof.files.size() > kMostFiles)
        proof.files.erase(proof.files.begin(), proof.files.end() - kMostFiles);
    return proof;
}

void NoteLockTaking(UnicodeStringView name, const TakeProof* wouldMake, bool join)
{
    OwnTakes& takes = Takes();
    const UnicodeString key(name);
    std::string lines;
    if (takes.names.emplace(key).second)
        lines = Line('+', key);
    if (wouldMake && wouldMake->Known()) {
        const auto held = takes.proofs.find(key);
        const std::optional<TakeProof> before =
            held == takes.proofs.end() ? std::nullopt : std::optional<TakeProof>(held->second);
        // The first step of this take keeps what was before it.
        const auto kept = takes.proofsBefore.emplace(key, before).first;
        const std::optional<TakeProof>& base = kept->second;
        lines += SetProof(takes, key, join && base ? JoinProofs(*base, *wouldMake) : *wouldMake);
    }
    if (!lines.empty())
        Record(takes, lines);
}

void NoteLockTakeResult(UnicodeStringView name, int owner, bool taken)
{
    OwnTakes& takes = Takes();
    const UnicodeString key(name);
    std::optional<std::optional<TakeProof>> restore;
    if (const auto before = takes.proofsBefore.find(key); before != takes.proofsBefore.end()) {
        if (!taken)
            restore = before->second;
        takes.proofsBefore.erase(before);
    }
    if (taken) {
        takes.locks.emplace(key, owner);
        return;
    }
    ForgetName(takes, key);
    // Still named (a kept or forgotten take of it): its proof is again the one it had.
    if (restore && takes.names.count(key)) {
        const std::string line = SetProof(takes, key, restore->value_or(TakeProof{}));
        if (!line.empty())
            Record(takes, line);
    }
}

void NoteLockProof(UnicodeStringView name, const TakeProof& proof)
{
    OwnTakes& takes = Takes();
    const UnicodeString key(name);
    if (!takes.names.count(key))
        return;
    // A new take of the name had: what was forgotten of it is gone.
    takes.forgotten.erase(key);
    takes.proofsBefore.erase(key);
    const std::string line = SetProof(takes, key, proof);
    if (!line.empty())
        Record(takes, line);
}

std::optional<TakeProof> LockProof(UnicodeStringView name)
{
    const OwnTakes& takes = Takes();
    const auto it = takes.proofs.find(UnicodeString(name));
    if (it == takes.proofs.end())
        return std::nullopt;
    return it->second;
}

void ForgetLockTake(UnicodeStringView name, int owner)
{
    OwnTakes& takes = Takes();
    const UnicodeString key(name);
    if (takes.locks.erase({key, owner}) > 0 && takes.names.count(key))
        takes.forgotten.insert(key);
}

void NoteLockReleased(UnicodeStringView name, int owner)
{
    OwnTakes& takes = Takes();
    if (takes.locks.erase({UnicodeString(name), owner}) > 0)
        ForgetName(takes, UnicodeString(name));
}

void NoteGuardedToMend(UnicodeStringView name)
{
    OwnTakes& takes = Takes();
    if (takes.mends.emplace(name).second)
        Record(takes, Line('!', name));
}

void NoteGuardedMended(UnicodeStringView name)
{
    OwnTakes& takes = Takes();
    if (takes.mends.erase(UnicodeString(name)) > 0)
        Record(takes, Line('~', name));
}

std::set<UnicodeString> GuardedToMend()
{
    return Takes().mends;
}

std::set<UnicodeString> EndedProcessesToMend()
{
    std::set<UnicodeString> found;
    plat::VisitRecords(
        kRecordFolder,
        [&](plat::RecordState state, const std::string& content) {
            if (state == plat::RecordState::Ended) {
                std::set<UnicodeString> locks, mends;
                std::set<int> menus;
                Parse(content, locks, menus, &mends);
                found.merge(mends);
            }
            return content;
        },
        Takes().record.get());
    return found;
}

bool TakenByThisProcess(UnicodeStringView name, int owner)
{
    const OwnTakes& takes = Takes();
    return takes.locks.count({UnicodeString(name), owner}) > 0;
}

void NoteMenuRegistered(int menu, bool registered)
{
    OwnTakes& takes = Takes();
    if (registered ? takes.menus.insert(menu).second : takes.menus.erase(menu) > 0)
        Record(takes, (registered ? "m+" : "m-") + std::to_string(menu) + "\n");
}

bool MenuRegisteredByThisProcess(int menu)
{
    return Takes().menus.count(menu) > 0;
}

LockRecordPlace ThisProcessRecord()
{
    OwnTakes& takes = Takes();
    OpenRecord(takes);
    LockRecordPlace place;
    place.kept = takes.record && !takes.recordShort;
    place.inFallback = takes.record && takes.record->InFallback();
    place.folderError = takes.folderError;
    place.fallbackError = takes.fallbackError;
    place.fallbackFolder = plat::FallbackRecordFolder(kRecordFolder);
    return place;
}

ThisPcTakes OtherProcessesOfThisPc()
{
    ThisPcTakes found;
    plat::VisitRecords(
        kRecordFolder,
        [&](plat::RecordState state, const std::string& content) {
            // Each record read alone: one process's release says nothing of another's take.
            std::set<UnicodeString> locks;
            std::set<int> menus;
            std::map<UnicodeString, TakeProof> proofs;
            Parse(content, locks, menus, nullptr, &proofs);
            const bool live = state == plat::RecordState::Live;
            if (!live)
                for (const UnicodeString& name : locks) {
                    if (const auto proof = proofs.find(name); proof != proofs.end())
                        found.endedProofs.emplace(name, proof->second);
                    else
                        found.endedUnproven.insert(name);
                }
            (live ? found.liveLocks : found.endedLocks).merge(locks);
            (live ? found.liveMenus : found.endedMenus).merge(menus);
            return content;
        },
        Takes().record.get());
    return found;
}

void SettleEndedProcesses(const std::function<bool(UnicodeStringView)>& which, const SettleLocks& locks,
                          const std::function<bool(const std::set<int>&)>& menus, bool mends)
{
    SettleEndedProcesses(
        which,
        [&](const std::set<UnicodeString>& held, const std::map<UnicodeString, TakeProof>&,
            const std::set<UnicodeString>& toMend) { return locks(held, toMend); },
        menus, mends);
}

void SettleEndedProcesses(const std::function<bool(UnicodeStringView)>& which, const SettleProvenLocks& locks,
                          const std::function<bool(const std::set<int>&)>& menus, bool mends)
{
    plat::VisitRecords(
        kRecordFolder,
        [&](plat::RecordState state, const std::string& content) {
            if (state != plat::RecordState::Ended)
                return content;
            std::set<UnicodeString> held, toMend, askedHeld, askedMend;
            std::set<int> registered;
            std::map<UnicodeString, TakeProof> proofs;
            Parse(content, held, registered, &toMend, &proofs);
            for (const UnicodeString& name : held)
                if (which(name))
                    askedHeld.insert(name);
            if (mends)
                for (const UnicodeString& name : toMend)
                    if (which(name))
                        askedMend.insert(name);
            if (!askedHeld.empty() || !askedMend.empty())
                for (const UnicodeString& done : locks(askedHeld, proofs, askedMend)) {
                    held.erase(done);
                    toMend.erase(done);
                    proofs.erase(done);
                }
            if (!registered.empty() && menus(registered))
                registered.clear();
            return Says(held, registered, toMend, proofs);
        },
        Takes().record.get());
}

void CloseThisProcessRecord()
{
    RemoveRecordIfEmpty();
}

namespace testing {

void EndThisProcessNormally()
{
    CloseThisProcessRecord();
    EndThisProcessAsCrashed();
}

void EndThisProcessAsCrashed()
{
    OwnTakes& takes = Takes();
    if (takes.record)
        takes.record->Forget();
    takes = OwnTakes{};
    takes.forks = g_forks.load(std::memory_order_relaxed);
}

} // namespace testing

} // namespace sx
