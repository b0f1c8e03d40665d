// Control ids of everything the panels create on the view, and of the edit
// dialog. Each control carries its id as a property (findControl looks it up),
// so every panel takes its ids from here.
#pragma once

namespace ControlId {

// Parameter group panel: parameter list. The state panel's list and the group
// panel's live-value list share 501.
inline constexpr int ParameterList = 500;
inline constexpr int StateList = 501;
inline constexpr int LiveValueList = 501;

// Parameter sets panel: link n names group n.
inline constexpr int FirstGroupLink = 502;
inline constexpr int LastGroupLink = 511;
constexpr int groupLink(int group) { return FirstGroupLink + group; }

// Connection panel.
inline constexpr int LinkStateBox = 520;
inline constexpr int ProtocolBox = 521;
inline constexpr int PortList = 522;
inline constexpr int AddressList = 523;
inline constexpr int SpeedList = 524;
inline constexpr int ConnectButton = 525;
inline constexpr int DisconnectButton = 526;
inline constexpr int FindDeviceButton = 527;

// Oscilloscope panel; per-trace controls are First... + trace (0..3).
inline constexpr int StartButton = 559;
inline constexpr int StopButton = 560;
inline constexpr int FirstTraceEnable = 600;
inline constexpr int FirstTraceActive = 620;
inline constexpr int FirstTraceSource = 640;
inline constexpr int FirstTraceOffset = 660;
inline constexpr int FirstTraceScale = 700;
inline constexpr int FirstTraceColour = 720;
inline constexpr int AxesSwatch = 740;
inline constexpr int BackSwatch = 741;
inline constexpr int GridSwatch = 742;
inline constexpr int GridStepList = 743;
inline constexpr int RecordLengthList = 744;
inline constexpr int ScanRateList = 745;
inline constexpr int PlotScrollBar = 746;
inline constexpr int FirstTraceSpin = 780;
inline constexpr int TraceControlCount = 4;

// Table of all parameters and its controls.
inline constexpr int AllParametersTable = 850;
inline constexpr int ParameterFilter = 851;
inline constexpr int CompareButton = 852;
inline constexpr int WriteDifferencesButton = 853;
inline constexpr int ComparisonSummary = 854;
inline constexpr int ReportButton = 855;

// Parameter edit dialog.
inline constexpr int ValueCombo = 800;
inline constexpr int IdentifierField = 1001;
inline constexpr int NameField = 1002;
inline constexpr int NotesField = 1003;
inline constexpr int RealValueField = 1004;

} // namespace ControlId
