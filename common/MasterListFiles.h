#pragma once
// The shared code lists of \SHELVXGYO\SXI, each under the one spelling every
// program uses: two PCs that create a list at once on a share that tells
// letter case apart must make one file, not two.

namespace sx {

inline constexpr const char16_t* kShopListPath = u"\\SHELVXGYO\\SXI\\MISE.csv";
inline constexpr const char16_t* kExpenseListPath = u"\\SHELVXGYO\\SXI\\HIMOKU.csv";
inline constexpr const char16_t* kReceivingListPath = u"\\SHELVXGYO\\SXI\\SYUBETU.csv";
inline constexpr const char16_t* kMaterialListPath = u"\\SHELVXGYO\\SXI\\SIRYOU.csv";
inline constexpr const char16_t* kSubjectListPath = u"\\SHELVXGYO\\SXI\\KYOUKA.csv";
inline constexpr const char16_t* kShelfListPath = u"\\SHELVXGYO\\SXI\\TANA.csv";
inline constexpr const char16_t* kSpecialShelfListPath = u"\\SHELVXGYO\\SXI\\BETU.csv";
inline constexpr const char16_t* kClassListPath = u"\\SHELVXGYO\\SXI\\KUMI.csv";

} // namespace sx
