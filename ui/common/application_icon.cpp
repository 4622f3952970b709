#include "ui/common/application_icon.h"

// Linked from a static library, the resources must be registered by hand, from the global
// namespace where their initialiser lives.
static void RegisterLanternfieldResources() {
    Q_INIT_RESOURCE(lanternfield);
}

namespace lf::ui {

QIcon ApplicationIcon() {
    static const bool registered = [] {
        RegisterLanternfieldResources();
        return true;
    }();
    (void)registered;
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/lanternfield-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace lf::ui
