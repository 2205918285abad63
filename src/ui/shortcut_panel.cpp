/*
 * Works out, for one cell of the current route, which lines or connecting stations can be entered
 * there, and shows them under letters A..Z. ComputeShortcuts collects candidates from the route
 * record and the junction tables and writes each one as a fixed-width byte string, so that sorting
 * and de-duplication work on whole entries. It then splits each entry back into a code and a
 * label. ShortcutPanel::Build stores that set and fills the 26 table cells and the heading and
 * footer labels. Code and the two letter signals then refer to that stored set.
 */
#include "shortcut_panel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>
#include <vector>

#include "data/connection_tables.h"
#include "data/decimal_text.h"
#include "data/station_master.h"
#include "engine/records.h"
#include "entry/text_utils.h"
#include "ui_common.h"

namespace tavo::ui {
namespace {

constexpr int kNameBytes = 33;
constexpr std::size_t kEntryBytes = 60;
constexpr int kPanelRows = 13;
constexpr const char* kLineHeading = " 次路線ショートカット ([Shift] + ?) ";
constexpr const char* kStationHeading = " 接続駅ショートカット ([Shift] + ?) ";
constexpr const char* kMoreFooter = " and more... ";

// The name padded with blanks, or cut, to exactly 33 bytes (a character is
// never split; the blanks make up the difference).
std::string P33(std::string_view name) {
  std::string s = CutToBytes(name, kNameBytes);
  s.append(static_cast<std::size_t>(kNameBytes) - s.size(), ' ');
  return s;
}

std::string N3(int x) { return RightAligned(x, 3); }

bool IsLine(int line) { return line >= 1 && line <= kMaxLine; }

}  // namespace

ShortcutSet ComputeShortcuts(int row, int column) {
  ShortcutSet set;
  // The heading is chosen before the row check, so an out-of-range row still gets a heading (the
  // line heading for any column but 1) and no entries.
  set.heading = column == 1 ? kStationHeading : kLineHeading;
  if (row < 1 || row > kMaxRouteRows) return set;
  const RouteRecord& r = CurrentRoute();
  const auto& lineNames = LineNames();
  const auto& stationNames = ConnectingStationNames();
  std::vector<std::string> entries;
  auto lineEntry = [&](int m) { return P33(lineNames[static_cast<std::size_t>(m)]) + N3(m); };
  auto stationEntry = [&](int s) { return N3(s) + P33(stationNames[static_cast<std::size_t>(s)]); };

  // Row 1's line column offers the lines listed for the departure station in sdt[0]; codes outside
  // 1..kMaxLine are skipped.
  if (column == 0 && row == 1) {
    for (int i = 1; i <= kStationLines; ++i) {
      const int l = r.sdt[0][static_cast<std::size_t>(i)].line;
      if (IsLine(l)) entries.push_back(lineEntry(l));
    }
  } else if (column == 0) {
    // A later row's line column offers the lines that meet the line of the row above, one entry
    // per junction until duplicates are removed.
    const int p = r.v[static_cast<std::size_t>(row - 1)].line;
    if (IsLine(p))
      for (const JunctionEntry& j : LineJunctions(p))
        if (IsLine(j.otherLine)) entries.push_back(lineEntry(j.otherLine));
  } else {
    // The station column offers the junction stations of this row's line. When the next row
    // already has a line, only junctions with that line count, and a next line outside 1..kMaxLine
    // lists nothing. On the last row next is 0, so every valid junction station of the line is
    // offered.
    const int l = r.v[static_cast<std::size_t>(row)].line;
    const int next = row < kMaxRouteRows ? r.v[static_cast<std::size_t>(row + 1)].line : 0;
    if (IsLine(l) && (next == 0 || IsLine(next)))
      for (const JunctionEntry& j : LineJunctions(l))
        if ((next == 0 || j.otherLine == next) && IsValidConnectingStationCode(j.stationCode))
          entries.push_back(stationEntry(j.stationCode));
  }
  for (std::string& e : entries) e = CutToBytes(e, kEntryBytes);
  // Line entries begin with the name, so they sort by name; station entries begin with the
  // right-aligned code, so they sort by code. Sorting puts duplicates side by side, which unique
  // needs, so a line met at two junctions shows only once.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());

  set.count = static_cast<int>(entries.size());
  // count keeps the total from before the cut to 26: with 30 entries, count is 30, more is true,
  // and only A..Z are filled.
  set.more = set.count > kShortcutLetters;
  for (int k = 1; k <= std::min(set.count, kShortcutLetters); ++k) {
    const std::string& e = entries[static_cast<std::size_t>(k - 1)];
    // The code field is at byte 33 in a line entry and at byte 0 in a station entry. Blanks are
    // dropped before the conversion, so a field "  5" gives 5.
    const std::size_t numberAt = column == 0 ? kNameBytes : 0;
    const std::string number = e.size() >= numberAt + 3 ? e.substr(numberAt, 3) : std::string();
    std::string digits;
    for (char c : number)
      if (c != ' ') digits += c;
    set.codes[static_cast<std::size_t>(k)] = TextToInt(digits);
    // The label is the padded name: the first 33 bytes of a line entry, or the 33 bytes after the
    // code in a station entry.
    const std::string name = column == 0 ? e.substr(0, std::min<std::size_t>(e.size(), kNameBytes))
                                         : (e.size() > 3 ? e.substr(3, kNameBytes) : std::string());
    set.cells[static_cast<std::size_t>(k)] = std::string(1, static_cast<char>('A' + k - 1)) + ": " + name;
  }
  return set;
}

ShortcutPanel::ShortcutPanel(QLabel* heading, QLabel* footer, QWidget* parent)
    : QTableWidget(kPanelRows, 2, parent), heading_(heading), footer_(footer) {
  setObjectName("SgdShortcut");
  setFont(FixedFont());
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setDefaultSectionSize(18);
  horizontalHeader()->setDefaultSectionSize(125);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::ClickFocus);
  setTabKeyNavigation(false);
  setWordWrap(false);
  // A name longer than its column is cut at the edge, as in a fixed-pitch
  // terminal list, not shortened with an ellipsis.
  setTextElideMode(Qt::ElideNone);
  // Every cell gets its item here because Build writes through item() and creates none.
  // Enabled-only flags keep the cells from being selected or edited.
  for (int r = 0; r < kPanelRows; ++r)
    for (int c = 0; c < 2; ++c) {
      auto* item = new QTableWidgetItem();
      item->setFlags(Qt::ItemIsEnabled);
      item->setForeground(Qt::black);
      setItem(r, c, item);
    }
  // Letters run across each row two at a time, as in Build, so the cell at row 1, column 0 is
  // letter 3 (C).
  connect(this, &QTableWidget::cellDoubleClicked, this,
          [this](int r, int c) { Q_EMIT cellDoubleClicked(r * 2 + c + 1); });
}

void ShortcutPanel::Build(int row, int column) {
  set_ = ComputeShortcuts(row, column);
  // All 26 cells are rewritten, so letters beyond count are cleared by the empty cells of the new
  // set.
  for (int k = 1; k <= kShortcutLetters; ++k)
    item((k - 1) / 2, (k - 1) % 2)->setText(Q(set_.cells[static_cast<std::size_t>(k)]));
  heading_->setText(Q(set_.heading));
  footer_->setText(set_.more ? QString::fromUtf8(kMoreFooter) : QString());
}

int ShortcutPanel::Code(int k) const {
  if (k < 1 || k > kShortcutLetters) return 0;
  return set_.codes[static_cast<std::size_t>(k)];
}

void ShortcutPanel::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    Q_EMIT escapePressed();
    return;
  }
  // Only Shift on its own counts, so Ctrl+Shift+letter falls through to the table. Qt's letter
  // keys are consecutive, so Key_A gives 1 and Key_Z gives 26.
  if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z && e->modifiers() == Qt::ShiftModifier) {
    Q_EMIT letterTaken(e->key() - Qt::Key_A + 1);
    return;
  }
  QTableWidget::keyPressEvent(e);
}

}  // namespace tavo::ui
