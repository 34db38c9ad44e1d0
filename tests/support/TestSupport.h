#pragma once

#include "Exception.h"

#include <QString>

// The message of the Exception that action throws; empty when it throws none.
template <typename F>
QString errorOf(F &&action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}
