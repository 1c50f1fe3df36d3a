#pragma once
// Hangs the terminal panel and the presets on the menu bar's items
// "スタートメニューの端末設定" and "メニュー割付のプリセット選択" under "メニュー",
// making whichever of them the bar does not have yet.
class TMainForm;

void AttachPanelMenus(TMainForm& form);
