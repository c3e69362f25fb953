#pragma once

#include <QByteArray>
#include <vector>

// One recovery file of a set that is made: its path and the recovery slices it holds, by
// exponent.
struct VolumeFile {
    QByteArray path;
    quint32 firstExponent = 0;
    int count = 0;
};

// The files that hold `count` recovery slices beside the index NAME.par2, named as PAR 2.0 tools
// name them: NAME.vol0+1.par2, NAME.vol1+2.par2, NAME.vol3+4.par2, ..., each holding twice as
// many as the one before and the last the rest. The first exponent is padded with zeros to the
// digits of `count`, and each file's count to the digits of the largest.
std::vector<VolumeFile> VolumeFiles(const QByteArray& indexPath, int count);

// The files beside the index that may hold the set's packets: the index itself first, then every
// other NAME.*.par2 in its folder, in the order of their names. Only those that exist. Throws
// FileIoError, with the folder's path, when the folder cannot be listed whole.
std::vector<QByteArray> RecoveryFilesBeside(const QByteArray& indexPath);
