/*
 * Starts the windowed program and runs its event loop. RunTavo sets up the session and
 * QApplication, then calls Application::Start. Start hands off to a running copy if there is one;
 * otherwise it loads the data set through the main window, creates and links the dialogs and
 * secondary windows, rescales and shows them, and opens the single-instance channel. Termination
 * signals reach the event loop through a socket pair, so the main window closes by its normal
 * close path.
 */
#include "startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "app/settings.h"
#include "data/context.h"
#include "data/railway_data.h"
#include "debug_window.h"
#include "main_window.h"
#include "memory_result_window.h"
#include "memory_window.h"
#include "options_dialog.h"
#include "rescale.h"
#include "result_window.h"
#include "selection_dialog.h"
#include "single_instance.h"
#include "ui_common.h"

namespace tavo::ui {
namespace {

// Socket pair from the signal handler (writes to [1]) to the event loop (reads [0]). It holds -1
// until created, so a signal that comes earlier writes nothing.
int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
  const char c = 1;
  // Only async-signal-safe work here: the event loop does the rest.
  if (g_signalPipe[1] >= 0) (void)!write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the program as the close button does.
void CloseOnTerminate(MainWindow* window) {
  // When the pair cannot be made, no handlers are installed and the signals keep their default
  // action.
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier] {
    char c = 0;
    (void)!read(g_signalPipe[0], &c, 1);
    // Disabling the notifier stops a second signal from calling close again.
    notifier->setEnabled(false);
    window->close();
  });
  struct sigaction sa {};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

Application::Application(StartOptions options) : options_in_(std::move(options)) {}

Application::~Application() = default;

int Application::Start() {
  if (options_in_.singleInstance) {
    instance_ = std::make_unique<SingleInstance>(SingleInstance::ChannelName(options_in_.programPath));
    // The hand-off is tried before any data is loaded, so a second start ends with 0 without
    // touching the data or user files.
    if (instance_->NotifyRunning(options_in_.args)) return 0;
  }

  std::vector<std::string> args;
  for (const QString& a : options_in_.args) args.push_back(U(a));
  SetCommandLine(std::move(args));
  SetProgramPath(U(options_in_.programPath));

  main_ = std::make_unique<MainWindow>();
  if (const DataStatus s = main_->Initialise(); !s) {
    QMessageBox box(QMessageBox::Critical, Q(s.caption.empty() ? std::string("データファイルエラー") : s.caption),
                    Q(s.text), QMessageBox::Ok);
    box.exec();
    // main_ is released before returning 1, so no windows remain.
    main_.reset();
    return 1;
  }

  // Both dialogs are children of the main window, which deletes them; Application only keeps the
  // raw pointers.
  selection_ = new SelectionDialog(main_.get());
  options_ = new OptionsDialog(main_.get());
  main_->SetSelectionDialog(selection_);
  main_->SetOptionsDialog(options_);
  MainWindow* w = main_.get();
  options_->SetRouteGridIsInputArea([w] { return w->InputArea() == MainWindow::kAreaRoute; });
  options_->SetRefreshRouteGrid([w] { w->RefreshRouteGrid(); });

  // The result window, the memory list with its result window, and the
  // debug window (opened by the hidden Debug button or Ctrl+Shift+D).
  memoryResult_ = new MemoryResultWindow(w);
  // The memory result window is made first because the memory window is given it.
  memory_ = new MemoryWindow(w, memoryResult_);
  result_ = new ResultWindow(w);
  debug_ = new DebugWindow(w);
  MemoryWindow* memory = memory_;
  const auto openMemoryList = [memory] { return memory->Open(); };
  w->SetMemoryListOpener(openMemoryList);
  result_->SetMemoryListOpener(openMemoryList);
  w->SetResultView(result_);
  DebugWindow* debug = debug_;
  if (auto* button = w->findChild<QPushButton*>(QStringLiteral("BtnDebug")))
    QObject::connect(button, &QPushButton::clicked, debug, [debug] { debug->Open(); });
  auto* debugKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), w);
  QObject::connect(debugKey, &QShortcut::activated, debug, [debug] { debug->Open(); });

  const Density d = CurrentDensity();
  for (QWidget* window :
       std::initializer_list<QWidget*>{w, selection_, options_, result_, memory_, memoryResult_, debug_})
    RescaleWindow(window, d);

  w->show();
  w->FocusDeparture();

  if (instance_) {
    // Listening starts only once the windows are up. Its result is ignored, so when it fails the
    // program runs without the guard.
    instance_->Listen();
    QObject::connect(instance_.get(), &SingleInstance::anotherStart, w, [w](const QStringList&) {
      QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kSecondInstanceCaption),
                      QString::fromUtf8(kSecondInstanceText), QMessageBox::Ok, QApplication::activeWindow() ? QApplication::activeWindow() : w);
      QWidget* focus = QApplication::focusWidget();
      box.exec();
      if (focus != nullptr) focus->setFocus(Qt::OtherFocusReason);
    });
  }
  return -1;
}

int RunTavo(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  // The session the windows work in (settings, memory slots, history, the
  // data set) and the context their calculations run in; made first so
  // that it outlives every window.
  const BoundSession session;
  QApplication app(argc, argv);
  QApplication::setApplicationName("tavo");
  QApplication::setWindowIcon(QIcon(":/tavo/tavo.png"));
  QApplication::setStyle("Fusion");
  InstallFontSubstitutes();
  QApplication::setFont(ControlFont());

  StartOptions options;
  options.programPath = QCoreApplication::applicationFilePath();
  options.args = QCoreApplication::arguments().mid(1);
  Application tavo(options);
  const int code = tavo.Start();
  // Codes 0 and 1 end the program here, without an event loop. The signal handling is installed
  // only once windows exist.
  if (code >= 0) return code;
  CloseOnTerminate(tavo.mainWindow());

  // Start-up measurement: report once the event loop runs with the focus
  // in the departure edit, then end at once without writing anything.
  if (qEnvironmentVariableIsSet("TAVO_READY_PROBE")) {
    auto* probe = new QTimer(tavo.mainWindow());
    // An interval of 0 fires on every pass of the event loop until the departure edit has the
    // focus.
    probe->setInterval(0);
    QObject::connect(probe, &QTimer::timeout, [&tavo, &sinceMain] {
      if (QApplication::focusWidget() != tavo.mainWindow()->stationEdit(MainWindow::kDeparture)) return;
      std::printf("ready %.3f\n", static_cast<double>(sinceMain.nsecsElapsed()) / 1e6);
      std::fflush(stdout);
      // _exit skips destructors and atexit handlers, so no settings or history are written.
      _exit(0);
    });
    probe->start();
  }
  return QApplication::exec();
}

}  // namespace tavo::ui
