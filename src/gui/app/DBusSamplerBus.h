#pragma once

#include <QDBusConnection>
#include <QObject>

#include "gui/app/SamplerLink.h"

class QDBusServiceWatcher;

namespace trelvo::gui {

// The sampler on the session bus: it registers as org.trelvo.Korvane (its
// name, "Korvane", joined with the maker's domain) and takes projects
// through org.freedesktop.Application's Open at /org/trelvo/Korvane. Only
// that exact name counts: another name, or the same name under another
// domain, is no sampler.
inline constexpr const char* kSamplerId = "org.trelvo.Korvane";
inline constexpr const char* kSamplerObjectPath = "/org/trelvo/Korvane";

class DBusSamplerBus final : public QObject, public SamplerBus {
    Q_OBJECT
public:
    explicit DBusSamplerBus(QDBusConnection connection);

    bool available() const override;
    bool samplerRegistered() const override;
    void sendOpenDocument(const std::string& path, std::function<void(bool accepted)> done) override;
    void startSampler(const std::string& program) override;

Q_SIGNALS:
    // The registration notice: the sampler's name has got an owner.
    void samplerAppeared();

private:
    QDBusConnection connection_;
    QDBusServiceWatcher* watcher_ = nullptr;
};

}  // namespace trelvo::gui
