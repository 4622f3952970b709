#pragma once
// The program's own icon (a lit lantern) in every size it ships.

#include <QIcon>

namespace lf::ui {

QIcon ApplicationIcon();

}  // namespace lf::ui
