#pragma once

namespace trelvo {

// The list of controller transformers that remap incoming controller numbers.
class TransformerList {
public:
    TransformerList() = default;
};

}  // namespace trelvo
