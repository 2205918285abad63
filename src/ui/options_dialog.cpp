/*
 * Builds the fixed-layout options dialog and links each dependent control to the box that enables
 * it. Each showing places the window and refills every control from the settings file and the
 * running settings, so edits dropped by Cancel or Esc are gone the next time. Ok checks the fare
 * day first. Only then does it copy the controls into the running settings and write them all to
 * the General section of the settings file. Hiding stores the window's offset for the next
 * placement.
 */
#include "options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/fare_day.h"
#include "app/ini_file.h"
#include "app/settings.h"
#include "ui_common.h"

namespace tavo::ui {
namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kMakerNotice = "TAVO 開発チーム";

QCheckBox* MakeBox(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
  auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, h);
  return b;
}

// Radio buttons are created hidden, and nothing in this file shows them.
QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
  auto* b = new QRadioButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, h);
  b->hide();
  return b;
}

// The dialog is in open mode with AnyFile, so the user may pick an existing file or type a new
// name, with no overwrite question. Cancel or an empty selection returns an empty string;
// otherwise the result is the absolute path with the platform's separators.
QString ChooseOutputFile(QWidget* parent) {
  QFileDialog d(parent, QString::fromUtf8("計算結果出力先を選択"), ".",
                QString::fromUtf8("テキストファイル (*.txt);;すべてのファイル (*)"));
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::AnyFile);
  d.setViewMode(QFileDialog::Detail);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  return QDir::toNativeSeparators(QFileInfo(d.selectedFiles().front()).absoluteFilePath());
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormOptions");
  setWindowTitle(QString::fromUtf8("オプション"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  setFixedSize(424, 360);

  ver1_ = new QLabel(QString::fromUtf8(kVersionText), this);
  ver1_->setObjectName("LblVer1");
  ver1_->setGeometry(8, 8, 300, 14);
  ver2_ = new QLabel(QString::fromUtf8(kMakerNotice), this);
  ver2_->setObjectName("LblVer2");
  ver2_->setGeometry(8, 32, 300, 14);
  removeHistory_ = MakeBox(this, "CbxRemoveHistory", "終了時に発着駅の履歴ファイルを消去する", 8, 56, 272, 19);
  useUserFile_ = MakeBox(this, "CbxUseUserFile", "エイリアス機能（発着駅・経路関係）を使用する(*)", 8, 80, 308, 19);
  limit1_ = MakeBox(this, "CbxLimitViaInput1", "経路入力限定機能を使用する", 8, 104, 197, 19);
  limit2_ = MakeBox(this, "CbxLimitViaInput2", "経路関係エイリアスも候補に含める", 24, 128, 229, 19);
  auto* outLabel = new QLabel(QString::fromUtf8("計算結果出力先"), this);
  outLabel->setObjectName("LblOutFileName");
  outLabel->setGeometry(8, 156, 104, 20);
  outFile_ = new QLineEdit(this);
  outFile_->setObjectName("EdtOutFileName");
  outFile_->setGeometry(120, 152, 216, 24);
  outFile_->setReadOnly(true);
  // The read-only field is painted in the button colour so it reads as not editable; only the
  // choose button changes its text.
  QPalette pal = outFile_->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  outFile_->setPalette(pal);
  openDlg_ = new QPushButton(QString::fromUtf8("選択 (&S)"), this);
  openDlg_->setObjectName("BtnOpenDlg");
  openDlg_->setGeometry(344, 152, 72, 24);
  // None of the buttons is auto-default, so Enter in a field does not press this button, OK or
  // Cancel.
  openDlg_->setAutoDefault(false);
  dontMemory_ = MakeBox(this, "CbxDontMemoryOutfilename", "計算結果の出力先をその都度指定する", 8, 184, 252, 19);
  outputSjis_ = MakeBox(this, "CbxOutputSjis", "計算結果をShiftJISで出力する", 8, 208, 200, 19);
  pressEnter_ = MakeBox(this, "CbxPressEnterOnResult", "計算結果表示時にEnterを押すと計算結果をクリアする", 8, 232, 340, 19);
  cursorMove_ = MakeBox(this, "CbxCursorMoveLikeTQ", "経路入力時、カーソルを路線・接続駅交互に移動する", 8, 256, 332, 19);
  auto* notice1 = new QLabel(QString::fromUtf8("文字サイズ(*)"), this);
  notice1->setObjectName("LblNotice1");
  notice1->setGeometry(8, 283, 83, 14);
  notice1->hide();
  small_ = MakeRadio(this, "RadioButton1", "小", 112, 280, 34, 23);
  medium_ = MakeRadio(this, "RadioButton2", "中（標準）", 160, 280, 90, 23);
  large_ = MakeRadio(this, "RadioButton3", "大", 248, 280, 34, 23);
  // 運賃適用日: today, or a fixed day of purchase.
  auto* fareLabel = new QLabel(QString::fromUtf8("運賃適用日"), this);
  fareLabel->setObjectName("LblFareDate");
  fareLabel->setGeometry(8, 283, 96, 14);
  fareToday_ = MakeBox(this, "CbxFareDateToday", "今日", 112, 280, 56, 19);
  fareDate_ = new QLineEdit(this);
  fareDate_->setObjectName("EdtFareDate");
  fareDate_->setGeometry(176, 278, 104, 24);
  fareDate_->setPlaceholderText(QString::fromUtf8("2026-03-14"));
  auto* notice = new QLabel(QString::fromUtf8("(*)オプションの変更は次回起動時まで反映されません"), this);
  notice->setObjectName("LblNotice");
  notice->setGeometry(8, 307, 317, 14);
  ok_ = new QPushButton(QString::fromUtf8("OK (&O)"), this);
  ok_->setObjectName("BtnOK");
  ok_->setGeometry(232, 328, 70, 24);
  ok_->setAutoDefault(false);
  cancel_ = new QPushButton(QString::fromUtf8("キャンセル (&C)"), this);
  cancel_->setObjectName("BtnCancel");
  cancel_->setGeometry(312, 328, 104, 24);
  cancel_->setAutoDefault(false);

  // The radio buttons are never shown: an exclusive group still lets none
  // be checked while MyDPI has another value.
  for (QRadioButton* r : {small_, medium_, large_}) r->setAutoExclusive(false);

  // FillFromSettings also sets these enabled states directly, because setChecked emits toggled
  // only when the check state actually changes.
  connect(limit1_, &QCheckBox::toggled, this, [this](bool on) { limit2_->setEnabled(on); });
  connect(fareToday_, &QCheckBox::toggled, this, [this](bool on) { fareDate_->setEnabled(!on); });
  connect(openDlg_, &QPushButton::clicked, this, [this] {
    // A chooser set with SetFileChooser takes precedence over the file dialog; an empty result
    // keeps the current name.
    const QString file = chooseFile_ ? chooseFile_(this) : ChooseOutputFile(this);
    if (!file.isEmpty()) outFile_->setText(file);
  });
  connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the file again on every showing, so a value changed outside the dialog appears here. A
// missing key falls back to the default given in the call.
void OptionsDialog::FillFromSettings() {
  IniFile ini;
  LoadIniFile(SettingsFilePath(), ini);
  const std::string outName = IniReadString(ini, kGeneral, "OutputFileName", "tavo_out.txt");
  const int limit = IniReadInteger(ini, kGeneral, "LimitViaInput", 1);
  outFile_->setText(Q(outName));
  // LimitViaInput maps to the two boxes as follows: 0 leaves both unchecked, 2 checks only
  // limit1_, and 1 or any other non-zero value checks both.
  limit1_->setChecked(limit != 0);
  limit2_->setChecked(limit != 0 && limit != 2);
  limit2_->setEnabled(limit1_->isChecked());
  removeHistory_->setChecked(IniReadBool(ini, kGeneral, "RemoveHistory", false));
  useUserFile_->setChecked(IniReadBool(ini, kGeneral, "UseUserFile", true));
  outputSjis_->setChecked(IniReadBool(ini, kGeneral, "OutputSjis", false));
  // The today box is checked when no fixed fare day is set, and the date field is then disabled.
  fareToday_->setChecked(!FixedFareDay());
  fareDate_->setText(Q(FareDaySettingText(FixedFareDay())));
  fareDate_->setEnabled(!fareToday_->isChecked());
  // These three come from the running settings rather than the file, so a value stored by OK in
  // this run shows even if writing the file failed.
  const Settings& s = CurrentSettings();
  cursorMove_->setChecked(s.CursorMoveLikeTQ);
  pressEnter_->setChecked(s.PressEnterOnResult);
  dontMemory_->setChecked(s.DontMemoryOutfilename);
  // Another value leaves the boxes as an earlier showing left them.
  if (s.MyDPI == 72 || s.MyDPI == 96 || s.MyDPI == 120) {
    small_->setChecked(s.MyDPI == 120);
    medium_->setChecked(s.MyDPI == 96);
    large_->setChecked(s.MyDPI == 72);
  }
}

void OptionsDialog::Ok() {
  // The text is trimmed before checking. An invalid day shows the error and keeps the dialog open
  // with the field focused, and nothing has been stored yet at that point.
  const FareDayChoice fareDay = ChooseFareDay(fareToday_->isChecked(), U(fareDate_->text().trimmed()));
  if (!fareDay.ok) {
    QMessageBox::warning(this, windowTitle(), Q(fareDay.error));
    fareDate_->setFocus(Qt::OtherFocusReason);
    return;
  }
  FixedFareDay() = fareDay.day;
  Settings& s = CurrentSettings();
  s.RemoveHistory = removeHistory_->isChecked();
  s.OutputSjis = outputSjis_->isChecked();
  s.CursorMoveLikeTQ = cursorMove_->isChecked();
  // The grid is redrawn only after CursorMoveLikeTQ is stored, so the redraw sees the new value.
  // Both hooks must be set, and the query must report the grid as the input area.
  if (gridIsArea_ && gridIsArea_() && refreshGrid_) refreshGrid_();
  s.PressEnterOnResult = pressEnter_->isChecked();
  s.DontMemoryOutfilename = dontMemory_->isChecked();
  // This is the inverse of the mapping in FillFromSettings. With limit1_ off the result is 0
  // whatever limit2_ shows; with limit1_ on it is 1 with limit2_ checked and 2 without.
  s.LimitViaInput = !limit1_->isChecked() ? 0 : (limit2_->isChecked() ? 1 : 2);
  s.OutputFileName = U(outFile_->text());

  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  // UseUserFile and the size choice go only to the file, not to the running settings.
  std::vector<std::pair<std::string, std::string>> values = {
      {"OutputFileName", U(outFile_->text())},
      {"LimitViaInput", std::to_string(s.LimitViaInput)},
      {"RemoveHistory", b(removeHistory_->isChecked())},
      {"UseUserFile", b(useUserFile_->isChecked())},
      {"OutputSjis", b(outputSjis_->isChecked())},
      {"CursorMoveLikeTQ", b(s.CursorMoveLikeTQ)},
      {"PressEnterOnResult", b(pressEnter_->isChecked())},
      {"DontMemoryOutfilename", b(dontMemory_->isChecked())},
      {kFareDayKey, FareDaySettingText(fareDay.day)},
  };
  // When none of the three is checked, because MyDPI held some other value, no MyDPI entry is
  // passed to the write.
  if (small_->isChecked())
    values.emplace_back("MyDPI", "120");
  else if (medium_->isChecked())
    values.emplace_back("MyDPI", "96");
  else if (large_->isChecked())
    values.emplace_back("MyDPI", "72");
  // A failed write only warns. The dialog is still accepted, and the running settings keep the new
  // values.
  if (!IniWriteValues(SettingsFilePath(), kGeneral, values))
    QMessageBox::warning(this, windowTitle(),
                         QString::fromUtf8("設定ファイルに書き込めませんでした: ") + Q(SettingsFilePath()));
  accept();
}

// Places the window before filling it; the base handler runs last.
void OptionsDialog::showEvent(QShowEvent* e) {
  WindowPositions& p = CurrentWindowPositions();
  PlaceWindow(this, p.OptTop, p.OptLeft);
  FillFromSettings();
  QDialog::showEvent(e);
}

void OptionsDialog::hideEvent(QHideEvent* e) {
  WindowPositions& p = CurrentWindowPositions();
  RememberWindowOffset(this, p.OptTop, p.OptLeft);
  QDialog::hideEvent(e);
}

void OptionsDialog::keyPressEvent(QKeyEvent* e) {
  // Esc rejects, so the running settings and the file keep their values.
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace tavo::ui
