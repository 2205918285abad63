/*
 * Keeps one running copy per channel name over a local socket. A new start calls NotifyRunning
 * first and goes on to Listen only when no server answers. The message is a Qt data stream holding
 * the argument count followed by the list. The server reads it in a transaction, then closes the
 * connection so the sender's wait ends, and emits the arguments.
 */
#include "single_instance.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <unistd.h>

namespace tavo::ui {

QString SingleInstance::ChannelName(const QString& programPath) {
  // A program at /opt/tavo/tavo run by user id 1000 gives tavo-tavo-1000.
  QString name = "tavo-" + QFileInfo(programPath).completeBaseName() + "-" + QString::number(getuid());
  const QByteArray suffix = qgetenv("TAVO_INSTANCE_SUFFIX");
  if (!suffix.isEmpty()) name += "-" + QString::fromLocal8Bit(suffix);
  return name;
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

bool SingleInstance::NotifyRunning(const QStringList& args, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << static_cast<qint32>(args.size()) << args;
  socket.write(message);
  socket.flush();
  socket.waitForBytesWritten(timeoutMs);
  // Wait until the running copy has read the message and closed.
  if (socket.state() == QLocalSocket::ConnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::Listen() {
  server_ = new QLocalServer(this);
  // UserAccessOption limits the channel to the user who opened it.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // A channel left by a copy that was killed: nobody answers on it.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
  return true;
}

void SingleInstance::Accept() {
  // One newConnection signal may cover several pending clients, so the loop takes all of them.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The guard makes the read handler do nothing once the socket has been deleted.
    QPointer<QLocalSocket> guard(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
      if (!guard) return;
      QDataStream in(guard.data());
      in.startTransaction();
      qint32 count = 0;
      QStringList args;
      in >> count >> args;
      if (!in.commitTransaction()) return;  // the rest has not arrived yet
      // Disconnecting lets the sender's waitForDisconnected return.
      guard->disconnectFromServer();
      Q_EMIT anotherStart(args);
    });
  }
}

}  // namespace tavo::ui
