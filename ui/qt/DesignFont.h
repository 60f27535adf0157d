// The font the dialogs are designed in: "Tahoma", character height 15 pixels.
//
// Tahoma is often not installed here. Asked for it, the platform picks a Latin
// face (DejaVu Sans) and draws the Thai characters with a fallback face, or,
// without a Thai face, as boxes. So when Tahoma is missing the dialogs are
// designed in an installed face that writes Thai: "Loma" (the face the
// platform itself falls back to for Thai) or another of the Thai faces. The
// custom font setting still replaces the face when a dialog is prepared.
#pragma once

#include <QFont>
#include <QString>

namespace ui {

inline constexpr int kDesignFontPixelHeight = 15;

// "Tahoma" when installed, else the first installed of the preferred Thai
// faces, else any installed face that writes Thai, else "Tahoma" (the
// platform substitutes). Decided once per process.
QString DesignFontFace();

// DesignFontFace() at 15 pixels, regular weight.
QFont DesignFont();
// The same in bold.
QFont BoldDesignFont();

}  // namespace ui
