#pragma once

#include <array>

// Every text the program looks up, with its built-in English text.
namespace LangKey {

struct Text {
    const char* key;
    const char* builtIn;
};

// Not a text: the entry in which a language file names its locale, whose translations Qt's own
// dialogs and buttons then take. Optional, and outside All.
inline constexpr char Locale[] = "LOCALE";

// Applied to the window by SetLanguage, in this order.
inline constexpr Text TabSplitter{"Tabsheet1.Caption", "Splitter"};
inline constexpr Text TabJoiner{"Tabsheet2.Caption", "Joiner"};
inline constexpr Text TabChecksum{"Tabsheet4.Caption", "Checksum"};
inline constexpr Text TabLanguage{"Tabsheet5.Caption", "Language"};
inline constexpr Text TabAbout{"Tabsheet3.Caption", "About"};
inline constexpr Text SourceFileLabel{"txtSourceFile.SubLabel.Caption", "File to split:"};
inline constexpr Text SplitDestinationLabel{"txtSplitDestination.SubLabel.Caption",
                                            "Destination folder:"};
inline constexpr Text SizeLabel{"txtSize.SubLabel.Caption", "Size:"};
inline constexpr Text RecoveryLabel{"spnRecovery.Label.Caption", "Recovery pieces:"};
inline constexpr Text SplitButton{"cmdSplit.Caption", "Split"};
inline constexpr Text ExitSplitButton{"cmdExitSplit.Caption", "Exit"};
inline constexpr Text ChecksumListBox{"chkChecksumList.Caption", "Write a checksum list"};
inline constexpr Text JoinPathLabel{"txtJoinPath.SubLabel.Caption", "File to join:"};
inline constexpr Text JoinDestinationLabel{"txtJoinDestination.SubLabel.Caption",
                                           "Destination folder:"};
inline constexpr Text JoinButton{"cmdJoin.Caption", "Join"};
inline constexpr Text ExitJoinButton{"cmdExitJoin.Caption", "Exit"};
inline constexpr Text FileChecksumLabel{"txtFileChecksum.SubLabel.Caption", "Select file:"};
inline constexpr Text Md5Label{"txtMD5.SubLabel.Caption", "Checksum:"};
inline constexpr Text FacebookHint{"imgFacebookLike.Hint", "Follow us on Facebook"};
inline constexpr Text TweetHint{"imgTweet.Hint", "Follow us on Twitter"};
inline constexpr Text DonateHint{"imgDonate.Hint", "Support this project"};

// Looked up at the moment of use.
inline constexpr Text CMD_SPLIT{"CMD_SPLIT", "Split"};
inline constexpr Text CMD_JOIN{"CMD_JOIN", "Join"};
inline constexpr Text CMD_CANCEL{"CMD_CANCEL", "Cancel"};
inline constexpr Text MSG_CHUNK_IS_ZERO{"MSG_CHUNK_IS_ZERO", "The chunk size cannot be zero."};
inline constexpr Text MSG_MEMORY_ERROR{"MSG_MEMORY_ERROR", "Couldn't allocate memory."};
inline constexpr Text MSG_FILE_ERROR{"MSG_FILE_ERROR", "Couldn't open file."};
inline constexpr Text MSG_CHUNK_TOO_BIG{"MSG_CHUNK_TOO_BIG",
                                        "Chunk size is more than the file size."};
inline constexpr Text MSG_SPLIT_SUCCESS{"MSG_SPLIT_SUCCESS", "File split successfully."};
inline constexpr Text MSG_SPLIT_ERROR{"MSG_SPLIT_ERROR",
                                      "An error occured in the splitting operation."};
inline constexpr Text MSG_SPLIT_CANCEL{"MSG_SPLIT_CANCEL", "Splitting was cancelled successfully."};
// Beneath MSG_SPLIT_SUCCESS when pieces of an earlier split follow the new ones: %1 (and %2) name
// the first (and last) of them.
inline constexpr Text MSG_SPLIT_LEFTOVER{
    "MSG_SPLIT_LEFTOVER", "%1 is left from an earlier split; a join would take it in."};
inline constexpr Text MSG_SPLIT_LEFTOVERS{
    "MSG_SPLIT_LEFTOVERS", "%1 … %2 are left from an earlier split; a join would take them in."};
// Beneath MSG_SPLIT_SUCCESS when the file grew while it was split: %1 names it.
inline constexpr Text MSG_SPLIT_SOURCE_GREW{
    "MSG_SPLIT_SOURCE_GREW",
    "%1 grew while it was being split; the pieces hold only what it held when the split began."};
// The same, where the set's checksum list stays beside them, which does not list them.
inline constexpr Text MSG_SPLIT_LEFTOVER_LISTED{
    "MSG_SPLIT_LEFTOVER_LISTED",
    "%1 is left from an earlier split; a join of this set refuses it, as the set's checksum "
    "list does not name it."};
inline constexpr Text MSG_SPLIT_LEFTOVERS_LISTED{
    "MSG_SPLIT_LEFTOVERS_LISTED",
    "%1 … %2 are left from an earlier split; a join of this set refuses them, as the set's "
    "checksum list does not name them."};
// Beneath the split's message when pieces of an earlier split lie beyond a gap after the new
// ones: %1 (and %2) name the first (and last) of them.
inline constexpr Text MSG_SPLIT_BEYOND_GAP{
    "MSG_SPLIT_BEYOND_GAP",
    "%1 is left from an earlier split beyond a gap; a join of this set refuses it."};
inline constexpr Text MSG_SPLIT_BEYOND_GAPS{
    "MSG_SPLIT_BEYOND_GAPS",
    "%1 … %2 are left from an earlier split beyond a gap; a join of this set refuses them."};
// Beneath the message of a stopped split: %1 names the piece that it left short.
inline constexpr Text MSG_SPLIT_CUT_SHORT{"MSG_SPLIT_CUT_SHORT", "%1 was left cut short."};
inline constexpr Text MSG_JOIN_SUCCESS{"MSG_JOIN_SUCCESS", "Files joined successfully."};
inline constexpr Text MSG_JOIN_ERROR{"MSG_JOIN_ERROR",
                                     "An error occured in the joining operation."};
inline constexpr Text MSG_JOIN_CANCEL{"MSG_JOIN_CANCEL", "Joining was cancelled successfully."};
// Beneath MSG_JOIN_SUCCESS: the pieces and the joined file match the set's checksum list %1, the
// list names other files, %2 saying which, or there is no list %1 beside the pieces.
inline constexpr Text MSG_JOIN_VERIFIED{"MSG_JOIN_VERIFIED", "The joined file matches %1."};
inline constexpr Text MSG_JOIN_UNCHECKED{"MSG_JOIN_UNCHECKED",
                                         "The joined file could not be checked against %1: %2"};
// Beneath MSG_JOIN_SUCCESS when the folder of the pieces could not be listed, so that a piece
// missing before later ones could not be seen: %1 names the first piece, %2 says why.
inline constexpr Text MSG_JOIN_GAPS_UNCHECKED{
    "MSG_JOIN_GAPS_UNCHECKED",
    "The set could not be checked for a gap, since the folder of %1 could not be listed: %2"};
inline constexpr Text MSG_JOIN_NO_LIST{
    "MSG_JOIN_NO_LIST", "The joined file could not be checked: there is no %1 beside the pieces."};
// Beneath the message of a join that did not finish, %1 naming the joined file: it never took
// its name, an existing file of that name keeps its bytes, or it holds %2 of its %3 bytes.
inline constexpr Text MSG_JOIN_NOT_MADE{"MSG_JOIN_NOT_MADE",
                                        "%1 was not made; nothing is left under its name."};
inline constexpr Text MSG_JOIN_OLD_KEPT{"MSG_JOIN_OLD_KEPT", "%1 keeps the bytes it had."};
inline constexpr Text MSG_JOIN_INCOMPLETE{"MSG_JOIN_INCOMPLETE",
                                          "%1 is incomplete: it holds %2 of its %3 bytes."};
// Beneath MSG_SPLIT_SUCCESS when the split made recovery files: %1 names their index, %2 is the
// number of pieces that the set can lose.
inline constexpr Text MSG_SPLIT_RECOVERY{
    "MSG_SPLIT_RECOVERY",
    "With the recovery files of %1, any %2 of the pieces can be lost or damaged and rebuilt."};
// Beneath MSG_JOIN_SUCCESS, and the terminal's repair: %1 lists the pieces rebuilt.
inline constexpr Text MSG_PIECES_REBUILT{"MSG_PIECES_REBUILT",
                                         "Rebuilt from the recovery files: %1."};
// The terminal's check of a set against its recovery files: a line for each piece, %1 naming it,
// then how the set stands: %1 pieces damaged or missing, %2 that the recovery files can rebuild.
inline constexpr Text MSG_PIECE_WHOLE{"MSG_PIECE_WHOLE", "%1: whole"};
inline constexpr Text MSG_PIECE_DAMAGED{"MSG_PIECE_DAMAGED", "%1: damaged"};
inline constexpr Text MSG_PIECE_MISSING{"MSG_PIECE_MISSING", "%1: missing"};
inline constexpr Text MSG_SET_WHOLE{"MSG_SET_WHOLE", "Every piece of the set is whole."};
inline constexpr Text MSG_SET_REPAIRABLE{
    "MSG_SET_REPAIRABLE",
    "Damaged or missing pieces: %1; the recovery files can rebuild %2: the set can be repaired."};
inline constexpr Text MSG_SELECT_FOLDER{"MSG_SELECT_FOLDER", "Select a folder..."};
inline constexpr Text MSG_SELECT_FILE{"MSG_SELECT_FILE", "Select a file..."};
inline constexpr Text MSG_ALL_FILES{"MSG_ALL_FILES", "All files"};

// Why a file could not be used, where the system has no words for it: beneath the error messages
// of the window and in the terminal's. %1 of MSG_REASON_PIECE_MISSING names the piece after the
// gap; %1 of MSG_REASON_NO_THREAD is the system's reason; %1 of MSG_REASON_KEPT_ASIDE is the
// system's reason why the joined file could not be copied over the old one, %2 the path that
// holds it whole.
inline constexpr Text MSG_REASON_NOT_A_FILE{"MSG_REASON_NOT_A_FILE", "not a regular file"};
inline constexpr Text MSG_REASON_IN_USE{"MSG_REASON_IN_USE", "in use by another program"};
inline constexpr Text MSG_REASON_LINK_TO_NOTHING{"MSG_REASON_LINK_TO_NOTHING",
                                                 "a symbolic link to nothing"};
inline constexpr Text MSG_REASON_PIECE_MISSING{"MSG_REASON_PIECE_MISSING",
                                               "missing, while %1 is there"};
inline constexpr Text MSG_REASON_READ_BY_JOIN{"MSG_REASON_READ_BY_JOIN",
                                              "it is one of the pieces being joined"};
inline constexpr Text MSG_REASON_SOURCE_SHRANK{"MSG_REASON_SOURCE_SHRANK",
                                               "the file shrank while it was being split"};
inline constexpr Text MSG_REASON_PIECE_ENDED{"MSG_REASON_PIECE_ENDED",
                                             "the piece ended before its size"};
inline constexpr Text MSG_REASON_PIECE_CHANGED{"MSG_REASON_PIECE_CHANGED",
                                               "the piece changed while the set was being joined"};
inline constexpr Text MSG_REASON_FILE_SHRANK{"MSG_REASON_FILE_SHRANK",
                                             "the file shrank while it was being read"};
inline constexpr Text MSG_REASON_DIGEST_FAILED{"MSG_REASON_DIGEST_FAILED", "the MD5 digest failed"};
inline constexpr Text MSG_REASON_STOPPED{"MSG_REASON_STOPPED", "the program is closing"};
inline constexpr Text MSG_REASON_NO_THREAD{"MSG_REASON_NO_THREAD",
                                           "cannot start a worker thread: %1"};
inline constexpr Text MSG_REASON_KEPT_ASIDE{"MSG_REASON_KEPT_ASIDE",
                                            "%1; the whole joined file is kept as %2"};
inline constexpr Text MSG_REASON_UNEXPECTED{"MSG_REASON_UNEXPECTED",
                                            "an unexpected error in the program"};
// %1 and %2 of MSG_REASON_PIECE_SIZE are the piece's size and the first piece's, in bytes; %1 of
// MSG_REASON_DIGEST_DIFFERS is the file's digest, %2 the checksum list and %3 the digest that it
// gives; %1 of MSG_REASON_LIST_OTHER is the file that the list names; %1 of
// MSG_REASON_LIST_UNFINISHED is the last piece that the list names; %1 of
// MSG_REASON_PIECE_NOT_LISTED and MSG_REASON_LISTED_MISSING is the checksum list.
inline constexpr Text MSG_REASON_PIECE_SIZE{
    "MSG_REASON_PIECE_SIZE", "it holds %1 bytes, while the first piece holds %2; a split makes "
                             "pieces of one size and a last one no larger"};
inline constexpr Text MSG_REASON_PIECE_IS_SOURCE{"MSG_REASON_PIECE_IS_SOURCE",
                                                 "it is the file being split"};
inline constexpr Text MSG_REASON_DIGEST_DIFFERS{
    "MSG_REASON_DIGEST_DIFFERS", "it does not match %2: its MD5 is %1, while %2 gives %3"};
inline constexpr Text MSG_REASON_LIST_MALFORMED{"MSG_REASON_LIST_MALFORMED",
                                                "no checksum line in md5sum's format"};
inline constexpr Text MSG_REASON_LIST_OTHER{"MSG_REASON_LIST_OTHER",
                                            "it lists %1, not the joined file"};
inline constexpr Text MSG_REASON_LIST_EMPTY{
    "MSG_REASON_LIST_EMPTY", "it is empty, as a split that did not finish leaves it"};
inline constexpr Text MSG_REASON_LIST_TOO_LARGE{
    "MSG_REASON_LIST_TOO_LARGE", "it is too large to be the checksum list of the set"};
inline constexpr Text MSG_REASON_LIST_UNFINISHED{
    "MSG_REASON_LIST_UNFINISHED",
    "the split that wrote it did not finish: it lists the pieces up to %1, but not the whole file"};
inline constexpr Text MSG_REASON_PIECE_NOT_LISTED{
    "MSG_REASON_PIECE_NOT_LISTED",
    "%1 does not list it; it is not a piece of the split that wrote %1"};
inline constexpr Text MSG_REASON_LISTED_MISSING{"MSG_REASON_LISTED_MISSING",
                                                "%1 lists it, but there is no such file"};
// Recovery files: %1 of MSG_REASON_TOO_MANY_PIECES and MSG_REASON_TOO_MANY_RECOVERY is the count
// asked for, %2 the most they can take; %1 of MSG_REASON_NAME_OUTSIDE is the file they name; %1
// of MSG_REASON_TOO_FEW_RECOVERY is the number of pieces damaged or missing, %2 the number that
// they can rebuild.
inline constexpr Text MSG_REASON_TOO_MANY_PIECES{
    "MSG_REASON_TOO_MANY_PIECES",
    "recovery files cannot cover a set of %1 pieces; they cover at most %2"};
inline constexpr Text MSG_REASON_TOO_MANY_RECOVERY{
    "MSG_REASON_TOO_MANY_RECOVERY",
    "recovery files cannot hold %1 recovery pieces; they hold at most %2"};
inline constexpr Text MSG_REASON_NO_RECOVERY_SET{
    "MSG_REASON_NO_RECOVERY_SET", "no recovery file beside the set describes it whole"};
inline constexpr Text MSG_REASON_NAME_OUTSIDE{"MSG_REASON_NAME_OUTSIDE",
                                              "the recovery files name %1, outside their folder"};
inline constexpr Text MSG_REASON_TOO_FEW_RECOVERY{
    "MSG_REASON_TOO_FEW_RECOVERY",
    "damaged or missing pieces: %1; the recovery files can rebuild only %2"};
inline constexpr Text MSG_REASON_UNSOLVABLE{
    "MSG_REASON_UNSOLVABLE", "the recovery files at hand cannot rebuild these pieces together"};
// Both views refuse a name to join that no split writes with these words; %1 is that name.
inline constexpr Text MSG_NOT_A_PIECE{"MSG_NOT_A_PIECE",
                                      "%1 is not a piece of a set (NAME.001, NAME.002, …)"};

// What screen readers say for controls whose caption tells too little; applied by SetLanguage.
inline constexpr Text SplitBrowseName{"cmdSplitBrowse.AccessibleName", "Choose the file to split"};
inline constexpr Text SplitDestinationBrowseName{"cmdDestinationBrowse.AccessibleName",
                                                 "Choose the destination folder"};
inline constexpr Text SizeUnitName{"cmbSizeFormat.AccessibleName", "Size unit"};
inline constexpr Text SplitProgressName{"SplitProgress.AccessibleName", "Split progress"};
inline constexpr Text JoinBrowseName{"cmdBrowseJoin.AccessibleName", "Choose the file to join"};
inline constexpr Text JoinDestinationBrowseName{"cmdBrowseJoinFolder.AccessibleName",
                                                "Choose the destination folder"};
inline constexpr Text JoinProgressName{"JoinProgress.AccessibleName", "Join progress"};
// The tab list's scroll buttons, hidden while every tab fits, which screen readers list all the
// same.
inline constexpr Text TabsScrollLeftName{"pgcMain.ScrollLeft.AccessibleName", "Scroll left"};
inline constexpr Text TabsScrollRightName{"pgcMain.ScrollRight.AccessibleName", "Scroll right"};
inline constexpr Text ChecksumBrowseName{"Button1.AccessibleName", "Choose the file to check"};

// Every key, in the order of the rows above.
inline constexpr std::array All{
    TabSplitter,
    TabJoiner,
    TabChecksum,
    TabLanguage,
    TabAbout,
    SourceFileLabel,
    SplitDestinationLabel,
    SizeLabel,
    RecoveryLabel,
    SplitButton,
    ExitSplitButton,
    ChecksumListBox,
    JoinPathLabel,
    JoinDestinationLabel,
    JoinButton,
    ExitJoinButton,
    FileChecksumLabel,
    Md5Label,
    FacebookHint,
    TweetHint,
    DonateHint,
    CMD_SPLIT,
    CMD_JOIN,
    CMD_CANCEL,
    MSG_CHUNK_IS_ZERO,
    MSG_MEMORY_ERROR,
    MSG_FILE_ERROR,
    MSG_CHUNK_TOO_BIG,
    MSG_SPLIT_SUCCESS,
    MSG_SPLIT_ERROR,
    MSG_SPLIT_CANCEL,
    MSG_SPLIT_LEFTOVER,
    MSG_SPLIT_LEFTOVERS,
    MSG_SPLIT_LEFTOVER_LISTED,
    MSG_SPLIT_LEFTOVERS_LISTED,
    MSG_SPLIT_SOURCE_GREW,
    MSG_SPLIT_BEYOND_GAP,
    MSG_SPLIT_BEYOND_GAPS,
    MSG_SPLIT_CUT_SHORT,
    MSG_JOIN_SUCCESS,
    MSG_JOIN_ERROR,
    MSG_JOIN_CANCEL,
    MSG_JOIN_VERIFIED,
    MSG_JOIN_UNCHECKED,
    MSG_JOIN_GAPS_UNCHECKED,
    MSG_JOIN_NO_LIST,
    MSG_JOIN_NOT_MADE,
    MSG_JOIN_OLD_KEPT,
    MSG_JOIN_INCOMPLETE,
    MSG_SPLIT_RECOVERY,
    MSG_PIECES_REBUILT,
    MSG_PIECE_WHOLE,
    MSG_PIECE_DAMAGED,
    MSG_PIECE_MISSING,
    MSG_SET_WHOLE,
    MSG_SET_REPAIRABLE,
    MSG_SELECT_FOLDER,
    MSG_SELECT_FILE,
    MSG_ALL_FILES,
    MSG_REASON_NOT_A_FILE,
    MSG_REASON_IN_USE,
    MSG_REASON_LINK_TO_NOTHING,
    MSG_REASON_PIECE_MISSING,
    MSG_REASON_READ_BY_JOIN,
    MSG_REASON_SOURCE_SHRANK,
    MSG_REASON_PIECE_ENDED,
    MSG_REASON_PIECE_CHANGED,
    MSG_REASON_FILE_SHRANK,
    MSG_REASON_DIGEST_FAILED,
    MSG_REASON_STOPPED,
    MSG_REASON_NO_THREAD,
    MSG_REASON_KEPT_ASIDE,
    MSG_REASON_UNEXPECTED,
    MSG_REASON_PIECE_SIZE,
    MSG_REASON_PIECE_IS_SOURCE,
    MSG_REASON_DIGEST_DIFFERS,
    MSG_REASON_LIST_MALFORMED,
    MSG_REASON_LIST_OTHER,
    MSG_REASON_LIST_EMPTY,
    MSG_REASON_LIST_TOO_LARGE,
    MSG_REASON_LIST_UNFINISHED,
    MSG_REASON_PIECE_NOT_LISTED,
    MSG_REASON_LISTED_MISSING,
    MSG_NOT_A_PIECE,
    MSG_REASON_TOO_MANY_PIECES,
    MSG_REASON_TOO_MANY_RECOVERY,
    MSG_REASON_NO_RECOVERY_SET,
    MSG_REASON_NAME_OUTSIDE,
    MSG_REASON_TOO_FEW_RECOVERY,
    MSG_REASON_UNSOLVABLE,
    SplitBrowseName,
    SplitDestinationBrowseName,
    SizeUnitName,
    SplitProgressName,
    JoinBrowseName,
    JoinDestinationBrowseName,
    JoinProgressName,
    TabsScrollLeftName,
    TabsScrollRightName,
    ChecksumBrowseName,
};

} // namespace LangKey
