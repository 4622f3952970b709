#pragma once
// A one-line label that never widens its window: a text longer than its room is cut in the
// middle with an ellipsis, and the whole text is the tooltip. UI thread.

#include <QLabel>

namespace lf::ui {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent);

    void SetFullText(const QString& text);
    const QString& FullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString fullText_;
};

}  // namespace lf::ui
