#pragma once

#include <QPushButton>
#include <QString>

#include "gui/draw/CatalogText.h"

namespace trelvo::gui {

// A push button labelled with a catalog text. It is never the default
// button, so Return in the window's fields does not press it.
inline QPushButton* catalogButton(int label, QWidget* parent, const char* objectName = nullptr) {
    auto* button = new QPushButton(catalogQString(label), parent);
    if (objectName != nullptr) button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    return button;
}

}  // namespace trelvo::gui
