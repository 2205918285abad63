// Only one copy of the program runs per user: the first one opens a local
// channel named after the program and the user; a later start sends its
// parameters through it and ends. A channel left behind by a killed
// process is removed and the start goes on.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace tavo::ui {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // "tavo-<program file name>-<user id>", with TAVO_INSTANCE_SUFFIX
  // appended when set (so that test runs do not meet a running copy).
  static QString ChannelName(const QString& programPath);

  explicit SingleInstance(QString name, QObject* parent = nullptr);

  // True when a running instance answered and was sent the parameters.
  bool NotifyRunning(const QStringList& args, int timeoutMs = 1000);
  // Opens the channel (a stale one is removed first); false when it
  // cannot be opened, in which case the program runs without the guard.
  bool Listen();
  const QString& name() const { return name_; }

 Q_SIGNALS:
  // Another start was attempted, with its parameters.
  void anotherStart(const QStringList& args);

 private:
  void Accept();

  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace tavo::ui
