/*
 * Stacks two auto-repeating arrow buttons that report clicks as Button values, and keeps a
 * position clamped to the range that signals only when it changes.
 */
#include "TUpDown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TUpDown::TUpDown(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, [this] { Q_EMIT clicked(btNext); });
    connect(m_down, &QToolButton::clicked, this, [this] { Q_EMIT clicked(btPrev); });
}

void TUpDown::setPosition(int value)
{
    // Clamping comes before the comparison, so with range 0..100 and position 100,
    // setPosition(150) emits nothing.
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_position)
        return;
    m_position = value;
    Q_EMIT positionChanged(m_position);
}

void TUpDown::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below minimum collapses the range to minimum alone, which the position is then
    // clamped to.
    m_maximum = std::max(minimum, maximum);
    setPosition(m_position);
}
