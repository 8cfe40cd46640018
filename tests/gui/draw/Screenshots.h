#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace trelvo::test {

// With TRELVO_SCREENSHOTS=FOLDER the GUI tests save what they draw there as
// NAME.png, so a person can look at it.
inline void saveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("TRELVO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace trelvo::test
