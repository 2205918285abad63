// The memory list TFormMemory: the eight memory slots in a report-style
// list with check boxes; load one for editing (double click: load and
// calculate), erase, and 通算 / 合算 of the checked slots shown in the
// memory result window.
#pragma once

#include <QDialog>

#include "memory/memory_slots.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavo::ui {

class MemoryResultWindow;
struct MemoryListChoice;

class MemoryWindow : public QDialog {
  Q_OBJECT
 public:
  MemoryWindow(QWidget* parent, MemoryResultWindow* results);

  // Shows the list modally; the slot chosen for loading (0 none) and
  // whether it was chosen by a double click.
  MemoryListChoice Open();

  int selectedSlot() const { return selectedSlot_; }
  bool chosenByDoubleClick() const { return chosenByDoubleClick_; }
  QTreeWidget* list() const { return list_; }

  // The button actions.
  void LoadChecked();
  void EraseChecked();
  void ChainChecked();
  void CombineChecked();
  void CheckAll();
  void UncheckAll();
  void CloseWithoutChoice();
  void ChooseByDoubleClick(int slot);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  bool HandleKey(QKeyEvent* e);
  // Reads the check marks from the list, refreshes the rows from the
  // slots and writes the checks back.
  void RefreshMemoryList();
  void ReadChecks();
  // Writes the check marks to the list without reacting to the change.
  void WriteChecks();

  MemoryResultWindow* results_;
  QTreeWidget* list_ = nullptr;
  QPushButton* btnLoad_ = nullptr;
  QPushButton* btnErase_ = nullptr;
  QPushButton* btnChain_ = nullptr;
  QPushButton* btnCombine_ = nullptr;
  QPushButton* btnCheckAll_ = nullptr;
  QPushButton* btnUncheckAll_ = nullptr;
  QPushButton* btnClose_ = nullptr;
  MemoryChecks checks_;
  int selectedSlot_ = 0;
  bool chosenByDoubleClick_ = false;
  bool refreshing_ = false;
};

}  // namespace tavo::ui
