// Start-up and shutdown of the windowed program: the title, the single
// instance guard, the main window with the loading of the data set, the
// other windows, the rescaling from MyDPI, and the error box that ends a
// start when a data or user file cannot be used.
#pragma once

#include <QStringList>
#include <memory>

namespace tavo::ui {

class MainWindow;
class OptionsDialog;
class SelectionDialog;
class SingleInstance;

inline constexpr const char* kSecondInstanceCaption = "二重起動不可";
inline constexpr const char* kSecondInstanceText = "二重起動はできません。";

struct StartOptions {
  QString programPath;  // where the data set is looked for first
  QStringList args;     // the parameters (without the program name)
  bool singleInstance = true;
};

// The windows of one run, created once and kept until the program ends.
class Application {
 public:
  explicit Application(StartOptions options);
  ~Application();

  // Runs the start-up. Returns -1 when the windows are up and the event
  // loop is to run; 0 when another copy runs (it was told, this one ends);
  // 1 after a data or user file error (shown in the error box; nothing has
  // been written).
  int Start();

  MainWindow* mainWindow() const { return main_.get(); }
  SelectionDialog* selectionDialog() const { return selection_; }
  OptionsDialog* optionsDialog() const { return options_; }
  SingleInstance* instance() const { return instance_.get(); }

 private:
  StartOptions options_in_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<MainWindow> main_;
  SelectionDialog* selection_ = nullptr;  // owned by the main window
  OptionsDialog* options_ = nullptr;      // likewise
};

// The program: QApplication, Application, the event loop; SIGTERM closes
// the main window like its close button, so positions and history are
// written. Returns the exit code.
int RunTavo(int argc, char** argv);

}  // namespace tavo::ui
