#pragma once
// The one file layer. Every path is a system path, resolved by ResolvePath.
// Results: 0 on success, else an errno value. Files are opened, used and
// closed within one call; nothing is held open.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "platform/UnicodeString.h"

namespace plat {

bool FileExists(UnicodeStringView path);        // a regular file
bool DirectoryExists(UnicodeStringView path);
std::optional<std::int64_t> FileSize(UnicodeStringView path);

// Whole-file read; ENOENT when missing.
int ReadWholeFile(UnicodeStringView path, std::string& bytes);
// Whole-file rewrite: a temporary file in the same folder, fsync, rename over
// the target. A failure leaves the old file as it was.
int WriteWholeFile(UnicodeStringView path, std::string_view bytes);
// Appends bytes in one write (O_APPEND); creates the file when missing.
int AppendToFile(UnicodeStringView path, std::string_view bytes);
// Reads up to `size` bytes at `offset`; fewer when the file is shorter (none beyond its end).
int ReadAt(UnicodeStringView path, std::int64_t offset, std::size_t size, std::string& bytes);
// Writes bytes at `offset` in one pwrite, in place; the file must exist unless `create`.
int WriteAt(UnicodeStringView path, std::int64_t offset, std::string_view bytes, bool create = false);
// Creates `path` holding `bytes` only if it does not exist yet: the content
// exists the moment the name does (temporary file + link; O_EXCL fallback).
// EEXIST when the name is taken.
int CreateExclusive(UnicodeStringView path, std::string_view bytes);
// Moves `from` to `to` only if `to` does not exist (link + unlink); EEXIST otherwise.
int RenameNoReplace(UnicodeStringView from, UnicodeStringView to);
int RenameFile(UnicodeStringView from, UnicodeStringView to);   // replaces `to`
int DeleteFile(UnicodeStringView path);                         // ENOENT when missing
int CreateDir(UnicodeStringView path);                          // one level; EEXIST when present
int ForceDirectories(UnicodeStringView path);                   // all levels; 0 when present
int RemoveTree(UnicodeStringView path);                         // 0 when missing too
int CopyFile(UnicodeStringView from, UnicodeStringView to, bool overwrite);
int CopyTree(UnicodeStringView from, UnicodeStringView to);
// Names (not paths) of the entries of a folder, optionally only files or only folders.
enum class EntryKind { Any, Files, Folders };
int ListDirectory(UnicodeStringView path, std::vector<UnicodeString>& names, EntryKind kind = EntryKind::Any);

// A unique name in the folder of `path` (for temporary files beside a target).
UnicodeString TempNameBeside(UnicodeStringView path);

// Fault injection for tests: the Nth write-like operation from now (1-based)
// fails with `err` (EIO by default); 0 switches it off. Counts WriteWholeFile,
// AppendToFile, WriteAt, CreateExclusive, RenameFile, RenameNoReplace.
void InjectWriteFault(int nth, int err = 5);
void ClearFaults();

} // namespace plat
