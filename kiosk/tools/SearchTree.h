#pragma once
// A large generated catalogue for the kiosk's keyword search: index files,
// holdings status and short records laid out as the catalogue store writes
// them, on the current data root, with a set of searches of each kind. The
// search benchmark measures on it and the search tests compare results on a
// smaller one.
#include <cstddef>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

struct SearchTree {
    std::vector<UnicodeString> words;           // the vocabulary
    std::vector<bool> katakana;                 // per word
    std::vector<std::vector<int>> titleWords;   // per title, its vocabulary entries
    long long indexLines = 0;
    std::size_t indexFiles = 0;
};

// Titles 1 .. `titles`, each with `keywordsPerTitle` keywords (0: 10 to 30
// drawn for each). One word in twenty begins with "ガッ", so that index file
// is large; a katakana keyword is filed half-width in one record of five.
// Record files are filled up to their 1000 records. Draws are fixed: the same
// arguments give the same tree.
SearchTree MakeSearchTree(int titles, int keywordsPerTitle);

struct SearchQuery {
    const char* kind;      // "rare key", "shared prefix", "mixed width", "narrowing"
    UnicodeString key;
    UnicodeString narrowBy; // empty: a plain search
};
// `perKind` searches of each kind over the tree's words.
std::vector<SearchQuery> SearchTreeQueries(const SearchTree& tree, int perKind);

} // namespace sx::kiosk
