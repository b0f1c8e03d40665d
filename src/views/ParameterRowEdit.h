// The edit of one parameter of the current device through the edit dialog,
// as the parameter lists run it on a row's activation.
#pragma once

struct ParameterDescriptor;
class CZELTConfigurationView;

// Runs the edit dialog for `descriptor` on the current device; an accepted
// value is written to it. False when there is no current device or the
// dialog was cancelled.
bool editParameterOfCurrentDevice(CZELTConfigurationView& view, const ParameterDescriptor& descriptor);
