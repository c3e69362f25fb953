#pragma once

#include "checksum/Md5Digest.h"
#include "recovery/RecoveryOutcome.h"

#include <QByteArray>
#include <atomic>
#include <vector>

// Makes PAR 2.0 recovery files for a set of pieces, which lie beside `indexPath` (NAME.par2):
// the index, with the set's main packet and each piece's description and slice checksums, and
// `recoverySlices` recovery slices in NAME.vol0+1.par2 and the files named after it, each with
// the index's packets too. Each piece is one input slice, of the largest piece's size rounded up
// to a multiple of 4, so that the set can lose as many pieces as there are recovery slices. With
// no recovery slices, the index alone is written.
//
// The files are new until they are complete, then take the place of any of their names and the
// looks of the first piece (owner, permission bits, extended attributes); a cancel or a failure
// leaves no new file behind. Pieces are read a window at a time, the same range of each: the
// windows take 32 MiB in all, or 4 KiB for each recovery slice and one more from 8,192 recovery
// slices on (256 MiB at the format's 65,535). The first pieces, up to half the descriptors that
// the process may open, stay open from one window to the next.
// `pieceMd5s`: the MD5s of the first pieces, in `pieces`' order, as whoever wrote them computed
// them; they are taken as they are, and are not computed again from the bytes read back (but for
// the slice of a piece shorter than the slice, padded with zeros).
// Ends Done (the files written, the index first), Cancelled, TooManySlices or
// TooManyRecoverySlices (before anything is read or written) or Failed.
RecoveryOutcome MakeRecoveryFiles(const QByteArray& indexPath,
                                  const std::vector<QByteArray>& pieces, int recoverySlices,
                                  const std::atomic<bool>& cancel, const RecoveryProgress& progress,
                                  const std::vector<Md5Hash>& pieceMd5s = {});
