#pragma once
// Gives a control the name tests find it by.

#include <QString>

namespace lf::ui {

template <typename T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

template <typename T>
T* Named(T* widget, const char* name) {
    return Named(widget, QString::fromLatin1(name));
}

}  // namespace lf::ui
