/*
 * Reaches the sampler over D-Bus: it looks for the sampler's name, reports when that name appears,
 * sends projects without blocking and starts the program. Starting does not wait for the name;
 * samplerAppeared tells when the sampler can be called. Without a connection no watcher is made
 * and the signal stays silent.
 */
#include "gui/app/DBusSamplerBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QUrl>

#include "gui/app/DesktopRegistration.h"

namespace trelvo::gui {

namespace {

constexpr int kSendTimeoutMs = 10000;

}  // namespace

DBusSamplerBus::DBusSamplerBus(QDBusConnection connection) : connection_(std::move(connection)) {
    if (!connection_.isConnected()) return;
    watcher_ = new QDBusServiceWatcher(QString::fromLatin1(kSamplerId), connection_,
                                       QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { Q_EMIT samplerAppeared(); });
}

bool DBusSamplerBus::available() const {
    return connection_.isConnected();
}

bool DBusSamplerBus::samplerRegistered() const {
    QDBusConnectionInterface* bus = connection_.interface();
    // A failed query yields the reply's default value, false, so it counts as not registered.
    return bus != nullptr && bus->isServiceRegistered(QString::fromLatin1(kSamplerId)).value();
}

void DBusSamplerBus::sendOpenDocument(const std::string& path, std::function<void(bool)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kSamplerId), QString::fromLatin1(kSamplerObjectPath),
        QString::fromLatin1(kApplicationInterface), QStringLiteral("Open"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString()}
         << QVariantMap{};
    // The watcher is a child of this object: if the object goes before the reply comes, done is
    // not called.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, kSendTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                // An answer that takes longer than 10000 ms arrives here as an error, so done gets
                // false.
                const bool accepted = !finished->isError();
                // The watcher is still emitting its signal, so it is deleted later from the event
                // loop.
                finished->deleteLater();
                done(accepted);
            });
}

void DBusSamplerBus::startSampler(const std::string& program) {
    if (program.empty()) return;
    (void)QProcess::startDetached(QString::fromStdString(program), {});
}

}  // namespace trelvo::gui
