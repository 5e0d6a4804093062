// The texts of the window itself, in one place: its title and buttons, the
// help, the progress dialog, the download's lines and the pane's font. What
// a command of a lower layer writes into the pane (the refresh's lines, the
// folder refusals) stays beside the command, where the command line uses it
// too.
#pragma once

namespace qvx {

inline constexpr char16_t kWindowTitle[] = u"QVX4179Basic Keyword / Function list";
// Follows the title of a window that another window's settings file keeps
// from saving, so that the two are told apart in the task bar too.
inline constexpr char16_t kSecondWindowTitleTail[] = u" (second window, settings not saved)";
inline constexpr char16_t kWelcome[] = u"Welcome!";
// The lines under the welcome when another window holds the settings file:
// this one reads the settings but never writes them back.
inline constexpr char16_t kSettingsHeldElsewhere[] =
    u"Another window holds the settings file QVXbasic.ini:\r\n"
    u"this window's changes will not be saved.";

// What assistive technology names the parts by: the pane has no label, the
// "?" button's label is no word, and the status line says what it is.
inline constexpr char16_t kPaneName[] = u"Output";
inline constexpr char16_t kHelpName[] = u"Help";
inline constexpr char16_t kStatusName[] = u"Status";
inline constexpr char16_t kProgressBarName[] = u"Download progress";

// The status line beside the buttons confirms what a command did without
// touching the pane, whose text Sort and Export copy.
inline constexpr char16_t kBaseFolderStatus[] = u"Base folder: %1";
inline constexpr char16_t kOneKeywordCopied[] = u"1 keyword copied to the clipboard";
inline constexpr char16_t kKeywordsCopied[] = u"%1 keywords copied to the clipboard";
// The pane's line for Sort and Export without a keyword list: the clipboard
// may hold something of the user's, which an empty copy would replace.
inline constexpr char16_t kNothingToCopy[] =
    u"No keywords to copy: the clipboard is left as it was.";

// The buttons' labels; "&" marks the letter that Alt presses the button with
// (shown underlined). "?" has no letter: Alt+H and F1 press it.
inline constexpr char16_t kConfigLabel[] = u"&Config";
inline constexpr char16_t kDownloadLabel[] = u"&Download";
inline constexpr char16_t kRefreshLabel[] = u"&Refresh";
inline constexpr char16_t kSortLabel[] = u"&Sort";
inline constexpr char16_t kExportLabel[] = u"&Export";
inline constexpr char16_t kHelpLabel[] = u"?";
inline constexpr char16_t kHelpTip[] = u"Help (F1, Alt+H)";

inline constexpr char16_t kHelpTitle[] = u"QVXBasic help";
// The help text's lines; the box shows them joined by CR LF.
inline constexpr const char16_t* kHelpLines[] = {
    u"Config - set the base folder for the master.zip file.",
    u"Download - The ZIP is retrieved and placed in the base folder.",
    u"The ZIP is then extracted to a basic-master sub folder.",
    u"The extracted files are then read to create the keyword list.",
    u"Refresh - The extracted files are read again to recreate the keyword list.",
    u"Sort - The keyword list is sorted and copied to the clipboard",
    u"Export - The sorted list is displayed in 80 character lines",
    u"and copied to the clipboard",
};

// The progress dialog of "Download".
inline constexpr char16_t kProgressTitle[] = u"Download";
inline constexpr char16_t kDownloadingHeading[] = u"Downloading the source archive...";
inline constexpr char16_t kUnpackingHeading[] = u"Unpacking the archive...";
inline constexpr char16_t kBytesOfTotal[] = u"%1 of %2 (%3%)";  // received, total, percent
inline constexpr char16_t kBytesReceived[] = u"%1 received";
inline constexpr char16_t kTransferRate[] = u" at %1/s";
inline constexpr char16_t kOneEntryUnpacked[] = u"1 entry unpacked";
inline constexpr char16_t kEntriesUnpacked[] = u"%1 entries unpacked";
inline constexpr char16_t kCancelLabel[] = u"Cancel";

// The pane's lines of "Download", composed by the window from what the
// download did.
inline constexpr char16_t kDownloadStarting[] = u"Downloading, please wait...";
inline constexpr char16_t kDownloadStarted[] = u"File download started...";
inline constexpr char16_t kDownloadOk[] = u"File downloaded OK";
inline constexpr char16_t kDownloadFailed[] = u"File download failed!";
inline constexpr char16_t kExtractionStopped[] = u"Unpacking cancelled";
// Names an empty base folder in a failure line.
inline constexpr char16_t kWorkingDirectory[] = u"the working directory";

// What a failed Download adds under the lines above, short enough for the
// narrow window: what went wrong in plain words, where (the address or the
// folder), and what the person can do next.
inline constexpr char16_t kDownloadCancelled[] = u"The download was cancelled.";
inline constexpr char16_t kNothingChanged[] = u"The archive and the sources are as they were.";
inline constexpr char16_t kUnpackCancelledNext[] =
    u"Files not unpacked yet keep their old content; Download again to finish.";
inline constexpr char16_t kBadAddress[] = u"The address is not a web address (http or https).";
inline constexpr char16_t kNameNotFound[] = u"The server's name was not found.";
inline constexpr char16_t kCannotConnect[] = u"The server could not be reached.";
inline constexpr char16_t kNoAnswer[] = u"The server did not answer.";
inline constexpr char16_t kConnectionLost[] = u"The connection broke off.";
inline constexpr char16_t kSecureConnection[] = u"The secure connection to the server failed.";
inline constexpr char16_t kNotFoundOnServer[] =
    u"The address was not found on the server (HTTP %1).";
inline constexpr char16_t kServerRefused[] = u"The server refused the download (HTTP %1).";
inline constexpr char16_t kServerTrouble[] = u"The server could not answer (HTTP %1).";
inline constexpr char16_t kNotAnArchive[] = u"The address did not give a ZIP archive.";
inline constexpr char16_t kDiskIsFull[] = u"The disk is full.";
inline constexpr char16_t kOtherDownloadRunning[] =
    u"Another download into this folder is running.";
inline constexpr char16_t kAddressIs[] = u"Address: %1";
inline constexpr char16_t kFolderIs[] = u"Folder: %1";
inline constexpr char16_t kTryLater[] = u"Try again later.";
inline constexpr char16_t kCheckNetwork[] = u"Check the network, or the address:";
inline constexpr char16_t kTryLaterOrAddress[] = u"Try again later, or check the address:";
// The address is the settings file's: the window writes the file back when
// it closes, so the file is edited while no window is open.
inline constexpr char16_t kEditAddress[] =
    u"close this window, edit \"HTTP file\" in QVXbasic.ini, start again.";
inline constexpr char16_t kFixAddress[] = u"To use another address:";
inline constexpr char16_t kFreeSpace[] = u"Free some space, or choose another folder with Config.";
inline constexpr char16_t kOtherFolder[] = u"Choose another folder with Config.";
inline constexpr char16_t kWaitForOther[] = u"Try again when that download has ended.";
inline constexpr char16_t kDownloadAgain[] =
    u"Download again, or choose another folder with Config.";
inline constexpr char16_t kReinstall[] = u"Install the program again to bring it back.";

// The pane's font: a fixed-pitch face at 10 points.
inline constexpr char kPaneFontFace[] = "Courier New";
inline constexpr int kPaneFontPoints = 10;

inline constexpr char kUsage[] =
    "Usage: qvxkeywords [--help | --version]\n"
    "Builds the keyword list of the QVX4179Basic interpreter from its sources, in a window.\n"
    "Its settings file, QVXbasic.ini, is read from and written to the working directory.\n"
    "In the window: F1 shows the help, Ctrl+Q closes it, Alt and a button's underlined\n"
    "letter presses the button. For scripts, see qvxkeywords-cli --help.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's version\n";

inline constexpr char kNoDisplay[] =
    "qvxkeywords: no display (DISPLAY is not set); try: xvfb-run -a qvxkeywords";

}  // namespace qvx
