/*
 * Runs the program inside the test process for window tests. DataDir builds a temporary directory
 * of linked data files and a settings file. Program resets the process-wide state, fixes the fare
 * day and starts an Application on that directory. The key helpers send keys to whatever holds the
 * focus and then drain the event queue. Program::Start stores the main window in a file-wide
 * pointer, which Focused uses to reactivate it after a modal box closes. ModalAnswer polls on a
 * timer for the next modal window, so it has to exist before the key that opens the box.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/fare_day.h"
#include "app/settings.h"
#include "data/railway_data.h"
#include "engine/records.h"
#include "engine/suburban.h"
#include "entry/complete_route.h"
#include "entry/history.h"
#include "entry/line_entry.h"
#include "main_window.h"
#include "selection_dialog.h"

namespace tavo::ui::test {
namespace {
// Set by Program::Start. QPointer becomes null when the window is destroyed, so Focused never
// reaches a deleted window.
QPointer<QWidget> g_mainWindow;  // the running program's main window
}  // namespace

DataDir::DataDir(bool withData) {
  if (!withData) return;
  const QDir data(QString::fromUtf8(TAVO_DATA_DIR));
  // Files whose names start with TAVO_ are linked, not copied, and a link that fails is ignored.
  for (const QString& name : data.entryList({"TAVO_*"}, QDir::Files))
    QFile::link(data.absoluteFilePath(name), dir_.filePath(name));
}

void DataDir::WriteIni(const QString& text) const {
  QFile f(file("tavo.ini"));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
}

QString DataDir::ReadIni() const {
  QFile f(file("tavo.ini"));
  // A missing or unreadable file reads as an empty string, the same as an empty file.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

bool DataDir::HasIni() const { return QFile::exists(file("tavo.ini")); }

void ResetProcessState() {
  // The history is closed while the settings still hold the test's values. CloseHistory runs with
  // RemoveHistory off whatever the setting held, and the flag is put back before the settings are
  // reset below.
  if (HistoryIsOpen()) {
    const bool remove = CurrentSettings().RemoveHistory;
    CurrentSettings().RemoveHistory = false;
    CloseHistory();
    CurrentSettings().RemoveHistory = remove;
  }
  ResetRouteRecord(CurrentRoute());
  ResetResult(CurrentResult());
  ReleaseAllAliasLines();
  ResetSuburbanState();
  Completion() = {};
  CurrentSettings() = {};
  CurrentWindowPositions() = {};
}

Program::Program(const DataDir& dir, QStringList args, bool singleInstance) {
  // Runs before the Application exists, so no earlier test's route, settings or history reaches
  // this start-up.
  ResetProcessState();
  // "Today" of the windows' calculations: a day of the built-in tables,
  // whose fares the tests hold.
  FareDayClockOverride() = 20251001;
  StartOptions o;
  o.programPath = dir.programPath();
  o.args = std::move(args);
  o.singleInstance = singleInstance;
  app_ = std::make_unique<Application>(o);
}

Program::~Program() {
  if (app_ && app_->mainWindow() && !app_->mainWindow()->ShutDown()) {
    // Not closed by the test: close the history without writing anything
    // else, as a killed process would leave it.
    ResetProcessState();
  }
  app_.reset();
}

int Program::Start() {
  const int r = app_->Start();
  // Only a negative result means the windows are running. Any other value is the start-up's exit
  // code, and nothing below is set up.
  if (r < 0) {
    // The core's result hooks then write into result, so tests can read the report text and the
    // count of Show calls.
    main()->SetResultView(&result);
    g_mainWindow = main();
    if (!QTest::qWaitForWindowActive(main())) qWarning("the main window did not become active");
    main()->FocusDeparture();
    Settle();
  }
  return r;
}

ModalAnswer::ModalAnswer(std::function<void(QWidget*)> answer, int timeoutMs)
    : ModalAnswer(std::move(answer), timeoutMs, false) {}

ModalAnswer ModalAnswer::MessageBox(std::function<void(QWidget*)> answer) {
  return ModalAnswer(std::move(answer), 10000, true);
}

ModalAnswer::ModalAnswer(std::function<void(QWidget*)> answer, int timeoutMs, bool messageBoxOnly)
    : answered_(std::make_shared<bool>(false)),
      cancelled_(std::make_shared<bool>(false)),
      seen_(std::make_shared<ModalSeen>()) {
  // The timer is parented to qApp and the state is shared through captured pointers, so each tick
  // stays valid after the ModalAnswer is destroyed.
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, answer, answered = answered_, cancelled = cancelled_, seen = seen_, started, timeoutMs,
                    messageBoxOnly] {
                     // With the default 10000 ms, a box that never appears ends the polling after
                     // about ten seconds, and answered stays false.
                     if (*cancelled || started->elapsed() > timeoutMs) {
                       timer->deleteLater();
                       return;
                     }
                     QWidget* modal = QApplication::activeModalWidget();
                     if (modal == nullptr || !modal->isVisible()) return;
                     // activeModalWidget returns the topmost modal window, so a lower dialog is
                     // passed over until a QMessageBox is on top.
                     if (messageBoxOnly && qobject_cast<QMessageBox*>(modal) == nullptr) return;
                     // Stopped before answer runs, because the keys it sends process events, and
                     // another tick during them would answer the same window twice.
                     timer->stop();
                     timer->deleteLater();
                     seen->title = modal->windowTitle();
                     seen->objectName = modal->objectName();
                     if (auto* box = qobject_cast<QMessageBox*>(modal)) seen->text = box->text();
                     if (auto* sel = qobject_cast<SelectionDialog*>(modal)) {
                       if (auto* q = sel->findChild<QLabel*>("LblQuery")) seen->text = q->text();
                       // Cells are read column by column. For example, with RowsPerColumn 10,
                       // entry 13 is row 2 of column 1.
                       for (int k = 1; k <= sel->EntryCount(); ++k) {
                         const int rows = sel->RowsPerColumn();
                         seen->items.push_back(sel->grid()->item((k - 1) % rows, (k - 1) / rows)->text());
                       }
                     }
                     *answered = true;
                     answer(modal);
                   });
  timer->start();
}

// This only sets the shared flag; the timer sees it on its next tick and deletes itself.
ModalAnswer::~ModalAnswer() { *cancelled_ = true; }

QWidget* Focused() {
  QWidget* w = QApplication::focusWidget();
  if (w == nullptr && g_mainWindow && g_mainWindow->isVisible()) {
    // The offscreen platform has no window manager to give the activation
    // back to the main window when a modal box closes.
    g_mainWindow->activateWindow();
    if (!QTest::qWaitForWindowActive(g_mainWindow, 2000)) qWarning("the main window is not active");
    w = QApplication::focusWidget();
  }
  if (w == nullptr) w = QApplication::activeWindow();
  return w;
}

void Settle() {
  // Five passes of at most 5 ms each, so events posted by the handlers of earlier events are
  // delivered too.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void KeyTo(QWidget* w, int key, Qt::KeyboardModifiers modifiers) {
  if (w == nullptr) {
    qWarning("no control has the focus for key %x", key);
    return;
  }
  QTest::keyClick(w, static_cast<Qt::Key>(key), modifiers);
  Settle();
}

void Key(int key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = Focused();
  if (target != nullptr && QGuiApplication::focusWindow() != nullptr) {
    // Through the window, as the window system delivers a key: Alt
    // accelerators and other shortcuts are matched first.
    QTest::keyClick(static_cast<QWidget*>(nullptr), static_cast<Qt::Key>(key), modifiers);
    Settle();
    return;
  }
  // With no focus window, the key goes straight to target, and KeyTo warns when there is none.
  KeyTo(target, key, modifiers);
}

void Type(const QString& text) {
  for (const QChar c : text) {
    // Looked up again for each character, since a key can move the focus or close a box. When
    // nothing has the focus, the rest of the text is dropped.
    QWidget* w = Focused();
    if (w == nullptr) return;
    const char16_t u = c.unicode();
    // ASCII letters and digits go through keyClick, which gives them key codes. Every other
    // character, any non-ASCII text included, is sent as key events that carry only the text, with
    // key code 0.
    if (u < 128 && QChar(u).isLetterOrNumber()) {
      QTest::keyClick(w, static_cast<char>(u));
    } else {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &release);
    }
    Settle();
  }
}

}  // namespace tavo::ui::test
