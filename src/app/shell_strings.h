/*
 * Holds the shell's wording as constants, with no logic. Menu texts mark their keyboard letter
 * with an ampersand, and most prompts carry a second, short text after a line feed.
 */
#pragma once

// The shell's own texts: window title, menus, status bar prompts and indicators.

namespace qlr::shell {

inline constexpr char kWindowTitle[] = "Quillary";
inline constexpr char kAppTitle[] = "QLR"; // settings profile name
// With kAppTitle this is an identity, not wording: settings saved under one organization name are
// not found under another.
inline constexpr char kSettingsOrganization[] = "Local AppWizard-Generated Applications";
inline constexpr char kNewFileName[] = "QLR";

// The letter after each ampersand works as the item's key, so it should differ from its
// neighbours' in the same menu. Three dots, by convention, mark an item that asks for more before
// it acts.
inline constexpr char kMenuFile[] = "&File";
inline constexpr char kMenuOpenPrevious[] = "&Open previous test report";
inline constexpr char kMenuExportPdf[] = "&Export report as PDF...";
inline constexpr char kMenuExit[] = "E&xit";
inline constexpr char kMenuEdit[] = "&Edit";
inline constexpr char kMenuSite[] = "&Site...";
// The key is k because &Site, just above, has already taken the s.
inline constexpr char kMenuFillFromSky[] = "Fill from the s&ky";
inline constexpr char kMenuFluxPair[] = "Flux &pair around the frequency";
inline constexpr char kMenuView[] = "&View";
inline constexpr char kMenuDetails[] = "Calculation &details";
inline constexpr char kMenuSpectrum[] = "Solar flux &spectrum";
inline constexpr char kMenuReportChart[] = "G/T chart of the open &report";
inline constexpr char kMenuReportFileChart[] = "G/T chart of a report &file...";
// The n inside "recent" is used since r and s belong to the report chart and the spectrum above.
inline constexpr char kMenuRecentFlux[] = "Solar flux of rece&nt days";
inline constexpr char kMenuTools[] = "&Tools";
inline constexpr char kMenuMeasure[] = "&Measure noise rise...";
inline constexpr char kMenuAutoTest[] = "&Automatic test...";
inline constexpr char kMenuHelp[] = "&Help";
inline constexpr char kMenuAbout[] = "&About the Quillary";
inline constexpr char kMenuViewNoaa[] = "View the &NOAA data file";

// Status bar: the text before the line feed of each prompt is shown.
inline constexpr char kReady[] = "Ready";
// What follows the line feed is a short name for the command, so text meant for the status bar has
// to come before it.
inline constexpr char kPromptOpenPrevious[] = "Open previous test reports for view\nOpen";
inline constexpr char kPromptAbout[] =
    "Display program information, version number and copyright\nAbout";
inline constexpr char kPromptExit[] = "Quit the application; prompts to save documents\nExit";
// There is no line feed here, so the whole text is the prompt.
inline constexpr char kPromptViewNoaa[] = "View the raw NOAA flux file";
// Adjacent literals are joined with nothing between them, so the space closing each piece is what
// keeps the words apart at the breaks.
inline constexpr char kPromptFluxPair[] =
    "The Sun's figure from the two NOAA frequencies around the test frequency, not the "
    "interval table's pair\nFlux pair";
inline constexpr char kPromptSpectrum[] =
    "Show the flux values of the NOAA file on log-log axes, with the interpolated flux\nSpectrum";
inline constexpr char kPromptReportChart[] =
    "Plot the G/T of every test in the open report against frequency\nReport chart";
inline constexpr char kPromptReportFileChart[] =
    "Plot the G/T of every test in a report file against frequency\nReport chart";
inline constexpr char kPromptDetails[] =
    "Show the steps, the published model, the warnings and the uncertainty of the last "
    "calculation\nDetails";
// The source line breaks inside the short name, "Recent flux"; the part shown ends before the line
// feed, at "values".
inline constexpr char kPromptRecentFlux[] =
    "Show NOAA's solar flux of the last days by observatory and use a day's values\nRecent "
    "flux";
inline constexpr char kPromptExportPdf[] =
    "Write the open report (or a report file) as a PDF to sign\nExport PDF";
inline constexpr char kPromptSite[] =
    "Set the station's place, from which the sky is computed\nSite";
inline constexpr char kPromptFillFromSky[] =
    "Fill the elevation (and the Moon's fraction) from the sky at the station now\nSky";
inline constexpr char kPromptMeasure[] =
    "Read the noise on cold sky and on the source from a spectrum analyser or power meter\n"
    "Measure";
inline constexpr char kPromptAutoTest[] =
    "Point the antenna through a rotator at the source and off it and read the analyser, cycle "
    "after cycle\nAutomatic test";
// Short labels for the three keyboard locks: capitals, number pad and scroll.
inline constexpr char kIndicatorCaps[] = "CAP";
inline constexpr char kIndicatorNum[] = "NUM";
inline constexpr char kIndicatorScroll[] = "SCRL";

} // namespace qlr::shell
