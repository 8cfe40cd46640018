/*
 * Keeps one running program reachable on the session bus and lets a second start hand its work to
 * it. claim() takes the name; from then on ApplicationInterface turns each bus call it acts on
 * into a closure for request(), which runs it from the event loop on the handlers given to
 * serve(), or keeps it until they are there. handOverToRunningInstance is the sending side, and
 * its calls end up in Open or Activate.
 */
#include "gui/app/DesktopRegistration.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaObject>
#include <QUrl>
#include <utility>

namespace trelvo::gui {

namespace {

// How long a second start waits for the running program's answer.
constexpr int kHandOverTimeoutMs = 10000;

}  // namespace

DesktopRegistration::DesktopRegistration() : connection_(QDBusConnection::sessionBus()) {}

DesktopRegistration::~DesktopRegistration() {
    // Set when claim() got the name. Otherwise the name may belong to another program, and there
    // is nothing of ours to take down.
    if (!registered_) return;
    connection_.unregisterObject(QString::fromLatin1(kApplicationObjectPath));
    connection_.unregisterService(QString::fromLatin1(kApplicationId));
}

DesktopRegistration::Claim DesktopRegistration::claim() {
    if (!connection_.isConnected()) return Claim::NoBus;
    // The object first: a caller that sees the name finds the interface.
    new ApplicationInterface(*this);
    const QString path = QString::fromLatin1(kApplicationObjectPath);
    // Registering with the default options exports the adaptors attached to the object, so the
    // ApplicationInterface has to exist as its child by now.
    if (!connection_.registerObject(path, this)) return Claim::NoBus;
    if (!connection_.registerService(QString::fromLatin1(kApplicationId))) {
        // The destructor skips its cleanup when the name was not won, so the object is withdrawn
        // here.
        connection_.unregisterObject(path);
        return Claim::TakenByAnother;
    }
    registered_ = true;
    return Claim::Owned;
}

void DesktopRegistration::serve(DesktopRequests requests) {
    requests_ = std::move(requests);
    // The handlers are stored first, as the waiting calls need them. Taking the list out leaves
    // the loop on a vector of its own while the calls run outside code.
    auto waiting = std::exchange(waiting_, {});
    for (auto& call : waiting) call(*requests_);
}

void DesktopRegistration::request(std::function<void(const DesktopRequests&)> call) {
    // From the event loop, after the bus has its answer: a question asked
    // here must not keep the caller waiting.
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            if (requests_) {
                call(*requests_);
            } else {
                waiting_.push_back(call);
            }
        },
        Qt::QueuedConnection);
}

// The registration is the adaptor's parent, which exports it with that object and deletes it along
// with it.
ApplicationInterface::ApplicationInterface(DesktopRegistration& registration)
    : QDBusAbstractAdaptor(&registration), registration_(registration) {}

void ApplicationInterface::Activate(const QVariantMap&) {
    registration_.request([](const DesktopRequests& requests) {
        // A handler may be left unset, and calling an empty std::function throws.
        if (requests.bringToFront) requests.bringToFront();
    });
}

void ApplicationInterface::Open(const QStringList& uris, const QVariantMap&) {
    // The first file, as a drop of several takes the first.
    for (const QString& uri : uris) {
        std::string path = pathOfUri(uri);
        // An entry without a local path is passed over: a web address followed by a file URI opens
        // the file.
        if (path.empty()) continue;
        registration_.request([path = std::move(path)](const DesktopRequests& requests) {
            if (requests.openDocument) requests.openDocument(path);
        });
        return;
    }
}

void ApplicationInterface::ActivateAction(const QString& actionName, const QVariantList&,
                                          const QVariantMap&) {
    if (actionName == QLatin1String("quit")) {
        registration_.request([](const DesktopRequests& requests) {
            if (requests.quit) requests.quit();
        });
    } else if (actionName == QLatin1String("force-quit")) {
        registration_.request([](const DesktopRequests& requests) {
            if (requests.forceQuit) requests.forceQuit();
        });
    }
}

// In a file URI %20 becomes a space; a text without a scheme is returned unchanged, with its %20.
std::string pathOfUri(const QString& uri) {
    const QUrl url(uri);
    if (url.isLocalFile()) return url.toLocalFile().toStdString();
    if (url.scheme().isEmpty()) return uri.toStdString();
    return {};
}

bool handOverToRunningInstance(QDBusConnection& connection,
                               const std::optional<std::filesystem::path>& file) {
    QDBusMessage call;
    if (file) {
        const QString path = QString::fromStdString(std::filesystem::absolute(*file).string());
        call = QDBusMessage::createMethodCall(QString::fromLatin1(kApplicationId),
                                              QString::fromLatin1(kApplicationObjectPath),
                                              QString::fromLatin1(kApplicationInterface),
                                              QStringLiteral("Open"));
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QVariantMap{};
    } else {
        call = QDBusMessage::createMethodCall(QString::fromLatin1(kApplicationId),
                                              QString::fromLatin1(kApplicationObjectPath),
                                              QString::fromLatin1(kApplicationInterface),
                                              QStringLiteral("Activate"));
        call << QVariantMap{};
    }
    // Blocks this start until the answer or the timeout; an error reply gives false. True means
    // that the request was taken, not that the file is loaded, since the running program queues it
    // before answering.
    const QDBusMessage reply = connection.call(call, QDBus::Block, kHandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace trelvo::gui
