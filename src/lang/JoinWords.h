#pragma once

#include "lang/Wording.h"

#include <QByteArray>
#include <QString>

// The line beneath a join's success that tells that no checksum list `list` lay beside the
// pieces, so that the joined file could not be checked.
QString NoListWords(const QByteArray& list, const Wording& wording);

// The lines beneath the message of a join that did not finish, on what it left under the joined
// file's name: nothing, as the file never took its name; the file that was there, as it was; or
// an incomplete file of `held` bytes out of `total`.
QString NotMadeWords(const QByteArray& joined, const Wording& wording);
QString OldFileKeptWords(const QByteArray& joined, const Wording& wording);
QString IncompleteWords(const QByteArray& joined, qint64 held, qint64 total,
                        const Wording& wording);
