#pragma once

#include "core/device/controller_config.h"

#include <cstdint>
#include <functional>
#include <optional>

class ControllerConfigDialog;
class SequenceDialog;

// How the block editors are called. The dialogs edit copies only: the block
// (and address) are copied in, the dialog is shown modally, and only OK
// copies the result back to where it belongs.

// What a controller window lends the editors: its configuration block, its
// Modbus address, its SEND button's unsent-changes mark and its display.
struct EditedController {
    ControllerConfig& config;
    uint8_t& modbusAddress;
    std::function<void()> markUnsentChanges;
    std::function<void()> refreshDisplay;
};

// CONFIG: the window's block and address into the configuration dialog;
// after OK the window is marked as having unsent changes, gets the block and
// the address back and refreshes its display. True after OK; after Cancel
// the window is untouched.
bool editControllerConfiguration(ControllerConfigDialog& dialog, const EditedController& window);

// SEQ: the window's block into the sequence dialog; after OK (also without
// any change) the window is marked as having unsent changes, gets all 180
// bytes back and refreshes its display. The address is not touched. True
// after OK; after Cancel the window is untouched.
bool editControllerSequence(SequenceDialog& dialog, const EditedController& window);

// A controller about to be added: its starting block and address.
struct NewController {
    ControllerConfig config;
    uint8_t modbusAddress = 1;
};

// Add: the default block and the address the dialog last held (1 at first)
// into the configuration dialog. After OK, the block and address the new
// window is to be created from; nothing after Cancel (no window is made).
std::optional<NewController> askNewController(ControllerConfigDialog& dialog);
