#pragma once
// Pane 2: the second image.

#include "view/PaneClass.h"

class COrtlanView2 final : public PaneClass<2> {
    Q_OBJECT
public:
    using PaneClass::PaneClass;
};
