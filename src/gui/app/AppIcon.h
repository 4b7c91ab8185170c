#pragma once
// The application icon, drawn in code: two overlapping pictures, the front
// one showing a black-and-white comparison map. 16 and 32 pixels use the 16
// standard colours; 48 pixels is the desktop's size.

#include <QIcon>
#include <QImage>

// The icon at `size` x `size` pixels, with a transparent background.
QImage DrawAppIcon(int size);

// Every size of the icon (16, 32, 48).
QIcon AppIcon();
