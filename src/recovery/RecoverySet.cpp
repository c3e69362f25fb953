/*
 * Gathers the packets of all recovery files beside an index, grouped by set ID, then picks one set
 * and checks that its description is complete and consistent. ScanRecoveryFiles fills the groups
 * through Take, ChosenSet picks a group, and ReadRecoverySet turns it into a list of files with
 * numbered slices and a sorted list of usable recovery slices. Scanning must finish before
 * anything is judged, since packets may come in any order and be spread over several files.
 */
#include "recovery/RecoverySet.h"

#include "base/CheckedFile.h"
#include "base/PathParts.h"
#include "recovery/GaloisField.h"
#include "recovery/PacketScanner.h"
#include "recovery/RecoveryFileNames.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

// What the recovery files hold of one set.
struct PacketsOfSet {
    std::optional<Par2::MainBody> main;
    // Counts files, not packets: a file that repeats the main packet adds 1.
    int filesWithMain = 0;
    bool mainInIndex = false;
    std::map<Md5Hash, Par2::FileDescription> descriptions;
    std::map<Md5Hash, std::vector<SliceChecksum>> checksums;
    // Holds whatever was scanned, copies and wrong sizes included; ReadRecoverySet filters it once
    // the slice size is known.
    std::vector<RecoverySliceCopy> recoverySlices;
};

using PacketsBySet = std::map<Md5Hash, PacketsOfSet>;

void Take(PacketsBySet& sets, const QByteArray& path, ScannedPacket packet,
          std::set<Md5Hash>& mainsHere) {
    PacketsOfSet& set = sets[packet.setId];
    if (packet.type == Par2::MainType) {
        // The first main packet that decodes is kept, and a malformed one leaves the place open
        // for a later copy. Descriptions and checksums likewise keep the first copy for each file
        // ID.
        if (!set.main)
            set.main = Par2::DecodeMain(packet.body);
        if (set.main)
            mainsHere.insert(packet.setId);
    } else if (packet.type == Par2::FileDescriptionType) {
        if (auto description = Par2::DecodeFileDescription(packet.body))
            set.descriptions.try_emplace(description->id, std::move(*description));
    } else if (packet.type == Par2::SliceChecksumType) {
        if (auto checksums = Par2::DecodeSliceChecksums(packet.body))
            set.checksums.try_emplace(checksums->fileId, std::move(checksums->slices));
    } else if (packet.type == Par2::RecoverySliceType) {
        set.recoverySlices.push_back(
            {packet.exponent, path, packet.offset, packet.length, packet.hash});
    }
}

PacketsBySet ScanRecoveryFiles(const QByteArray& indexPath, const std::atomic<bool>& cancel) {
    PacketsBySet sets;
    for (const QByteArray& path : RecoveryFilesBeside(indexPath)) {
        // Declared outside the try, so that main packets found before a read error still count for
        // this file.
        std::set<Md5Hash> mainsHere;
        try {
            const CheckedFile file = CheckedFile::OpenForReading(path);
            ScanPackets(file, cancel, [&](ScannedPacket packet) {
                Take(sets, path, std::move(packet), mainsHere);
            });
        } catch (const FileIoError&) {
            // Read as far as it could be, like a damaged one.
        }
        for (const Md5Hash& id : mainsHere) {
            sets[id].filesWithMain += 1;
            sets[id].mainInIndex = sets[id].mainInIndex || path == indexPath;
        }
    }
    return sets;
}

// The set that the index names, or else the one whose main packet most files hold.
const PacketsBySet::value_type* ChosenSet(const PacketsBySet& sets) {
    const PacketsBySet::value_type* chosen = nullptr;
    for (const auto& entry : sets) {
        if (!entry.second.main)
            continue;
        if (entry.second.mainInIndex)
            return &entry;
        // Only a strictly higher count replaces the choice, so a tie goes to the lower set ID, the
        // first in the map's order. If three files hold set A's main packet and two hold B's, A is
        // chosen, unless the index holds B's alone.
        if (!chosen || entry.second.filesWithMain > chosen->second.filesWithMain)
            chosen = &entry;
    }
    return chosen;
}

// A plain file name: the set's files lie beside its index.
bool NameInFolder(const QByteArray& name) {
    // The name is appended to the index's folder, so one with a slash, such as "../x", would lead
    // to another folder.
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

RecoveryOutcome Refused(RecoveryEnd end, const QByteArray& path) {
    RecoveryOutcome outcome;
    outcome.end = end;
    outcome.path = path;
    return outcome;
}

} // namespace

int RecoverySet::RecoverySliceCount() const {
    // Copies of one exponent count once, since they give the same equation and rebuild nothing
    // more: exponents 0, 1, 1 and 3 count as 3.
    std::set<quint32> exponents;
    for (const RecoverySliceCopy& slice : recoverySlices)
        exponents.insert(slice.exponent);
    return int(exponents.size());
}

SetReading ReadRecoverySet(const QByteArray& indexPath, const std::atomic<bool>& cancel) {
    SetReading reading;
    reading.set.indexPath = indexPath;
    const PacketsBySet sets = ScanRecoveryFiles(indexPath, cancel);
    const PacketsBySet::value_type* chosen = ChosenSet(sets);
    const RecoveryOutcome undescribed = Refused(RecoveryEnd::NoSetDescription, indexPath);
    if (!chosen) {
        reading.outcome = undescribed;
        return reading;
    }
    const auto& [setId, packets] = *chosen;
    RecoverySet& set = reading.set;
    set.setId = setId;
    // ChosenSet passes over sets without a main packet, so `main` has a value here.
    set.sliceSize = packets.main->sliceSize;
    // The main packet's order fixes the slice numbers, so the files must be taken in it. A refusal
    // part way leaves the files before it in `reading.set`.
    for (const Md5Hash& id : packets.main->fileIds) {
        const auto description = packets.descriptions.find(id);
        const auto checksums = packets.checksums.find(id);
        if (description == packets.descriptions.end() || checksums == packets.checksums.end()) {
            reading.outcome = undescribed;
            return reading;
        }
        // The last field is the count so far, which is the number of this file's first slice:
        // after files of 3 and 2 slices the next one starts at 5.
        InputFile file{description->second, FolderPart(indexPath) + description->second.name,
                       checksums->second, set.sliceCount};
        if (!NameInFolder(file.description.name)) {
            reading.outcome = Refused(RecoveryEnd::NameOutsideFolder, file.path);
            return reading;
        }
        // Rounds up without adding to the size, which could overflow: 10 bytes in slices of 4 make
        // 2 + 1 = 3, and an empty file makes 0.
        const qint64 slices = file.description.size / set.sliceSize +
                              (file.description.size % set.sliceSize != 0 ? 1 : 0);
        // The first comparison ties `slices` to a list held in memory, so the sum after it cannot
        // overflow, and the limit lets the count fit an int.
        if (qint64(file.slices.size()) != slices ||
            set.sliceCount + slices > GaloisField::ConstantCount) {
            reading.outcome = undescribed;
            return reading;
        }
        set.sliceCount += int(slices);
        set.files.push_back(std::move(file));
    }
    // A slice of another length cannot belong to this slice size: with slices of 4,096 bytes the
    // packet must have 64 + 4 + 4,096 = 4,164. Finding none that fits is no failure here.
    for (const RecoverySliceCopy& slice : packets.recoverySlices)
        if (slice.exponent < quint32(GaloisField::ExponentCount) &&
            slice.length == Par2::HeaderSize + Par2::ExponentSize + set.sliceSize)
            set.recoverySlices.push_back(slice);
    // Being stable, the sort leaves copies of one exponent in the order they were scanned, those
    // from the index first.
    std::stable_sort(set.recoverySlices.begin(), set.recoverySlices.end(),
                     [](const RecoverySliceCopy& a, const RecoverySliceCopy& b) {
                         return a.exponent < b.exponent;
                     });
    return reading;
}
