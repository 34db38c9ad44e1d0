#pragma once

#include <QString>
#include <cstdio>

// Writes text to stream in the locale's encoding and flushes it.
void printTo(std::FILE *stream, const QString &text);
