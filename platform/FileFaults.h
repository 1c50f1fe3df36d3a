#pragma once
// The file layer's test seams (see InjectWriteFault and the Simulate...
// switches of FileIO.h), as its own files ask them. Internal to platform/File*.cpp.
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/UnicodeString.h"

namespace plat::fileio {

// Counts one write-like operation; the error to fail it with, or 0. `part`
// receives how many of its bytes the failing operation still puts in place;
// `afterActing` whether it is to act first and then answer with the error
// (InjectLostAnswer). An operation that does not ask fails before acting.
int TakeFault(std::size_t* part = nullptr, bool* afterActing = nullptr);
// The error a read or look is to fail with now (SimulateReadFailure), or 0.
int TakeReadFault();
bool SimulatingInodesPerName();
// Ends the process, as a kill there would, when EndAfterNextLink asked it.
void EndIfAskedAfterLink();
bool FaultPending();
bool SimulatingNoHardLinks();
// The error a delete is to fail with now (SimulateDeleteFailure), or 0.
int TakeDeleteFault();
// The error a replace is to be refused with now (SimulateReplaceRefusal), or 0.
int TakeReplaceFault();
bool SimulatingEpermForTakenNames();
bool SimulatingClientOnlyFileLocks();
// The bytes of the rival that LoseNextExclusiveCreate asked for, once.
std::optional<std::string> TakeRivalBytes();
// Forgets the folders found without links (FileCreate.cpp).
void ForgetLinklessFolders();

// A path of the data drive: one that names no drive of its own ("C:\\...").
bool OnDataDrive(UnicodeStringView path);

// One file-layer call on the share for SimulateShareLost, standing for the
// length of the call: a public operation on a path of the data drive (an
// operation the layer makes inside another is part of that one), or a step
// on a file of the share opened for a change in place (each read, each write
// and the close).
class ShareCall {
public:
    explicit ShareCall(UnicodeStringView path);
    // A step on an open file; `onShare` whether it lies on the data drive.
    explicit ShareCall(bool onShare);
    ~ShareCall();
    ShareCall(const ShareCall&) = delete;
    ShareCall& operator=(const ShareCall&) = delete;

    // ENOTCONN when the share does not answer this call: it fails before it acts.
    int Before() const { return m_before; }
    // The call acts, and its answer is lost: it fails with ENOTCONN all the same.
    bool AnswerLost() const { return m_answerLost; }

private:
    bool m_outer = false;
    int m_before = 0;
    bool m_answerLost = false;
};

// `op` (an errno result) as one call on the share.
template <class Op>
int AsShareCall(UnicodeStringView path, Op&& op)
{
    const ShareCall call(path);
    if (call.Before())
        return call.Before();
    const int err = op();
    return call.AnswerLost() ? ENOTCONN : err;
}
// `op` (a look) as one call on the share: `unanswered` when the share does not answer.
template <class R, class Op>
R AsShareLook(UnicodeStringView path, R unanswered, Op&& op)
{
    const ShareCall call(path);
    if (call.Before())
        return unanswered;
    R result = op();
    return call.AnswerLost() ? unanswered : result;
}

} // namespace plat::fileio
