/*
 * Draws the Start and Stop button pictures on a transparent pixmap of kStartStopBitmapSize: a
 * shaded round sign at the left and the word in the interface language beside it. StartBitmap and
 * StopBitmap choose only the sign and the text. DrawBitmap places the sign, has DrawSign paint it,
 * then shrinks a bold font until the word fits the width left over.
 */
#include "ui/main_window/start_stop_bitmaps.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/common/texts.h"

namespace lf::ui {

namespace {

constexpr int kSign = 24;  // diameter of the round sign

enum class Sign { Start, Stop };

void DrawSign(QPainter& painter, Sign sign, const QRectF& area) {
    // The gradient's centre sits 4 px left and 5 px above the circle's centre, so the light part
    // falls top-left; its radius is 24 × 0.75 = 18.
    QRadialGradient shade(area.center() - QPointF(4, 5), kSign * 0.75);
    QColor light = sign == Sign::Start ? QColor(90, 200, 90) : QColor(230, 90, 80);
    QColor deep = sign == Sign::Start ? QColor(20, 120, 30) : QColor(160, 20, 20);
    shade.setColorAt(0, light);
    shade.setColorAt(1, deep);
    painter.setPen(QPen(deep.darker(140), 1.2));
    painter.setBrush(shade);
    painter.drawEllipse(area);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    QPointF centre = area.center();
    if (sign == Sign::Start) {
        QPainterPath triangle;
        // The triangle reaches 4 px left and 8 px right of the centre, so it looks centred as a
        // play mark.
        triangle.moveTo(centre + QPointF(-4, -7));
        triangle.lineTo(centre + QPointF(8, 0));
        triangle.lineTo(centre + QPointF(-4, 7));
        triangle.closeSubpath();
        painter.drawPath(triangle);
    } else {
        // A 12 × 12 square centred on the sign, with slightly rounded corners.
        painter.drawRoundedRect(QRectF(centre - QPointF(6, 6), QSizeF(12, 12)), 1.5, 1.5);
    }
}

QIcon DrawBitmap(Sign sign, const QString& word) {
    QPixmap pixmap(kStartStopBitmapSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The sign is centred vertically: with a height of 34 its top is (34 − 24) / 2 = 5, and its
    // left edge is at 4.
    const QRectF signArea(4, (kStartStopBitmapSize.height() - kSign) / 2.0, kSign, kSign);
    DrawSign(painter, sign, signArea);

    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(15);
    // The longer German words must fit beside the sign as well.
    const QRectF textArea(signArea.right() + 6, 0,
                          kStartStopBitmapSize.width() - signArea.right() - 8,
                          kStartStopBitmapSize.height());
    // The text area starts at 28 + 6 = 34 and is 112 − 28 − 8 = 76 px wide. The font shrinks one
    // pixel at a time from 15, stopping at 9, where the word is drawn even if it is still wider.
    while (font.pixelSize() > 9 && QFontMetrics(font).horizontalAdvance(word) > textArea.width()) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, word);
    // Painting is finished before the pixmap goes into the icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon StartBitmap(UiLanguage language) {
    return DrawBitmap(Sign::Start, Text(texts::kStart, language));
}

QIcon StopBitmap(UiLanguage language) {
    return DrawBitmap(Sign::Stop, Text(texts::kStop, language));
}

}  // namespace lf::ui
