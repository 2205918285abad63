/*
 * Shows and edits the current route's rows in a two-column table. The model reads every cell from
 * the route rows and the name tables, except for typed-text overlays that last until the next
 * Redraw. The delegate paints cells and passes the cell editor's keys to the grid. The grid turns
 * keys into route edits and signals. Typing opens a blank line edit; on Enter the grid closes it
 * itself, passes the text to ResolveRouteCell and moves on when a code was found. The inside_ flag
 * makes entered and left fire once per visit, with the cell editor counted as part of the grid.
 */
#include "route_grid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "app/settings.h"
#include "data/station_master.h"
#include "engine/records.h"
#include "entry/line_entry.h"
#include "ui_common.h"

namespace tavo::ui {
namespace {

constexpr int kRows = kMaxRouteRows;

// Indexes the route vector with the route row number itself, so callers pass route rows 1..kRows;
// model row r is route row r + 1.
RouteRow& RowAt(int row) { return CurrentRoute().v[static_cast<std::size_t>(row)]; }

// Column 0 looks up line names, column 1 connecting-station names; code 0, a negative code or one
// past the table end gives an empty cell.
QString CodeName(int column, int code) {
  if (column == 0) {
    const auto& names = LineNames();
    if (code >= 1 && code < static_cast<int>(names.size())) return Q(names[static_cast<std::size_t>(code)]);
    return {};
  }
  const auto& names = ConnectingStationNames();
  if (code >= 1 && code < static_cast<int>(names.size())) return Q(names[static_cast<std::size_t>(code)]);
  return {};
}

// Focus changes caused by window activation or a popup are not treated as leaving the grid in
// focusOutEvent.
bool IsFocusChangeOfWindow(const QFocusEvent* e) {
  return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

}  // namespace

// ---- model ---------------------------------------------------------------------

int RouteModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRows; }
int RouteModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant RouteModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::EditRole) return QString();  // editing starts from an empty cell
  if (role != Qt::DisplayRole) return {};
  // An overlay set by ShowText wins over the code's name until Redraw clears shown_.
  if (auto it = shown_.find({index.row(), index.column()}); it != shown_.end()) return it->second;
  const RouteRow& r = RowAt(index.row() + 1);
  return CodeName(index.column(), index.column() == 0 ? r.line : r.station);
}

QVariant RouteModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole)
    return QString::fromUtf8(section == 0 ? "路線" : "接続駅");
  return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags RouteModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Every write through the model is refused; route rows change only through StoreCode,
// ResolveRouteCell and the row operations of the grid.
bool RouteModel::setData(const QModelIndex&, const QVariant&, int) { return false; }

// Keys are 0-based model row and column; only that one cell is repainted.
void RouteModel::ShowText(int row, int column, const QString& text) {
  shown_[{row, column}] = text;
  const QModelIndex i = index(row, column);
  Q_EMIT dataChanged(i, i);
}

// Drops every overlay and reports the whole kRows by 2 range as changed, so all names are re-read
// from the route rows.
void RouteModel::Redraw() {
  shown_.clear();
  Q_EMIT dataChanged(index(0, 0), index(kRows - 1, 1));
}

// ---- cells ---------------------------------------------------------------------

RouteCellDelegate::RouteCellDelegate(RouteGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// A text beginning with a backslash carries a colour marker in its second character, which is
// stripped before drawing. The cursor cell gets the active highlight and white text, and other
// selected cells a lighter highlight, only while the grid is Highlighted; otherwise every cell has
// the plain base background.
void RouteCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  QColor colour(0, 0, 0);
  if (text.size() >= 2 && text[0] == QLatin1Char('\\')) colour = MarkerColour(text[1].toLatin1());
  const bool cursor = grid_->Highlighted() && index == grid_->currentIndex();
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QPalette& pal = option.palette;
  QColor background = pal.color(QPalette::Base);
  if (cursor) {
    background = pal.color(QPalette::Active, QPalette::Highlight);
    colour = Qt::white;
  } else if (selected && grid_->Highlighted()) {
    background = pal.color(QPalette::Active, QPalette::Highlight).lighter(170);
  }
  p->save();
  p->fillRect(option.rect, background);
  p->setPen(colour);
  p->setFont(option.font);
  const QString shown = Q(StripColourMarker(U(text)));
  p->drawText(option.rect.adjusted(3, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  p->restore();
}

// Records the editor in grid_->editor_ so the grid knows an edit is open; its font is one pixel
// smaller than the grid's, but at least 1.
QWidget* RouteCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* e = new QLineEdit(parent);
  e->setObjectName("SgdRouteEditor");
  QFont f = ControlFont(std::max(1, grid_->font().pixelSize() - 1));
  e->setFont(f);
  e->setFrame(false);
  grid_->editor_ = e;
  return e;
}

void RouteCellDelegate::setEditorData(QWidget* editor, const QModelIndex&) const {
  // The editor always starts empty, whatever name the cell shows.
  static_cast<QLineEdit*>(editor)->clear();
}

void RouteCellDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
  // The grid writes the route rows itself when Enter resolves the text.
}

// Editor key presses go to HandleKey first with the editor passed in; keys it does not consume go
// on to the base delegate's filter.
bool RouteCellDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor != nullptr && event->type() == QEvent::KeyPress) {
    if (grid_->HandleKey(static_cast<QKeyEvent*>(event), editor)) return true;
  }
  if (editor != nullptr && event->type() == QEvent::ShortcutOverride) {
    // Ctrl-letters are the grid's cursor keys, not the editor's shortcuts.
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->modifiers() & Qt::ControlModifier) {
      event->accept();
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

// ---- grid ----------------------------------------------------------------------

RouteGrid::RouteGrid(QWidget* parent) : QTableView(parent), model_(new RouteModel(this)) {
  setObjectName("SgdRoute");
  setModel(model_);
  setItemDelegate(new RouteCellDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setDefaultSectionSize(18);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultSectionSize(100);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setFixedHeight(18);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setShowGrid(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Any key that HandleKey does not consume reaches QTableView and opens the editor on the cursor
  // cell, so typing starts input directly.
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
  setCurrentIndex(model_->index(0, 0));
}

// Converts the 0-based model row to a route row; with no current index the cursor counts as row 1,
// column 0.
int RouteGrid::CursorRow() const { return currentIndex().isValid() ? currentIndex().row() + 1 : 1; }
int RouteGrid::CursorColumn() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

void RouteGrid::SetCursor(int row, int column) {
  // Out-of-range values are pulled in, e.g. SetCursor(0, 5) lands on route row 1, station column.
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 0, 1);
  const QModelIndex i = model_->index(row - 1, column);
  setCurrentIndex(i);
  scrollTo(i);
}

// With CursorMoveLikeTQ off the cursor goes down in the same column; with it on, a line cell moves
// to the station of its row and a station cell to the line of the next row, e.g. row 3 station
// goes to row 4 line. On the last row a move that would go down is not made.
void RouteGrid::Advance() {
  const int row = CursorRow();
  const int column = CursorColumn();
  if (!CurrentSettings().CursorMoveLikeTQ) {
    if (row < kRows) SetCursor(row + 1, column);
  } else if (column == 0) {
    SetCursor(row, 1);
  } else if (row < kRows) {
    SetCursor(row + 1, 0);
  }
}

void RouteGrid::StoreCode(int row, int column, int code) {
  // Rows outside 1..kRows are ignored; the code is narrowed to 16 bits.
  if (row < 1 || row > kRows) return;
  RouteRow& r = RowAt(row);
  (column == 0 ? r.line : r.station) = static_cast<std::int16_t>(code);
}

void RouteGrid::SetHighlighted(bool on) {
  highlighted_ = on;
  viewport()->update();
}

bool RouteGrid::EditorOpen() const { return editor_ != nullptr; }

void RouteGrid::Redraw() {
  // An open editor is closed without keeping its text as an overlay.
  if (editor_ != nullptr) CloseOpenEditor(false);
  model_->Redraw();
  viewport()->update();
}

void RouteGrid::Refresh() {
  Redraw();
  setFocus(Qt::OtherFocusReason);
}

// Handles closes that Qt starts, e.g. on focus loss. The typed text is saved first. If the focus
// went to a widget outside the grid, left is emitted here, because focusOutEvent let the move into
// the editor pass without one.
void RouteGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (auto* e = qobject_cast<QLineEdit*>(editor)) inputText_ = e->text();
  if (editor == editor_) editor_ = nullptr;
  QTableView::closeEditor(editor, hint);
  if (!hasFocus() && QApplication::focusWidget() != nullptr && !isAncestorOf(QApplication::focusWidget()) && inside_) {
    inside_ = false;
    Q_EMIT left();
  }
}

void RouteGrid::CloseOpenEditor(bool keepText) {
  QWidget* e = editor_;
  if (e == nullptr) return;
  inputText_ = static_cast<QLineEdit*>(e)->text();
  // Read before closing: the editor's cell is the cursor cell.
  const int row = CursorRow();
  const int column = CursorColumn();
  const RouteRow& r = RowAt(row);
  editor_ = nullptr;
  // Closed here, not again by the delegate when the editor loses the focus.
  e->removeEventFilter(itemDelegate());
  QTableView::closeEditor(e, QAbstractItemDelegate::NoHint);
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  // A code 0 cell keeps the typed text on view until the next redraw.
  if (keepText && (column == 0 ? r.line : r.station) == 0) model_->ShowText(row - 1, column, inputText_);
}

// The core resolves the text for the cursor cell; only a positive code moves the cursor on, so on
// failure the user retypes in the same cell.
void RouteGrid::ResolveInput() {
  const int row = CursorRow();
  const int column = CursorColumn();
  const int code = ResolveRouteCell(row, column, U(inputText_));
  if (code > 0) Advance();
}

void RouteGrid::DeleteRow() {
  const int row = CursorRow();
  // Rows below the cursor move up one and the last row is emptied, e.g. with the cursor on row 5,
  // row 5 takes row 6 and so on down to row kRows.
  for (int i = row; i < kRows; ++i) RowAt(i) = RowAt(i + 1);
  RowAt(kRows) = {};
  Refresh();
}

void RouteGrid::InsertRow() {
  if (RowAt(kRows) != RouteRow{}) return;  // no row is ever pushed out
  const int row = CursorRow();
  // Copies from the bottom upward so each row is moved before it is overwritten; the cursor row is
  // then emptied.
  for (int i = kRows - 1; i >= row; --i) RowAt(i + 1) = RowAt(i);
  RowAt(row) = {};
  Refresh();
}

void RouteGrid::ClearSelectedCells() {
  QModelIndexList cells = selectionModel()->selectedIndexes();
  // With nothing selected, the cursor cell alone is cleared to code 0.
  if (cells.isEmpty()) cells.push_back(currentIndex());
  for (const QModelIndex& i : cells)
    if (i.isValid()) StoreCode(i.row() + 1, i.column(), 0);
  Refresh();
}

void RouteGrid::ClearAll() {
  if (!AskYesNoBox(window(), QString::fromUtf8("全消去"), QString::fromUtf8("経由をすべて消去しますか？"))) return;
  // After confirmation every row is emptied, the cursor goes back to row 1, line column, and each
  // line from kFirstAliasLine to kLastAliasLine is released.
  for (int i = 1; i <= kRows; ++i) RowAt(i) = {};
  Refresh();
  SetCursor(1, 0);
  setFocus(Qt::OtherFocusReason);
  for (LineCode c = kFirstAliasLine; c <= kLastAliasLine; ++c) ReleaseAliasLine(c);
}

// The editor is non-null when called from the delegate's filter and null from keyPressEvent. An
// open editor not yet recorded in editor_ is adopted.
bool RouteGrid::HandleKey(QKeyEvent* e, QWidget* editor) {
  const bool open = editor != nullptr;
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (open && editor_ == nullptr) editor_ = editor;

  if (mods == Qt::ShiftModifier && key >= Qt::Key_A && key <= Qt::Key_Z) {
    if (open) CloseOpenEditor(false);
    // Shift plus a letter gives its place in the alphabet, e.g. Shift+C emits 3.
    Q_EMIT letterTaken(key - Qt::Key_A + 1);
    return true;
  }
  if (mods == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z) {
    // Ctrl letters become cursor and edit keys through SendKey, e.g. Ctrl+E sends Up; Ctrl letters
    // not in the table are swallowed too.
    static const std::pair<int, int> kCursorKeys[] = {
        {Qt::Key_E, Qt::Key_Up},       {Qt::Key_X, Qt::Key_Down},     {Qt::Key_S, Qt::Key_Left},
        {Qt::Key_D, Qt::Key_Right},    {Qt::Key_R, Qt::Key_PageUp},   {Qt::Key_C, Qt::Key_PageDown},
        {Qt::Key_H, Qt::Key_Backspace}, {Qt::Key_M, Qt::Key_Return},  {Qt::Key_V, Qt::Key_Insert}};
    for (const auto& [letter, sent] : kCursorKeys)
      if (key == letter) SendKey(sent);
    return true;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // With the editor open Enter resolves the typed text; without it Enter asks for the
      // calculation.
      if (open) {
        CloseOpenEditor(false);
        ResolveInput();
        Refresh();
      } else {
        Q_EMIT calculateRequested();
      }
      return true;
    case Qt::Key_Backspace:
      // While editing, Backspace and Insert belong to the line edit; otherwise they delete or
      // insert a route row.
      if (open) return false;
      DeleteRow();
      return true;
    case Qt::Key_Insert:
      if (open) return false;
      InsertRow();
      return true;
    case Qt::Key_Delete:
      // Delete clears the cells even while editing, after discarding the editor.
      if (open) CloseOpenEditor(false);
      ClearSelectedCells();
      return true;
    case Qt::Key_Escape:
      if (open) {
        CloseOpenEditor(false);
        Refresh();
      } else {
        Refresh();
        Q_EMIT escapeToArrival();
      }
      return true;
    case Qt::Key_Tab:
    // Tab is swallowed so it never moves focus out of the grid.
    case Qt::Key_Backtab:
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (open) return false;  // caret movement in the editor
      // Left from a line cell wraps to the previous row's station and Right from a station cell to
      // the next row's line; other cases go on to QTableView after the refresh.
      if (key == Qt::Key_Left && CursorColumn() == 0 && CursorRow() > 1) {
        SetCursor(CursorRow() - 1, 1);
        Refresh();
        return true;
      }
      if (key == Qt::Key_Right && CursorColumn() == 1 && CursorRow() < kRows) {
        SetCursor(CursorRow() + 1, 0);
        Refresh();
        return true;
      }
      Refresh();
      return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (open) {
        // Close the editor first, then let the grid move its cursor.
        CloseOpenEditor(true);
        Refresh();
        // The key is replayed once the editor is closed, so the grid moves the cursor; an
        // unresolved text stays visible in an empty cell.
        SendKey(key);
        return true;
      }
      Refresh();
      return false;
    case Qt::Key_F3:
      if (open) CloseOpenEditor(false);
      // F3 clears the whole route, F4 asks for reversal and F5 for the shortest route, each after
      // closing an open editor.
      ClearAll();
      return true;
    case Qt::Key_F4:
      if (open) CloseOpenEditor(false);
      Q_EMIT reverseRequested();
      return true;
    case Qt::Key_F5:
      if (open) CloseOpenEditor(false);
      Q_EMIT shortestRequested();
      return true;
    default:
      return false;
  }
}

void RouteGrid::keyPressEvent(QKeyEvent* e) {
  if (HandleKey(e, nullptr)) return;
  QTableView::keyPressEvent(e);
}

void RouteGrid::focusInEvent(QFocusEvent* e) {
  QTableView::focusInEvent(e);
  // entered fires only when the focus comes from outside the grid.
  if (inside_) return;
  inside_ = true;
  Q_EMIT entered();
}

void RouteGrid::focusOutEvent(QFocusEvent* e) {
  QTableView::focusOutEvent(e);
  if (!inside_ || IsFocusChangeOfWindow(e)) return;
  QWidget* now = QApplication::focusWidget();
  // The existing comment covers moving into the editor; a focus change caused by window activation
  // or a popup also returns early.
  if (now != nullptr && isAncestorOf(now)) return;  // into the cell editor
  inside_ = false;
  Q_EMIT left();
}

void RouteGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The delegate draws the cursor highlight from the current index, so the whole viewport is
  // repainted; the signal carries the route row.
  viewport()->update();
  if (current.isValid()) Q_EMIT cursorMoved(current.row() + 1, current.column());
}

}  // namespace tavo::ui
