/*
 * Lays out and paints a check box whose words wrap. The size hints wrap the text to a width and
 * ask the style for the indicator, spacing and margins around it. Painting draws the indicator
 * alone at one-line height, then the wrapped words beside it, using the same measures so the drawn
 * text fits the reserved height. ChromeWidth, TextHeight and SizeForTextHeight are the shared
 * measures that heightForWidth, minimumSizeHint and paintEvent combine.
 */
#include "ui/common/wrapping_check_box.h"

#include <algorithm>

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace lf::ui {

namespace {

// Shared by the height measurement and the focus frame, so both wrap the words the same way.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;
// Fewer characters a line than this reads as a column of single words.
constexpr int kComfortableCharacters = 30;
// Far taller than any wrapped text: only the width bounds a measurement.
constexpr int kUnboundedHeight = 1 << 20;

}  // namespace

// With height-for-width in the size policy, layouts ask heightForWidth instead of taking one fixed
// height.
WrappingCheckBox::WrappingCheckBox(QWidget* parent) : QCheckBox(parent) {
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The style's size around empty contents leaves only what surrounds the words.
int WrappingCheckBox::ChromeWidth() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(0, 0), this).width();
}

int WrappingCheckBox::SizeForTextHeight(int textHeight) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()
        ->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(0, textHeight), this)
        .height();
}

// std::max keeps the measuring rect at least one pixel wide when the widget is narrower than its
// chrome.
int WrappingCheckBox::TextHeight(int textWidth) const {
    return fontMetrics()
        .boundingRect(QRect(0, 0, std::max(1, textWidth), kUnboundedHeight), kTextFlags, text())
        .height();
}

QSize WrappingCheckBox::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int oneLine = metrics.size(Qt::TextShowMnemonic, text()).width();
    int longestWord = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        longestWord = std::max(longestWord, metrics.size(Qt::TextShowMnemonic, word).width());
    }
    // A short text keeps its one-line width; otherwise the wider of its longest word and 30
    // average characters. With 7-pixel characters, a 400-pixel line and short words, that is
    // min(400, max(word, 210)) = 210.
    const int textWidth = std::min(
        oneLine, std::max(longestWord, metrics.averageCharWidth() * kComfortableCharacters));
    const int width = ChromeWidth() + textWidth;
    return {width, heightForWidth(width)};
}

QSize WrappingCheckBox::sizeHint() const {
    return minimumSizeHint();
}

int WrappingCheckBox::heightForWidth(int width) const {
    // The words get the width left after the chrome, and the style adds its margins to their
    // wrapped height.
    return SizeForTextHeight(TextHeight(width - ChromeWidth()));
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int lineHeight = fontMetrics().height();
    const int oneLineHeight = SizeForTextHeight(lineHeight);

    // The box as a check box of one line without words; the focus goes round the words.
    QStyleOptionButton box = option;
    // Without text or focus and only one line high, the style draws just the indicator, placed as
    // in a one-line check box at the top.
    box.text.clear();
    box.state &= ~QStyle::State_HasFocus;
    box.rect.setHeight(oneLineHeight);
    painter.drawControl(QStyle::CE_CheckBox, box);

    QRect words = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    // The first line starts where a single centred line would sit, level with the indicator.
    words.setTop((oneLineHeight - lineHeight) / 2);
    words.setWidth(width() - ChromeWidth());
    // Mnemonic underlines follow the style's hint, as in a plain check box.
    const int mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)
                             ? Qt::TextShowMnemonic
                             : Qt::TextHideMnemonic;
    painter.drawItemText(words, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | mnemonic,
                         palette(), isEnabled(), text(), QPalette::WindowText);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame hugs the wrapped words, widened two pixels each side and clipped to the
        // widget.
        focus.rect = fontMetrics()
                         .boundingRect(words, Qt::AlignLeft | Qt::AlignTop | kTextFlags, text())
                         .adjusted(-2, 0, 2, 0)
                         .intersected(rect());
        focus.backgroundColor = palette().color(QPalette::Window);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const {
    // Any point inside the widget counts, so clicks on lines below the indicator also toggle it.
    return rect().contains(pos);
}

}  // namespace lf::ui
