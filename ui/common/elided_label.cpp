#include "ui/common/elided_label.h"

#include <QFontMetrics>

namespace lf::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::SetFullText(const QString& text) {
    fullText_ = text;
    setToolTip(text);
    setAccessibleName(text);
    Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    // A path's start and its last folder say most: the middle goes first.
    setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, std::max(0, width())));
}

}  // namespace lf::ui
