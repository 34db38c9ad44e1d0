#pragma once

#include <QHashFunctions>
#include <QStringView>

#include <cstddef>

// A text hash for the standard containers: Qt's hash without a seed. Qt's seeded hashing of texts (what
// QHash and QSet of QString use) runs wide vector instructions on some processors and leaves their
// upper register halves marked in use, after which every SSE instruction of the process runs several
// times slower; the unseeded hash does not.
struct TextHash
{
    std::size_t operator()(QStringView text) const noexcept { return qHash(text, 0); }
};
