/*
 * Holds the three settings pages in tabs and turns the time the window is open into one session.
 * The pages edit the project directly; the constructor notes the port names and opens a history
 * session, and closeEvent() stores the sampler path, finishes the session and has the ports
 * relinked. If the project changes underneath, refill() starts the session afresh after a load,
 * while showProjectAgain() keeps it along with what the user had selected or typed. Both replace
 * the page objects, so pointers to old pages must not be kept.
 */
#include "gui/settings/ProjectSettingsWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/draw/CatalogText.h"
#include "gui/settings/FileField.h"
#include "gui/settings/MetronomePage.h"
#include "gui/settings/MidiPortsPage.h"
#include "gui/settings/SettingsWindowBox.h"
#include "gui/settings/SmptePage.h"
#include "project/HistoryLabels.h"
#include "project/Project.h"
#include "project/StepRecording.h"

namespace trelvo::gui {

namespace {

// Takes every port place, outputs before inputs, not just the listed ones. Two results thus have
// the same length and can be compared place by place.
std::vector<std::string> portNames(const Project& project) {
    std::vector<std::string> names;
    for (int port = 0; port < kOutputPorts; ++port)
        names.emplace_back(project.ports.output(port).clusterName.view());
    for (int port = 0; port < kInputPorts; ++port)
        names.emplace_back(project.ports.input(port).clusterName.view());
    return names;
}

constexpr int kMidiPortsText = 36;
constexpr int kMetronomeText = 37;
constexpr int kSmpteText = 38;
constexpr int kTitleText = 39;

}  // namespace

ProjectSettingsWindow::ProjectSettingsWindow(Project& project, WindowPositions& positions,
                                             ProjectSettingsLinks links, QWidget* parent)
    : QWidget(parent, Qt::Window), project_(project), positions_(positions), links_(std::move(links)),
      namesAtOpening_(portNames(project)),
      history_(std::make_unique<ValuesSession>(project, kLabelProjectSettings)) {
    setObjectName(QStringLiteral("projectSettings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(catalogQString(kTitleText));
    pages_ = new QTabWidget(this);
    buildPages();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    placeDialogWindow(*this, positions, WindowSlot::ProjectSettings);
    // The popups the pages open are windows of their own: the whole
    // application is watched while the window is open.
    if (links_.edited) qApp->installEventFilter(this);
}

ProjectSettingsWindow::~ProjectSettingsWindow() = default;

void ProjectSettingsWindow::buildPages() {
    ports_ = new MidiPortsPage(project_, links_, pages_);
    metronome_ = new MetronomePage(project_, links_, pages_);
    smpte_ = new SmptePage(project_, links_, pages_);
    pages_->addTab(ports_, catalogQString(kMidiPortsText));
    pages_->addTab(metronome_, catalogQString(kMetronomeText));
    pages_->addTab(smpte_, catalogQString(kSmpteText));
    // Remembers what the sampler field was filled with, so that showProjectAgain() can tell typed
    // text from shown text.
    samplerShown_ = QString::fromUtf8(project_.samplerProjectPath.c_str());
}

void ProjectSettingsWindow::rebuildPages() {
    const int shown = pages_->currentIndex();
    // clear() takes the pages out of the tab widget without deleting them, so the loop below has
    // to.
    pages_->clear();
    for (QWidget* page : {static_cast<QWidget*>(ports_), static_cast<QWidget*>(metronome_),
                          static_cast<QWidget*>(smpte_)})
        delete page;
    buildPages();
    pages_->setCurrentIndex(shown);
}

void ProjectSettingsWindow::refill() {
    rebuildPages();
    // The load has opened the links for the names it brought.
    namesAtOpening_ = portNames(project_);
    // Edits made before the load do not belong to the project now shown, so the session begins
    // again from its values.
    history_->restart();
}

void ProjectSettingsWindow::showProjectAgain() {
    const int output = ports_->selectedOutput();
    const QString typed = ports_->samplerProjectField()->text();
    // Compared with the text first shown, not with the project, whose path may have changed since.
    // If "/a.kproj" was shown and "/b.kproj" typed, the typed path survives; an untouched field
    // takes the project's new path.
    const bool samplerTyped = typed != samplerShown_;
    rebuildPages();
    ports_->selectOutput(output);
    if (samplerTyped) ports_->samplerProjectField()->setText(typed);
}

void ProjectSettingsWindow::closeEvent(QCloseEvent* event) {
    // A window can receive more than one close event; the closing work must run once, or the path
    // and links would be handled again.
    if (!closed_) {
        closed_ = true;
        const std::string sampler = ports_->samplerProjectField()->text().toStdString();
        // Must be worked out before the assignment below, which overwrites the path it is compared
        // with.
        const bool samplerChosen = sampler != project_.samplerProjectPath.c_str();
        project_.samplerProjectPath.assign(sampler);
        if (samplerChosen && links_.openSamplerProject) links_.openSamplerProject(project_.samplerProjectPath.c_str());
        // The step first: relinking shows the project afresh, as after a load.
        history_->finish();
        if (links_.relinkPorts) links_.relinkPorts(portNames(project_) != namesAtOpening_);
        positions_[WindowSlot::ProjectSettings] = dialogWindowBox(*this);
    }
    event->accept();
}

// Only watches: the event goes on to its receiver. A zero timer delays edited() until that is
// done, and editedQueued_ folds several events, such as one release passed from child to parent,
// into a single call. The timer is tied to this window, so nothing is called once it is gone.
bool ProjectSettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            // Once the control's own handler has acted.
            if (!editedQueued_) {
                editedQueued_ = true;
                QTimer::singleShot(0, this, [this] {
                    editedQueued_ = false;
                    if (links_.edited) links_.edited();
                });
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectSettingsWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window but does not cancel: close() leads to closeEvent(), which keeps the
    // edits.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace trelvo::gui
