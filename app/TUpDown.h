#pragma once

#include <QWidget>

class QToolButton;

// A pair of arrow buttons holding a position within a range. Clicking an arrow only reports the click;
// the window decides what the position becomes (the column up-downs wrap, the first-row one does not).
class TUpDown : public QWidget
{
    Q_OBJECT
public:
    enum Button { btNext, btPrev };

    explicit TUpDown(QWidget *parent = nullptr);

    int position() const { return m_position; }
    // Stores value brought into the range; emits positionChanged when it changed.
    void setPosition(int value);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // Sets the range and brings the position into it.
    void setRange(int minimum, int maximum);
    // The arrow buttons (tests click them).
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

Q_SIGNALS:
    void clicked(TUpDown::Button button);
    void positionChanged(int position);

private:
    QToolButton *m_up;
    QToolButton *m_down;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
};
