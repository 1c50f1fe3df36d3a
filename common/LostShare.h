#pragma once
// The words of every box that tells of a share that did not answer, so that
// the librarian reads the lost share as the lost share wherever it is met:
// the heading, what could not be done, the reason in words and its number.
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kLostShareHeading = u"共有フォルダーに接続できません！";
// Where the program could not reach its data again by itself (Paths.h,
// FindDataRootAgain).
inline constexpr const char16_t* kRestartAfterReconnect =
    u"共有フォルダーに接続し直したら、実行中のShelvixのメニューをすべて終了して、起動し直して下さい。";

// kLostShareHeading, `what` ("ファイル "…" を開けません。"), the reason of
// `err` in words with its number ("ネットワークの接続が切れています。（エラー
// 107）"), and kRestartAfterReconnect when the latest look for the data root
// found something else at its path.
UnicodeString LostShareText(UnicodeStringView what, int err);

} // namespace sx
