// The selection dialog TFormSel: a numbered list of up to forty entries in
// one or two columns, sized to the list, chosen with the cursor, by number
// or by a double-click. Entries may start with a colour marker ("\digit").
#pragma once

#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tavo::ui {

class SelectionDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SelectionDialog(QWidget* parent = nullptr);

  // Shows the list modally; the 1-based entry chosen, or 0 when cancelled.
  int Select(std::string_view title, const std::vector<std::string>& entries, int initialEntry);
  // The text above the list for the next Select; emptied when the dialog
  // is hidden.
  void SetQuery(std::string_view text);

  // The entries shown (after a Select has prepared them), for tests.
  int EntryCount() const { return count_; }
  int RowsPerColumn() const { return rows_; }
  QTableWidget* grid() const { return grid_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void Choose();
  void DigitTyped(int digit);
  void MoveTo(int entry);

  QLabel* query_;
  QTableWidget* grid_;
  QPushButton* select_;
  QPushButton* cancel_;
  int count_ = 0;
  int rows_ = 0;
  int result_ = 0;
  int numberBuffer_ = 0;
};

}  // namespace tavo::ui
