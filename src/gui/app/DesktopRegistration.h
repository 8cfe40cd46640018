#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trelvo::gui {

// The program's application id: its name on the session bus, and the name
// of its desktop entry, icon and metadata.
inline constexpr const char* kApplicationId = "org.trelvo.Trelvo";
inline constexpr const char* kApplicationObjectPath = "/org/trelvo/Trelvo";
inline constexpr const char* kApplicationInterface = "org.freedesktop.Application";

// What the desktop (or a second start of the program) asks of the running
// program.
struct DesktopRequests {
    std::function<void()> bringToFront;
    // Loads the file without the "Really open project?" question.
    std::function<void(const std::string& path)> openDocument;
    std::function<void()> quit;       // with the quit question
    std::function<void()> forceQuit;  // without it
};

// The program on the session bus: it owns kApplicationId and exports
// org.freedesktop.Application at kApplicationObjectPath. Requests that come
// in before the program can serve them wait until serve() is called. Without
// a session bus the program runs on unregistered.
class DesktopRegistration final : public QObject {
    Q_OBJECT
public:
    enum class Claim { Owned, TakenByAnother, NoBus };

    DesktopRegistration();
    ~DesktopRegistration() override;

    // Exports the interface and asks for the name; a name another program
    // owns is left to it.
    Claim claim();
    bool registered() const { return registered_; }

    // Where requests go from now on; what waited is served first.
    void serve(DesktopRequests requests);

    // The session bus (not connected when there is none).
    QDBusConnection& connection() { return connection_; }

    // Called by the exported interface.
    void request(std::function<void(const DesktopRequests&)> call);

private:
    QDBusConnection connection_;
    bool registered_ = false;
    std::optional<DesktopRequests> requests_;
    std::vector<std::function<void(const DesktopRequests&)>> waiting_;
};

// org.freedesktop.Application on the registration's object.
class ApplicationInterface final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationInterface(DesktopRegistration& registration);

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData);

private:
    DesktopRegistration& registration_;
};

// The path a URI of Open names: a file URI's local path, or the text itself
// when it has no scheme. Empty for other schemes.
std::string pathOfUri(const QString& uri);

// A second start hands over to the program that owns the name: its file is
// opened there (an absolute path, so the working folder does not matter),
// without a file the program comes to the front. True when the running
// program accepted it.
bool handOverToRunningInstance(QDBusConnection& connection,
                               const std::optional<std::filesystem::path>& file);

}  // namespace trelvo::gui
