#pragma once
// The lists delivered with the suite that name its menus: the installed menu
// list (only read), and the shared list of current builds keyed by the
// three-digit menu text, which the launcher loads and writes back.

namespace sx {

inline constexpr const char16_t* kMenuListPath = u"\\SX41\\Menu\\sx41menulist.csv";
inline constexpr const char16_t* kMenuBuildListPath = u"\\SHELVXGYO\\SXI\\menubldlist41.txt";

} // namespace sx
