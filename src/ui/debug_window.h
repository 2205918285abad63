// The debug window TFormDebug: a read-only view of the current route
// record (end-station fields, the station line tables of both ends, the
// route rows and the section list), each table switched between codes and
// names. Modeless; opened from the main window's hidden Debug button or
// its key (Ctrl+Shift+D).
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace tavo::ui {

class DebugWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DebugWindow(QWidget* parent);

  // Fills every label and table from the current route and shows the
  // window (modeless).
  void Open();
  // Fills every label and table from the current route.
  void Refresh();

  QTableWidget* table(int i) const { return tables_[i]; }  // 0 sdt dep, 1 sdt arr, 2 rows, 3 sections
  QCheckBox* codes(int i) const { return boxes_[i]; }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  QLabel* Value(const char* caption, const char* name, int x, int y);

  QLabel* ssk_ = nullptr;
  QLabel* dsk_ = nullptr;
  QLabel* ssl_ = nullptr;
  QLabel* dsl_ = nullptr;
  QLabel* ssn_ = nullptr;
  QLabel* dsn_ = nullptr;
  QLabel* sscs_ = nullptr;
  QLabel* dscs_ = nullptr;
  QLabel* ssek_ = nullptr;
  QLabel* sskk_ = nullptr;
  QLabel* dsek_ = nullptr;
  QLabel* dskk_ = nullptr;
  QLabel* ttlek_ = nullptr;
  QLabel* ttlkk_ = nullptr;
  QLabel* nov_ = nullptr;
  QLabel* nols_ = nullptr;
  QTableWidget* tables_[4] = {};
  QCheckBox* boxes_[4] = {};
};

}  // namespace tavo::ui
