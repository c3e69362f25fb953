/*
 * Turns a fault into a sentence part for the user. ReasonWords first decides by the reason which
 * facts of the fault the text needs, then OwnReasonText gives the text's key, the wording gives
 * the text and arg() fills in the facts. Only a system error skips the wording, as its words come
 * from the error number.
 */
#include "lang/ReasonWords.h"

#include "base/SystemReason.h"

namespace {

// The key of the program's own text for a reason. The switch has no default, so that a compiler
// that warns of unhandled enumerators points at a reason added later without a text.
const LangKey::Text& OwnReasonText(FaultReason reason) {
    switch (reason) {
    case FaultReason::NotARegularFile:
        return LangKey::MSG_REASON_NOT_A_FILE;
    case FaultReason::InUseElsewhere:
        return LangKey::MSG_REASON_IN_USE;
    case FaultReason::LinkToNothing:
        return LangKey::MSG_REASON_LINK_TO_NOTHING;
    case FaultReason::PieceMissing:
        return LangKey::MSG_REASON_PIECE_MISSING;
    case FaultReason::ReadByTheJoin:
        return LangKey::MSG_REASON_READ_BY_JOIN;
    case FaultReason::SourceShrank:
        return LangKey::MSG_REASON_SOURCE_SHRANK;
    case FaultReason::PieceEndedEarly:
        return LangKey::MSG_REASON_PIECE_ENDED;
    case FaultReason::PieceChanged:
        return LangKey::MSG_REASON_PIECE_CHANGED;
    case FaultReason::FileShrank:
        return LangKey::MSG_REASON_FILE_SHRANK;
    case FaultReason::DigestFailed:
        return LangKey::MSG_REASON_DIGEST_FAILED;
    case FaultReason::Stopped:
        return LangKey::MSG_REASON_STOPPED;
    case FaultReason::NoWorkerThread:
        return LangKey::MSG_REASON_NO_THREAD;
    case FaultReason::KeptAside:
        return LangKey::MSG_REASON_KEPT_ASIDE;
    case FaultReason::PieceOutOfShape:
        return LangKey::MSG_REASON_PIECE_SIZE;
    case FaultReason::PieceIsSource:
        return LangKey::MSG_REASON_PIECE_IS_SOURCE;
    case FaultReason::DigestDiffers:
        return LangKey::MSG_REASON_DIGEST_DIFFERS;
    case FaultReason::ListMalformed:
        return LangKey::MSG_REASON_LIST_MALFORMED;
    case FaultReason::ListNamesOther:
        return LangKey::MSG_REASON_LIST_OTHER;
    case FaultReason::ListEmpty:
        return LangKey::MSG_REASON_LIST_EMPTY;
    case FaultReason::ListTooLarge:
        return LangKey::MSG_REASON_LIST_TOO_LARGE;
    case FaultReason::ListUnfinished:
        return LangKey::MSG_REASON_LIST_UNFINISHED;
    case FaultReason::PieceNotListed:
        return LangKey::MSG_REASON_PIECE_NOT_LISTED;
    case FaultReason::ListedPieceMissing:
        return LangKey::MSG_REASON_LISTED_MISSING;
    case FaultReason::NotAPiece:
        return LangKey::MSG_NOT_A_PIECE;
    case FaultReason::TooManyPieces:
        return LangKey::MSG_REASON_TOO_MANY_PIECES;
    case FaultReason::TooManyRecoveryPieces:
        return LangKey::MSG_REASON_TOO_MANY_RECOVERY;
    case FaultReason::NoRecoverySet:
        return LangKey::MSG_REASON_NO_RECOVERY_SET;
    case FaultReason::NameOutsideFolder:
        return LangKey::MSG_REASON_NAME_OUTSIDE;
    case FaultReason::TooFewRecoveryPieces:
        return LangKey::MSG_REASON_TOO_FEW_RECOVERY;
    case FaultReason::RecoveryUnsolvable:
        return LangKey::MSG_REASON_UNSOLVABLE;
    // ReasonWords answers a system error before it asks here, so in practice this is the way of
    // the unexpected fault; both end at the general text below.
    case FaultReason::SystemError:
    case FaultReason::Unexpected:
        break;
    }
    return LangKey::MSG_REASON_UNEXPECTED;
}

} // namespace

QString ReasonWords(const FileFault& fault, const Wording& wording) {
    // The groups follow the places in the texts: each case must pass its facts in the order of
    // "%1", "%2" and "%3" in every language.
    switch (fault.reason) {
    case FaultReason::SystemError:
        return SystemReason(fault.error);
    case FaultReason::PieceMissing:
    case FaultReason::ListNamesOther:
    case FaultReason::ListUnfinished:
    case FaultReason::PieceNotListed:
    case FaultReason::ListedPieceMissing:
    case FaultReason::NotAPiece:
    case FaultReason::NameOutsideFolder:
        // These texts name one further file, which the fault carries in `other`.
        return wording.text(OwnReasonText(fault.reason)).arg(wording.shown(fault.other));
    case FaultReason::PieceOutOfShape:
    case FaultReason::TooManyPieces:
    case FaultReason::TooManyRecoveryPieces:
    case FaultReason::TooFewRecoveryPieces:
        // What was found fills the first place, what was wanted the second.
        return wording.text(OwnReasonText(fault.reason))
            .arg(QString::fromLatin1(fault.found), QString::fromLatin1(fault.wanted));
    case FaultReason::DigestDiffers:
        // The file comes between the two digests here: found, file, wanted.
        return wording.text(OwnReasonText(fault.reason))
            .arg(QString::fromLatin1(fault.found), wording.shown(fault.other),
                 QString::fromLatin1(fault.wanted));
    case FaultReason::NoWorkerThread:
        // The program's text frames the system's own words for why the thread did not start.
        return wording.text(OwnReasonText(fault.reason)).arg(SystemReason(fault.error));
    case FaultReason::KeptAside:
        return wording.text(OwnReasonText(fault.reason))
            .arg(SystemReason(fault.error), wording.shown(fault.other));
    // Reasons whose text has no place to fill. A new reason whose text has a "%1" needs a case
    // above, or the user sees the mark itself.
    default:
        return wording.text(OwnReasonText(fault.reason));
    }
}
