/*
 * Sets palettes in two places: on single fields for the dark-green look, and once on the
 * application for the grey dialog background. ApplyFieldColours can be called again to switch a
 * field either way, because the light branch drops the field's own palette and background fill.
 * ApplyDialogColours changes only the application palette, does nothing when the theme's colours
 * are chosen, and so reaches only widgets created after it runs.
 */
#include "ui/common/colours.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QWidget>

namespace lf::ui {

void ApplyFieldColours(QWidget* field, bool dark) {
    if (!dark) {
        field->setPalette(QPalette());  // inherit the window's colours again
        field->setAutoFillBackground(false);
        return;
    }
    // Starts from the field's current palette, so roles not set here keep the values they already
    // had.
    QPalette palette = field->palette();
    {
        // Active and Inactive get the same colours, so a field looks the same whether or not its
        // window has focus.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, kDarkGreen);
            palette.setColor(group, QPalette::Text, Qt::white);
            palette.setColor(group, QPalette::PlaceholderText, QColor(200, 230, 200));
        }
        // Read-only and disabled fields stay readable on the dark background.
        palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0, 60, 0));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(170, 200, 170));
    }
    if (qobject_cast<QComboBox*>(field) != nullptr) {
        // A drop-down list draws its closed face as a button.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Button, kDarkGreen);
            palette.setColor(group, QPalette::ButtonText, Qt::white);
        }
        palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0, 60, 0));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(170, 200, 170));
    }
    field->setPalette(palette);
    // Makes the widget paint its own background from this palette instead of leaving it to its
    // parent.
    field->setAutoFillBackground(true);
}

void ApplyDialogColours(QApplication& application, bool useThemeColours) {
    if (useThemeColours) {
        return;
    }
    QPalette palette = application.palette();
    // Disabled is included, so Window and Button stay grey for disabled controls too; only the
    // text roles below differ from one group to another.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, kDialogGrey);
        palette.setColor(group, QPalette::Button, kDialogGrey);
    }
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 110));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 110, 110));
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    application.setPalette(palette);
}

}  // namespace lf::ui
