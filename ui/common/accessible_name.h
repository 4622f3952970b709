#pragma once
// Names that screen readers announce for controls whose words stand in a label beside them.

#include <QString>

class QLabel;
class QWidget;

namespace lf::ui {

// A label's words as a control's name: no mnemonic marker, no closing colon.
QString NameFromLabel(const QString& labelText);

// Names the control by its label, in the label's language, and makes it the label's buddy.
void NameByLabel(QWidget* control, QLabel* label);

}  // namespace lf::ui
