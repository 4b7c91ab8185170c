#pragma once
// Paints the exposed part of a pane's zoomed picture: rendered a strip of
// rows at a time into one reused buffer and copied to the screen, one image
// pixel per device pixel at 1:1 whatever the screen's scaling.

#include <QPoint>
#include <QRect>

#include "render/PaneWindow.h"

class QPainter;

// The colour of the lines between image pixels from 8x up.
inline constexpr uint32_t kPaneGridPixel = 0xFF707070u;

// `painter` draws in device pixels; `exposed` is in device pixels of the
// viewport, `scroll` the device pixel of the zoomed picture at the viewport's
// top-left corner; `unmatched` the map's pyramid, if there is one.
void PaintPaneWindow(QPainter& painter, const QRect& exposed, PanePicture picture, PaneZoom zoom,
                     const QPoint& scroll, const MapPyramid* unmatched = nullptr);
