#pragma once
// The file layer's test seams (see InjectWriteFault and the Simulate...
// switches of FileIO.h), as its own files ask them. Internal to platform/File*.cpp.
#include <cstddef>
#include <optional>
#include <string>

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

} // namespace plat::fileio
