// Stands in for the sibling sampler on a test's session bus: owns the name
// given (org.trelvo.Korvane unless told otherwise), takes Open calls of
// org.freedesktop.Application, and appends to $FAKE_SAMPLER_LOG what it saw:
// "start PID" when it has registered, "open URI" per file it was sent.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QFile>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

void note(const QString& line) {
    QFile log(qEnvironmentVariable("FAKE_SAMPLER_LOG"));
    if (!log.open(QIODevice::Append | QIODevice::WriteOnly)) return;
    log.write((line + '\n').toUtf8());
}

class Sampler final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit Sampler(QObject* parent) : QDBusAbstractAdaptor(parent) {}

public Q_SLOTS:
    void Activate(const QVariantMap&) {}
    void Open(const QStringList& uris, const QVariantMap&) {
        for (const QString& uri : uris) note("open " + uri);
    }
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {}
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("org.trelvo.Korvane");
    QObject root;
    new Sampler(&root);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/trelvo/Korvane"), &root) || !bus.registerService(name)) {
        std::fprintf(stderr, "fake sampler: cannot register %s\n", qPrintable(name));
        return 1;
    }
    note("start " + QString::number(QCoreApplication::applicationPid()));
    return QCoreApplication::exec();
}

#include "FakeSampler.moc"
