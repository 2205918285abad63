/*
 * Lists the memory slots, one checkable row each, and runs actions on the checked slots that are
 * in use: load one for re-editing, erase, chain distances or combine fares. Chained and combined
 * results are shown through the MemoryResultWindow. Check marks live both in the rows and in
 * checks_. ReadChecks copies rows into checks_, WriteChecks copies the other way, and
 * RefreshMemoryList rereads every slot, sets which buttons are enabled and rewrites each row. Open
 * runs the dialog modally and returns the slot picked (0 for none) and whether a double click
 * picked it.
 */
#include "memory_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "app/fare_day.h"
#include "app/settings.h"
#include "data/hooks.h"
#include "main_window.h"
#include "memory/memory_calc.h"
#include "memory_result_window.h"
#include "ui_common.h"

namespace tavo::ui {

namespace {

// Same order as the header labels; kColumns is the count, and kKind is a hidden column.
enum Column { kNo, kFrom, kTo, kVia, kFare, kValidity, kKind, kColumns };

// Every action button is 24 pixels high and never becomes the default through focus.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, 24);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

MemoryWindow::MemoryWindow(QWidget* parent, MemoryResultWindow* results) : QDialog(parent), results_(results) {
  setObjectName("TFormMemory");
  setWindowTitle(QString::fromUtf8("メモリ一覧"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  setFixedSize(632, 288);

  list_ = new QTreeWidget(this);
  list_->setObjectName("LsvMemory");
  list_->setGeometry(8, 8, 616, 200);
  list_->setFont(FixedFont());
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setColumnCount(kColumns);
  list_->setHeaderLabels({QStringLiteral("No."), QString::fromUtf8("発駅"), QString::fromUtf8("着駅"),
                          QString::fromUtf8("経由"), QString::fromUtf8("片道運賃"), QString::fromUtf8("有効"),
                          QStringLiteral("fm")});
  // kKind gets zero width and is hidden as well, so its text is held but not shown.
  const int widths[kColumns] = {100, 116, 116, 132, 80, 48, 0};
  for (int c = 0; c < kColumns; ++c) list_->setColumnWidth(c, widths[c]);
  list_->setColumnHidden(kKind, true);
  list_->headerItem()->setTextAlignment(kFare, Qt::AlignRight | Qt::AlignVCenter);
  list_->headerItem()->setTextAlignment(kValidity, Qt::AlignRight | Qt::AlignVCenter);
  list_->header()->setStretchLastSection(false);
  // Rows are created once, with row k-1 holding slot k and the check box in the kNo column.
  // Refreshes only rewrite texts and check states.
  for (int k = 1; k <= kMemorySlots; ++k) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(kNo, QString::fromUtf8("メモリ") + QString::number(k));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(kNo, Qt::Unchecked);
    item->setTextAlignment(kFare, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(kValidity, Qt::AlignRight | Qt::AlignVCenter);
  }

  auto* label = new QLabel(QString::fromUtf8("チェックしたメモリ"), this);
  label->setObjectName("LblSaveMem1");
  label->setGeometry(8, 216, 120, 24);
  btnLoad_ = Button(this, "BtnLoadMem", "を読み出し再編集 (&P)", 128, 216, 160);
  btnErase_ = Button(this, "BtnEraseMem", "を消去 (&E)", 296, 216, 96);
  btnChain_ = Button(this, "BtnTsusanMem", "の距離を通算 (&T)", 400, 216, 108);
  btnCombine_ = Button(this, "BtnGassanMem", "の運賃を合算 (&G)", 516, 216, 108);
  btnCheckAll_ = Button(this, "BtnCheckAllMem", "全てチェック (&S)", 8, 256, 128);
  btnUncheckAll_ = Button(this, "BtnUncheckAllMem", "全てチェック解除 (&U)", 144, 256, 160);
  btnClose_ = Button(this, "BtnClose", "閉じる (&C)", 524, 256, 100);

  connect(btnLoad_, &QPushButton::clicked, this, [this] { LoadChecked(); });
  connect(btnErase_, &QPushButton::clicked, this, [this] { EraseChecked(); });
  connect(btnChain_, &QPushButton::clicked, this, [this] { ChainChecked(); });
  connect(btnCombine_, &QPushButton::clicked, this, [this] { CombineChecked(); });
  connect(btnCheckAll_, &QPushButton::clicked, this, [this] { CheckAll(); });
  connect(btnUncheckAll_, &QPushButton::clicked, this, [this] { UncheckAll(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseWithoutChoice(); });
  // Fires when the user toggles a check. The refreshing_ flag and the signal blockers keep a
  // refresh's own check-state writes from starting another refresh.
  connect(list_, &QTreeWidget::itemChanged, this, [this] {
    if (!refreshing_) RefreshMemoryList();
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { ChooseByDoubleClick(list_->indexOfTopLevelItem(item) + 1); });

  // Filters every child that exists at this point, so the keys in HandleKey work whichever control
  // has the focus.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  RefreshMemoryList();
}

MemoryListChoice MemoryWindow::Open() {
  exec();
  // Both values are set by the handlers while exec runs and reset in showEvent.
  return {selectedSlot_, chosenByDoubleClick_};
}

void MemoryWindow::showEvent(QShowEvent* e) {
  const WindowPositions& p = CurrentWindowPositions();
  PlaceWindow(this, p.MemTop, p.MemLeft);
  RefreshMemoryList();
  // Clears any choice left over from the previous opening.
  selectedSlot_ = 0;
  chosenByDoubleClick_ = false;
  QDialog::showEvent(e);
  list_->setFocus(Qt::OtherFocusReason);
  // Keyboard navigation starts at slot 1 when no row is current.
  if (list_->currentItem() == nullptr) list_->setCurrentItem(list_->topLevelItem(0));
}

void MemoryWindow::hideEvent(QHideEvent* e) {
  WindowPositions& p = CurrentWindowPositions();
  RememberWindowOffset(this, p.MemTop, p.MemLeft);
  QDialog::hideEvent(e);
}

void MemoryWindow::ReadChecks() {
  for (int k = 1; k <= kMemorySlots; ++k) checks_.Set(k, list_->topLevelItem(k - 1)->checkState(kNo) == Qt::Checked);
}

void MemoryWindow::WriteChecks() {
  // Without the blocker each setCheckState would emit itemChanged and trigger a refresh per row.
  const QSignalBlocker block(list_);
  for (int k = 1; k <= kMemorySlots; ++k)
    list_->topLevelItem(k - 1)->setCheckState(kNo, checks_.IsChecked(k) ? Qt::Checked : Qt::Unchecked);
}

void MemoryWindow::RefreshMemoryList() {
  refreshing_ = true;
  const QSignalBlocker block(list_);
  // The user's latest clicks must be in checks_ before it is refreshed and asked which actions are
  // allowed.
  ReadChecks();
  checks_.Refresh();
  const MemoryChecks::Actions a = checks_.Allowed();
  btnChain_->setEnabled(a.chain);
  btnCombine_->setEnabled(a.combine);
  btnLoad_->setEnabled(a.load);
  btnErase_->setEnabled(a.erase);
  for (int k = 1; k <= kMemorySlots; ++k) {
    QTreeWidgetItem* item = list_->topLevelItem(k - 1);
    const MemoryListRow row = MemoryListRowOf(k);
    item->setText(kFrom, Q(row.from));
    item->setText(kTo, Q(row.to));
    item->setText(kVia, Q(row.via));
    item->setText(kFare, Q(row.fare));
    item->setText(kValidity, Q(row.validity));
    item->setText(kKind, Q(row.kind));
    // Writes back what checks_ holds after its refresh, which can differ from what the user
    // clicked.
    item->setCheckState(kNo, checks_.IsChecked(k) ? Qt::Checked : Qt::Unchecked);
  }
  list_->viewport()->update();
  refreshing_ = false;
}

void MemoryWindow::LoadChecked() {
  ReadChecks();
  // Only checked slots in use count. With none, the dialog stays open; otherwise the first one
  // returned is loaded.
  const std::vector<int> checked = checks_.CheckedInUse();
  if (checked.empty()) return;
  selectedSlot_ = checked.front();
  accept();
}

void MemoryWindow::EraseChecked() {
  ReadChecks();
  // Each erased slot is also unchecked before the rows are rewritten.
  for (int k : checks_.CheckedInUse()) {
    EraseSlot(k);
    checks_.Set(k, false);
  }
  WriteChecks();
  RefreshMemoryList();
}

void MemoryWindow::ChainChecked() {
  ReadChecks();
  PriceForFareDay();
  const ChainOutcome out = ChainSlots(checks_.CheckedInUse());
  // On this status an error box is shown and no report is produced.
  if (out.status == ChainOutcome::Status::kTooManyBrt) {
    Hooks().ErrorBox(kBrtChainErrorCaption, out.errorText);
    return;
  }
  // ShowReport is modal, so the memory list stays open behind it and is usable again once the
  // report closes.
  if (results_ != nullptr) results_->ShowReport(out.lines);
}

void MemoryWindow::CombineChecked() {
  ReadChecks();
  const CombineOutcome out = CombineSlots(checks_.CheckedInUse());
  if (results_ != nullptr) results_->ShowReport(out.lines);
}

void MemoryWindow::CheckAll() {
  ReadChecks();
  checks_.CheckAllInUse();
  WriteChecks();
  RefreshMemoryList();
}

void MemoryWindow::UncheckAll() {
  // No ReadChecks first: every mark is cleared regardless of the rows.
  checks_.UncheckAll();
  WriteChecks();
  RefreshMemoryList();
}

void MemoryWindow::CloseWithoutChoice() {
  // Open then returns slot 0, meaning nothing is loaded.
  selectedSlot_ = 0;
  reject();
}

void MemoryWindow::ChooseByDoubleClick(int slot) {
  // A double click on a slot without a result is ignored. Otherwise the caller gets calculate set
  // to true.
  if (!SlotHoldsResult(slot)) return;
  selectedSlot_ = slot;
  chosenByDoubleClick_ = true;
  accept();
}

bool MemoryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

bool MemoryWindow::HandleKey(QKeyEvent* e) {
  // Only these four modifiers are compared, so flags such as the keypad one do not stop a match.
  const Qt::KeyboardModifiers mods =
      e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const int key = e->key();
  if (key == Qt::Key_Escape) {
    CloseWithoutChoice();
    return true;
  }
  // Qt's digit key codes are consecutive, so key minus Key_0 is the slot: Ctrl+3 toggles slot 3.
  // Only Ctrl alone or Alt alone qualifies.
  if (key >= Qt::Key_1 && key <= Qt::Key_8 && (mods == Qt::ControlModifier || mods == Qt::AltModifier)) {
    ReadChecks();
    checks_.Toggle(key - Qt::Key_0);
    WriteChecks();
    RefreshMemoryList();
    return true;
  }
  // Goes through the same read, change, write, refresh sequence as the digit keys.
  if (key == Qt::Key_A && mods == Qt::ControlModifier) {
    ReadChecks();
    checks_.InvertByFirstInUse();
    WriteChecks();
    RefreshMemoryList();
    return true;
  }
  // Other keys go on to the normal handling of the watched widget.
  return false;
}

}  // namespace tavo::ui
