// The workstation's modes: each has a panel in the mode column of the main
// window and shows one view. The vent and input buttons below the panels
// are no mode. Which mode is shown is not stored anywhere: the window
// starts in the measurement mode.
#ifndef ARM_SHELL_WORKSTATION_MODES_H
#define ARM_SHELL_WORKSTATION_MODES_H

#include <array>
#include <cstddef>

namespace arm {

enum class Mode {
    Measurement,  // pressure measurement and regulation
    Hart,         // HART transmitters
    Setup,        // verification set-up: devices, points, documents
    Run,          // measurements and verification
    Graph,
    Settings,  // the calibrator's settings, of the configured family
    History,   // the result archive
};

// Every mode, in the order of the mode column.
inline constexpr std::array kModes{Mode::Measurement, Mode::Hart,     Mode::Setup,  Mode::Run,
                                   Mode::Graph,       Mode::Settings, Mode::History};

// A mode's place in arrays of kModes.size() entries.
constexpr std::size_t ModeSlot(Mode mode) {
    return static_cast<std::size_t>(mode);
}

}  // namespace arm

#endif
