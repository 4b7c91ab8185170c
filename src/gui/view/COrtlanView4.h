#pragma once
// Pane 4: the first image masked by the map, unmatched pixels middle grey.

#include "view/PaneClass.h"

class COrtlanView4 final : public PaneClass<4> {
    Q_OBJECT
public:
    using PaneClass::PaneClass;
};
