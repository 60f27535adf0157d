// A folder field: a text field that takes a typed path, with a button that
// drops down a folder tree rooted at "/" (the drives of this platform). A
// folder picked in the tree puts its full path into the field.
#pragma once

#include <QString>
#include <QWidget>

class QFileSystemModel;
class QFrame;
class QLineEdit;
class QModelIndex;
class QToolButton;
class QTreeView;

namespace company {

class FolderField : public QWidget {
  Q_OBJECT

 public:
  explicit FolderField(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QLineEdit* lineEdit() const { return edit_; }

  // Drops the folder tree down below the field, on the folder of the text
  // when it names one.
  void ShowFolderTree();
  // The tree while it is dropped down, else nullptr.
  QTreeView* FolderTree() const;

 signals:
  // The user typed in the field or picked a folder.
  void textEdited(const QString& text);

 private:
  void BuildFolderTree();
  void PickFolder(const QModelIndex& index);

  QLineEdit* edit_;
  QToolButton* button_;
  QFrame* popup_ = nullptr;
  QTreeView* tree_ = nullptr;
  QFileSystemModel* model_ = nullptr;
};

}  // namespace company
