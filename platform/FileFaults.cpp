/*
 * Keeps the armed state of simulated file-layer failures and hands it out when an operation asks.
 * The public switches set a countdown, an error or a flag; the functions in fileio read that state
 * back, and the Take functions also use it up, so asking twice for one operation spends two
 * counts. Countdowns and errors sit behind mutexes, while plain on/off switches are atomics.
 * ShareCall counts calls on the share through a per-thread depth, and ClearFaults disarms the lot
 * between uses.
 */
#include "platform/FileFaults.h"

#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <mutex>

#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace plat {
namespace {

std::mutex g_faultMutex;
// 0 means nothing is armed. Armed with 3, two operations pass, the third fails, and the count
// rests at 0, so a fault fires once.
int g_faultCountdown = 0;
int g_faultErr = EIO;
std::size_t g_faultPart = 0;
bool g_faultAfterActing = false;

std::atomic<bool> g_simulateNoLinks{false};
std::atomic<bool> g_epermForTaken{false};
std::atomic<bool> g_localFileLocks{false};
std::mutex g_deleteFaultMutex;
int g_deleteFaultErr = 0;
int g_deleteFaultsLeft = 0; // 0: until switched off
int g_replaceFaultErr = 0;     // under g_deleteFaultMutex
int g_replaceFaultsLeft = 0;   // 0: until switched off
std::mutex g_readFaultMutex;
int g_readFaultErr = 0;
int g_readFaultsLeft = 0; // 0: until switched off
int g_readsBeforeFault = 0;
std::atomic<bool> g_inodesPerName{false};
std::atomic<bool> g_endAfterLink{false};
std::mutex g_rivalMutex;
std::optional<std::string> g_rivalBytes;

// The share seam: the calls left before the share stops answering, whether
// that call's answer alone is lost, and whether it answers nothing now.
std::mutex g_shareMutex;
int g_shareCountdown = 0;
bool g_shareAnswerLost = false;
bool g_shareDown = false;
std::atomic<long> g_shareCalls{0};
// The public operations under way on this thread: one inside another is part of it.
thread_local int t_shareDepth = 0;

// Counts one call: ENOTCONN when the share does not answer it.
int CountShareCall(bool& answerLost)
{
    // Counted even once the share is down, so the total includes calls that got no answer.
    g_shareCalls.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(g_shareMutex);
    if (g_shareDown)
        return ENOTCONN;
    // The first test keeps an unarmed count of 0 from going negative. With a count of 2, the first
    // call leaves 1 and passes; the second reaches 0 and takes the share down.
    if (g_shareCountdown <= 0 || --g_shareCountdown > 0)
        return 0;
    g_shareDown = true;
    answerLost = g_shareAnswerLost;
    // A lost answer returns 0 here so that the operation still acts; its caller learns of the loss
    // from AnswerLost(). Later calls meet g_shareDown and fail before acting.
    return answerLost ? 0 : ENOTCONN;
}

} // namespace

namespace fileio {

int TakeFault(std::size_t* part, bool* afterActing)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (g_faultCountdown <= 0)
        return 0;
    if (--g_faultCountdown > 0)
        return 0;
    // The out parameters are written only when the fault fires, so callers must initialise them.
    if (part)
        *part = g_faultPart;
    if (afterActing)
        *afterActing = g_faultAfterActing;
    return g_faultErr;
}

int TakeReadFault()
{
    std::lock_guard<std::mutex> lock(g_readFaultMutex);
    const int err = g_readFaultErr;
    // Reads let through are used up before failures are counted: with times 2 and after 1, the
    // first read passes, the second and third fail, and the fourth passes.
    if (err != 0 && g_readsBeforeFault > 0) {
        --g_readsBeforeFault;
        return 0;
    }
    // A count of 0 never reaches the decrement, so the error stays until switched off. The last
    // counted failure still returns its error, copied above.
    if (err != 0 && g_readFaultsLeft > 0 && --g_readFaultsLeft == 0)
        g_readFaultErr = 0;
    return err;
}

bool SimulatingInodesPerName()
{
    return g_inodesPerName;
}

bool FaultPending()
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    return g_faultCountdown > 0;
}

int TakeDeleteFault()
{
    std::lock_guard<std::mutex> lock(g_deleteFaultMutex);
    const int err = g_deleteFaultErr;
    if (err != 0 && g_deleteFaultsLeft > 0 && --g_deleteFaultsLeft == 0)
        g_deleteFaultErr = 0;
    return err;
}

int TakeReplaceFault()
{
    std::lock_guard<std::mutex> lock(g_deleteFaultMutex);
    const int err = g_replaceFaultErr;
    if (err != 0 && g_replaceFaultsLeft > 0 && --g_replaceFaultsLeft == 0)
        g_replaceFaultErr = 0;
    return err;
}

bool SimulatingNoHardLinks()
{
    return g_simulateNoLinks;
}

bool SimulatingEpermForTakenNames()
{
    return g_epermForTaken;
}

bool SimulatingClientOnlyFileLocks()
{
    return g_localFileLocks;
}

std::optional<std::string> TakeRivalBytes()
{
    std::optional<std::string> rival;
    std::lock_guard<std::mutex> lock(g_rivalMutex);
    // Swapping with an empty optional takes the bytes and disarms the seam in one step under the
    // lock.
    rival.swap(g_rivalBytes);
    return rival;
}

bool OnDataDrive(UnicodeStringView path)
{
    // "C:\x" is refused for its colon in second place; a path without one, even of a single
    // character, counts as the data drive.
    return !path.empty() && !(path.size() >= 2 && path[1] == u':');
}

ShareCall::ShareCall(UnicodeStringView path) : m_outer(t_shareDepth == 0)
{
    // Raised even when the call is not counted, to match the destructor. m_outer was set from the
    // depth before this.
    ++t_shareDepth;
    if (m_outer && OnDataDrive(path))
        m_before = CountShareCall(m_answerLost);
}

ShareCall::ShareCall(bool onShare)
{
    ++t_shareDepth;
    // Depth is not consulted: a step on an open file counts even inside another operation.
    if (onShare)
        m_before = CountShareCall(m_answerLost);
}

ShareCall::~ShareCall()
{
    // The depth is thread-local, so a ShareCall must end on the thread that began it.
    --t_shareDepth;
}

} // namespace fileio

void SimulateShareLost(int nth, bool answerLost)
{
    std::lock_guard<std::mutex> lock(g_shareMutex);
    g_shareCountdown = nth > 0 ? nth : 0;
    g_shareAnswerLost = answerLost;
    // Arming anew also brings a lost share back, which is how a count of 0 restores it.
    g_shareDown = false;
}

long ShareCallsMade()
{
    // A running total that ClearFaults leaves alone; compare two readings to measure one stretch
    // of work.
    return g_shareCalls.load(std::memory_order_relaxed);
}

void InjectWriteFault(int nth, int err, std::size_t partBytes)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_faultCountdown = nth > 0 ? nth : 0;
    // An error of 0 would read as "no fault" in TakeFault, so EIO stands in.
    g_faultErr = err != 0 ? err : EIO;
    g_faultPart = partBytes;
    g_faultAfterActing = false;
}

void InjectLostAnswer(int nth, int err)
{
    // Must come first, as it resets g_faultAfterActing, and before the lock below, as it takes the
    // same non-recursive mutex.
    InjectWriteFault(nth, err);
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_faultAfterActing = true;
}

void SimulateReadFailure(int err, int times, int after)
{
    std::lock_guard<std::mutex> lock(g_readFaultMutex);
    g_readFaultErr = err;
    g_readFaultsLeft = err != 0 && times > 0 ? times : 0;
    g_readsBeforeFault = err != 0 && after > 0 ? after : 0;
}

void SimulateInodesPerName(bool on)
{
    g_inodesPerName = on;
}

void EndAfterNextLink()
{
    g_endAfterLink = true;
}

namespace fileio {

void EndIfAskedAfterLink()
{
    // The exchange lets only one caller act on a request. _exit skips atexit handlers and static
    // destructors, so their clean-up does not run.
    if (g_endAfterLink.exchange(false))
        ::_exit(kEndedAfterLink);
}

} // namespace fileio

void SimulateNoHardLinks(bool on)
{
    g_simulateNoLinks = on;
}

void SimulateEpermForTakenNames(bool on)
{
    g_epermForTaken = on;
}

void SimulateClientOnlyFileLocks(bool on)
{
    g_localFileLocks = on;
}

void LoseNextExclusiveCreate(std::string_view rivalBytes)
{
    std::lock_guard<std::mutex> lock(g_rivalMutex);
    g_rivalBytes = std::string(rivalBytes);
}

void SimulateReplaceRefusal(int err, int times)
{
    std::lock_guard<std::mutex> lock(g_deleteFaultMutex);
    g_replaceFaultErr = err;
    g_replaceFaultsLeft = err != 0 && times > 0 ? times : 0;
}

void SimulateDeleteFailure(int err, int times)
{
    std::lock_guard<std::mutex> lock(g_deleteFaultMutex);
    g_deleteFaultErr = err;
    g_deleteFaultsLeft = err != 0 && times > 0 ? times : 0;
}

void ClearFaults()
{
    InjectWriteFault(0);
    SimulateDeleteFailure(0);
    SimulateReplaceRefusal(0);
    SimulateReadFailure(0);
    g_inodesPerName = false;
    g_endAfterLink = false;
    SimulateHeldRootLost(false);
    SimulateShareLost(0);
    g_simulateNoLinks = false;
    g_epermForTaken = false;
    g_localFileLocks = false;
    {
        std::lock_guard<std::mutex> lock(g_rivalMutex);
        g_rivalBytes.reset();
    }
    // Folders noted as linkless while links were simulated away would otherwise stay noted after
    // the switch is off.
    fileio::ForgetLinklessFolders();
}

} // namespace plat
