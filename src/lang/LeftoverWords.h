#pragma once

#include "lang/Wording.h"

#include <QByteArray>
#include <QString>

// The line that tells of pieces an earlier split left after the new ones, `first` to `last` (the
// same piece when only one is left), in the view's wording; `listed`: beside the set's checksum
// list, which does not list them.
QString LeftoverWords(const QByteArray& first, const QByteArray& last, bool listed,
                      const Wording& wording);

// The line that tells of pieces an earlier split left beyond a gap after the new ones, where a
// join of the new set stops: `first` to `last`, as above.
QString BeyondGapWords(const QByteArray& first, const QByteArray& last, const Wording& wording);

// The line that tells of the piece that a stopped split left short.
QString CutShortWords(const QByteArray& piece, const Wording& wording);

// The line that tells of a file that grew while it was split.
QString SourceGrewWords(const QByteArray& source, const Wording& wording);
