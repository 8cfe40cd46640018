// Prints the MIME type the desktop's shared-mime-info database (as found
// through XDG_DATA_DIRS) gives each file, one per line.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i) {
        const QString name = database.mimeTypeForFile(QString::fromLocal8Bit(argv[i])).name();
        std::printf("%s\n", name.toUtf8().constData());
    }
    return 0;
}
