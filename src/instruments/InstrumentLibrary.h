#pragma once

namespace trelvo {

// The instruments and controller name sets read from System/Instruments/.
class InstrumentLibrary {
public:
    InstrumentLibrary() = default;
};

}  // namespace trelvo
