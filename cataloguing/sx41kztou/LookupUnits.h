#pragma once
// The ISBN look-up, the code lists, the purchase block, the per-collection
// defaults, the class and book-symbol rules and the automatic readings of
// the cataloguing window: fills the window's hooks and binds the handlers
// of the controls these units own. Called once by the window's constructor,
// before its OnCreate runs.
class TMainForm;

void InstallKztouUnits(TMainForm& form);
