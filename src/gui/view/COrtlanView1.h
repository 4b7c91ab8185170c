#pragma once
// Pane 1: the first image.

#include "view/PaneClass.h"

class COrtlanView1 final : public PaneClass<1> {
    Q_OBJECT
public:
    using PaneClass::PaneClass;
};
