/*
 * Couples a line edit with a folder popup that is built on the first drop-down and reused
 * afterwards. Typing and picking both end in the textEdited signal, while setText() changes the
 * field without it. The popup, tree and model are created together, so a non-null popup_ means the
 * other two exist as well.
 */
#include "company/qt/FolderField.h"

#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace company {

namespace {

constexpr int kTreeHeight = 260;

}  // namespace

FolderField::FolderField(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(edit_, 1);
  row->addWidget(button_);
  button_->setArrowType(Qt::DownArrow);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setToolTip(QStringLiteral("..."));
  // Focus given to the whole widget lands in the line edit, and the button takes none on a click.
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textEdited, this, &FolderField::textEdited);
  connect(button_, &QToolButton::clicked, this, &FolderField::ShowFolderTree);
}

QString FolderField::text() const { return edit_->text(); }
void FolderField::setText(const QString& text) { edit_->setText(text); }

QTreeView* FolderField::FolderTree() const { return popup_ && popup_->isVisible() ? tree_ : nullptr; }

void FolderField::BuildFolderTree() {
  popup_ = new QFrame(this, Qt::Popup);
  popup_->setFrameShape(QFrame::StyledPanel);
  tree_ = new QTreeView(popup_);
  model_ = new QFileSystemModel(popup_);
  model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  model_->setRootPath(QStringLiteral("/"));
  tree_->setModel(model_);
  // Column 0 holds the folder name; the size, type and date columns after it are hidden.
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  // A click on a folder picks it (the branch arrows only open and close);
  // Enter picks the current folder.
  connect(tree_, &QTreeView::clicked, this, &FolderField::PickFolder);
  connect(tree_, &QTreeView::activated, this, &FolderField::PickFolder);
}

void FolderField::ShowFolderTree() {
  if (!popup_) BuildFolderTree();
  // A text that names no existing path gives an invalid index, and the tree then keeps its earlier
  // current folder.
  const QModelIndex current = model_->index(edit_->text());
  if (current.isValid()) {
    tree_->setCurrentIndex(current);
    tree_->scrollTo(current);
  }
  popup_->resize(width(), kTreeHeight);
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
  tree_->setFocus();
}

void FolderField::PickFolder(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QString path = model_->filePath(index);
  popup_->hide();
  edit_->setText(path);
  edit_->setFocus();
  // setText() does not raise QLineEdit::textEdited, so the pick is announced here.
  emit textEdited(path);
}

}  // namespace company
