#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QVector>

#include <algorithm>

namespace {

// The 16 standard colours of a 4-bit icon.
const QVector<QRgb>& standardColours()
{
    static const QVector<QRgb> colours = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return colours;
}

QColor colour(int index)
{
    return QColor::fromRgb(standardColours().at(index));
}

// A card of side `side` at (x, y) with a black outline.
void drawCard(QPainter& p, int x, int y, int side, const QColor& fill)
{
    p.fillRect(x, y, side, side, fill);
    p.setPen(colour(0));
    p.drawRect(x, y, side - 1, side - 1);
}

} // namespace

QImage DrawAppIcon(int size)
{
    // Indexed: the 16 colours plus full transparency, drawn without
    // antialiasing so that no other colour appears.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        const int side = size * 5 / 8;
        const int back = size / 16;
        const int front = size - side - size / 16;

        // The back picture: sky over a green hill with a yellow sun.
        drawCard(p, back, back, side, colour(12));
        const int inner = side - 2;
        p.fillRect(back + 1, back + 1 + inner * 2 / 3, inner, inner - inner * 2 / 3, colour(2));
        const int sun = std::max(2, side / 5);
        p.fillRect(back + side - sun - 2, back + 2, sun, sun, colour(11));

        // The front picture: a comparison map, white above the diagonal and
        // black below it, framed in red.
        drawCard(p, front, front, side, colour(15));
        QPolygon lower;
        lower << QPoint(front + 1, front + side - 2) << QPoint(front + side - 2, front + 1)
              << QPoint(front + side - 2, front + side - 2);
        p.setPen(Qt::NoPen);
        p.setBrush(colour(0));
        p.drawPolygon(lower);
        p.setBrush(Qt::NoBrush);
        p.setPen(colour(9));
        p.drawRect(front, front, side - 1, side - 1);
    }
    if (size > 32)
        return image;
    QVector<QRgb> table = standardColours();
    table.append(qRgba(0, 0, 0, 0));
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
    return icon;
}
