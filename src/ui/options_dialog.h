// The options dialog TFormOptions: the settings of tavo.ini that the user
// may change. The boxes are filled from the file (and for three of them
// from the running settings) each time it is shown; OK updates the running
// settings and writes the file, Cancel and Esc leave both alone.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavo::ui {

inline constexpr const char* kVersionText = "TAVO for Windows 暫定版 Version 0.37";

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit OptionsDialog(QWidget* parent = nullptr);

  // Called by OK when the cursor-movement setting may have changed and the
  // route grid is the input area (the grid is redrawn).
  void SetRefreshRouteGrid(std::function<void()> refresh) { refreshGrid_ = std::move(refresh); }
  // Asked by OK whether the route grid was the last input area.
  void SetRouteGridIsInputArea(std::function<bool()> query) { gridIsArea_ = std::move(query); }
  // Opens DlgOutfile; returns the chosen file or an empty text (tests
  // replace it).
  void SetFileChooser(std::function<QString(QWidget*)> chooser) { chooseFile_ = std::move(chooser); }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FillFromSettings();
  void Ok();

  QLabel* ver1_;
  QLabel* ver2_;
  QCheckBox* removeHistory_;
  QCheckBox* useUserFile_;
  QCheckBox* limit1_;
  QCheckBox* limit2_;
  QLineEdit* outFile_;
  QPushButton* openDlg_;
  QCheckBox* dontMemory_;
  QCheckBox* outputSjis_;
  QCheckBox* pressEnter_;
  QCheckBox* cursorMove_;
  QRadioButton* small_;
  QRadioButton* medium_;
  QRadioButton* large_;
  QCheckBox* fareToday_;
  QLineEdit* fareDate_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::function<void()> refreshGrid_;
  std::function<bool()> gridIsArea_;
  std::function<QString(QWidget*)> chooseFile_;
};

}  // namespace tavo::ui
