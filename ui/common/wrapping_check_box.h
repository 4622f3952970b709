#pragma once
// A check box whose words wrap onto further lines instead of widening its window: the box
// stands beside the first line, the whole text is still its text (and so its accessible name
// and mnemonic), and a click anywhere on the words toggles it. UI thread.

#include <QCheckBox>

namespace lf::ui {

class WrappingCheckBox : public QCheckBox {
public:
    explicit WrappingCheckBox(QWidget* parent);

    // Wrapped at a comfortable width; a wider layout gives it fewer lines.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Indicator, spacing and margins beside the words.
    int ChromeWidth() const;
    // The words' height when wrapped to `textWidth`.
    int TextHeight(int textWidth) const;
    int SizeForTextHeight(int textHeight) const;
};

}  // namespace lf::ui
