/*
 * Gives the company dialogs a modal run that yields to a requested program end, and actions whose
 * handlers run inside Guarded(). Both menu helpers build the action that carries the keys through
 * MakeAction(), which hangs it on the owner widget. A hidden menu entry gets a second, invisible
 * action that runs the same handler.
 */
#include "company/qt/FormSupport.h"

#include <QAction>
#include <QMenu>
#include <exception>

#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/qt/FormText.h"

namespace company {

int ModalDialog::exec() {
  if (ui::ApplicationEndRequested()) {
    setResult(Rejected);
    return Rejected;
  }
  return QDialog::exec();
}

bool ModalDialog::CloseIfEndRequested() {
  if (!ui::ApplicationEndRequested()) return false;
  reject();
  return true;
}

std::string FieldText(const QString& text) { return CleanFieldText(ui::FromQString(text)); }

namespace {

QAction* MakeAction(QWidget& owner, const char* object_name, const QString& caption,
                    const QList<QKeySequence>& keys, std::function<void()> handler) {
  auto* action = new QAction(caption, &owner);
  action->setObjectName(QString::fromLatin1(object_name));
  action->setShortcuts(keys);
  action->setShortcutContext(owner.isWindow() ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
  QObject::connect(action, &QAction::triggered, &owner, [handler = std::move(handler)] { Guarded(handler); });
  owner.addAction(action);
  return action;
}

}  // namespace

QAction* AddMenuItem(QWidget& owner, QMenu& menu, const char* object_name, const QString& caption,
                     const QList<QKeySequence>& keys, bool hidden, std::function<void()> handler) {
  if (!hidden) {
    QAction* item = MakeAction(owner, object_name, caption, keys, std::move(handler));
    menu.addAction(item);
    return item;
  }
  // The handler is copied here and not moved, because the invisible item below needs it too.
  QAction* key = MakeAction(owner, object_name, caption, keys, handler);
  auto* item = new QAction(caption, &menu);
  // The suffix keeps the two object names apart, so a lookup by the plain name finds the action
  // with the keys.
  item->setObjectName(QString::fromLatin1(object_name) + QStringLiteral("_item"));
  item->setVisible(false);
  QObject::connect(item, &QAction::triggered, &owner, [handler = std::move(handler)] { Guarded(handler); });
  menu.addAction(item);
  // Callers get the action that is live on the owner; changes made to it do not reach the
  // invisible menu item.
  return key;
}

QAction* AddHiddenItem(QWidget& form, const char* object_name, const QString& caption,
                       const QList<QKeySequence>& keys, std::function<void()> handler) {
  return MakeAction(form, object_name, caption, keys, std::move(handler));
}

}  // namespace company
