/*
 * Builds and drives the main window: two station edits with search buttons and single-station
 * boxes, the route grid with its shortcut panel, a message line, buttons and twelve function-key
 * buttons. inputArea_ records whether the departure, the arrival or the route is being worked on.
 * Edit modes, the default button and the function-key captions are switched as focus moves between
 * these areas, with the edits' focus and keys arriving through eventFilter and StationKey.
 * Function-key buttons are turned into key presses with SendKey, so one key handler serves both.
 * The window is also the hooks object the engine calls for messages, lists, questions and result
 * output.
 */
#include "main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/fare_day.h"
#include "app/load_data.h"
#include "app/settings.h"
#include "data/railway_data.h"
#include "data/user_files.h"
#include "engine/records.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "entry/history.h"
#include "entry/line_entry.h"
#include "entry/station_search.h"
#include "memory/result_actions.h"
#include "options_dialog.h"
#include "result_view.h"
#include "route_grid.h"
#include "selection_dialog.h"
#include "shortcut_panel.h"
#include "ui_common.h"

namespace tavo::ui {
namespace {

constexpr const char* kSupportAddress = "tavo-support@example.org";
constexpr const char* kExitCaption = "TAVO for Windows 終了確認";
constexpr const char* kExitText = "終了しますか？";
constexpr const char* kHistoryTitle = "ヒストリー一覧";
constexpr const char* kHistoryFailed = "駅の履歴ファイルを開けませんでした（履歴は使えません）: ";

// Background of an edit being typed in; a confirmed edit is white.
const QColor kEditingColour(240, 230, 140);

// Captions for the station edits; an empty caption leaves that key's button disabled through
// SetFunctionKeys.
constexpr std::array<const char*, 12> kStationCaptions = {"編集", "履歴", "", "逆転", "", "単駅", "", "", "", "", "", ""};

// The x position of each function-key button (three groups of four).
constexpr std::array<int, 12> kFunctionKeyX = {16, 64, 112, 160, 224, 272, 320, 368, 432, 480, 528, 576};

// Side 0 is the departure; any other value is taken as the arrival.
StationSide SideOf(int side) { return side == 0 ? StationSide::kDeparture : StationSide::kArrival; }

// Focus lost to, or regained from, another window or a popup. eventFilter ignores these so a
// dialog does not count as leaving the edit.
bool IsFocusChangeOfWindow(const QFocusEvent* e) {
  return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

// Buttons never take focus and are never auto-default, so the focus stays in the edit or grid and
// Return reaches StationKey; the default button is set only by SetStationEditMode.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, h);
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoDefault(false);
  return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, h);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

}  // namespace

MainWindow::MainWindow() : QWidget(nullptr) {
  setObjectName("TFormMain");
  setWindowTitle(QString::fromUtf8(kAppTitle));
  setWindowIcon(QIcon(":/tavo/tavo.png"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFont(ControlFont());
  setFixedSize(632, 400);
  BuildControls();
  // The plain view belongs to this window and is the fallback whenever SetResultView gets null.
  plainResult_ = new PlainResultView(this);
  result_ = plainResult_;
  SetPlacementAnchor(this);
  SetHooks(this);
}

// The hooks are cleared first so the engine stops calling into this window; the placement anchor
// is released only if it still points here.
MainWindow::~MainWindow() {
  SetHooks(nullptr);
  if (PlacementAnchor() == this) SetPlacementAnchor(nullptr);
}

void MainWindow::BuildControls() {
  label_[0] = MakeLabel(this, "LblSS", "発駅", 8, 17, 33, 20);
  label_[1] = MakeLabel(this, "LblDS", "着駅", 8, 49, 33, 20);
  const char* editNames[2] = {"EdtSS", "EdtDS"};
  const char* searchNames[2] = {"BtnSSSearch", "BtnDSSearch"};
  const char* exactNames[2] = {"BtnSSSearchE", "BtnDSSearchE"};
  const char* tanekiNames[2] = {"TbxSSTaneki", "TbxDSTaneki"};
  const int editY[2] = {16, 48};
  const int buttonY[2] = {16, 45};
  // Edits start read-only, take focus only by click, and are watched by eventFilter. Their search
  // buttons stay disabled until typing starts.
  for (int side = 0; side < 2; ++side) {
    auto* e = new QLineEdit(this);
    e->setObjectName(editNames[side]);
    e->setGeometry(40, editY[side], 136, 22);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->installEventFilter(this);
    edit_[static_cast<std::size_t>(side)] = e;
    search_[static_cast<std::size_t>(side)] = MakeButton(this, searchNames[side], "検索", 184, buttonY[side], 48, 24);
    searchExact_[static_cast<std::size_t>(side)] =
        MakeButton(this, exactNames[side], "完全一致", 232, buttonY[side], 72, 24);
    search_[static_cast<std::size_t>(side)]->setEnabled(false);
    searchExact_[static_cast<std::size_t>(side)]->setEnabled(false);
    connect(search_[static_cast<std::size_t>(side)], &QPushButton::clicked, this, [this, side] { Search(side, false); });
    connect(searchExact_[static_cast<std::size_t>(side)], &QPushButton::clicked, this, [this, side] { Search(side, true); });
    auto* box = new QCheckBox(QString::fromUtf8("単駅"), this);
    box->setObjectName(tanekiNames[side]);
    box->setGeometry(312, editY[side], 48, 19);
    box->setFocusPolicy(Qt::NoFocus);
    // Clicking the box returns focus to the active area and puts back any half-typed text that F6
    // saved before clicking it.
    connect(box, &QCheckBox::clicked, this, [this] { FocusInputArea(true); });
    taneki_[static_cast<std::size_t>(side)] = box;
  }
  lblRoute_ = MakeLabel(this, "LblRoute", "経由", 8, 88, 33, 20);

  grid_ = new RouteGrid(this);
  grid_->setGeometry(40, 88, 296, 212);
  grid_->setFocusPolicy(Qt::ClickFocus);
  connect(grid_, &RouteGrid::entered, this, [this] { EnterGrid(); });
  connect(grid_, &RouteGrid::left, this, [this] { LeaveGrid(); });
  // The panel follows the cursor only while the grid is the active area.
  connect(grid_, &RouteGrid::cursorMoved, this, [this](int row, int column) {
    if (inputArea_ == kAreaRoute) panel_->Build(row, column);
  });
  connect(grid_, &RouteGrid::calculateRequested, this, [this] { Calculate(); });
  connect(grid_, &RouteGrid::escapeToArrival, this, [this] { edit_[kArrival]->setFocus(Qt::OtherFocusReason); });
  connect(grid_, &RouteGrid::reverseRequested, this, [this] { ReverseFromGrid(); });
  connect(grid_, &RouteGrid::shortestRequested, this, [this] { ShortestFromGrid(); });
  connect(grid_, &RouteGrid::autoRouteRequested, this, [this] { AutoRouteFromGrid(); });
  connect(grid_, &RouteGrid::letterTaken, this, [this](int k) { TakeShortcut(k); });

  shortcutHd_ = MakeLabel(this, "LblShortcutHd", "", 368, 16, 252, 20);
  shortcutFt_ = MakeLabel(this, "LblShortcutFt", "", 352, 280, 272, 20);
  shortcutFt_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  panel_ = new ShortcutPanel(shortcutHd_, shortcutFt_, this);
  panel_->setGeometry(368, 40, 256, 240);
  connect(panel_, &ShortcutPanel::letterTaken, this, [this](int k) { TakeShortcut(k); });
  connect(panel_, &ShortcutPanel::cellDoubleClicked, this, [this](int k) { PanelDoubleClicked(k); });
  connect(panel_, &ShortcutPanel::escapePressed, this, [this] { grid_->setFocus(Qt::OtherFocusReason); });

  msg_ = MakeLabel(this, "LblMsg", "", 8, 312, 620, 24);
  msg_->setWordWrap(true);
  msg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  btnMemory_ = MakeButton(this, "BtnMemory", "メモリ一覧 (&M)", 16, 336, 112, 24);
  connect(btnMemory_, &QPushButton::clicked, this, [this] { OpenMemoryList(); });
  btnCalc_ = MakeButton(this, "BtnCalc", "計算開始", 136, 336, 80, 24);
  btnCalc_->setEnabled(false);
  connect(btnCalc_, &QPushButton::clicked, this, [this] { Calculate(); });
  btnOption_ = MakeButton(this, "BtnOption", "オプション(&O)", 224, 336, 104, 24);
  connect(btnOption_, &QPushButton::clicked, this, [this] { OpenOptions(); });
  btnDebug_ = MakeButton(this, "BtnDebug", "Debug", 336, 336, 64, 24);
  btnDebug_->hide();

  // Names run BtnF01 to BtnF12, zero-padded below 10 (n = 8 gives "BtnF09", n = 9 gives "BtnF10").
  // Button n sends key F(n + 1).
  for (int n = 0; n < 12; ++n) {
    const std::string name = "BtnF" + std::string(n < 9 ? "0" : "") + std::to_string(n + 1);
    auto* b = MakeButton(this, name.c_str(), "", kFunctionKeyX[static_cast<std::size_t>(n)], 368, 48, 24);
    b->setEnabled(false);
    connect(b, &QPushButton::clicked, this, [this, n] { FunctionButton(n + 1); });
    fkeys_[static_cast<std::size_t>(n)] = b;
  }
}

// Loads in order the railway data, the rule tables, the window positions and the user files, then
// the history. Each of the three status loads returns its failure at once, before any control is
// set. A failed history only sets a message, which replaces the support line set just before it.
DataStatus MainWindow::Initialise() {
  if (DataStatus s = TryLoadRailwayData(ProgramPath()); !s) return s;
  if (DataStatus s = ResolveRuleTablesStatus(); !s) return s;
  ReadWindowPositions();
  if (DataStatus s = TryLoadUserFiles(); !s) return s;
  const bool historyOpen = OpenHistory() != HistoryStatus::kFailed;

  saved_ = {};
  historyPos_ = 0;
  inputArea_ = kAreaDeparture;
  const WindowPositions& p = CurrentWindowPositions();
  move(p.Left, p.Top);
  edit_[kDeparture]->setText(Q(CurrentRoute().ssk));
  grid_->SetCursor(1, 0);
  grid_->horizontalHeader()->setDefaultSectionSize(100);
  grid_->setColumnWidth(0, 100);
  grid_->setColumnWidth(1, 100);
  SetMessage(std::string("不具合報告は ") + kSupportAddress + " へお願いします");
  if (!historyOpen) SetMessage(kHistoryFailed + HistoryErrorText());
  StationSetCaptions();
  return DataOk();
}

void MainWindow::FocusDeparture() {
  activateWindow();
  edit_[kDeparture]->setFocus(Qt::OtherFocusReason);
}

void MainWindow::SetResultView(ResultView* view) { result_ = view != nullptr ? view : plainResult_; }

// ---- station edits ------------------------------------------------------------

const std::string& MainWindow::StationName(int side) const {
  return side == kDeparture ? CurrentRoute().ssk : CurrentRoute().dsk;
}
const std::string& MainWindow::StationReading(int side) const {
  return side == kDeparture ? CurrentRoute().ssKana : CurrentRoute().dsKana;
}

// Confirmed means read-only and white; typing means editable and yellow. With buttonsOn, this
// side's search button becomes the only default, the earlier default being unset, so Return in the
// edit clicks it. Without it, the button gives up the default only if it held it. default_ tracks
// at most one button across both sides.
void MainWindow::SetStationEditMode(int side, bool confirmed, bool buttonsOn) {
  QLineEdit* e = edit_[static_cast<std::size_t>(side)];
  e->setReadOnly(!confirmed ? false : true);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, confirmed ? QColor(Qt::white) : kEditingColour);
  e->setPalette(pal);
  QPushButton* prefix = search_[static_cast<std::size_t>(side)];
  if (buttonsOn) {
    if (default_ != nullptr && default_ != prefix) default_->setDefault(false);
    default_ = prefix;
    prefix->setDefault(true);
  } else if (default_ == prefix) {
    prefix->setDefault(false);
    default_ = nullptr;
  }
  prefix->setEnabled(buttonsOn);
  searchExact_[static_cast<std::size_t>(side)]->setEnabled(buttonsOn);
}

// A button is enabled exactly when its caption is non-empty.
void MainWindow::SetFunctionKeys(const std::array<const char*, 12>& captions) {
  for (std::size_t n = 0; n < 12; ++n) {
    fkeys_[n]->setText(QString::fromUtf8(captions[n]));
    fkeys_[n]->setEnabled(captions[n][0] != '\0');
  }
}

void MainWindow::StationSetCaptions() { SetFunctionKeys(kStationCaptions); }

// 最安 on F5 is offered only when both ends lie in the same non-zero suburban section found by
// EnterGrid; ShortestFromGrid tests the same condition.
void MainWindow::GridSetCaptions() {
  const bool cheapest = suburban_[0] != 0 && suburban_[0] == suburban_[1];
  SetFunctionKeys({"", "", "全消", "逆転", cheapest ? "最安" : "", "", kAutoRouteKeyCaption.data(), "", "", "", "", ""});
}

void MainWindow::UpdateCalcButton() {
  btnCalc_->setEnabled(!CurrentRoute().ssk.empty() && !CurrentRoute().dsk.empty());
}

// The other side is shown confirmed without buttons. A side with a chosen station shows it
// confirmed; an empty side shows its reading, ready for typing. The history walk restarts from 0
// on every entry.
void MainWindow::EnterEdit(int side) {
  QLineEdit* e = edit_[static_cast<std::size_t>(side)];
  panel_->Build(0, 0);
  SetStationEditMode(1 - side, true, false);
  if (!StationName(side).empty()) {
    SetStationEditMode(side, true, true);
  } else {
    e->setText(Q(StationReading(side)));
    SetStationEditMode(side, false, true);
  }
  StationSetCaptions();
  inputArea_ = side == kDeparture ? kAreaDeparture : kAreaArrival;
  historyPos_ = 0;
  UpdateCalcButton();
}

// Saves the typed text, whether the edit was editable and the caret, so FocusInputArea and Search
// can take them up again, then shows the chosen name confirmed.
void MainWindow::LeaveEdit(int side) {
  QLineEdit* e = edit_[static_cast<std::size_t>(side)];
  SavedEdit& s = saved_[static_cast<std::size_t>(side)];
  s.text = e->text();
  s.readOnly = e->isReadOnly();
  s.caret = e->cursorPosition();
  e->setText(Q(StationName(side)));
  SetStationEditMode(side, true, true);
  QPushButton* prefix = search_[static_cast<std::size_t>(side)];
  prefix->setDefault(false);
  if (default_ == prefix) default_ = nullptr;
  UpdateCalcButton();
  inputArea_ = side == kDeparture ? kAreaDeparture : kAreaArrival;
}

void MainWindow::FocusNextAfter(int side) {
  if (side == kDeparture)
    edit_[kArrival]->setFocus(Qt::OtherFocusReason);
  else
    grid_->setFocus(Qt::OtherFocusReason);
}

// With restoreTyping, an edit left while still editable gets its text and caret back, the caret
// clamped to the text length.
void MainWindow::FocusInputArea(bool restoreTyping) {
  if (inputArea_ == kAreaRoute) {
    grid_->setFocus(Qt::OtherFocusReason);
    return;
  }
  const int side = inputArea_ == kAreaArrival ? kArrival : kDeparture;
  QLineEdit* e = edit_[static_cast<std::size_t>(side)];
  e->setFocus(Qt::OtherFocusReason);
  const SavedEdit& s = saved_[static_cast<std::size_t>(side)];
  if (restoreTyping && !s.readOnly) {
    SetStationEditMode(side, false, true);
    e->setText(s.text);
    e->setCursorPosition(std::min(s.caret, static_cast<int>(s.text.size())));
  }
}

// Moving the focus to the button makes the edit's FocusOut run LeaveEdit, so saved_ holds the
// typed text when it is copied. A read-only saved state means a station was already confirmed, and
// the focus only moves on. Otherwise the edit first shows the chosen name. On any result but
// kStationChosen, the focus comes back (EnterEdit runs again) and the typed text is put back,
// editable, with the caret at its end.
void MainWindow::Search(int side, bool exact) {
  search_[static_cast<std::size_t>(side)]->setFocus(Qt::OtherFocusReason);
  const SavedEdit s = saved_[static_cast<std::size_t>(side)];
  if (s.readOnly) {
    FocusNextAfter(side);
    return;
  }
  const int r = ChooseStation(SideOf(side), U(s.text), exact);
  QLineEdit* e = edit_[static_cast<std::size_t>(side)];
  e->setText(Q(StationName(side)));
  search_[static_cast<std::size_t>(side)]->setDefault(false);
  if (default_ == search_[static_cast<std::size_t>(side)]) default_ = nullptr;
  search_[static_cast<std::size_t>(side)]->setEnabled(false);
  searchExact_[static_cast<std::size_t>(side)]->setEnabled(false);
  FocusNextAfter(side);
  if (r != kStationChosen) {
    e->setFocus(Qt::OtherFocusReason);
    SetStationEditMode(side, false, true);
    e->setText(s.text);
    e->setCursorPosition(static_cast<int>(s.text.size()));
  }
  UpdateCalcButton();
}

// Up takes the previous entry and Down the next, counted from historyPos_, and the entry becomes
// the side's station at once.
void MainWindow::HistoryStep(int side, bool previous) {
  QLineEdit* e = edit_[static_cast<std::size_t>(side)];
  SetStationEditMode(side, true, true);
  const HistoryRecord entry = previous ? HistoryPrevious(historyPos_) : HistoryNext(historyPos_);
  SetStationFromHistory(SideOf(side), entry);
  e->setText(Q(entry.name));
  e->end(false);
}

// Collects (position, name) pairs from the newest entry back. A single entry is taken without
// asking unless its position is 0. SelectFromList answers 1-based, and anything outside
// 1..found.size(), including 0 when no dialog is set, takes nothing. take sends Return so the edit
// confirms as if typed.
void MainWindow::HistoryList(int side) {
  QLineEdit* e = edit_[static_cast<std::size_t>(side)];
  SetStationEditMode(side, true, true);
  std::vector<std::pair<std::uint8_t, std::string>> found;
  std::uint8_t pos = 0;
  // From the newest entry back to the oldest, whose predecessor is the
  // head; the history holds at most 20, so the walk is bounded.
  for (int i = 0; i <= kHistoryEntries; ++i) {
    const HistoryRecord r = HistoryPrevious(pos);
    found.emplace_back(pos, r.name);
    if (r.prev == 0) break;
  }
  historyPos_ = 0;
  auto take = [&](std::uint8_t at) {
    const HistoryRecord entry = ReadHistoryRecord(at);
    SetStationFromHistory(SideOf(side), entry);
    e->setText(Q(entry.name));
    SendKey(Qt::Key_Return);
  };
  if (found.size() == 1) {
    if (found[0].first != 0) take(found[0].first);
    return;
  }
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.second);
  const int k = SelectFromList(kHistoryTitle, names, 1);
  if (k >= 1 && k <= static_cast<int>(found.size())) take(found[static_cast<std::size_t>(k - 1)].first);
}

// Both edits are rewritten because reversing swaps the two ends; the focus returns to the edit the
// key came from.
void MainWindow::ReverseFromEdit(int side) {
  SetStationEditMode(side, true, true);
  NormaliseRoute();
  ReverseRoute();
  RefreshRouteGrid();
  edit_[kDeparture]->setText(Q(CurrentRoute().ssk));
  edit_[kArrival]->setText(Q(CurrentRoute().dsk));
  edit_[static_cast<std::size_t>(side)]->setFocus(Qt::OtherFocusReason);
}

// Returns true when the key is used up here; false lets the edit handle it. A read-only edit
// counts as confirmed.
bool MainWindow::StationKey(int side, QKeyEvent* ev) {
  QLineEdit* e = edit_[static_cast<std::size_t>(side)];
  const bool confirmed = e->isReadOnly();
  const int key = ev->key();
  const Qt::KeyboardModifiers mods = ev->modifiers() & ~Qt::KeypadModifier;
  const bool ctrlOnly = mods == Qt::ControlModifier;

  if (ctrlOnly && key == Qt::Key_M) {
    if (confirmed)
      FocusNextAfter(side);
    else
      Search(side, false);
    return true;
  }
  if (ctrlOnly && key == Qt::Key_I) {
    if (!confirmed) Search(side, true);
    return true;
  }
  switch (key) {
    // On a confirmed edit, Backspace empties it and starts typing; the key still goes to the now
    // empty edit.
    case Qt::Key_Backspace:
      if (confirmed) {
        e->clear();
        SetStationEditMode(side, false, true);
      }
      return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (!confirmed) Search(side, true);
      return true;
    // Return clicks the default button only when it is enabled, which is the side's search button
    // while typing.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (confirmed) {
        FocusNextAfter(side);
      } else if (default_ != nullptr && default_->isEnabled()) {
        default_->click();
      }
      return true;
    // While typing with a station already chosen, Escape drops the typing. Otherwise the departure
    // asks to exit and the arrival moves to the departure. After a declined exit, the focus goes
    // to the grid and back, so the edit runs LeaveEdit and EnterEdit again.
    case Qt::Key_Escape:
      if (!confirmed && !StationName(side).empty()) {
        SetStationEditMode(side, true, false);
        e->setText(Q(StationName(side)));
      } else if (side == kDeparture) {
        if (ConfirmExit()) {
          close();
        } else {
          grid_->setFocus(Qt::OtherFocusReason);
          e->setFocus(Qt::OtherFocusReason);
        }
      } else {
        edit_[kDeparture]->setFocus(Qt::OtherFocusReason);
      }
      return true;
    // On a confirmed edit, Left or F1 shows the reading editable with the caret at its end. While
    // typing, Left is left to the edit and F1 is swallowed.
    case Qt::Key_Left:
    case Qt::Key_F1:
      if (!confirmed) return key == Qt::Key_F1;
      e->setText(Q(StationReading(side)));
      SetStationEditMode(side, false, true);
      e->end(false);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      HistoryStep(side, key == Qt::Key_Up);
      return true;
    case Qt::Key_F2:
      HistoryList(side);
      return true;
    case Qt::Key_F4:
      ReverseFromEdit(side);
      return true;
    // The typing state is saved first because the box's click handler calls FocusInputArea(true),
    // which puts it back.
    case Qt::Key_F6: {
      SavedEdit& s = saved_[static_cast<std::size_t>(side)];
      s.text = e->text();
      s.caret = e->cursorPosition();
      s.readOnly = e->isReadOnly();
      taneki_[static_cast<std::size_t>(side)]->click();
      return true;
    }
    default:
      break;
  }
  // A letter or digit without Ctrl or Alt on a confirmed edit clears it, makes it editable and
  // resends the key, so the first character starts the new text instead of being lost.
  const bool letter = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
  if (letter && confirmed && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    e->clear();
    SetStationEditMode(side, false, true);
    // Typed again into the now editable edit, after this handler returns.
    SendKey(key, ev->modifiers(), ev->text());
    return true;
  }
  return false;
}

// ---- route grid ---------------------------------------------------------------

void MainWindow::RefreshRouteGrid() { grid_->Refresh(); }

// Both edits are confirmed without search buttons. cursorCell counts two cells per row from 1: odd
// for the line column, even for the station column. Cell 5 gives row 3 column 0, and cell 6 gives
// row 3 column 1. It is clamped to the last cell and then set to -1, so later entries keep the
// grid's own cursor.
void MainWindow::EnterGrid() {
  SetStationEditMode(kDeparture, true, false);
  SetStationEditMode(kArrival, true, false);
  grid_->SetHighlighted(true);
  RouteRecord& r = CurrentRoute();
  if (r.cursorCell > 2 * kMaxRouteRows) r.cursorCell = 2 * kMaxRouteRows;
  if (r.cursorCell > 0) grid_->SetCursor((r.cursorCell + 1) / 2, r.cursorCell % 2 == 1 ? 0 : 1);
  r.cursorCell = -1;
  DeriveConnectingStationCode(StationSide::kDeparture);
  DeriveConnectingStationCode(StationSide::kArrival);
  panel_->Build(grid_->CursorRow(), grid_->CursorColumn());
  // suburban_ holds, per side, the largest SuburbanSection over that end's station lines. It is
  // computed only when both ends are set and differ, and stays 0 otherwise.
  suburban_ = {0, 0};
  if (!r.ssk.empty() && !r.dsk.empty() && r.ssk != r.dsk) {
    for (int side = 0; side < 2; ++side)
      for (int i = 1; i <= kStationLines; ++i) {
        const StationLineEntry& s = r.sdt[static_cast<std::size_t>(side)][static_cast<std::size_t>(i)];
        if (s.line != 0)
          suburban_[static_cast<std::size_t>(side)] =
              std::max(suburban_[static_cast<std::size_t>(side)], SuburbanSection(s.line, s.position));
      }
  }
  GridSetCaptions();
  inputArea_ = kAreaRoute;
}

// inputArea_ stays on the route so FocusInputArea returns to the grid after a dialog or button.
void MainWindow::LeaveGrid() {
  inputArea_ = kAreaRoute;
  grid_->SetHighlighted(false);
}

void MainWindow::ReverseFromGrid() {
  NormaliseRoute();
  ReverseRoute();
  edit_[kDeparture]->setText(Q(CurrentRoute().ssk));
  edit_[kArrival]->setText(Q(CurrentRoute().dsk));
  RefreshRouteGrid();
  panel_->Build(grid_->CursorRow(), grid_->CursorColumn());
}

void MainWindow::ShortestFromGrid() {
  // Same test as the 最安 caption in GridSetCaptions; after adopting the route, a Return key is sent
  // to the focused widget.
  if (suburban_[0] == 0 || suburban_[0] != suburban_[1]) return;
  AdoptShortestRoute();
  SendKey(Qt::Key_Return);
}

// F7 (自動): the shortest route between the two stations into the grid;
// pressed again on the rows it filled, the cheapest route when it differs.
void MainWindow::AutoRouteFromGrid() {
  // Needs both stations. When Press asks a question, the answer decides the step; filled rows move
  // the cursor back to row 1.
  if (CurrentRoute().ssk.empty() || CurrentRoute().dsk.empty()) return;
  AutoRouteKeyStep step = autoRoute_.Press();
  if (!step.question.empty()) step = autoRoute_.Answer(AskYesNo(step.question));
  if (step.filled) {
    grid_->SetCursor(1, 0);
    RefreshRouteGrid();
    panel_->Build(grid_->CursorRow(), grid_->CursorColumn());
  }
  if (!step.message.empty()) SetMessage(step.message);
}

void MainWindow::TakeShortcut(int k) {
  // A code below 1 means the letter has nothing under it, and nothing is stored.
  const int code = panel_->Code(k);
  if (code < 1) return;
  RouteGrid::StoreCode(grid_->CursorRow(), grid_->CursorColumn(), code);
  grid_->Advance();
  RefreshRouteGrid();
}

void MainWindow::PanelDoubleClicked(int k) {
  // The panel is rebuilt for the cursor cell first, so k refers to that cell's choices; only the
  // route area accepts the code.
  panel_->Build(grid_->CursorRow(), grid_->CursorColumn());
  const int code = panel_->Code(k);
  if (code <= 0 || inputArea_ != kAreaRoute) return;
  RouteGrid::StoreCode(grid_->CursorRow(), grid_->CursorColumn(), code);
  grid_->Redraw();
  grid_->Advance();
  grid_->setFocus(Qt::OtherFocusReason);
}

// ---- buttons ------------------------------------------------------------------

void MainWindow::FunctionButton(int n) {
  // The focus goes back to the active area first so the sent key reaches its handler. n is
  // 1-based: n = 4 sends F4 (逆転).
  FocusInputArea(true);
  SendKey(Qt::Key_F1 + n - 1);
}

void MainWindow::OpenOptions() {
  // With no options dialog set, only the focus is returned, without putting typing back.
  if (options_ != nullptr) options_->exec();
  FocusInputArea(false);
}

void MainWindow::OpenMemoryList() {
  // With no callback, or a slot outside 1..kMemorySlots, only the focus is returned. Otherwise the
  // slot's route and result become current here directly, and the route is calculated again when
  // asked.
  const MemoryListChoice c = openMemoryList_ ? openMemoryList_() : MemoryListChoice{};
  if (c.slot < 1 || c.slot > kMemorySlots) {
    FocusInputArea(false);
    return;
  }
  const MemorySlot& slot = MemorySlots()[static_cast<std::size_t>(c.slot)];
  LoadRouteRecord(slot.route);
  LoadResult(slot.result);
  edit_[kDeparture]->setText(Q(CurrentRoute().ssk));
  edit_[kArrival]->setText(Q(CurrentRoute().dsk));
  RefreshRouteGrid();
  if (c.calculate) Calculate();
}

void MainWindow::Calculate() {
  // The fares are first chosen for the fare day; the single-station options come from the two
  // boxes.
  PriceForFareDay();
  CompleteRouteOptions o;
  o.ssTaneki = taneki_[kDeparture]->isChecked();
  o.dsTaneki = taneki_[kArrival]->isChecked();
  const CompleteRouteOutcome out = CompleteRoute(o);
  if (out.dataFault) {
    // The data-file error has been shown: the installation is damaged and
    // the program ends with exit code 1, as at start.
    QCoreApplication::exit(1);
    return;
  }
  // The edits and grid are updated before calculated is emitted, so listeners see the window as
  // completed.
  AfterCalculation(out);
  Q_EMIT calculated(out);
}

void MainWindow::AfterCalculation(const CompleteRouteOutcome& out) {
  // Completion may change the end stations, so both edits are rewritten from the route.
  edit_[kDeparture]->setText(Q(CurrentRoute().ssk));
  edit_[kArrival]->setText(Q(CurrentRoute().dsk));
  switch (out.focus) {
    case CompleteFocus::kDepartureField:
      edit_[kDeparture]->setFocus(Qt::OtherFocusReason);
      break;
    case CompleteFocus::kArrivalField:
      edit_[kArrival]->setFocus(Qt::OtherFocusReason);
      break;
    case CompleteFocus::kRouteGrid:
      // A result window left by "clear" has put the focus into the
      // departure edit for the next journey.
      if (out.reported && CurrentResultAction() == ResultAction::kClear) break;
      RefreshRouteGrid();
      break;
  }
}

// ---- events -------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the two edits are handled here. entered_ keeps EnterEdit and LeaveEdit from running twice
  // for one stay in an edit.
  for (int side = 0; side < 2; ++side) {
    if (watched != edit_[static_cast<std::size_t>(side)]) continue;
    switch (event->type()) {
      // A dialog or another window taking the focus for a while neither
      // leaves the edit nor enters it again when the focus comes back.
      case QEvent::FocusIn:
        if (!entered_[static_cast<std::size_t>(side)]) {
          entered_[static_cast<std::size_t>(side)] = true;
          EnterEdit(side);
        }
        break;
      case QEvent::FocusOut:
        if (entered_[static_cast<std::size_t>(side)] && !IsFocusChangeOfWindow(static_cast<QFocusEvent*>(event))) {
          entered_[static_cast<std::size_t>(side)] = false;
          LeaveEdit(side);
        }
        break;
      case QEvent::ShortcutOverride: {
        // Ctrl-letters are the edit's keys here, not its editing shortcuts.
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() == Qt::ControlModifier && (k->key() == Qt::Key_M || k->key() == Qt::Key_I)) {
          event->accept();
          return true;
        }
        break;
      }
      case QEvent::KeyPress:
        if (StationKey(side, static_cast<QKeyEvent*>(event))) return true;
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::WriteShutdown() {
  // Runs once, guarded by shutDown_, so a second call neither writes the settings again nor closes
  // the history twice. A failed write only warns; the history is still closed.
  if (shutDown_) return;
  shutDown_ = true;
  WindowPositions& p = CurrentWindowPositions();
  p.Top = y();
  p.Left = x();
  if (!WriteWindowPositions())
    QMessageBox::warning(nullptr, QString::fromUtf8(kAppTitle),
                         QString::fromUtf8("設定ファイルに書き込めませんでした: ") + Q(SettingsFilePath()));
  CloseHistory();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  WriteShutdown();
  e->accept();
  // Quits the event loop after the main window closes, so windows still open do not keep the
  // program running.
  QApplication::quit();
}

// ---- hooks --------------------------------------------------------------------

void MainWindow::SetMessage(std::string_view text) { msg_->setText(Q(text)); }

int MainWindow::SelectFromList(std::string_view title, const std::vector<std::string>& entries, int initial) {
  // Without a selection dialog the answer is 0: nothing chosen.
  return selection_ != nullptr ? selection_->Select(title, entries, initial) : 0;
}

void MainWindow::SetSelectionQuery(std::string_view text) {
  if (selection_ != nullptr) selection_->SetQuery(text);
}

void MainWindow::FocusRouteCell(int cell) {
  // Uses the same cell numbering as EnterGrid, clamped to the last cell; a cell of 0 or below
  // leaves the cursor alone.
  if (cell <= 0) return;
  cell = std::min(cell, 2 * kMaxRouteRows);
  grid_->SetCursor((cell + 1) / 2, cell % 2 == 1 ? 0 : 1);
}

void MainWindow::ResultClear() { result_->Clear(); }
void MainWindow::ResultWrite(std::string_view text) { result_->Write(text); }
void MainWindow::ResultNewLine() { result_->NewLine(); }
void MainWindow::ResultWriteLine(std::string_view text) { result_->WriteLine(text); }
void MainWindow::ShowResult() { result_->Show(); }

bool MainWindow::AskYesNo(std::string_view text) {
  // The question is parented to whichever window is active, for example the result window, falling
  // back to this one.
  return AskYesNoBox(QApplication::activeWindow() ? QApplication::activeWindow() : this, QString::fromUtf8(kAppTitle),
                     Q(text));
}

void MainWindow::ErrorBox(std::string_view caption, std::string_view text) {
  // The box is parented to this window only once it is visible, so an error raised before it is
  // shown appears on its own.
  QMessageBox box(QMessageBox::Critical, Q(caption), Q(text), QMessageBox::Ok, isVisible() ? this : nullptr);
  box.exec();
}

bool MainWindow::ConfirmExit() {
  return AskYesNoBox(QApplication::activeWindow() ? QApplication::activeWindow() : this, QString::fromUtf8(kExitCaption),
                     QString::fromUtf8(kExitText));
}

}  // namespace tavo::ui
