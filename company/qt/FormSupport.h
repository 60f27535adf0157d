// What the company selection dialogs share: the modal run that honours a
// requested end of the application, the text of an entry field as program
// text, the boundary of an event handler, and the hidden menu items whose
// shortcuts stay active.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <string>

#include "company/CompanySelectionModel.h"

class QAction;
class QMenu;

namespace company {

// A modal dialog of the company selection. Once the end of the application
// has been requested, exec() answers Rejected at once and shows nothing;
// CloseIfEndRequested() lets a handler that ran a nested dialog close this
// one as well.
class ModalDialog : public QDialog {
 public:
  using QDialog::QDialog;
  int exec() override;

 protected:
  // Rejects the dialog when the end has been requested; true then.
  bool CloseIfEndRequested();
};

// The text of an entry field as code page 874. Line breaks and other control
// characters (pasted text) become blanks: a company list line must stay one line.
std::string FieldText(const QString& text);

// A pop-up menu item with its key. The item is added to `menu` and, so that
// its key works while the menu is closed, to `owner`, the control the menu
// belongs to: the key acts while that control (or a child of it) has the
// focus, as a context menu's keys do. A hidden item is not shown in the
// menu, but its key still acts: it is carried by a second action of the
// owner, because the toolkit disables the key of an invisible action.
QAction* AddMenuItem(QWidget& owner, QMenu& menu, const char* object_name, const QString& caption,
                     const QList<QKeySequence>& keys, bool hidden, std::function<void()> handler);

// A hidden item of a form without a pop-up menu: only its key, active in
// the whole form.
QAction* AddHiddenItem(QWidget& form, const char* object_name, const QString& caption,
                       const QList<QKeySequence>& keys, std::function<void()> handler);

}  // namespace company
