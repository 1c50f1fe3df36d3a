#pragma once
// The zoom of the semicircle touch gestures, for every window that has them.

namespace vcl {
class TForm;
}

namespace sx::forms {

// Larger by 1.2, or smaller by 0.8 but not below minWidth x minHeight (the
// size the window was created with); the edges move out or in by half the
// change, so the window keeps its centre. Sizes are truncated to pixels.
void ZoomForm(vcl::TForm& form, bool grow, int minWidth, int minHeight);

} // namespace sx::forms
