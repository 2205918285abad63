// Helpers for the window tests: a data directory with the compiled data
// set, the program started in it, keys sent to the focused control, and
// modal boxes answered by keys when they appear.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/context.h"
#include "result_view.h"
#include "startup.h"

namespace tavo::ui::test {

// A temporary data directory holding links to the compiled data set; the
// settings file and the station history are written here.
class DataDir {
 public:
  explicit DataDir(bool withData = true);
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }
  QString programPath() const { return dir_.filePath("tavo"); }
  void WriteIni(const QString& text) const;
  QString ReadIni() const;
  bool HasIni() const;

 private:
  QTemporaryDir dir_;
};

// Keeps the report that the core writes through the result hooks.
class RecordingResultView : public ResultView {
 public:
  void Clear() override { text.clear(); }
  void Write(std::string_view t) override { text += t; }
  void NewLine() override { text += '\n'; }
  void WriteLine(std::string_view t) override {
    text += t;
    text += '\n';
  }
  void Show() override { ++shown; }
  std::string text;
  int shown = 0;
};

// Back to the state of a fresh process: empty route, default settings,
// history closed, no alias lines.
void ResetProcessState();

// The program started on a data directory, with the result hooks
// recorded. Start() is the start-up's return value (-1: running).
class Program {
 public:
  explicit Program(const DataDir& dir, QStringList args = {}, bool singleInstance = false);
  ~Program();
  int Start();
  MainWindow* main() const { return app_->mainWindow(); }
  Application& app() { return *app_; }
  RecordingResultView result;

 private:
  std::unique_ptr<Application> app_;
};

// What a modal box showed when it was answered.
struct ModalSeen {
  QString title;
  QString text;  // the text of a message box, or the query of a dialog
  QString objectName;
  std::vector<QString> items;  // the cells of the selection dialog
};

// Answers the next modal window that appears: `answer` runs with it open
// (send it keys), and what it showed is recorded in `seen`. Cancelled when
// destroyed before a modal window appeared.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer, int timeoutMs = 10000);
  // Answers the next message box only (one that opens over another modal
  // window, which is left alone).
  static ModalAnswer MessageBox(std::function<void(QWidget*)> answer);
  ~ModalAnswer();
  bool answered() const { return *answered_; }
  const ModalSeen& seen() const { return *seen_; }

 private:
  std::shared_ptr<bool> answered_;
  std::shared_ptr<bool> cancelled_;
  std::shared_ptr<ModalSeen> seen_;
  bool messageBoxOnly_ = false;
  ModalAnswer(std::function<void(QWidget*)> answer, int timeoutMs, bool messageBoxOnly);
};

// Keys as the user presses them: to the control with the focus; queued
// keys (sent by a handler) are delivered before these return.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Type(const QString& text);
// Keys to a given widget (a modal window's control).
void KeyTo(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Settle();
QWidget* Focused();

// Control by object name.
template <class T>
T* Find(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace tavo::ui::test

// QTEST_MAIN with the session (a workspace and its calculation context)
// bound to the main thread before the application object, as the program
// binds its own.
#define TAVO_QTEST_MAIN(TestObject) \
  QTEST_MAIN_WRAPPER(TestObject, const tavo::BoundSession session; QTEST_MAIN_SETUP())
