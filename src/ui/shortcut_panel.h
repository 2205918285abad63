// The shortcut panel SgdShortcut beside the route grid: for the cell under
// the grid cursor, the lines or connecting stations that can follow, each
// under a letter A..Z (Shift+letter takes it), with its heading and footer
// labels.
#pragma once

#include <QTableWidget>
#include <array>
#include <string>

class QLabel;

namespace tavo::ui {

inline constexpr int kShortcutLetters = 26;

// What the panel shows for one grid cell.
struct ShortcutSet {
  std::string heading;
  std::array<int, kShortcutLetters + 1> codes{};         // 1..26, 0 = none
  std::array<std::string, kShortcutLetters + 1> cells;  // "A: name" etc.
  int count = 0;        // entries found (before the cut to 26)
  bool more = false;    // 27 or more: the footer says so
};

// The entries for route row 1..200 and column 0 (line) / 1 (connecting
// station) of the current route; row 0 means no cell (empty, line heading).
ShortcutSet ComputeShortcuts(int row, int column);

class ShortcutPanel : public QTableWidget {
  Q_OBJECT
 public:
  ShortcutPanel(QLabel* heading, QLabel* footer, QWidget* parent);

  // BuildShortcuts: rebuilds the panel and the codes for a grid cell.
  void Build(int row, int column);
  // The code offered under letter k (1 = A), 0 when none.
  int Code(int k) const;
  const ShortcutSet& Current() const { return set_; }

 Q_SIGNALS:
  void letterTaken(int k);          // Shift+letter in the panel
  void cellDoubleClicked(int k);    // double-click on the entry of letter k
  void escapePressed();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QLabel* heading_;
  QLabel* footer_;
  ShortcutSet set_;
};

}  // namespace tavo::ui
