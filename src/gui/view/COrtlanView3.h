#pragma once
// Pane 3: the comparison map, white where a pixel matched and black where not.

#include "view/PaneClass.h"

class COrtlanView3 final : public PaneClass<3> {
    Q_OBJECT
public:
    using PaneClass::PaneClass;
};
