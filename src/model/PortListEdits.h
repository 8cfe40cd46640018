#pragma once

#include <string_view>

#include "model/PortTable.h"

namespace trelvo {

// The port lists as the settings window edits them. A list runs from index 0
// up to the first port without a name; the links follow only when they are
// opened again. Application thread.

// How many ports the list shows: those before the first without a name.
int outputPortCount(const PortTable& ports);
int inputPortCount(const PortTable& ports);

// The cluster names the first output (input) port without a name, whose
// instrument slots start at their defaults. The new index; -1 when all 16
// are set up or the name is empty.
int addOutputPort(PortTable& ports, std::string_view cluster);
int addInputPort(PortTable& ports, std::string_view cluster);

// The port goes; the ports after it move up one index with everything they
// keep and the last one is emptied. Tracks keep their port indices. False
// for an index outside 0..15.
bool removeOutputPort(PortTable& ports, int port);
bool removeInputPort(PortTable& ports, int port);

// A slot's first channel as the window shows it, counted from 1 (17: not
// used), and back: values outside 1..17 are taken as the nearest of them.
int slotChannelShown(const InstrumentSlot& slot);
void setSlotChannelShown(InstrumentSlot& slot, int shown);

}  // namespace trelvo
