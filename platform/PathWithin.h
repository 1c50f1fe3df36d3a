#pragma once
#include <filesystem>

namespace plat {

// Whether `inner` is `outer` or lies below it, component by component (both
// already made absolute and resolved; empty components of `outer` are skipped).
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

} // namespace plat
