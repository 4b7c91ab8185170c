/*
 * Exchanges two panes' pictures by pointing each at the other. The switch and the timer each
 * change one flag, and apply() hands the combined state to both panes before it emits changed().
 */
#include "view/UpperPanesSwap.h"

#include <QTimer>

#include "view/COrtlanView.h"

UpperPanesSwap::UpperPanesSwap(COrtlanView* first, COrtlanView* second, QObject* parent)
    : QObject(parent), m_first(first), m_second(second), m_blinkTimer(new QTimer(this))
{
    m_blinkTimer->setInterval(kBlinkMs);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinkPhase = !m_blinkPhase;
        apply();
    });
}

void UpperPanesSwap::setFlipped(bool on)
{
    m_flipped = on;
    apply();
}

void UpperPanesSwap::setBlinking(bool on)
{
    // Blinking starts from the way 入れ替え has the panes.
    m_blinkPhase = false;
    // Stopping needs the phase reset above as well, or the panes could stay exchanged after the
    // last tick.
    if (on)
        m_blinkTimer->start();
    else
        m_blinkTimer->stop();
    apply();
}

bool UpperPanesSwap::active() const
{
    return m_flipped || m_blinkTimer->isActive();
}

void UpperPanesSwap::apply()
{
    m_first->showPictureOf(swapped() ? m_second : nullptr);
    m_second->showPictureOf(swapped() ? m_first : nullptr);
    emit changed();
}
