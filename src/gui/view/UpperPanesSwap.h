#pragma once
// 入れ替え and 点滅: the two upper panes show each other's image, for as long
// as 入れ替え is on, or every other half second while 点滅 is. Each pane keeps
// its scroll position and zoom, so the other image shows at the same place.

#include <QObject>

class COrtlanView;
class QTimer;

class UpperPanesSwap final : public QObject {
    Q_OBJECT
public:
    // 点滅 exchanges the images twice a second.
    static constexpr int kBlinkMs = 500;

    UpperPanesSwap(COrtlanView* first, COrtlanView* second, QObject* parent);

    void setFlipped(bool on);
    void setBlinking(bool on);
    // Whether either is on.
    bool active() const;
    // Whether the panes show each other's image right now.
    bool swapped() const { return m_flipped != m_blinkPhase; }
    QTimer* blinkTimer() const { return m_blinkTimer; }

signals:
    // The panes' pictures or the state changed.
    void changed();

private:
    void apply();

    COrtlanView* m_first;
    COrtlanView* m_second;
    QTimer* m_blinkTimer;
    bool m_flipped = false;
    // While blinking: whether this half second shows the other way round.
    bool m_blinkPhase = false;
};
