#pragma once
// Paints the exposed part of a pane's zoomed picture: rendered a strip of
// rows at a time into one reused buffer and copied to the screen, one image
// pixel per device pixel at 1:1 whatever the screen's scaling. A large paint
// is shared with a second thread, which renders strips into a buffer of the
// paint's size while this one renders and copies its own.

#include <QPoint>
#include <QRect>

#include "render/PaneWindow.h"

class QPainter;

// The colour of the lines between image pixels from 8x up.
inline constexpr uint32_t kPaneGridPixel = 0xFF707070u;

// `painter` draws in device pixels; `exposed` is in device pixels of the
// viewport, `scroll` the device pixel of the zoomed picture at the viewport's
// top-left corner; `unmatched` the map's pyramid, if there is one, and
// `zoomed` its flags worked out for a zoom, if there are.
void PaintPaneWindow(QPainter& painter, const QRect& exposed, PanePicture picture, PaneZoom zoom,
                     const QPoint& scroll, const MapPyramid* unmatched = nullptr,
                     const ZoomedUnmatched* zoomed = nullptr);
