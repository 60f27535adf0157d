// The recovery question as the window programs ask it: the toolkit's dialog
// for a file pair left by an interrupted repair and, after its "No", an
// information box saying what was left as it was and what the next start
// does. The box comes before the wrapper requests the end of the program
// (after that no box is shown any more).
#pragma once

#include <functional>
#include <string>

#include "ui/Ui.h"

namespace app {

using RecoveryDialog = std::function<bool(const ui::RecoveryOffer&)>;

// The text of the box after "No" (code page 874), naming the temporary file.
std::string RecoveryDeclinedText(const ui::RecoveryOffer& offer);

// `dialog` wrapped: the same answer, and after No the box above.
RecoveryDialog TellingNo(RecoveryDialog dialog);

}  // namespace app
