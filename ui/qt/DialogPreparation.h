// The preparation every dialog runs in its show handler, and the colouring of
// grid row bands.
//
// `PrepareDialog` is called after the show handler has set the form's texts
// and width, before the form appears, so that the placement uses the final
// size: the configured custom font (face only), then the middle of the
// primary screen, then one pass over the pending window events, so that the
// form is painted in its place before it takes input. For a modal dialog that
// pass is its own modal loop, which starts right after the show: a pass inside
// the show could close the dialog before its loop starts.
//
// Window thread only.
#pragma once

class QWidget;
class QTableWidget;

namespace ui {

// ApplyCustomFont, PlaceDialog, then the pending events are processed
// (modal dialogs: by their modal loop).
void PrepareDialog(QWidget& form);

// When CUSTOMFONTNAME is set: the face of the form's font, of its QTableWidget
// grids (cells and header) and of its QLabels becomes that name. Only the face
// changes: size, bold, italic and colour stay as designed. Nothing happens when
// the setting is empty.
void ApplyCustomFont(QWidget& form);

// Moves the form to the middle of the primary screen by its outer size
// (frame included), read afresh at every call: see ui::PlaceDialog of
// ui/StartupUtilities.h for the arithmetic.
void PlaceDialog(QWidget& form);

// Alternating row colours: the primary band is the GridColor entry of the
// current colour scheme (USER_COLOR_TYPE), the secondary band the system's
// window colour. Switches the grid's alternating rows on.
void ApplyGridBands(QTableWidget& grid);

}  // namespace ui
