#include "ui_common.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tavo::ui {
namespace {

QPointer<QWidget> g_anchor;  // the main window

// A key to be delivered to the focused control when it is taken from the
// event queue. Posted to the application object, so it does not matter
// which control has the focus now.
class SentKeyEvent : public QEvent {
 public:
  static QEvent::Type EventType() {
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  SentKeyEvent(int key, Qt::KeyboardModifiers mods, QString text)
      : QEvent(EventType()), key_(key), mods_(mods), text_(std::move(text)) {}
  void Deliver() const {
    QWidget* target = QApplication::focusWidget();
    // Between a modal box closing and the main window being active again,
    // the key goes to the control that keeps the main window's focus.
    if (target == nullptr && g_anchor) target = g_anchor->focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    if (target == nullptr) return;
    QKeyEvent press(QEvent::KeyPress, key_, mods_, text_);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key_, mods_, text_);
    QWidget* now = QApplication::focusWidget();
    if (now == nullptr && g_anchor) now = g_anchor->focusWidget();
    if (now != nullptr) QApplication::sendEvent(now, &release);
  }

 private:
  int key_;
  Qt::KeyboardModifiers mods_;
  QString text_;
};

// Delivers the queued keys; lives as long as the application.
class KeySender : public QObject {
 public:
  using QObject::QObject;
  bool event(QEvent* e) override {
    if (e->type() == SentKeyEvent::EventType()) {
      static_cast<SentKeyEvent*>(e)->Deliver();
      return true;
    }
    return QObject::event(e);
  }
};

KeySender* Sender() {
  static QPointer<KeySender> sender;
  if (!sender) sender = new KeySender(qApp);
  return sender;
}

}  // namespace

void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QString::fromUtf8(kProportionalFamily), {"IPAPGothic", "IPA Pゴシック", "Noto Sans CJK JP"});
  QFont::insertSubstitutions(QString::fromUtf8(kFixedFamily), {"IPAGothic", "IPAゴシック", "Noto Sans Mono CJK JP"});
}

QFont ControlFont(int pixelSize) {
  QFont f(QString::fromUtf8(kProportionalFamily));
  f.setPixelSize(pixelSize);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

QFont FixedFont(int pixelSize) {
  QFont f(QString::fromUtf8(kFixedFamily));
  f.setPixelSize(pixelSize);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  return f;
}

QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::string U(const QString& text) { return text.toStdString(); }

QColor MarkerColour(char digit) {
  switch (digit) {
    case '1': return QColor(0, 0, 255);
    case '2': return QColor(0, 128, 0);
    case '3': return QColor(0, 128, 128);
    case '4': return QColor(255, 0, 0);
    case '5': return QColor(128, 0, 128);
    case '6': return QColor(128, 128, 0);
    default: return QColor(0, 0, 0);
  }
}

void SendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QCoreApplication::postEvent(Sender(), new SentKeyEvent(key, modifiers, text));
}

void SetPlacementAnchor(QWidget* mainWindow) { g_anchor = mainWindow; }
QWidget* PlacementAnchor() { return g_anchor; }

void PlaceWindow(QWidget* window, int top, int left) {
  if (!g_anchor || window == nullptr) return;
  window->move(g_anchor->x() + left, g_anchor->y() + top);
}

void RememberWindowOffset(const QWidget* window, int& top, int& left) {
  if (!g_anchor || window == nullptr) return;
  top = window->y() - g_anchor->y();
  left = window->x() - g_anchor->x();
}

}  // namespace tavo::ui

#include <QMessageBox>

namespace tavo::ui {
bool AskYesNoBox(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}
}  // namespace tavo::ui
