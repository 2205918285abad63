/*
 * Runs a modal list picker and returns the chosen entry's 1-based number, or 0 when cancelled.
 * Select counts entries up to the first empty one or kMaxListEntries, sizes the window, fills a
 * table column by column and blocks in exec. More than kOneColumnRows entries use two columns,
 * with at most kMaxShownEntries shown. An entry is chosen by Enter, double click, the select
 * button or typing its number; typed digits build up in numberBuffer_. The window's position is
 * restored on show and stored on hide.
 */
#include "selection_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "app/settings.h"
#include "entry/text_utils.h"
#include "rescale.h"
#include "ui_common.h"

namespace tavo::ui {
namespace {

constexpr int kMaxListEntries = 60;
constexpr int kMaxShownEntries = 40;
constexpr int kOneColumnRows = 20;
constexpr int kMinWidthColumns = 12;
constexpr int kRowHeight = 18;

// The colour of a list entry by its colour code (marker digit + 8).
QColor CodeColour(int code) {
  // Codes 9 to 14 map to marker digits '1' to '6', e.g. 10 gives '2'; any other code, including
  // the default 15, is black.
  if (code >= 9 && code <= 14) return MarkerColour(static_cast<char>('0' + code - 8));
  return QColor(0, 0, 0);
}

QString NumberedText(int k, const std::string& text) {
  // The number is right-justified to two places, e.g. " 7: " followed by the entry text.
  return QString::number(k).rightJustified(2, ' ') + ": " + Q(text);
}

}  // namespace

SelectionDialog::SelectionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormSel");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  setFixedSize(320, 248);

  query_ = new QLabel(this);
  query_->setObjectName("LblQuery");
  query_->setWordWrap(true);
  query_->setGeometry(8, 4, 320 - 16, 14);

  grid_ = new QTableWidget(this);
  grid_->setObjectName("SgdSelect");
  grid_->setFont(FixedFont());
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setMinimumSectionSize(0);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setTabKeyNavigation(false);
  grid_->setShowGrid(true);
  grid_->setWordWrap(false);
  grid_->setTextElideMode(Qt::ElideNone);
  QPalette pal = grid_->palette();
  pal.setColor(QPalette::HighlightedText, Qt::white);
  // The inactive highlight copies the active one, so the chosen entry stays visible when the
  // window is not active.
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
  grid_->setPalette(pal);
  grid_->installEventFilter(this);
  grid_->setGeometry(11, 32, 298, 180);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { Choose(); });

  select_ = new QPushButton(QString::fromUtf8("選択 (&S)"), this);
  select_->setObjectName("BtnSelect");
  // The buttons never take focus, so the table keeps every key.
  select_->setFocusPolicy(Qt::NoFocus);
  select_->setGeometry(11, 216, 63, 25);
  connect(select_, &QPushButton::clicked, this, [this] { Choose(); });
  cancel_ = new QPushButton(QString::fromUtf8("キャンセル (&C)"), this);
  cancel_->setObjectName("BtnCancel");
  cancel_->setFocusPolicy(Qt::NoFocus);
  cancel_->setGeometry(80, 216, 104, 25);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    result_ = 0;
    reject();
  });
}

void SelectionDialog::SetQuery(std::string_view text) { query_->setText(Q(text)); }

int SelectionDialog::Select(std::string_view title, const std::vector<std::string>& entries, int initialEntry) {
  int n = 0;
  while (n < static_cast<int>(entries.size()) && n < kMaxListEntries && !entries[static_cast<std::size_t>(n)].empty()) ++n;
  int width = kMinWidthColumns;
  for (int k = 0; k < n; ++k) width = std::max(width, DisplayWidth(entries[static_cast<std::size_t>(k)]));
  // E.g. 25 entries give two columns of 13 rows, with the last cell left blank; 45 entries are cut
  // to 40 in two columns of 20.
  const bool two = n > kOneColumnRows;
  if (two) n = std::min(n, kMaxShownEntries);
  count_ = n;
  rows_ = two ? (n + 1) / 2 : n;
  const int columns = two ? 2 : 1;
  result_ = 0;
  numberBuffer_ = 0;
  setWindowTitle(Q(title));

  const int w = width + 4;
  // Each column is 12 pixels per character of the widest entry plus four, before scaling; e.g. the
  // minimum width 12 gives 192.
  const int columnWidth = ScaleX(12 * w);
  const int gridWidth = ScaleX(12 * w * columns + 5);
  const int gridHeight = ScaleY(kRowHeight * rows_ + 11);
  const int winWidth = ScaleX(12 * w * columns + 40);
  const int winHeight = ScaleY(kRowHeight * rows_ + 85);
  setFixedSize(winWidth, winHeight);
  query_->setGeometry(query_->x(), query_->y(), winWidth - 16, query_->height());
  grid_->clear();
  grid_->setColumnCount(columns);
  grid_->setRowCount(rows_);
  for (int c = 0; c < columns; ++c) grid_->setColumnWidth(c, columnWidth);
  for (int r = 0; r < rows_; ++r) grid_->setRowHeight(r, ScaleY(kRowHeight));
  grid_->setGeometry(grid_->x(), grid_->y(), gridWidth, gridHeight);
  // The buttons keep the distance from the bottom edge they have in the 248-pixel layout.
  const int buttonsTop = winHeight - ScaleY(248 - 216);
  select_->move(select_->x(), buttonsTop);
  cancel_->move(cancel_->x(), buttonsTop);

  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns; ++c) {
      auto* item = new QTableWidgetItem();
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      grid_->setItem(r, c, item);
    }
  for (int k = 1; k <= n; ++k) {
    std::string text = entries[static_cast<std::size_t>(k - 1)];
    int code = 15;
    // A backslash and a character give colour code character minus 40, e.g. '1' gives 9; the two
    // marker characters are not shown.
    if (text.size() >= 2 && text[0] == '\\') {
      code = static_cast<unsigned char>(text[1]) - 40;
      text = text.substr(2);
    }
    // Entries fill a column top to bottom before the next column starts.
    const int column = (k - 1) / rows_;
    const int row = (k - 1) % rows_;
    QTableWidgetItem* item = grid_->item(row, column);
    item->setText(NumberedText(k, text));
    item->setForeground(CodeColour(code));
  }
  // The starting entry is capped at the count; 0 or less leaves no cell chosen.
  const int initial = std::min(initialEntry, n);
  if (initial >= 1) MoveTo(initial);
  grid_->setFocus();
  // Blocks until Choose or a cancel ends the dialog; result_ then holds the answer.
  exec();
  return result_;
}

void SelectionDialog::MoveTo(int entry) {
  if (entry < 1 || entry > count_ || rows_ == 0) return;
  grid_->setCurrentCell((entry - 1) % rows_, (entry - 1) / rows_);
}

void SelectionDialog::Choose() {
  const int row = grid_->currentRow();
  const int column = grid_->currentColumn();
  // A blank trailing cell in two columns gives k past count_ and is ignored.
  if (row < 0 || column < 0) return;
  const int k = column * rows_ + row + 1;
  if (k > count_) return;
  result_ = k;
  accept();
}

void SelectionDialog::DigitTyped(int digit) {
  // Example with 25 entries: typing 2 moves to entry 2 and keeps 2 waiting, since 20 to 25 exist.
  // Typing 3 then gives 23. Typing 7 instead gives 27, past the count, so the 7 counts alone.
  // Entry 0 moves nowhere.
  int e = numberBuffer_ * 10 + digit;
  if (e > count_) e = digit;
  numberBuffer_ = digit;
  if (e >= 1 && e <= count_) {
    MoveTo(e);
    // A second digit can follow only when a two-digit entry starts with it.
    if (!(e < 10 && count_ >= 10 * e)) numberBuffer_ = 0;
  } else {
    numberBuffer_ = 0;
  }
}

bool SelectionDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_) {
    // A focus change drops any half-typed number.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) numberBuffer_ = 0;
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      const int key = k->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Choose();
        return true;
      }
      if (key == Qt::Key_Escape) {
        result_ = 0;
        reject();
        return true;
      }
      // Keypad digits are not taken as entry numbers; they go on to the table's own handling.
      if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(k->modifiers() & Qt::KeypadModifier)) {
        DigitTyped(key - Qt::Key_0);
        return true;
      }
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void SelectionDialog::showEvent(QShowEvent* e) {
  WindowPositions& p = CurrentWindowPositions();
  // Restores the position from the stored SelTop and SelLeft values.
  PlaceWindow(this, p.SelTop, p.SelLeft);
  QDialog::showEvent(e);
}

void SelectionDialog::hideEvent(QHideEvent* e) {
  query_->clear();
  WindowPositions& p = CurrentWindowPositions();
  // The query text is cleared so the next use starts without it, and the position is stored for
  // the next show.
  RememberWindowOffset(this, p.SelTop, p.SelLeft);
  QDialog::hideEvent(e);
}

}  // namespace tavo::ui
