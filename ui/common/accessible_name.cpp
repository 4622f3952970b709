/*
 * Turns a label's words into the accessible name of the control beside it and makes that control
 * the label's buddy.
 */
#include "ui/common/accessible_name.h"

#include <QLabel>
#include <QWidget>

namespace lf::ui {

QString NameFromLabel(const QString& labelText) {
    QString name = labelText;
    // Escaped "&&" is parked as \x01 so that a literal ampersand survives: "Save && &Quit:"
    // becomes "Save & Quit".
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    name = name.trimmed();
    while (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name.trimmed();
}

void NameByLabel(QWidget* control, QLabel* label) {
    label->setBuddy(control);
    control->setAccessibleName(NameFromLabel(label->text()));
}

}  // namespace lf::ui
