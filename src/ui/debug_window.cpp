/*
 * Shows the current route record read-only. The constructor lays out labels for the end-station
 * fields and four tables: the station lines of the departure and the arrival, the route rows and
 * the sections. Each table has a "#" box that switches it between raw codes and names. Refresh
 * rewrites every label and cell from CurrentRoute() and runs on Open and on every box toggle, so
 * the window keeps no copy between refreshes. Its place is taken from the shared window positions
 * when shown and written back when hidden.
 */
#include "debug_window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "app/settings.h"
#include "data/station_master.h"
#include "engine/records.h"
#include "ui_common.h"

namespace tavo::ui {

namespace {

constexpr int kRowHeight = 14;

// With codes on, the raw number is shown. Otherwise the name comes from LineNames(), and a code
// below 0 or past the table's end gives an empty cell, so a stray code never indexes outside the
// table.
QString LineText(int code, bool codes) {
  if (codes) return QString::number(code);
  if (code < 0 || code >= static_cast<int>(LineNames().size())) return {};
  return Q(LineNames()[static_cast<std::size_t>(code)]);
}

// Same rule as LineText, reading names from ConnectingStationNames().
QString StationText(int code, bool codes) {
  if (codes) return QString::number(code);
  if (code < 0 || code >= static_cast<int>(ConnectingStationNames().size())) return {};
  return Q(ConnectingStationNames()[static_cast<std::size_t>(code)]);
}

// The widget is as wide as its columns plus 20 for the always-shown vertical scroll bar. Example:
// widths {13, 80, 80} give 173 + 20 = 193. Headers are hidden and rows fixed at kRowHeight so many
// rows fit in a small height.
QTableWidget* Table(QWidget* parent, const char* name, int rows, std::initializer_list<int> widths, int x, int y,
                    int h) {
  auto* t = new QTableWidget(rows, static_cast<int>(widths.size()), parent);
  t->setObjectName(name);
  t->horizontalHeader()->hide();
  t->verticalHeader()->hide();
  t->verticalHeader()->setDefaultSectionSize(kRowHeight);
  t->verticalHeader()->setMinimumSectionSize(kRowHeight);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  int column = 0;
  int width = 0;
  for (int w : widths) {
    t->setColumnWidth(column++, w);
    width += w;
  }
  t->setGeometry(x, y, width + 20, h);
  return t;
}

// An item is created on the first refresh and reused afterwards, so later refreshes only change
// its text; the alignment is set once, at creation.
void Put(QTableWidget* t, int row, int column, const QString& text) {
  QTableWidgetItem* item = t->item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    // The number column is drawn right-aligned.
    if (column == 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(row, column, item);
  }
  item->setText(text);
}

}  // namespace

DebugWindow::DebugWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("TFormDebug");
  setWindowTitle(QString::fromUtf8("TAVO for Windows 暫定版 Debug Window"));
  setFont(ControlFont());
  setFixedSize(485, 385);

  // Each row holds a departure field at x 8 and an arrival field at x 248. The "y += 16" in the
  // first call of a pair moves both labels of that pair one row down.
  int y = 8;
  ssk_ = Value("ssk", "LblSsk", 8, y);
  dsk_ = Value("dsk", "LblDsk", 248, y);
  ssl_ = Value("ssl", "LblSsl", 8, y += 16);
  dsl_ = Value("dsl", "LblDsl", 248, y);
  ssn_ = Value("ssn", "LblSsn", 8, y += 16);
  dsn_ = Value("dsn", "LblDsn", 248, y);
  sscs_ = Value("sscs", "LblSscs", 8, y += 16);
  dscs_ = Value("dscs", "LblDscs", 248, y);
  ssek_ = Value("ssek", "LblSsek", 8, y += 16);
  sskk_ = Value("sskk", "LblSskk", 248, y);
  dsek_ = Value("dsek", "LblDsek", 8, y += 16);
  dskk_ = Value("dskk", "LblDskk", 248, y);
  ttlek_ = Value("ttlek", "LblTtlek", 8, y += 16);
  ttlkk_ = Value("ttlkk", "LblTtlkk", 248, y);

  // The route-row and section tables are sized by kMaxRouteRows and kMaxSections, the same counts
  // Refresh loops over, so every cell it writes exists.
  tables_[0] = Table(this, "SgdSdtS", 9, {13, 80, 80}, 8, 128, 130);
  tables_[1] = Table(this, "SgdSdtD", 9, {13, 80, 80}, 248, 128, 130);
  tables_[2] = Table(this, "SgdV", kMaxRouteRows, {25, 58, 58}, 8, 264, 96);
  // Narrower name columns than the route rows, so that the switch beside the
  // table stays inside the window's fixed width.
  tables_[3] = Table(this, "SgdLs", kMaxSections, {23, 52, 52, 52}, 248, 264, 96);
  const char* boxNames[4] = {"CbxSdtS", "CbxSdtD", "CbxV", "CbxLs"};
  // Each box sits 4 px right of its table's top-right corner. A toggle refreshes the whole window,
  // not only its own table.
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QCheckBox(QStringLiteral("#"), this);
    boxes_[i]->setObjectName(boxNames[i]);
    const QRect g = tables_[i]->geometry();
    boxes_[i]->setGeometry(g.right() + 4, g.top(), 32, 18);
    connect(boxes_[i], &QCheckBox::toggled, this, [this] { Refresh(); });
  }
  nov_ = new QLabel(this);
  nov_->setObjectName("LblNov");
  nov_->setGeometry(8, 362, 120, 18);
  nols_ = new QLabel(this);
  nols_->setObjectName("LblNols");
  nols_->setGeometry(248, 362, 120, 18);
}

// Builds a caption label at (x, y) and the value label 44 px to its right. Only the value label is
// returned, since it is the one Refresh writes.
QLabel* DebugWindow::Value(const char* caption, const char* name, int x, int y) {
  auto* c = new QLabel(QString::fromLatin1(caption), this);
  c->setGeometry(x, y, 40, 16);
  auto* v = new QLabel(this);
  v->setObjectName(name);
  v->setGeometry(x + 44, y, 180, 16);
  return v;
}

void DebugWindow::Open() {
  Refresh();
  show();
  raise();
  activateWindow();
}

// Every field is rewritten on each call, so the view matches the record only as of the last Open,
// toggle or explicit Refresh.
void DebugWindow::Refresh() {
  const RouteRecord& r = CurrentRoute();
  const auto n = [](int v) { return QString::number(v); };
  ssk_->setText(Q(r.ssk));
  dsk_->setText(Q(r.dsk));
  ssl_->setText(n(r.ssl));
  dsl_->setText(n(r.dsl));
  ssn_->setText(n(r.ssn));
  dsn_->setText(n(r.dsn));
  sscs_->setText(n(r.sscs));
  dscs_->setText(n(r.dscs));
  ssek_->setText(n(r.ssek));
  sskk_->setText(n(r.sskk));
  dsek_->setText(n(r.dsek));
  dskk_->setText(n(r.dskk));
  ttlek_->setText(n(r.ek[0]));
  ttlkk_->setText(n(r.kk[0]));
  nov_->setText(QStringLiteral("nov ") + n(r.nov));
  nols_->setText(QStringLiteral("nols ") + n(r.nols));

  for (int side = 0; side < 2; ++side) {
    QTableWidget* t = tables_[side];
    const bool codes = boxes_[side]->isChecked();
    for (int i = 0; i < kStationLines; ++i) {
      // sdt is indexed by side and then from 1, so table row i shows entry i + 1; column 0 shows
      // that 1-based number.
      const StationLineEntry& e = r.sdt[static_cast<std::size_t>(side)][static_cast<std::size_t>(i + 1)];
      Put(t, i, 0, n(i + 1));
      Put(t, i, 1, LineText(e.line, codes));
      Put(t, i, 2, n(e.position));
    }
  }
  const bool rowCodes = boxes_[2]->isChecked();
  for (int i = 0; i < kMaxRouteRows; ++i) {
    // Route rows and sections are 1-based as well; row i of the table shows entry i + 1.
    const RouteRow& row = r.v[static_cast<std::size_t>(i + 1)];
    Put(tables_[2], i, 0, n(i + 1));
    Put(tables_[2], i, 1, LineText(row.line, rowCodes));
    Put(tables_[2], i, 2, StationText(row.station, rowCodes));
  }
  const bool sectionCodes = boxes_[3]->isChecked();
  for (int i = 0; i < kMaxSections; ++i) {
    const SegmentEntry& s = r.ls[static_cast<std::size_t>(i + 1)];
    Put(tables_[3], i, 0, n(i + 1));
    Put(tables_[3], i, 1, LineText(s.line, sectionCodes));
    Put(tables_[3], i, 2, StationText(s.from, sectionCodes));
    Put(tables_[3], i, 3, StationText(s.to, sectionCodes));
  }
}

// The stored place is applied before the base show so the window appears there at once. Hiding
// records where it was left, for the next showing.
void DebugWindow::showEvent(QShowEvent* e) {
  const WindowPositions& p = CurrentWindowPositions();
  PlaceWindow(this, p.DbgTop, p.DbgLeft);
  QWidget::showEvent(e);
}

void DebugWindow::hideEvent(QHideEvent* e) {
  WindowPositions& p = CurrentWindowPositions();
  RememberWindowOffset(this, p.DbgTop, p.DbgLeft);
  QWidget::hideEvent(e);
}

}  // namespace tavo::ui
