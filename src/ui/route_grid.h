// The route grid SgdRoute: two columns (line 路線, connecting station 接続駅)
// over the 200 route rows of the current route, driven from the keyboard
// like a terminal screen. The grid holds no data of its own: every cell is
// drawn from the route rows and the name tables. Typing opens the in-place
// editor; Enter resolves the typed text to a code through the core.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <map>
#include <utility>

namespace tavo::ui {

// Model rows 0..199 are route rows 1..200.
class RouteModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Text shown in a cell in place of its code's name until the next redraw.
  void ShowText(int row, int column, const QString& text);
  void Redraw();

 private:
  std::map<std::pair<int, int>, QString> shown_;
};

class RouteGrid;

class RouteCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit RouteCellDelegate(RouteGrid* grid);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  RouteGrid* grid_;
};

class RouteGrid : public QTableView {
  Q_OBJECT
 public:
  explicit RouteGrid(QWidget* parent);

  // RefreshRouteGrid: every cell redrawn from the route rows; the grid
  // takes the focus and keeps its cursor.
  void Refresh();
  // Redraws without moving the focus.
  void Redraw();
  // The cursor cell: route row 1..200, column 0 (line) or 1 (station).
  int CursorRow() const;
  int CursorColumn() const;
  void SetCursor(int row, int column);
  // Moves the cursor on after a code was put into its cell.
  void Advance();
  // Stores a code into the cell's field of the route row.
  static void StoreCode(int row, int column, int code);
  // The cursor cell is drawn highlighted while the grid is the input area.
  void SetHighlighted(bool on);
  bool Highlighted() const { return highlighted_; }
  bool EditorOpen() const;
  // The text that was in the cell when the editor last closed.
  const QString& InputText() const { return inputText_; }
  RouteModel* routeModel() const { return model_; }

  // Keys of the grid and of its editor; true when consumed.
  bool HandleKey(QKeyEvent* e, QWidget* editor);

 Q_SIGNALS:
  void entered();
  void left();
  void cursorMoved(int row, int column);
  void calculateRequested();
  void escapeToArrival();
  void reverseRequested();
  void shortestRequested();
  void letterTaken(int k);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void CloseOpenEditor(bool keepText);
  void ResolveInput();
  void DeleteRow();
  void InsertRow();
  void ClearSelectedCells();
  void ClearAll();

  friend class RouteCellDelegate;

  RouteModel* model_;
  QWidget* editor_ = nullptr;
  QString inputText_;
  bool highlighted_ = false;
  bool inside_ = false;  // the grid (or its editor) holds the focus
};

}  // namespace tavo::ui
